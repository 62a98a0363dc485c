// Property values: materialising records and cells into PropertyValues (shared
// by the single-block and multi-block parsers), the single-block parser and
// the release of row lists.
#include "store/PropertyContext.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "store/ByteOrder.h"
#include "store/Pst32Class.h"

// Only the first valueCount slots are searched, and never past the vector's end. Append fills
// slots from index 0 and lowers valueCount for each value it leaves out, so these are exactly the
// filled slots. Null slots are skipped. When an id occurs twice, the later value is never
// returned.
const PropertyValue* PropertyRow::Find(std::uint32_t id) const {
  for (std::int32_t i = 0; i < valueCount && static_cast<std::size_t>(i) < values.size(); ++i) {
    if (values[i] && values[i]->id == id) return values[i];
  }
  return nullptr;
}

namespace ltp {

// Materialise stores a value of any of these types as 4 little-endian bytes, whatever the type's
// own width.
bool IsInlineType(std::uint32_t type) { return type == 0x0002 || type == 0x0003 || type == 0x000B; }

// These types take the HNID path in Materialise. Type 0x101F joins them only when
// unicodeArrayIsHnid is set.
bool IsHnidType(std::uint32_t type) {
  switch (type) {
    case 0x0005: case 0x000D: case 0x0014: case 0x001E: case 0x001F: case 0x0040: case 0x0048:
    case 0x0102: case 0x1003: case 0x1014: case 0x101E: case 0x1102:
      return true;
    default:
      return false;
  }
}

// valueCount starts equal to the slot count and Append lowers it for each record it leaves out.
// All slots start null, so FreePropertyRows can free a row that is only partly filled.
PropertyRow* NewRow(std::size_t slots, std::int32_t rowCount) {
  auto* row = new PropertyRow();
  row->values.assign(slots, nullptr);
  row->valueCount = static_cast<std::int32_t>(slots);
  row->rowCount = rowCount;
  return row;
}

// Allocates count + 1 zeroed bytes, so the copy always ends in a zero byte. For example, count 5
// gives 6 bytes with byte 5 zero. With null bytes or count 0 the result is all zeros. Throws
// bad_alloc instead of returning null.
std::uint8_t* CopyWithNul(const std::uint8_t* bytes, std::uint64_t count) {
  auto* copy = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(count) + 1, 1));
  if (!copy) throw std::bad_alloc();
  if (bytes && count) std::memcpy(copy, bytes, static_cast<std::size_t>(count));
  return copy;
}

// The next pointer is read before the row is deleted. Each value's malloc'd data and the value
// itself are freed. Names are not freed, because they belong to the named-property list.
void FreePropertyRows(PropertyRow* rows) {
  while (rows) {
    PropertyRow* next = rows->next;
    for (PropertyValue* value : rows->values) {
      if (!value) continue;
      std::free(value->data);
      delete value;
    }
    delete rows;
    rows = next;
  }
}

// Returns true only for an entry whose id equals the raw id. A numeric entry replaces the id. A
// string entry gives kStringNamedId and a name pointer that stays owned by the list. With no list
// or no match, the id stays raw and the name null.
bool MapPropertyId(const NamedPropertyCell* named, std::uint16_t rawId, std::uint32_t* id, const char** name) {
  *id = rawId;
  *name = nullptr;
  if (!named) return false;
  // The list is sorted by property id: stop at the first entry above the raw id.
  for (const NamedPropertyEntry* e = named->head; e && e->propertyId <= rawId; e = e->next) {
    if (e->propertyId != rawId) continue;
    if (e->kind == NamedPropertyEntry::kNumeric) {
      *id = e->NumericName();
    } else {
      *id = kStringNamedId;
      *name = e->StringName();
    }
    return true;
  }
  return false;
}

namespace {

// On success the value takes ownership of the reader's buffer. With no reader, a zero length or a
// null buffer, data stays null and the subnode id goes into type, where MapAttachment reads it for
// 0x3701.
void ReadSubnodeInto(const ValueBuilder& builder, std::uint32_t subnode, PropertyValue* value) {
  MallocBuffer bytes;
  const std::uint64_t n = builder.readSubnode ? builder.readSubnode(subnode, bytes) : 0;
  if (n && bytes) {
    value->data = bytes.release();
    value->size = n;
  } else {
    value->type = subnode;  // the message mapper takes it as the subnode id
  }
}

}  // namespace

// Returns false only when the value is to be left out. The cases are tried in this order: inline
// types, unhandled types, wide cells, subnode HNIDs, a zero HNID, then a HID.
bool ValueBuilder::Materialise(const HeapRecord& record, PropertyValue* value) const {
  if (IsInlineType(record.type)) {
    // A wide cell's first 4 bytes are taken in preference to the record's value.
    const std::uint32_t v = record.wide ? GetLe32(record.wide) : record.value;
    value->data = static_cast<std::uint8_t*>(std::malloc(4));
    if (!value->data) throw std::bad_alloc();
    PutLe32(value->data, v);
    value->size = 4;
    value->type = record.type;
    return true;
  }
  if (!IsHnidType(record.type) && !(record.type == 0x101F && unicodeArrayIsHnid)) {
    return true;  // a type the parsers do not handle: kept with its id, no data and type 0
  }
  value->type = record.type;
  if (record.wide) {  // a table cell wider than an HNID holds the value itself
    value->data = CopyWithNul(record.wide, record.wideSize);
    value->size = record.wideSize;
    return true;
  }
  const std::uint32_t v = record.value;
  // The body subnode ids are recorded before the read, so they are kept even when the read yields
  // no bytes.
  if (IsSubnodeHnid(v)) {
    if (bodyIds && record.id == kPlainBodyId) bodyIds->plainBody = v;
    if (bodyIds && record.id == kHtmlBodyId) bodyIds->htmlBody = v;
    ReadSubnodeInto(*this, v, value);
    return true;
  }
  if (v == 0) return false;
  if (!ResolveHid(v, value)) return false;
  // Only type 0x000D goes on; every other type keeps the bytes copied from the HID.
  if (record.type != 0x000D || !value->data) return true;

  // An object value holds a subnode id and a size; the subnode's data takes their place.
  std::uint8_t* copy = value->data;
  const std::uint64_t length = value->size;
  value->data = nullptr;
  value->size = 0;
  // A value shorter than 8 bytes ends with no data and keeps type 0x000D.
  if (length >= 8) ReadSubnodeInto(*this, GetLe32(copy), value);
  std::free(copy);
  return true;
}

// Filled slots stay contiguous from index 0 because each kept value goes to *filled, which then
// advances. If MapPropertyId or Materialise throws, the new value is freed and the exception
// passes on to the caller.
void ValueBuilder::Append(PropertyRow* row, std::size_t* filled, const HeapRecord& record) const {
  if (!record.readable) {
    --row->valueCount;
    return;
  }
  auto* value = new PropertyValue();
  bool kept = false;
  try {
    const bool listed = MapPropertyId(named, record.id, &value->id, &value->name);
    value->numericName = listed && value->id != kStringNamedId;
    // Raw id 0x807F always reverts. Raw id 0x800F reverts only when the list mapped it to a string
    // name. Either way MapItem then sees the raw id.
    if (keepRawSpecialIds && (record.id == 0x807F || (record.id == 0x800F && value->id == kStringNamedId))) {
      value->id = record.id;
      value->name = nullptr;
      value->numericName = false;
    }
    kept = Materialise(record, value);
  } catch (...) {
    std::free(value->data);
    delete value;
    throw;
  }
  // A value is also dropped when every slot of the row is already filled.
  if (!kept || *filled >= row->values.size()) {
    std::free(value->data);
    delete value;
    --row->valueCount;
    return;
  }
  row->values[(*filled)++] = value;
}

namespace {

// Values of a single-block heap: a HID is copied out of its allocation.
class SingleHeapValues : public ValueBuilder {
 public:
  // RowBuilder::Visit sets this before each Append, so ResolveHid reads the heap of the record
  // being appended.
  const HeapView* heap = nullptr;

  bool ResolveHid(std::uint32_t v, PropertyValue* value) const override {
    HeapAllocRange range;
    // Before the allocation lookup, a HID is rejected when its value shifted right by 4, added to
    // the page-map offset, passes the heap size.
    if (static_cast<std::uint64_t>(heap->pageMapOffset) + (v >> 4) > heap->size) return false;
    if (!heap->Alloc(v, &range)) return false;
    const std::uint64_t length = range.Length();
    // An allocation reaching past the heap gives zero bytes of its length, not a copy.
    const bool inside = Inside(static_cast<std::uint64_t>(range.start), length, heap->size);
    value->data = CopyWithNul(inside ? heap->bytes + range.start : nullptr, length);
    value->size = length;
    return true;
  }
};

// Connects the heap walk to a RowList. BeginRow puts a new row at the front, and each Visit
// appends one record to that row.
class RowBuilder : public HeapVisitor {
 public:
  explicit RowBuilder(SingleHeapValues& values) : m_values(values) {}

  void BeginRow(std::size_t slots, std::int32_t rowCount) override { m_rows.BeginRow(slots, rowCount); }
  WalkStep Visit(const HeapView& heap, const HeapRecord& record) override {
    m_values.heap = &heap;
    m_rows.Append(m_values, record);
    return WalkStep::Continue;
  }
  PropertyRow* Release() { return m_rows.Release(); }

 private:
  SingleHeapValues& m_values;
  RowList m_rows;
};

}  // namespace

// If the walk fails, null is returned and the RowList destructor frees any rows already built. A
// bad_alloc from building values is not caught here; each caller below catches it.
PropertyRow* ParseHeapContext(const HeapParseOptions& options, const NamedPropertyCell* named,
                              const std::uint8_t* heap, std::uint64_t heapSize, const SubnodeDataReader& readSubnode) {
  SingleHeapValues values;
  values.named = named;
  values.readSubnode = readSubnode;
  values.bodyIds = options.bodyIds;
  values.unicodeArrayIsHnid = options.unicodeArrayIsHnid;
  values.keepRawSpecialIds = options.keepRawSpecialIds;
  RowBuilder rows(values);
  if (!WalkSingleHeap(heap, heapSize, options.walk, readSubnode, rows)) return nullptr;
  return rows.Release();
}

}  // namespace ltp

// ---- the store's parsers ----

namespace {

// Unicode ParsePropertyContext: subnode row matrices, cells inside the matrix,
// 0x101F as an HNID, raw ids 0x807F and 0x800F kept.
ltp::HeapParseOptions GivenHeapOptions(bool unicodeStore) {
  ltp::HeapParseOptions options;
  options.walk.testPageMapOffset = true;
  options.walk.subnodeRowMatrix = true;
  options.walk.cellsInsideMatrix = true;
  // ANSI stores get both flags false, so type 0x101F is kept without data and raw ids 0x807F and
  // 0x800F are mapped like any other.
  options.unicodeArrayIsHnid = unicodeStore;
  options.keepRawSpecialIds = unicodeStore;
  return options;
}

}  // namespace

int PstClass::GetHeapAlloc(const std::uint8_t* heap, std::uint64_t heapSize, std::uint16_t pageMapOffset,
                           std::int32_t hid, HeapAllocRange* out) {
  // Returns 0 when the allocation is found and -1 otherwise.
  return ltp::LookupHeapAlloc(heap, heapSize, pageMapOffset, hid, out) ? 0 : -1;
}

int PstClass::FreePropertyRows(PropertyRow* rows) {
  ltp::FreePropertyRows(rows);
  // The result is always 1.
  return 1;
}

ltp::SubnodeDataReader PstClass::SubnodeReader(const NamedPropertyCell* named, SubnodeListNode* subnodes) {
  // The lambda holds this, the named list and the subnode list, so it must not be called after the
  // store or those lists are gone. With no subnode list it reports 0 bytes, and the value then
  // carries the subnode id in its type.
  return [this, named, subnodes](std::uint64_t nid, MallocBuffer& out) -> std::uint64_t {
    if (!subnodes) return 0;
    return ReadSubnodeData(named, nid, subnodes, out);
  };
}

PropertyRow* PstClass::ParsePropertyContext(const NamedPropertyCell* named, std::uint8_t* heap, std::uint64_t heapSize,
                                            SubnodeListNode* subnodes) {
  // The heap passes to MallocBuffer here, so it is freed on every return, including the catch
  // path.
  const MallocBuffer owned(heap);
  try {
    return ltp::ParseHeapContext(GivenHeapOptions(true), named, heap, heapSize, SubnodeReader(named, subnodes));
  } catch (...) {
    return nullptr;
  }
}

PropertyRow* Pst32Class::ParsePropertyContext(const NamedPropertyCell* named, std::uint8_t* heap,
                                              std::uint64_t heapSize, SubnodeListNode* subnodes) {
  const MallocBuffer owned(heap);
  try {
    return ltp::ParseHeapContext(GivenHeapOptions(false), named, heap, heapSize, SubnodeReader(named, subnodes));
  } catch (...) {
    return nullptr;
  }
}

// Unlike ParsePropertyContext, the heap stays the caller's. Only the page-map offset test is set,
// and the body subnode ids are reported through bodyIds.
PropertyRow* PstClass::ParsePropertyRows(const NamedPropertyCell* named, const std::uint8_t* heap,
                                         std::uint64_t heapSize, SubnodeListNode* subnodes, BodySubnodeIds* bodyIds) {
  ltp::HeapParseOptions options;
  options.walk.testPageMapOffset = true;
  options.bodyIds = bodyIds;
  try {
    return ltp::ParseHeapContext(options, named, heap, heapSize, SubnodeReader(named, subnodes));
  } catch (...) {
    return nullptr;
  }
}

PropertyRow* PstClass::ReadPropertyContext(const NamedPropertyCell* named, std::uint64_t bid,
                                           SubnodeListNode* subnodes) {
  try {
    MallocBuffer bytes;
    // The block's bytes are owned by the local buffer, which frees them when the function returns.
    // A zero size or null buffer gives null.
    const std::uint64_t size = ReadBlockByBid(bid, bytes);
    if (!size || !bytes) return nullptr;
    ltp::HeapParseOptions options;
    options.walk.testPageMapOffset = false;
    return ltp::ParseHeapContext(options, named, bytes.get(), size, SubnodeReader(named, subnodes));
  } catch (...) {
    return nullptr;
  }
}

PropertyRow* Pst32Class::ReadPropertyContext(const NamedPropertyCell* named, std::uint64_t bid,
                                             SubnodeListNode* subnodes) {
  // ANSI stores have no 4 KB layout; the block reader sees m_b4KPages clear.
  return PstClass::ReadPropertyContext(named, bid, subnodes);
}
