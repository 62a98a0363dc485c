/*
 * Tests a signature pattern of little-endian words at a position and scans a byte span for its
 * first match. Every word is read through WordAt, which refuses a word that would run past the
 * span, so a pattern near the end fails to match instead of reading out of bounds.
 */
#include "store/SignatureSearch.h"

#include "store/ByteOrder.h"

namespace {

bool WordAt(std::span<const std::uint8_t> data, std::uint64_t pos, std::uint16_t& word) {
  // Testing pos > size first keeps size - pos from wrapping: with size 10, pos 9 leaves 1 byte, so
  // no word is read.
  if (pos > data.size() || data.size() - pos < 2) return false;
  word = GetLe16(data.data() + pos);
  return true;
}

}  // namespace

std::uint16_t SignatureWordAt(std::span<const std::uint8_t> data, std::uint64_t pos) {
  std::uint16_t w = 0;
  return WordAt(data, pos, w) ? w : 0;
}

bool SignatureAt(std::span<const std::uint8_t> data, std::uint64_t pos, SignaturePattern pattern) {
  std::uint16_t w = 0;
  if (pattern == SignaturePattern::LargePages) {
    return WordAt(data, pos, w) && w == 0x8686 && WordAt(data, pos + 0x1000, w) && w == 0x8484;
  }
  if (!WordAt(data, pos, w) || w != 0x8484) return false;
  if (!WordAt(data, pos + 0x200, w) || w != 0x8383) return false;
  return WordAt(data, pos + 0x400, w) && (w == 0x8080 || w == 0x8181);
}

std::optional<std::uint64_t> FindSignature(std::span<const std::uint8_t> data, std::uint64_t positionLimit,
                                           SignaturePattern pattern, const std::function<bool()>& keepGoing) {
  const std::uint8_t first = pattern == SignaturePattern::LargePages ? 0x86 : 0x84;
  const std::uint64_t end = std::min<std::uint64_t>(positionLimit, data.size());
  for (std::uint64_t pos = 0; pos < end; ++pos) {
    if (keepGoing && !keepGoing()) return std::nullopt;
    // The one-byte test rules out most positions before any word is read.
    if (data[pos] == first && SignatureAt(data, pos, pattern)) return pos;
  }
  return std::nullopt;
}
