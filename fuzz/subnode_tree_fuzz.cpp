// Any bytes as a store: every node's subnode tree read into a list, and every
// subnode's data read from it.
#include <cstdlib>

#include "fuzz/StoreFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  ForEachFuzzStore(data, size, [](PstClass& store) {
    for (const NodeEntry& node : FuzzNodes(store)) {
      const std::optional<BlockInfo> block = store.LookupNodeSubnodeBlock(node.nid);
      if (!block) continue;
      SubnodeListNode* list = store.ReadSubnodeTree(&*block, nullptr);
      std::size_t read = 0;
      for (SubnodeListNode* sub = list; sub && read < kMaxNodesPerInput; sub = sub->next, ++read) {
        MallocBuffer bytes;
        store.ReadSubnodeData(nullptr, sub->subnodeId, list, bytes);
        store.FindSubnode(list, sub->subnodeId);
      }
      store.FreeSubnodeList(list);
    }
  });
  return 0;
}
