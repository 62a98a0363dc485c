// Any bytes through both index loaders of both classes, then lookups by block
// id and through every node.
#include "fuzz/StoreFuzzSupport.h"
#include "platform/MessageBox.h"
#include "store/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (SetMessageBoxHandler([](const CString&, const CString&, UINT) { return IDOK; }), true);
  (void)quiet;
  for (const bool ansi : {false, true}) {
    FuzzSpillFile spill;
    if (!spill.ok()) return 0;
    auto store = OpenFuzzStore(spill, data, size, ansi);
    if (!store) continue;
    std::size_t done = 0;
    for (const NodeEntry& node : std::vector<NodeEntry>(store->m_nodes)) {
      if (++done > kMaxNodesPerInput) break;
      store->GetNodeDataBlock(node.nid);
      store->GetNodeSubnodeBlock(node.nid);
      store->LookupNodeSubnodeBlock(node.nid);
      store->LookupBlock(node.dataBid);
    }
    if (size >= 16) {
      store->LookupBlock(GetLe64(data + size - 16));
      store->ReadBlockRecord(GetLe32(data + size - 8));
      store->ReadBlockBTreePage(GetLe32(data + size - 4) % (size + 1));
    }
  }
  return 0;
}
