// Any bytes through the Advanced sequence of both classes: base offset, page
// scan, named-property map, folder tree, collection and search of the blocks
// of deleted items. The encryption choice comes from the input's last byte.
#include "fuzz/StoreFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  const std::uint8_t choice = size ? static_cast<std::uint8_t>(data[size - 1] % 4) : 0;
  for (const bool ansi : {false, true}) {
    FuzzSpillFile spill;
    if (!spill.ok()) return 0;
    AppCore().SetProcessRunning(1);
    std::unique_ptr<PstClass> store = ansi ? std::unique_ptr<PstClass>(new Pst32Class) : std::make_unique<PstClass>();
    store->m_nFileType = ansi ? 1 : 2;
    store->m_nEncryption = choice;
    OpenFuzzInput(*store, data, size);
    if (!store->m_spillFile.Open(spill.path(), CFile::modeCreate | CFile::modeReadWrite)) continue;
    if (size > 1 && (data[0] & 1)) store->FindAdjustmentFactor();
    if (store->ScanPagesForIndexes(choice) != 1) continue;
    if (store->m_nodes.size() <= kMaxNodesPerInput) {
      store->LoadNamedPropertyMap();
      store->m_nodes = store->BuildFolderTree();
    }
    store->CollectMissingBlocks();
    store->ScanForMissingBlocks();
    for (const auto& [key, record] : store->m_blockMap) store->LookupBlock(key);
  }
  return 0;
}
