// Any bytes through both index loaders of both classes, then lookups by block
// id and through every node.
#include "fuzz/StoreFuzzSupport.h"
#include "store/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  ForEachFuzzStore(data, size, [&](PstClass& store) {
    for (const NodeEntry& node : FuzzNodes(store)) {
      store.GetNodeDataBlock(node.nid);
      store.GetNodeSubnodeBlock(node.nid);
      store.LookupNodeSubnodeBlock(node.nid);
      store.LookupBlock(node.dataBid);
    }
    if (size >= 16) {
      store.LookupBlock(GetLe64(data + size - 16));
      store.ReadBlockRecord(GetLe32(data + size - 8));
      store.ReadBlockBTreePage(GetLe32(data + size - 4) % (size + 1));
    }
  });
  return 0;
}
