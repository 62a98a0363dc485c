// Block descriptions: the 24-byte spill-file record (a file format: snapshots
// carry it) and the in-memory description handed to the block readers.
#pragma once

#include <cstddef>
#include <cstdint>

struct BlockRecord {
  static constexpr std::size_t kRecordSize = 24;

  std::uint64_t bid = 0;
  std::uint64_t offset = 0;  // store-relative
  std::uint16_t size = 0;
  std::uint16_t refCount = 0;
  std::uint8_t trailing[4] = {0, 0, 0, 0};  // Unicode: the index entry's last four bytes

  void Store(std::uint8_t (&out)[kRecordSize]) const;
  static BlockRecord Load(const std::uint8_t (&in)[kRecordSize]);
};

struct BlockInfo {
  std::uint64_t nid = 0;
  std::uint64_t bid = 0;
  std::uint64_t offset = 0;  // store-relative; readers make it absolute with AdjustOffset
  std::uint16_t size = 0;
  std::uint16_t refCount = 0;
  std::uint8_t valid = 0;
};

// The block map's key: low 32 bits with bit 0 (reserved) cleared.
constexpr std::uint64_t BlockKey(std::uint64_t bid) { return bid & 0xFFFFFFFEULL; }

// Key inserted after every index load; no store id reaches it.
constexpr std::uint64_t kSentinelKey = 999999999999ULL;
constexpr std::uint32_t kSentinelNodeIndex = 999999;
