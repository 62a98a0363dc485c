// One element of the store's node vector. Snapshot files carry these records
// byte for byte, so their 52-byte little-endian layout is a file format.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::int64_t kNoLink = -1;  // a link of none: all ones

struct NodeEntry {
  static constexpr std::size_t kRecordSize = 52;

  std::uint64_t nid = 0;
  std::uint64_t dataBid = 0;
  std::uint64_t subnodeBid = 0;
  std::uint32_t parentNid = 0;
  // Vector indices as 40-bit signed values; kNoLink means none.
  std::int64_t firstChild = 0;
  std::int64_t parent = 0;
  std::int64_t nextSibling = 0;

  // Serialises to / parses from the 52-byte record.
  void Store(std::uint8_t (&out)[kRecordSize]) const;
  static NodeEntry Load(const std::uint8_t (&in)[kRecordSize]);
};

// Links hold 40 bits; anything wider is cut and sign-extended as a reader would.
std::int64_t SignExtend40(std::uint64_t value);

// Whether a link of the node vector designates one of its `size` elements.
inline bool IsLink(std::int64_t link, std::size_t size) {
  return link >= 0 && static_cast<std::uint64_t>(link) < size;
}
