// Any bytes through the Deep byte scan with both encryption choices it runs
// with, then the summary of each record (a bounded number) with the parsers of
// both store classes, and of a record taken from the input's last bytes as a
// snapshot would hand one over. Records must lie within the file.
#include <cstdlib>

#include "fuzz/StoreFuzzSupport.h"
#include "store/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AppCore().SetProcessRunning(1);
  for (const std::uint8_t choice : {0, 1}) {
    const bool ansi = choice == 1 && size > 0 && (data[0] & 1);
    std::unique_ptr<PstClass> store = ansi ? std::unique_ptr<PstClass>(new Pst32Class) : std::make_unique<PstClass>();
    store->m_nFileType = ansi ? 1 : 2;
    OpenFuzzInput(*store, data, size);
    std::size_t read = 0;
    for (const DeepScanRecord& r : store->DeepScanForItems(choice)) {
      if (r.heapLength < 6 || r.heapLength > 8195 || r.heapOffset + r.heapLength > size) std::abort();
      if (++read <= 200) store->ReadSummaryAtOffset(r.heapOffset, r.heapLength);
    }
    if (size >= 12) store->ReadSummaryAtOffset(GetLe64(data + size - 12), GetLe32(data + size - 4));
  }
  return 0;
}
