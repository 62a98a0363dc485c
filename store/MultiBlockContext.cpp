// Multi-block heaps: the block table, HNID resolution across blocks, the walk
// over their property and table contexts, and the row parser on top of it.
#include "store/MultiBlockContext.h"

#include <cstdlib>
#include <new>

#include "store/ByteOrder.h"
#include "store/PstClass.h"

namespace ltp {

// Builds the block table for an XBLOCK: each child id is read from the XBLOCK and its block
// fetched through `readBlock`. The heap and total size are reset first, so a false return leaves
// them empty. A true return does not mean every block was read: a block that could not be read
// keeps a null entry and is simply not resolvable later.
bool BuildMultiBlockHeap(const std::uint8_t* xblock, std::uint64_t size, std::size_t idWidth,
                         const BlockDataReader& readBlock, MultiBlockHeap* heap, std::uint32_t* totalSize) {
  *heap = MultiBlockHeap();
  *totalSize = 0;
  if (!xblock || size < kXBlockHeaderSize || GetLe16(xblock) != kDataTreeWord) return false;
  const std::uint16_t childCount = GetLe16(xblock + 2);
  *totalSize = GetLe32(xblock + 4);
  // The entries are value-initialized, so any block skipped below keeps null bytes and a zero
  // count. At least one entry is allocated even when the XBLOCK lists no children.
  heap->blocks = new HeapBlockEntry[childCount == 0 ? 1 : childCount]();
  heap->blockCount = childCount;
  for (std::uint16_t i = 0; i < childCount; ++i) {
    const std::uint64_t idPos = kXBlockHeaderSize + static_cast<std::uint64_t>(i) * idWidth;
    // Child ids follow the header at `idWidth` bytes each, for example with 8-byte ids child 2
    // starts at header size + 16.
    if (!Inside(idPos, idWidth, size)) break;  // ids past the XBLOCK's bytes: those blocks stay unreadable
    const std::uint64_t bid = idWidth == 4 ? GetLe32(xblock + idPos) : GetLe64(xblock + idPos);
    MallocBuffer bytes;
    const std::uint64_t n = readBlock ? readBlock(bid, bytes) : 0;
    // A failed read leaves this slot empty and moves on to the next child, so later block indexes
    // still line up with their XBLOCK positions.
    if (!n || !bytes) continue;
    HeapBlockEntry& entry = heap->blocks[i];
    // The block's first word gives where its page map starts; blocks shorter than two bytes get 0,
    // which GetHeapAllocInBlock rejects.
    entry.pageMapOffset = n >= 2 ? GetLe16(bytes.get()) : 0;
    // The entry now owns the malloc'd bytes; FreeMultiBlockHeap releases them with std::free.
    entry.bytes = bytes.release();
    entry.byteCount = n;
  }
  return true;
}

bool GetHeapAllocInBlock(const std::uint8_t* block, std::uint64_t blockSize, std::uint64_t pageMapOffset,
                         std::uint16_t lowHid, HeapAllocRange* out) {
  // A zero page-map offset marks an unread or too-short block. HIDs whose low four bits are set
  // are rejected.
  if (!out || !block || pageMapOffset == 0 || (lowHid & 0xF) != 0) return false;
  // For example, lowHid 0x40 gives 0x40 >> 4 = 4, so the start word is read at pageMapOffset + 6
  // and the end word at pageMapOffset + 8.
  const std::uint64_t entry = pageMapOffset + (lowHid >> 4) + 2;
  if (!Inside(entry, 4, blockSize)) return false;
  // Reading the bounds as signed makes any offset of 0x8000 or more negative, which the check
  // below rejects.
  out->start = static_cast<std::int16_t>(GetLe16(block + entry));
  out->end = static_cast<std::int16_t>(GetLe16(block + entry + 2));
  // Both bounds must lie inside the block.
  return out->start >= 0 && out->start <= out->end && static_cast<std::uint64_t>(out->end) <= blockSize;
}

// Only an owned buffer (a subnode read) is freed; references into heap blocks are just cleared.
void ReleaseHeapValueRef(HeapValueRef* ref) {
  if (!ref) return;
  if (ref->owned) std::free(ref->begin);
  *ref = HeapValueRef();
}

// Returns 0 on success and 1 on failure. Any value the reference held before is released first. A
// subnode HNID yields an owned copy; a HID yields a pointer into the heap's block, valid only
// while the heap lives.
int ResolveHnidMultiBlock(const MultiBlockHeap& heap, std::uint32_t hnid, HeapValueRef* ref,
                          const SubnodeDataReader& readSubnode) {
  ReleaseHeapValueRef(ref);
  // A zero HNID names no value: failure with an empty reference.
  if (hnid == 0) return 1;
  if (IsSubnodeHnid(hnid)) {
    MallocBuffer bytes;
    const std::uint64_t n = readSubnode ? readSubnode(hnid, bytes) : 0;
    if (!n || !bytes) return 1;
    ref->begin = bytes.get();
    ref->limit = bytes.release() + n;
    ref->owned = 1;
    return 0;
  }
  // The high 16 bits choose the block and the low 16 bits the allocation in it, for example
  // 0x00020040 is block 2, lowHid 0x40.
  const std::uint64_t index = hnid >> 16;
  if (index >= heap.blockCount || !heap.blocks) return 1;
  const HeapBlockEntry& block = heap.blocks[index];
  HeapAllocRange range;
  if (!GetHeapAllocInBlock(block.bytes, block.byteCount, block.pageMapOffset, static_cast<std::uint16_t>(hnid), &range))
    return 1;
  ref->begin = block.bytes + range.start;
  ref->limit = block.bytes + range.end;
  return 0;
}

void FreeMultiBlockHeap(MultiBlockHeap* heap, std::initializer_list<HeapValueRef*> refs) {
  // References are released before the blocks they may point into are freed.
  for (HeapValueRef* ref : refs) ReleaseHeapValueRef(ref);
  if (!heap) return;
  if (heap->blocks) {
    for (std::uint64_t i = 0; i < heap->blockCount; ++i) std::free(heap->blocks[i].bytes);
    delete[] heap->blocks;
  }
  *heap = MultiBlockHeap();
}

// No subnode reader is passed, so a subnode HNID fails here and only HIDs resolve.
bool ResolveMultiBlockHid(const MultiBlockHeap& heap, std::uint32_t totalSize, std::uint32_t v, HeapValueRef* ref) {
  // Rejects HIDs whose shifted value, with kDataTreeWord added, would exceed the XBLOCK's total
  // size.
  if ((static_cast<std::uint64_t>(v) >> 4) + kDataTreeWord > totalSize) return false;
  return ResolveHnidMultiBlock(heap, v, ref, nullptr) == 0;
}

namespace {

// A reference that releases what it owns.
struct ScopedRef {
  HeapValueRef ref;
  ScopedRef() = default;
  // Copying is deleted because each copy's destructor would free the same owned buffer.
  ScopedRef(const ScopedRef&) = delete;
  ScopedRef& operator=(const ScopedRef&) = delete;
  ~ScopedRef() { ReleaseHeapValueRef(&ref); }
  bool Resolve(const MultiBlockHeap& heap, std::uint32_t hnid, const SubnodeDataReader& readSubnode) {
    return ResolveHnidMultiBlock(heap, hnid, &ref, readSubnode) == 0;
  }
  std::uint64_t Size() const { return ref.Size(); }
  const std::uint8_t* Bytes() const { return ref.begin; }
};

// A property context is visited as a single row: each 8-byte-style record in the root's allocation
// becomes one HeapRecord.
bool WalkPropertyRecords(const MultiBlockHeap& heap, std::uint32_t userRoot, const SubnodeDataReader& readSubnode,
                         MultiBlockVisitor& visitor) {
  ScopedRef header;
  // The whole B-tree-on-heap header must be inside the allocation.
  if (!header.Resolve(heap, userRoot, readSubnode) || header.Size() < kBTreeHeaderSize) return false;
  if (GetLe16(header.Bytes()) != kPropertyBTreeHeaderWord || GetLe16(header.Bytes() + 2) != kPropertyBTreeShapeWord)
    return false;
  ScopedRef records;
  if (!records.Resolve(heap, GetLe32(header.Bytes() + 4), readSubnode)) return false;
  // Trailing bytes that do not fill a whole record are ignored.
  const std::uint64_t count = records.Size() / kPropertyRecordSize;
  visitor.BeginRow(static_cast<std::size_t>(count), 1);
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint8_t* r = records.Bytes() + k * kPropertyRecordSize;
    HeapRecord record;
    record.id = GetLe16(r);
    record.type = GetLe16(r + 2);
    record.value = GetLe32(r + 4);
    // Any step other than Continue ends the walk, which still counts as a successful one.
    if (visitor.Visit(record) != WalkStep::Continue) break;
  }
  return true;
}

// A table context: the TCINFO gives the column count, row size, row index and row matrix. The row
// count comes from the row index's root allocation and the cells from the matrix.
bool WalkTableRows(const MultiBlockHeap& heap, std::uint32_t userRoot, const SubnodeDataReader& readSubnode,
                   MultiBlockVisitor& visitor) {
  ScopedRef info;
  // The whole TCINFO must be inside the allocation.
  if (!info.Resolve(heap, userRoot, readSubnode) || info.Size() < kTableInfoSize) return false;
  const std::uint8_t* tcinfo = info.Bytes();
  if (tcinfo[0] != kTableInfoType) return false;
  const std::size_t columnCount = tcinfo[1];
  const std::uint16_t rowSize = GetLe16(tcinfo + 8);

  ScopedRef index;
  if (!index.Resolve(heap, GetLe32(tcinfo + 10), readSubnode) || index.Size() < kBTreeHeaderSize) return false;
  if (GetLe16(index.Bytes()) != kRowIndexHeaderWord) return false;
  const std::uint32_t entrySize = index.Bytes()[2];
  const std::uint32_t indexRoot = GetLe32(index.Bytes() + 4);
  if (indexRoot == 0) return false;
  ScopedRef root;
  if (!root.Resolve(heap, indexRoot, readSubnode)) return false;
  // Each index entry is a 4-byte row id plus `entrySize` bytes, for example entrySize 4 and a
  // 40-byte root give 5 rows.
  const auto rowCount = static_cast<std::int32_t>(std::min<std::uint64_t>(root.Size() / (4 + entrySize), INT32_MAX));

  ScopedRef matrix;
  if (!matrix.Resolve(heap, GetLe32(tcinfo + 14), readSubnode)) return false;

  for (std::int32_t r = 0; r < rowCount; ++r) {
    // BeginRow is called once per row, each time with the full row count.
    visitor.BeginRow(columnCount, rowCount);
    // Rows stand at whole multiples of the row size from the matrix's start.
    const std::uint64_t rowStart = static_cast<std::uint64_t>(r) * rowSize;
    for (std::size_t c = 0; c < columnCount; ++c) {
      HeapRecord record;
      const std::uint64_t descriptor = kTableInfoSize + c * kColumnDescriptorSize;
      // Column descriptors are read only when they lie inside the TCINFO's allocation.
      if (!Inside(descriptor, kColumnDescriptorSize, info.Size())) {
        // Such a record is still visited, marked unreadable, so the visitor sees every column
        // slot.
        record.readable = false;
      } else {
        const std::uint8_t* column = tcinfo + descriptor;
        record.type = GetLe16(column);
        record.id = GetLe16(column + 2);
        const std::uint64_t cell = rowStart + GetLe16(column + 4);
        const std::uint8_t cellSize = column[6];
        // A cell that would run past the matrix is left unread, but the record still carries its
        // type and id.
        if (Inside(cell, cellSize, matrix.Size())) detail::ReadCell(matrix.Bytes() + cell, cellSize, &record);
      }
      const WalkStep step = visitor.Visit(record);
      // Stop ends the whole table; EndRow only skips the rest of this row's columns.
      if (step == WalkStep::Stop) return true;
      if (step == WalkStep::EndRow) break;
    }
  }
  return true;
}

// Values of a multi-block heap: a HID is copied out of the block it names.
class MultiBlockValues : public ValueBuilder {
 public:
  const MultiBlockHeap* heap = nullptr;
  std::uint32_t totalSize = 0;

  bool ResolveHid(std::uint32_t v, PropertyValue* value) const override {
    ScopedRef ref;
    if (!ResolveMultiBlockHid(*heap, totalSize, v, &ref.ref)) return false;
    // Success with no data distinguishes an empty allocation from a HID that does not resolve.
    if (ref.Size() == 0) return true;  // an empty allocation: a value without data
    // The value gets its own copy, so it outlives the ScopedRef and the heap.
    value->data = CopyWithNul(ref.Bytes(), ref.Size());
    value->size = ref.Size();
    return true;
  }
};

class MultiBlockRowBuilder : public MultiBlockVisitor {
 public:
  // Only a reference is kept: the values object must outlive the builder.
  explicit MultiBlockRowBuilder(const MultiBlockValues& values) : m_values(values) {}
  void BeginRow(std::size_t slots, std::int32_t rowCount) override { m_rows.BeginRow(slots, rowCount); }
  WalkStep Visit(const HeapRecord& record) override {
    m_rows.Append(m_values, record);
    // Every record is appended and the walk is never cut short.
    return WalkStep::Continue;
  }
  PropertyRow* Release() { return m_rows.Release(); }

 private:
  const MultiBlockValues& m_values;
  RowList m_rows;
};

}  // namespace

bool WalkMultiBlockHeap(const MultiBlockHeap& heap, const SubnodeDataReader& readSubnode, MultiBlockVisitor& visitor) {
  if (heap.blockCount == 0 || !heap.blocks) return false;
  HeapNodeHeader header;
  // The heap header is read from the first block only; its signature chooses the walk.
  if (!header.Read(heap.blocks[0].bytes, heap.blocks[0].byteCount)) return false;
  if (header.signature == kPropertyContextSignature)
    return WalkPropertyRecords(heap, header.userRoot, readSubnode, visitor);
  if (header.signature == kTableContextSignature) return WalkTableRows(heap, header.userRoot, readSubnode, visitor);
  return false;
}

PropertyRow* ParseMultiBlockRows(const NamedPropertyCell* named, const MultiBlockHeap& heap, std::uint32_t totalSize,
                                 const SubnodeDataReader& readSubnode) {
  MultiBlockValues values;
  values.named = named;
  values.readSubnode = readSubnode;
  // In a multi-block heap, Unicode string arrays are treated as HNIDs and resolved like other HNID
  // values.
  values.unicodeArrayIsHnid = true;
  values.heap = &heap;
  values.totalSize = totalSize;
  MultiBlockRowBuilder rows(values);
  if (!WalkMultiBlockHeap(heap, readSubnode, rows)) return nullptr;
  // Returns null when the heap is neither a property nor a table context, or its header cannot be
  // read.
  return rows.Release();
}

bool ResolveRecordValue(const MultiBlockHeap& heap, std::uint32_t totalSize, const HeapRecord& record,
                        const SubnodeDataReader& readSubnode, std::vector<std::uint8_t>* data) {
  data->clear();
  // Only HNID-typed records and type 0x101F carry data reachable this way.
  if (!record.readable || !(IsHnidType(record.type) || record.type == 0x101F)) return false;
  // A wide value already decoded into the record is taken as it is, without resolving anything.
  if (record.wide) {
    data->assign(record.wide, record.wide + record.wideSize);
    return true;
  }
  const std::uint32_t v = record.value;
  ScopedRef ref;
  if (IsSubnodeHnid(v)) {
    if (ref.Resolve(heap, v, readSubnode)) data->assign(ref.Bytes(), ref.Bytes() + ref.Size());
    // A subnode that cannot be read still returns true, with empty data.
    return true;
  }
  // A zero value here means no data at all.
  if (v == 0) return false;
  if (!ResolveMultiBlockHid(heap, totalSize, v, &ref.ref)) return false;
  data->assign(ref.Bytes(), ref.Bytes() + ref.Size());
  if (record.type == 0x000D) {
    // An object: the first u32 names the subnode that holds the data.
    const std::uint32_t subnode = data->size() >= 4 ? GetLe32(data->data()) : 0;
    data->clear();
    MallocBuffer bytes;
    const std::uint64_t n = subnode && readSubnode ? readSubnode(subnode, bytes) : 0;
    // The object's data is replaced by its subnode's bytes; if the subnode cannot be read, the
    // result is true with empty data.
    if (n && bytes) data->assign(bytes.get(), bytes.get() + n);
  }
  return true;
}

}  // namespace ltp

// ---- the store's multi-block parser ----

namespace {

// Owns a block table and releases it with itself.
struct ScopedHeap {
  MultiBlockHeap heap;
  ScopedHeap() = default;
  ScopedHeap(const ScopedHeap&) = delete;
  ScopedHeap& operator=(const ScopedHeap&) = delete;
  ~ScopedHeap() { ltp::FreeMultiBlockHeap(&heap); }
};

}  // namespace

int PstClass::GetHeapAllocInBlock(const std::uint8_t* block, std::uint64_t blockSize, std::uint64_t pageMapOffset,
                                  std::uint16_t lowHid, HeapAllocRange* out) {
  // Converts the bool result to 1 or 0.
  return ltp::GetHeapAllocInBlock(block, blockSize, pageMapOffset, lowHid, out) ? 1 : 0;
}

int PstClass::ResolveHnidMultiBlock(const NamedPropertyCell* named, SubnodeListNode* subnodes,
                                    const MultiBlockHeap& heap, std::uint32_t hnid, HeapValueRef* ref) {
  // Subnode HNIDs are read through the node's named cell and subnode list.
  return ltp::ResolveHnidMultiBlock(heap, hnid, ref, SubnodeReader(named, subnodes));
}

void PstClass::FreeMultiBlockHeap(MultiBlockHeap* heap, std::initializer_list<HeapValueRef*> refs) {
  ltp::FreeMultiBlockHeap(heap, refs);
}

bool PstClass::ReadMultiBlockHeap(const std::uint8_t* xblock, std::uint64_t size, MultiBlockHeap* heap,
                                  std::uint32_t* totalSize) {
  // File type 1 stores carry 4-byte block ids; every other type carries 8-byte ones.
  const std::size_t idWidth = m_nFileType == 1 ? 4 : 8;
  return ltp::BuildMultiBlockHeap(
      xblock, size, idWidth, [this](std::uint64_t bid, MallocBuffer& out) { return ReadBlockByBid(bid, out); },
      heap, totalSize);
}

PropertyRow* PstClass::ParseMultiBlockContext(const NamedPropertyCell* named, std::uint8_t* xblock,
                                              std::uint64_t size, SubnodeListNode* subnodes) {
  // The XBLOCK is owned from the first line, so it is freed on every return, including the early
  // one and exceptions.
  MallocBuffer owned(xblock);
  if (m_nFileType == 1) return nullptr;  // multi-block contexts are read in Unicode stores only
  try {
    ScopedHeap table;
    std::uint32_t totalSize = 0;
    // The total size is taken from the XBLOCK before it is released.
    if (!ReadMultiBlockHeap(xblock, size, &table.heap, &totalSize)) return nullptr;
    // The table now holds its own copies of the child blocks and the total size has been copied
    // out, so the XBLOCK is no longer needed.
    owned.reset();
    return ltp::ParseMultiBlockRows(named, table.heap, totalSize, SubnodeReader(named, subnodes));
  } catch (...) {
    // ScopedHeap frees any partly built table on this path too.
    return nullptr;
  }
}
