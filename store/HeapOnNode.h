// Heap-on-node: a block carved into allocations that HIDs address through the
// page map at the heap's end. Shared by every parser of property and table
// contexts; all reads are bounded by the heap's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "store/MallocBuffer.h"

namespace ltp {

constexpr std::uint16_t kPropertyContextSignature = 0xBCEC;
constexpr std::uint16_t kTableContextSignature = 0x7CEC;
constexpr std::uint16_t kPropertyBTreeHeaderWord = 0x02B5;  // BTH type 0xB5, 2-byte keys
constexpr std::uint16_t kPropertyBTreeShapeWord = 0x0006;   // 6-byte entries, no index levels
constexpr std::uint16_t kRowIndexHeaderWord = 0x04B5;       // BTH type 0xB5, 4-byte keys
constexpr std::uint8_t kTableInfoType = 0x7C;
constexpr std::uint16_t kDataTreeWord = 0x0101;             // XBLOCK: type 1, level 1

constexpr std::size_t kHeapHeaderSize = 8;
constexpr std::size_t kBTreeHeaderSize = 8;
constexpr std::size_t kPropertyRecordSize = 8;
constexpr std::size_t kTableInfoSize = 22;
constexpr std::size_t kColumnDescriptorSize = 8;

// An HNID whose low four bits are all set names a subnode; otherwise it is a HID.
constexpr bool IsSubnodeHnid(std::uint32_t hnid) { return (hnid & 0xF) == 0xF; }

// Reads a subnode's data: returns its size and hands the buffer over through
// `out`; 0 (and `out` untouched) when nothing could be read.
using SubnodeDataReader = std::function<std::uint64_t(std::uint64_t nid, MallocBuffer& out)>;

// True when [offset, offset + count) lies inside a buffer of `size` bytes.
constexpr bool Inside(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  return offset <= size && count <= size - offset;
}

}  // namespace ltp

// The first 8 bytes of a heap.
struct HeapNodeHeader {
  std::uint16_t pageMapOffset = 0;
  std::uint16_t signature = 0;  // 0xBCEC property context, 0x7CEC table context
  std::uint32_t userRoot = 0;   // HID of the client's root allocation

  // False when the heap is too short to hold the header.
  bool Read(const std::uint8_t* heap, std::uint64_t heapSize);
};

// Bounds of one allocation, as the page map states them.
struct HeapAllocRange {
  std::int16_t start = 0;
  std::int16_t end = 0;

  // The allocation's bytes when both bounds lie inside a buffer of `size` bytes.
  bool WithinHeap(std::uint64_t size) const {
    return start >= 0 && end >= start && static_cast<std::uint64_t>(end) <= size;
  }
  std::uint64_t Length() const { return end > start ? static_cast<std::uint64_t>(end - start) : 0; }
};
