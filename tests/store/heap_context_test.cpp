// Heap allocation look-up, property contexts and table contexts held in one
// heap, on hand-made heaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "store/ByteOrder.h"
#include "store/Pst32Class.h"
#include "tests/fixtures/HeapBuilder.h"

using fixtures::Bytes;

namespace {

std::uint8_t* MallocCopy(const Bytes& bytes) {
  auto* copy = static_cast<std::uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

std::string Text(const PropertyValue* value) {
  return value && value->data ? std::string(reinterpret_cast<const char*>(value->data), value->size) : std::string();
}

std::uint32_t U32(const PropertyValue* value) { return value && value->size >= 4 ? GetLe32(value->data) : 0xDEADBEEF; }

// Subnodes held in memory, as a subnode list would give them.
struct FakeSubnodes {
  std::map<std::uint64_t, Bytes> data;
  int reads = 0;
  ltp::SubnodeDataReader Reader() {
    return [this](std::uint64_t nid, MallocBuffer& out) -> std::uint64_t {
      ++reads;
      const auto found = data.find(nid);
      if (found == data.end() || found->second.empty()) return 0;
      out.reset(MallocCopy(found->second));
      return found->second.size();
    };
  }
};

// The options of each single-block parser of the store.
ltp::HeapParseOptions ReadOptions() {
  ltp::HeapParseOptions o;
  o.walk.testPageMapOffset = false;
  return o;
}
ltp::HeapParseOptions GivenOptions(bool unicode) {
  ltp::HeapParseOptions o;
  o.walk.subnodeRowMatrix = true;
  o.walk.cellsInsideMatrix = true;
  o.unicodeArrayIsHnid = unicode;
  o.keepRawSpecialIds = unicode;
  return o;
}

class Rows {
 public:
  explicit Rows(PropertyRow* rows) : m_rows(rows) {}
  Rows(Rows&& other) noexcept : m_rows(other.m_rows) { other.m_rows = nullptr; }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  ~Rows() { PstClass::FreePropertyRows(m_rows); }
  PropertyRow* get() const { return m_rows; }
  PropertyRow* operator->() const { return m_rows; }
  std::vector<PropertyRow*> InOrder() const {  // first table row first
    std::vector<PropertyRow*> rows;
    for (PropertyRow* r = m_rows; r; r = r->next) rows.insert(rows.begin(), r);
    return rows;
  }

 private:
  PropertyRow* m_rows;
};

Rows Parse(const Bytes& heap, const ltp::HeapParseOptions& options, const NamedPropertyCell* named = nullptr,
           const ltp::SubnodeDataReader& reader = nullptr) {
  return Rows(ltp::ParseHeapContext(options, named, heap.data(), heap.size(), reader));
}

// A property context of one heap value (the subject "Hello") and two inline
// ones (a 32-bit value and a boolean).
Bytes SubjectAndTwoInlineValues() {
  fixtures::PropertyContextBuilder pc;
  pc.AddHeapValue(0x0037, 0x001F, fixtures::Utf16Le(u"Hello"));
  pc.AddInline(0x0E07, 0x0003, 1);
  pc.AddInline(0x0E1F, 0x000B, 0);
  return pc.Build();
}

}  // namespace

TEST(HeapAllocTest, BoundsComeFromThePageMap) {
  const Bytes heap = SubjectAndTwoInlineValues();
  const std::uint16_t pageMap = GetLe16(heap.data());
  HeapAllocRange range;
  ASSERT_EQ(PstClass::GetHeapAlloc(heap.data(), heap.size(), pageMap, 0x20, &range), 0);
  EXPECT_EQ(range.start, 12);
  EXPECT_EQ(range.end, 22);  // ten bytes of "Hello"

  HeapAllocRange untouched;
  untouched.start = 7;
  EXPECT_EQ(PstClass::GetHeapAlloc(heap.data(), heap.size(), pageMap, 0, &untouched), -1);
  EXPECT_EQ(PstClass::GetHeapAlloc(heap.data(), heap.size(), pageMap, -32, &untouched), -1);
  EXPECT_EQ(untouched.start, 7);
  EXPECT_EQ(PstClass::GetHeapAlloc(nullptr, heap.size(), pageMap, 0x20, &untouched), -1);
}

TEST(HeapAllocTest, PageMapEntryPastTheHeapIsRefused) {
  // The last allocation's entries end exactly at the heap's end; a HID one to
  // three allocations further names entries up to six bytes past it.
  const Bytes heap = SubjectAndTwoInlineValues();
  const std::uint16_t pageMap = GetLe16(heap.data());
  const std::uint16_t count = GetLe16(heap.data() + pageMap);
  HeapAllocRange range;
  EXPECT_EQ(PstClass::GetHeapAlloc(heap.data(), heap.size(), pageMap, count << 5, &range), 0);
  for (std::uint32_t beyond = 1; beyond <= 3; ++beyond) {
    SCOPED_TRACE(beyond);
    EXPECT_EQ(PstClass::GetHeapAlloc(heap.data(), heap.size(), pageMap, (count + beyond) << 5, &range), -1);
  }
}

TEST(HeapAllocTest, NegativeBoundIsInvalidButReported) {
  Bytes heap = SubjectAndTwoInlineValues();
  const std::uint16_t pageMap = GetLe16(heap.data());
  PutLe16(heap.data() + pageMap + 4, 0x8000);  // start of allocation 1
  HeapAllocRange range;
  EXPECT_EQ(PstClass::GetHeapAlloc(heap.data(), heap.size(), pageMap, 0x20, &range), -1);
  EXPECT_EQ(range.start, -32768);
}

TEST(PropertyContextTest, ValuesOfTheThreeKinds) {
  for (const auto& options : {ReadOptions(), GivenOptions(true), GivenOptions(false)}) {
    Rows rows = Parse(SubjectAndTwoInlineValues(), options);
    ASSERT_NE(rows.get(), nullptr);
    EXPECT_EQ(rows->next, nullptr);
    EXPECT_EQ(rows->rowCount, 1);
    ASSERT_EQ(rows->valueCount, 3);
    const PropertyValue* name = rows->values[0];
    EXPECT_EQ(name->id, 0x0037u);
    EXPECT_EQ(name->type, 0x001Fu);
    EXPECT_EQ(name->size, 10u);
    EXPECT_EQ(name->data[10], 0);  // a NUL follows the copy
    EXPECT_EQ(rows->values[1]->type, 3u);
    EXPECT_EQ(U32(rows->values[1]), 1u);
    EXPECT_EQ(rows->values[2]->type, 0x0Bu);
    EXPECT_EQ(U32(rows->values[2]), 0u);
  }
}

TEST(PropertyContextTest, ZeroHnidIsLeftOut) {
  fixtures::PropertyContextBuilder pc;
  pc.AddHeapValue(0x0037, 0x001F, fixtures::Utf16Le(u"Hello"));
  pc.AddInline(0x0E07, 0x0003, 1);
  pc.AddHnid(0x0E1D, 0x001F, 0);
  pc.AddInline(0x0E1F, 0x000B, 0);
  Rows rows = Parse(pc.Build(), ReadOptions());
  ASSERT_NE(rows.get(), nullptr);
  EXPECT_EQ(rows->values.size(), 4u);
  EXPECT_EQ(rows->valueCount, 3);
  EXPECT_EQ(rows->values[2]->id, 0x0E1Fu);
  EXPECT_EQ(rows->values[3], nullptr);
}

TEST(PropertyContextTest, UnhandledTypeKeepsTheContext) {
  // Formerly the store's own reader dropped the whole context for a currency value.
  fixtures::PropertyContextBuilder pc;
  pc.AddInline(0x0E07, 0x0003, 5);
  pc.AddHnid(0x1016, 0x0006, 0x40);
  pc.AddHnid(0x3A4F, 0x101F, 0x60);
  for (const auto& options : {ReadOptions(), GivenOptions(false)}) {
    Rows rows = Parse(pc.Build(), options);
    ASSERT_NE(rows.get(), nullptr);
    ASSERT_EQ(rows->valueCount, 3);
    for (int i : {1, 2}) {
      EXPECT_EQ(rows->values[i]->data, nullptr);
      EXPECT_EQ(rows->values[i]->type, 0u);
      EXPECT_EQ(rows->values[i]->size, 0u);
    }
  }
}

TEST(PropertyContextTest, NamedPropertiesAreTranslated) {
  NamedPropertyCell named;
  const Bytes entries = [] {
    Bytes e(24);
    PutLe32(e.data(), 0x8233);  // numeric name of 0x8003
    PutLe16(e.data() + 4, 2);
    PutLe16(e.data() + 6, 3);
    PutLe32(e.data() + 8, 0);  // string name of 0x8005 at offset 0
    PutLe16(e.data() + 12, 3);
    PutLe16(e.data() + 14, 5);
    PutLe32(e.data() + 16, 0);  // string name of 0x800F
    PutLe16(e.data() + 20, 3);
    PutLe16(e.data() + 22, 0x0F);
    return e;
  }();
  Bytes strings = fixtures::Le32Bytes(16);
  const Bytes keywords = fixtures::Utf16Le(u"Keywords");
  strings.insert(strings.end(), keywords.begin(), keywords.end());
  named.head = ltp::BuildNamedPropertyList(entries.data(), entries.size(), strings.data(), strings.size(), false);

  fixtures::PropertyContextBuilder pc;
  pc.AddInline(0x8003, 0x0003, 1);
  pc.AddInline(0x8005, 0x0003, 2);
  pc.AddInline(0x800F, 0x0003, 3);
  pc.AddInline(0x807F, 0x0003, 4);
  pc.AddInline(0x8010, 0x0003, 5);
  const Bytes heap = pc.Build();

  Rows mapped = Parse(heap, ReadOptions(), &named);
  ASSERT_EQ(mapped->valueCount, 5);
  EXPECT_EQ(mapped->values[0]->id, 0x8233u);
  EXPECT_EQ(mapped->values[1]->id, 0xFFFFFFFFu);
  EXPECT_STREQ(mapped->values[1]->name, "Keywords");
  EXPECT_EQ(mapped->values[2]->id, 0xFFFFFFFFu);
  EXPECT_EQ(mapped->values[3]->id, 0x8010u);  // not in the map: stays raw
  EXPECT_EQ(mapped->values[4]->id, 0x807Fu);

  // The Unicode store's given-heap parser keeps 0x800F raw when it is string-named.
  Rows raw = Parse(heap, GivenOptions(true), &named);
  EXPECT_EQ(raw->values[2]->id, 0x800Fu);
  EXPECT_EQ(raw->values[2]->name, nullptr);
  EXPECT_EQ(raw->values[1]->id, 0xFFFFFFFFu);
}

TEST(PropertyContextTest, SubnodeValuesAndBodyIds) {
  fixtures::PropertyContextBuilder pc;
  pc.AddHnid(0x1000, 0x001F, 0x8002F);   // plain body in a subnode
  pc.AddHnid(0x1013, 0x0102, 0x8004F);   // HTML body in a subnode that cannot be read
  const Bytes heap = pc.Build();
  FakeSubnodes subnodes;
  subnodes.data[0x8002F] = fixtures::Utf16Le(u"body text");
  BodySubnodeIds ids;
  ltp::HeapParseOptions options;
  options.bodyIds = &ids;
  Rows rows = Parse(heap, options, nullptr, subnodes.Reader());
  ASSERT_EQ(rows->valueCount, 2);
  EXPECT_EQ(rows->values[0]->size, 18u);
  EXPECT_EQ(rows->values[0]->type, 0x001Fu);
  EXPECT_EQ(rows->values[1]->data, nullptr);
  EXPECT_EQ(rows->values[1]->type, 0x8004Fu);  // the subnode id stands in the type
  EXPECT_EQ(ids.plainBody, 0x8002Fu);
  EXPECT_EQ(ids.htmlBody, 0x8004Fu);
}

TEST(PropertyContextTest, ObjectValueReadsItsSubnode) {
  fixtures::PropertyContextBuilder pc;
  Bytes object = fixtures::Le32Bytes(0x8025);
  const Bytes size = fixtures::Le32Bytes(3);
  object.insert(object.end(), size.begin(), size.end());
  pc.AddHeapValue(0x3701, 0x000D, object);
  pc.AddHeapValue(0x3702, 0x000D, fixtures::Le32Bytes(0x8025));  // too short to hold id and size
  pc.AddHeapValue(0x3703, 0x000D, object);
  FakeSubnodes subnodes;
  subnodes.data[0x8025] = {1, 2, 3};
  Bytes heap = pc.Build();
  Rows rows = Parse(heap, ReadOptions(), nullptr, subnodes.Reader());
  ASSERT_EQ(rows->valueCount, 3);
  EXPECT_EQ(rows->values[0]->size, 3u);
  EXPECT_EQ(rows->values[0]->type, 0x000Du);
  EXPECT_EQ(rows->values[1]->data, nullptr);
  EXPECT_EQ(rows->values[1]->size, 0u);
  EXPECT_EQ(rows->values[1]->type, 0x000Du);
  EXPECT_EQ(subnodes.reads, 2);  // the short value names no subnode

  subnodes.data.clear();
  Rows missing = Parse(heap, ReadOptions(), nullptr, subnodes.Reader());
  EXPECT_EQ(missing->values[0]->data, nullptr);
  EXPECT_EQ(missing->values[0]->type, 0x8025u);
}

TEST(PropertyContextTest, StructuresMustLieInsideTheHeap) {
  const Bytes heap = SubjectAndTwoInlineValues();
  // Every truncation: no reads past the buffer (checked under the sanitizers), and
  // a heap cut inside its B-tree header or page map gives no rows.
  for (std::size_t n = 0; n < heap.size(); ++n) {
    Bytes cut(heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(n));
    Rows rows = Parse(cut, ReadOptions());
    EXPECT_EQ(rows.get(), nullptr) << n;
  }

  // The user root's allocation names the last six bytes of the heap: its start
  // is inside, its eight-byte B-tree header is not.
  Bytes shifted = heap;
  const std::uint16_t pageMap = GetLe16(shifted.data());
  const std::uint16_t count = GetLe16(shifted.data() + pageMap);
  const std::uint32_t rootHid = GetLe32(shifted.data() + 4);
  PutLe16(shifted.data() + pageMap + (rootHid >> 4) + 2, static_cast<std::uint16_t>(shifted.size() - 6));
  PutLe16(shifted.data() + pageMap + (rootHid >> 4) + 4, static_cast<std::uint16_t>(shifted.size()));
  EXPECT_EQ(rootHid >> 5, count);
  Rows rows = Parse(shifted, ReadOptions());
  EXPECT_EQ(rows.get(), nullptr);
}

TEST(PropertyContextTest, OtherSignatureGivesNothing) {
  Bytes heap = SubjectAndTwoInlineValues();
  heap[3] = 0x6C;
  EXPECT_EQ(Parse(heap, ReadOptions()).get(), nullptr);
}

// ---- table contexts ----

namespace {

Bytes SmallTable(bool ansi) {
  fixtures::TableContextBuilder tc(ansi);
  tc.AddColumn(0x67F2, 0x0003, 4);  // row id
  tc.AddColumn(0x3001, 0x001F, 4);  // display name (HNID)
  tc.AddColumn(0x3602, 0x0003, 4);
  const char16_t* names[] = {u"Inbox", u"Outbox", u"Sent"};
  for (std::uint32_t r = 0; r < 3; ++r) {
    const std::uint32_t hid = tc.AllocateValue(fixtures::Utf16Le(names[r]));
    tc.AddRow(0x8022 + 32 * r, {fixtures::Le32Bytes(0x8022 + 32 * r), fixtures::Le32Bytes(hid), fixtures::Le32Bytes(r + 10)});
  }
  return tc.Build();
}

}  // namespace

TEST(TableContextTest, RowsRunFromLastToFirst) {
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI row index" : "Unicode row index");
    for (const auto& options : {ReadOptions(), GivenOptions(!ansi)}) {
      Rows rows = Parse(SmallTable(ansi), options);
      ASSERT_NE(rows.get(), nullptr);
      const auto ordered = rows.InOrder();
      ASSERT_EQ(ordered.size(), 3u);
      EXPECT_EQ(rows->values[0] ? U32(rows->values[0]) : 0, 0x8022u + 64);  // the head is the third row
      const char16_t* names[] = {u"Inbox", u"Outbox", u"Sent"};
      for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(ordered[r]->rowCount, 3);
        ASSERT_EQ(ordered[r]->valueCount, 3);
        EXPECT_EQ(Text(ordered[r]->values[1]), std::string(reinterpret_cast<const char*>(fixtures::Utf16Le(names[r]).data()),
                                                          fixtures::Utf16Le(names[r]).size()));
        EXPECT_EQ(U32(ordered[r]->values[2]), 10u + r);
      }
    }
  }
}

TEST(TableContextTest, CellsOfEveryWidth) {
  fixtures::TableContextBuilder tc(false);
  tc.AddColumn(0x0E06, 0x0040, 8);   // time
  tc.AddColumn(0x0E08, 0x0014, 8);   // 64-bit integer
  tc.AddColumn(0x6800, 0x0048, 16);  // GUID held in the row
  tc.AddColumn(0x0037, 0x001F, 4);   // string (HNID)
  tc.AddColumn(0x0E1F, 0x000B, 1);   // boolean
  tc.AddColumn(0x0017, 0x0002, 2);   // 16-bit integer
  const std::uint32_t hid = tc.AllocateValue(fixtures::Utf16Le(u"Subject"));
  Bytes guid(16);
  for (std::size_t i = 0; i < guid.size(); ++i) guid[i] = static_cast<std::uint8_t>(0xA0 + i);
  tc.AddRow(1, {fixtures::Le64Bytes(0x01D8112233445566), fixtures::Le64Bytes(0x0000000100000002), guid,
                fixtures::Le32Bytes(hid), Bytes{1}, Bytes{0x34, 0x12}});
  for (const auto& options : {ReadOptions(), GivenOptions(true)}) {
    Rows rows = Parse(tc.Build(), options);
    ASSERT_NE(rows.get(), nullptr);
    ASSERT_EQ(rows->valueCount, 6);
    EXPECT_EQ(rows->values[0]->size, 8u);
    EXPECT_EQ(GetLe64(rows->values[0]->data), 0x01D8112233445566u);
    EXPECT_EQ(GetLe64(rows->values[1]->data), 0x0000000100000002u);
    ASSERT_EQ(rows->values[2]->size, 16u);
    EXPECT_EQ(0, std::memcmp(rows->values[2]->data, guid.data(), 16));
    EXPECT_EQ(rows->values[3]->size, 14u);
    EXPECT_EQ(U32(rows->values[4]), 1u);  // only the cell's own byte
    EXPECT_EQ(U32(rows->values[5]), 0x1234u);
  }
}

TEST(TableContextTest, RowMatrixInASubnode) {
  fixtures::TableContextBuilder tc(false);
  tc.AddColumn(0x67F2, 0x0003, 4);
  tc.AddColumn(0x0E07, 0x0003, 4);
  tc.AddRow(7, {fixtures::Le32Bytes(7), fixtures::Le32Bytes(70)});
  tc.AddRow(8, {fixtures::Le32Bytes(8), fixtures::Le32Bytes(80)});
  tc.PutRowMatrixInSubnode(0x3F);
  const Bytes heap = tc.Build();
  FakeSubnodes subnodes;
  subnodes.data[0x3F] = tc.RowMatrix();

  Rows given = Parse(heap, GivenOptions(true), nullptr, subnodes.Reader());
  const auto ordered = given.InOrder();
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(U32(ordered[1]->values[1]), 80u);

  // The store's own reader takes the subnode id for a HID: the rows read as zeros.
  Rows read = Parse(heap, ReadOptions(), nullptr, subnodes.Reader());
  ASSERT_NE(read.get(), nullptr);
  EXPECT_EQ(U32(read->values[1]), 0u);
}

TEST(TableContextTest, TruncatedTablesNeverReadPastTheHeap) {
  // A cut heap has lost the end of its page map, which the heap's last bytes
  // hold: no allocation can be trusted and no row comes back. The whole heap
  // gives its three rows to both parsers.
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "Unicode");
    const Bytes heap = SmallTable(ansi);
    for (const auto& options : {ReadOptions(), GivenOptions(!ansi)}) {
      for (std::size_t n = 0; n < heap.size(); ++n) {
        Bytes cut(heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(n));
        Rows rows = Parse(cut, options);
        EXPECT_EQ(rows.get(), nullptr) << n << " of " << heap.size() << " bytes";
      }
      Rows whole = Parse(heap, options);
      const auto ordered = whole.InOrder();
      ASSERT_EQ(ordered.size(), 3u);
      EXPECT_EQ(U32(ordered[2]->values[2]), 12u);
    }
  }
}

TEST(TableContextTest, ColumnDescriptorsOutsideTheHeapAreLeftOut) {
  // A TCINFO at the heap's end whose column count promises more descriptors
  // than the heap holds.
  fixtures::TableContextBuilder tc(false);
  tc.AddColumn(0x67F2, 0x0003, 4);
  tc.AddRow(1, {fixtures::Le32Bytes(1)});
  Bytes heap = tc.Build();
  const std::uint16_t pageMap = GetLe16(heap.data());
  const std::uint32_t root = GetLe32(heap.data() + 4);
  const std::uint16_t infoStart = GetLe16(heap.data() + pageMap + (root >> 4) + 2);
  heap[infoStart + 1] = 200;
  Rows rows = Parse(heap, ReadOptions());
  ASSERT_NE(rows.get(), nullptr);
  EXPECT_EQ(rows->values.size(), 200u);
  EXPECT_LT(rows->valueCount, 200);
}

TEST(TableContextTest, BadRootsGiveNothing) {
  struct Case {
    const char* what;
    std::size_t offset;  // from the TCINFO or the row-index header
    bool inIndex;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"TCINFO type", 0, false, 0x7D},
      {"row-index type", 0, true, 0xB6},
      {"row-index key size", 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes heap = SmallTable(false);
    const std::uint16_t pageMap = GetLe16(heap.data());
    const std::uint32_t root = GetLe32(heap.data() + 4);
    const std::uint16_t infoStart = GetLe16(heap.data() + pageMap + (root >> 4) + 2);
    std::size_t at = infoStart + c.offset;
    if (c.inIndex) {
      const std::uint32_t indexHid = GetLe32(heap.data() + infoStart + 10);
      at = GetLe16(heap.data() + pageMap + (indexHid >> 4) + 2) + c.offset;
    }
    heap[at] = c.value;
    EXPECT_EQ(Parse(heap, ReadOptions()).get(), nullptr);
  }
}

TEST(PropertyContextTest, StoreParsersReleaseWhatTheyAreGiven) {
  PstClass store;
  Pst32Class ansi;
  const Bytes heap = SubjectAndTwoInlineValues();
  Rows unicode(store.ParsePropertyContext(nullptr, MallocCopy(heap), heap.size(), nullptr));
  EXPECT_EQ(unicode->valueCount, 3);
  Rows narrow(ansi.ParsePropertyContext(nullptr, MallocCopy(heap), heap.size(), nullptr));
  EXPECT_EQ(narrow->valueCount, 3);
  BodySubnodeIds ids;
  Rows kept(store.ParsePropertyRows(nullptr, heap.data(), heap.size(), nullptr, &ids));
  EXPECT_EQ(kept->valueCount, 3);
  EXPECT_EQ(store.ParsePropertyContext(nullptr, MallocCopy({1, 2, 3}), 3, nullptr), nullptr);
}

