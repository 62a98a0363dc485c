// Hands fuzz input to a store as its bytes, held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/ByteSource.h"
#include "store/PstClass.h"

inline void OpenFuzzInput(PstClass& store, const std::uint8_t* data, std::size_t size) {
  store.OpenStoreSource(std::make_unique<MemoryByteSource>(data, size));
}
