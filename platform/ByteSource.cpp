#include "platform/ByteSource.h"

#include <algorithm>
#include <cstring>

std::uint64_t MemoryByteSource::ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) {
  const std::uint64_t size = m_bytes.size();
  const std::uint64_t held = offset < size ? std::min(count, size - offset) : 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (held != 0) std::memcpy(out, m_bytes.data() + offset, static_cast<std::size_t>(held));
  // A read of nothing may come with no buffer at all.
  if (count > held) std::memset(out + held, 0, static_cast<std::size_t>(count - held));
  return held;
}
