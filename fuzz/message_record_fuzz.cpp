// Any bytes as a store of either class: every message's summary, full record,
// attachment data, embedded items and RTF body, and the Deep-mode reader at a
// few offsets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/StoreFuzzSupport.h"

namespace {

void ReadRecord(PstClass& store, MessageRecord* record, int depth, std::vector<std::uint8_t>& buffer) {
  if (!record) return;
  if (record->envelope && record->envelope->rtfCompressed) {
    std::free(PstClass::DecompressRtf(record->envelope->rtfCompressed, record->envelope->rtfCompressedSize));
  }
  for (AttachmentRecord* a = record->attachments; a; a = a->next) {
    store.m_attachmentBuffer = buffer.data();
    store.m_attachmentCapacity = buffer.size();
    store.m_bCopyAttachmentData = 1;
    store.LoadAttachmentData(store.m_namedProperties.get(), a, nullptr);
    store.m_bCopyAttachmentData = 0;
    store.m_attachmentBuffer = nullptr;
    store.m_attachmentCapacity = 0;
    if (depth < 3) ReadRecord(store, store.ReadEmbeddedMessage(store.m_namedProperties.get(), *record, *a), depth + 1, buffer);
  }
  PstClass::FreeMessageRecord(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<std::uint8_t> buffer(1 << 16);
  ForEachFuzzStore(data, size, [&](PstClass& store) {
    store.LoadNamedPropertyMap();
    store.m_nodes = store.BuildFolderTree();
    std::size_t seen = 0;
    std::vector<std::uint64_t> nids;
    for (const NodeEntry& n : store.m_nodes) nids.push_back(n.nid);
    for (const std::uint64_t nid : nids) {
      if (++seen > kMaxNodesPerInput / 8) break;
      store.ReadItemSummary(nid);
      ReadRecord(store, store.GetMessageRecord(nid), 0, buffer);
    }
    for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{size / 2}, std::uint64_t{size > 16 ? size - 16 : 0}}) {
      ReadRecord(store, store.ReadMessageAtOffset(offset, static_cast<std::uint32_t>(size - offset)), 0, buffer);
    }
  });
  return 0;
}
