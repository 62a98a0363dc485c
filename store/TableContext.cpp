// Table contexts held in one heap: TCINFO, column descriptors, row index and
// row matrix, walked row by row and cell by cell.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "store/ByteOrder.h"
#include "store/HeapWalk.h"

namespace ltp::detail {

namespace {

// The bytes the rows are read from: part of the heap or a subnode's data.
struct RowMatrix {
  const std::uint8_t* base = nullptr;  // the buffer the offsets below refer to
  std::uint64_t begin = 0;              // first byte of row 0
  std::uint64_t limit = 0;              // one past the last byte a cell may use
  MallocBuffer owned;
};

void LocateRowMatrix(const HeapView& heap, std::uint32_t hnid, const HeapWalkOptions& options,
                     const SubnodeDataReader& readSubnode, RowMatrix* matrix) {
  if (IsSubnodeHnid(hnid) && options.subnodeRowMatrix) {
    MallocBuffer bytes;
    const std::uint64_t n = readSubnode ? readSubnode(hnid, bytes) : 0;
    if (!n || !bytes) return;
    matrix->base = bytes.get();
    matrix->owned = std::move(bytes);
    matrix->begin = 0;
    matrix->limit = n;
    return;
  }
  // Otherwise a subnode id is taken for a HID, which then names no allocation:
  // the table has no row data and every cell reads as 0.
  HeapAllocRange range;
  if (!heap.Alloc(hnid, &range)) return;
  matrix->base = heap.bytes;
  matrix->begin = static_cast<std::uint64_t>(range.start);
  matrix->limit = options.cellsInsideMatrix ? std::min<std::uint64_t>(static_cast<std::uint64_t>(range.end), heap.size)
                                            : heap.size;
}

}  // namespace

bool WalkTableContext(const HeapView& heap, std::uint32_t userRoot, const HeapWalkOptions& options,
                      const SubnodeDataReader& readSubnode, HeapVisitor& visitor) {
  HeapAllocRange infoRange;
  if (!heap.Alloc(userRoot, &infoRange)) return false;
  const auto infoStart = static_cast<std::uint64_t>(infoRange.start);
  // The whole TCINFO must lie inside the heap.
  if (!Inside(infoStart, kTableInfoSize, heap.size)) return false;
  const std::uint8_t* info = heap.bytes + infoStart;
  if (info[0] != kTableInfoType) return false;
  const std::size_t columnCount = info[1];
  const std::uint16_t rowSize = GetLe16(info + 8);
  const std::uint32_t rowIndexHid = GetLe32(info + 10);
  const std::uint32_t matrixHnid = GetLe32(info + 14);
  const std::uint64_t columnsStart = infoStart + kTableInfoSize;

  HeapAllocRange indexRange;
  if (!heap.Alloc(rowIndexHid, &indexRange)) return false;
  if (!Inside(static_cast<std::uint64_t>(indexRange.start), kBTreeHeaderSize, heap.size)) return false;
  const std::uint8_t* indexHeader = heap.bytes + indexRange.start;
  if (GetLe16(indexHeader) != kRowIndexHeaderWord) return false;
  const std::uint32_t entrySize = indexHeader[2];  // 4 in Unicode stores, 2 in ANSI stores
  const std::uint32_t indexRoot = GetLe32(indexHeader + 4);
  if (indexRoot == 0) return false;
  HeapAllocRange rootRange;
  if (!heap.Alloc(indexRoot, &rootRange)) return false;
  if (rootRange.end < rootRange.start) return false;
  const auto rowCount =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(rootRange.end - rootRange.start) / (4 + entrySize));

  RowMatrix matrix;
  LocateRowMatrix(heap, matrixHnid, options, readSubnode, &matrix);

  for (std::int32_t r = 0; r < rowCount; ++r) {
    visitor.BeginRow(columnCount, rowCount);
    const std::uint64_t rowStart = matrix.begin + static_cast<std::uint64_t>(r) * rowSize;
    for (std::size_t c = 0; c < columnCount; ++c) {
      HeapRecord record;
      const std::uint64_t descriptor = columnsStart + c * kColumnDescriptorSize;
      // Column descriptors are read only when they lie wholly inside the heap.
      if (!Inside(descriptor, kColumnDescriptorSize, heap.size)) {
        record.readable = false;
      } else {
        const std::uint8_t* column = heap.bytes + descriptor;
        record.type = GetLe16(column);
        record.id = GetLe16(column + 2);
        const std::uint64_t cell = rowStart + GetLe16(column + 4);
        const std::uint8_t cellSize = column[6];
        const bool readable = matrix.base && Inside(cell, cellSize, matrix.limit) &&
                              (options.cellsInsideMatrix || cell > 0);
        if (readable) ReadCell(matrix.base + cell, cellSize, &record);
      }
      const WalkStep step = visitor.Visit(heap, record);
      if (step == WalkStep::Stop) return true;
      if (step == WalkStep::EndRow) break;
    }
  }
  return true;
}

}  // namespace ltp::detail
