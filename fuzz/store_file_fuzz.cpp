// Any bytes through the base-offset search, header reading and detection.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input_file.h"
#include "platform/AppCore.h"
#include "store/Pst32Class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AppCore().SetProcessRunning(1);
  const std::uint8_t choice = size > 0 ? data[size - 1] % 4 : 0;

  PstClass probe;
  OpenFuzzInput(probe, data, size);
  probe.IsValidHeader();
  const int version = probe.DetectFileVersion();
  probe.GetEncryptionType(version);
  probe.CloseStoreFile();
  for (int ansi = 0; ansi < 2; ++ansi) {
    PstClass* store = ansi ? new Pst32Class : new PstClass;
    store->m_nEncryption = choice;
    OpenFuzzInput(*store, data, size);
    store->FindAdjustmentFactor();
    store->ReadHeader(choice);
    delete store;
  }
  return 0;
}
