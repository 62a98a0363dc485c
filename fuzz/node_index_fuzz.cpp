// Any bytes through the node B-tree loaders of both classes, then the page
// readers called on their own at offsets taken from the input.
#include "fuzz/StoreFuzzSupport.h"
#include "store/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  FuzzSpillFile spill;
  if (!spill.ok()) return 0;
  for (const bool ansi : {false, true}) {
    auto store = OpenFuzzStore(spill, data, size, ansi, false);
    if (!store) continue;
    // Pages named by the input's last bytes, read on their own.
    if (size >= 16) {
      store->ReadNodeBTreePage(GetLe32(data + size - 8) % (size + 1));
      store->ReadNodeBTreePage4K(GetLe32(data + size - 4) % (size + 1));
    }
  }
  return 0;
}
