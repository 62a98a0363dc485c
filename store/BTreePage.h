// The three B-tree page layouts the index loaders read (512-byte Unicode,
// 4 KB Unicode, 512-byte ANSI) and the fields of a page's tail.
#pragma once

#include <cstdint>

#include "store/BlockRecord.h"

struct BTreePageLayout {
  std::uint32_t pageSize;         // bytes read for a leaf page
  std::uint32_t tailOffset;       // entries fill the bytes before it
  std::uint32_t tailSize;         // bytes read as the page tail
  bool wideCount;                 // entry counts are u16 (4 KB pages), else u8
  std::uint32_t levelInTail;
  std::uint32_t typeInTail;
  std::uint32_t branchEntrySize;
  std::uint32_t nodeLeafEntrySize;
  std::uint32_t blockLeafEntrySize;
  bool ansi;                      // 32-bit ids and offsets
  std::uint32_t pageBidInTail;    // the page trailer's id (u32 ANSI, else u64)
};

inline constexpr BTreePageLayout kUnicodePageLayout{512, 488, 24, false, 3, 8, 24, 32, 24, false, 16};
inline constexpr BTreePageLayout k4KPageLayout{4096, 4056, 32, true, 5, 16, 24, 32, 24, false, 24};
inline constexpr BTreePageLayout kAnsiPageLayout{512, 496, 16, false, 3, 4, 12, 16, 12, true, 8};

inline constexpr std::uint8_t kNodePageType = 0x81;
inline constexpr std::uint8_t kBlockPageType = 0x80;

// How many entries of a size fit before the tail: 15 node / 20 block leaf
// entries in a 512-byte Unicode page, 126 / 169 in a 4 KB page, 31 / 41 in an
// ANSI page, and 20 / 169 / 41 branch entries. A larger count would read the
// tail (or the next page) as entries.
constexpr std::uint32_t EntryCapacity(const BTreePageLayout& layout, std::uint32_t entrySize) {
  return layout.tailOffset / entrySize;
}

// The leaf entries a reader takes from a page that claims `count`: writers
// count one entry more than fits (16 / 21 node and block entries in a 512-byte
// Unicode page, 32 / 42 in an ANSI page), so such a page is read up to what
// fits; a larger count marks a damaged page (-1).
constexpr std::int64_t LeafEntriesToRead(const BTreePageLayout& layout, std::uint32_t entrySize, std::uint32_t count) {
  const std::uint32_t capacity = EntryCapacity(layout, entrySize);
  if (count > capacity + 1) return -1;
  return count < capacity ? count : capacity;
}

struct BTreePageTail {
  std::uint32_t count = 0;
  std::uint32_t maxCount = 0;
  std::uint8_t level = 0;
  std::uint8_t type = 0;
};

BTreePageTail ParsePageTail(const BTreePageLayout& layout, const std::uint8_t* tail);

// The id in the page trailer of a whole page; a later write of a page gets a larger one.
std::uint64_t PageTrailerBid(const BTreePageLayout& layout, const std::uint8_t* page);

// One node leaf entry (ANSI ids widened to 64 bits).
struct NodeLeafEntry {
  std::uint64_t nid = 0;
  std::uint64_t dataBid = 0;
  std::uint64_t subnodeBid = 0;
  std::uint32_t parentNid = 0;
};
NodeLeafEntry ParseNodeLeafEntry(const BTreePageLayout& layout, const std::uint8_t* entry);
// One block leaf entry as the spill file keeps it (ANSI: widened, 4 zero bytes).
BlockRecord ParseBlockLeafEntry(const BTreePageLayout& layout, const std::uint8_t* entry);

// The store-relative child offset of a branch entry.
std::uint64_t BranchChildOffset(const BTreePageLayout& layout, const std::uint8_t* entry);
