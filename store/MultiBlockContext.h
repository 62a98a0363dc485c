// Heaps spread over the data blocks of a data tree (an XBLOCK whose children are
// the heap's blocks; a HID's upper 16 bits name the block).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "store/HeapWalk.h"
#include "store/PropertyContext.h"

// One block of a multi-block heap.
struct HeapBlockEntry {
  std::uint8_t* bytes = nullptr;   // decoded or inflated data (malloc'd), null when unreadable
  std::uint64_t byteCount = 0;
  std::uint32_t pageMapOffset = 0; // the block's first u16; 0 when unreadable
  std::uint32_t reserved = 0;
};

// The block table of one heap, in tree order.
struct MultiBlockHeap {
  std::uint64_t blockCount = 0;
  HeapBlockEntry* blocks = nullptr;
};

// The bytes of one resolved HNID.
struct HeapValueRef {
  std::uint8_t* begin = nullptr;  // null when nothing was resolved
  std::uint8_t* limit = nullptr;  // one past the last byte
  std::int32_t owned = 0;         // 1: begin is a malloc'd subnode buffer released with the reference

  std::uint64_t Size() const { return begin ? static_cast<std::uint64_t>(limit - begin) : 0; }
};

namespace ltp {

// Reads one block by id: returns its data size and hands the buffer over
// through `out`; 0 when the block cannot be read.
using BlockDataReader = std::function<std::uint64_t(std::uint64_t bid, MallocBuffer& out)>;

constexpr std::size_t kXBlockHeaderSize = 8;

// Reads every child the XBLOCK lists (ids of `idWidth` bytes from offset 8) into
// `heap` and gives the XBLOCK's total data size. False when the bytes are no
// XBLOCK (first u16 other than 0x0101); `heap` is then left empty.
bool BuildMultiBlockHeap(const std::uint8_t* xblock, std::uint64_t size, std::size_t idWidth,
                         const BlockDataReader& readBlock, MultiBlockHeap* heap, std::uint32_t* totalSize);

// Bounds of allocation `lowHid` inside one block; false unless the page-map
// entry and both bounds lie inside the block and start <= end.
bool GetHeapAllocInBlock(const std::uint8_t* block, std::uint64_t blockSize, std::uint64_t pageMapOffset,
                         std::uint16_t lowHid, HeapAllocRange* out);

// Resolves an HNID across the blocks or from a subnode; 0 when resolved, 1 when
// the reference is empty. Releases what the reference owned before.
int ResolveHnidMultiBlock(const MultiBlockHeap& heap, std::uint32_t hnid, HeapValueRef* ref,
                          const SubnodeDataReader& readSubnode);
void ReleaseHeapValueRef(HeapValueRef* ref);
void FreeMultiBlockHeap(MultiBlockHeap* heap, std::initializer_list<HeapValueRef*> refs = {});

class MultiBlockVisitor {
 public:
  virtual ~MultiBlockVisitor() = default;
  virtual void BeginRow(std::size_t /*slots*/, std::int32_t /*rowCount*/) {}
  virtual WalkStep Visit(const HeapRecord& record) = 0;
};

// Walks a multi-block property or table context; false when it cannot be set up
// (no block 0, another signature, a root that does not resolve or is malformed).
bool WalkMultiBlockHeap(const MultiBlockHeap& heap, const SubnodeDataReader& readSubnode, MultiBlockVisitor& visitor);

// Parses the context into rows, as the single-block parsers do.
PropertyRow* ParseMultiBlockRows(const NamedPropertyCell* named, const MultiBlockHeap& heap, std::uint32_t totalSize,
                                 const SubnodeDataReader& readSubnode);

// Resolves a value's HID as the multi-block readers do: left out (false) when
// (v >> 4) + 0x0101 exceeds the tree's total size or v does not resolve.
bool ResolveMultiBlockHid(const MultiBlockHeap& heap, std::uint32_t totalSize, std::uint32_t v, HeapValueRef* ref);

// Value resolution of the multi-block readers of folders and summaries: false
// when the record is passed over (another type, a value of 0, a HID that does
// not resolve); otherwise `data` holds the value's bytes (possibly none).
bool ResolveRecordValue(const MultiBlockHeap& heap, std::uint32_t totalSize, const HeapRecord& record,
                        const SubnodeDataReader& readSubnode, std::vector<std::uint8_t>* data);

}  // namespace ltp
