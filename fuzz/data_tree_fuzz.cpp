// Any bytes as a store: every node's data read as a block or data tree in
// buffer, measuring and collect mode, and by block id.
#include <cstdlib>
#include <vector>

#include "fuzz/StoreFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  static std::vector<std::uint8_t> collect(0x10000);
  ForEachFuzzStore(data, size, [](PstClass& store) {
    for (const NodeEntry& node : FuzzNodes(store)) {
      const std::optional<BlockInfo> block = store.GetNodeDataBlock(node.nid);
      if (!block) continue;

      std::uint8_t* buffer = nullptr;
      BlockReadRequest bufferMode;
      bufferMode.bufferSlot = &buffer;
      store.ReadBlockData(*block, bufferMode);
      std::free(buffer);

      store.m_attachmentBuffer = collect.data();
      store.m_attachmentCapacity = collect.size();
      store.m_bCopyAttachmentData = 1;
      int target = 0;
      BlockReadRequest measuring;
      measuring.destination = &target;
      measuring.mode = 1;
      store.ReadBlockData(*block, measuring);
      store.m_bCopyAttachmentData = 0;
      store.m_attachmentBuffer = nullptr;
      store.m_attachmentCapacity = 0;

      MallocBuffer whole;
      store.ReadBlockByBid(block->bid, whole);
    }
  });
  return 0;
}
