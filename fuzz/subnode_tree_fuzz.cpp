// Any bytes as a store: every node's subnode tree read into a list, and every
// subnode's data read from it.
#include <cstdlib>
#include <vector>

#include "fuzz/StoreFuzzSupport.h"
#include "platform/MessageBox.h"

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
      const std::optional<BlockInfo> block = store->LookupNodeSubnodeBlock(node.nid);
      if (!block) continue;
      SubnodeListNode* list = store->ReadSubnodeTree(&*block, nullptr);
      std::size_t read = 0;
      for (SubnodeListNode* sub = list; sub && read < kMaxNodesPerInput; sub = sub->next, ++read) {
        MallocBuffer bytes;
        store->ReadSubnodeData(nullptr, sub->subnodeId, list, bytes);
        store->FindSubnode(list, sub->subnodeId);
      }
      store->FreeSubnodeList(list);
    }
  }
  return 0;
}
