#include "store/StoreHeaderCheck.h"

#include <array>

#include "store/ByteOrder.h"
#include "store/PstClass.h"

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kCrcTable = MakeCrcTable();

constexpr std::size_t kCrcStart = 8;
constexpr std::size_t kPartialCrcOffset = 4;
constexpr std::size_t kPartialCrcLength = 471;
constexpr std::size_t kFullCrcOffset = 524;
constexpr std::size_t kFullCrcLength = 516;

}  // namespace

std::uint32_t StoreCrc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  for (const std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

bool IsStoreHeaderOfKind(std::span<const std::uint8_t> header, bool ansi) {
  using namespace storelayout;
  const std::size_t needed = ansi ? kAnsiHeaderSize : kUnicodeHeaderSize;
  if (header.size() < needed || GetLe32(header.data()) != kMagic) return false;
  const std::uint16_t version = GetLe16(header.data() + kVersionOffset);
  return ansi ? version == 14 || version == 15 : version >= 21;
}

bool IsSoundStoreHeader(std::span<const std::uint8_t> header, bool ansi) {
  if (!IsStoreHeaderOfKind(header, ansi)) return false;
  if (GetLe32(header.data() + kPartialCrcOffset) != StoreCrc(header.subspan(kCrcStart, kPartialCrcLength))) {
    return false;
  }
  return ansi || GetLe32(header.data() + kFullCrcOffset) == StoreCrc(header.subspan(kCrcStart, kFullCrcLength));
}
