// Heaps spread over the blocks of a data tree: the block table, HNID
// resolution across blocks, and the parser on hand-made blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "store/ByteOrder.h"
#include "store/PstClass.h"
#include "tests/fixtures/HeapBuilder.h"

using fixtures::Bytes;

namespace {

// An XBLOCK over blocks 1..n and a reader that serves them from memory.
struct BlockSet {
  std::vector<Bytes> blocks;
  std::uint32_t totalSize = 0;

  Bytes XBlock() const {
    Bytes x(8 + 8 * blocks.size());
    PutLe16(x.data(), 0x0101);
    PutLe16(x.data() + 2, static_cast<std::uint16_t>(blocks.size()));
    PutLe32(x.data() + 4, totalSize);
    for (std::size_t i = 0; i < blocks.size(); ++i) PutLe64(x.data() + 8 + 8 * i, 4 * (i + 1));
    return x;
  }
  ltp::BlockDataReader Reader() const {
    return [this](std::uint64_t bid, MallocBuffer& out) -> std::uint64_t {
      const std::size_t i = bid / 4;
      if (bid % 4 || i == 0 || i > blocks.size() || blocks[i - 1].empty()) return 0;
      out = AllocateBuffer(blocks[i - 1].size());
      std::memcpy(out.get(), blocks[i - 1].data(), blocks[i - 1].size());
      return blocks[i - 1].size();
    };
  }
};

BlockSet FromBlocks(std::vector<Bytes> blocks) {
  BlockSet set;
  set.blocks = std::move(blocks);
  for (const Bytes& b : set.blocks) set.totalSize += static_cast<std::uint32_t>(b.size());
  return set;
}

// Fills blocks 0 and 1 as a real heap would, so that HIDs in later blocks stay
// within the tree's total size.
void Pad(fixtures::HeapBuilder& heap) {
  heap.AllocateIn(0, Bytes(6000, 0));
  heap.AllocateIn(1, Bytes(6000, 0));
}

struct Table {
  MultiBlockHeap heap;
  std::uint32_t totalSize = 0;
  explicit Table(const BlockSet& set) {
    const Bytes x = set.XBlock();
    ltp::BuildMultiBlockHeap(x.data(), x.size(), 8, set.Reader(), &heap, &totalSize);
  }
  ~Table() { PstClass::FreeMultiBlockHeap(&heap); }
};

struct Rows {
  PropertyRow* rows;
  explicit Rows(PropertyRow* r) : rows(r) {}
  ~Rows() { PstClass::FreePropertyRows(rows); }
  std::vector<PropertyRow*> InOrder() const {
    std::vector<PropertyRow*> out;
    for (PropertyRow* r = rows; r; r = r->next) out.insert(out.begin(), r);
    return out;
  }
};

std::u16string Utf16(const PropertyValue* v) {
  std::u16string s;
  for (std::uint64_t i = 0; v && v->data && i + 1 < v->size; i += 2) s += static_cast<char16_t>(GetLe16(v->data + i));
  return s;
}

}  // namespace

TEST(MultiBlockContextTest, StringInTheThirdBlock) {
  fixtures::PropertyContextBuilder pc;
  Pad(pc.Heap());
  pc.AddInline(0x0E07, 0x0003, 9);
  pc.AddHeapValue(0x0037, 0x001F, fixtures::Utf16Le(u"far away"), 2);
  pc.AddHeapValue(0x0E1D, 0x001F, fixtures::Utf16Le(u"middle"), 1);
  const BlockSet set = FromBlocks(pc.BuildBlocks());
  ASSERT_EQ(set.blocks.size(), 3u);
  Table table(set);
  Rows rows(ltp::ParseMultiBlockRows(nullptr, table.heap, table.totalSize, nullptr));
  ASSERT_NE(rows.rows, nullptr);
  ASSERT_EQ(rows.rows->valueCount, 3);
  EXPECT_EQ(Utf16(rows.rows->Find(0x0037)), u"far away");
  EXPECT_EQ(Utf16(rows.rows->Find(0x0E1D)), u"middle");
  EXPECT_EQ(GetLe32(rows.rows->Find(0x0E07)->data), 9u);
}

TEST(MultiBlockContextTest, UnreadableBlockLeavesItsValuesOut) {
  fixtures::PropertyContextBuilder pc;
  Pad(pc.Heap());
  pc.AddInline(0x0E07, 0x0003, 9);
  pc.AddHeapValue(0x0037, 0x001F, fixtures::Utf16Le(u"lost"), 1);
  BlockSet set = FromBlocks(pc.BuildBlocks());
  set.blocks[1].clear();
  Table table(set);
  Rows rows(ltp::ParseMultiBlockRows(nullptr, table.heap, table.totalSize, nullptr));
  ASSERT_NE(rows.rows, nullptr);
  EXPECT_EQ(rows.rows->valueCount, 1);
  EXPECT_EQ(rows.rows->Find(0x0037), nullptr);
}

TEST(MultiBlockContextTest, TableRowsStayAlignedWhenTheyStartWithZeros) {
  // Row ids 0 and 0x100 begin with zero bytes; every row is read at its own place.
  fixtures::TableContextBuilder tc(false);
  Pad(tc.Heap());
  tc.AddColumn(0x67F2, 0x0003, 4);
  tc.AddColumn(0x0E06, 0x0040, 8);
  tc.AddColumn(0x0037, 0x001F, 4);
  const std::uint32_t ids[] = {0, 0x100, 0x8024};
  for (std::uint32_t r = 0; r < 3; ++r) {
    const std::uint32_t hid = tc.AllocateValue(fixtures::Utf16Le(r == 1 ? u"two" : u"one or three"), static_cast<int>(r));
    tc.AddRow(ids[r], {fixtures::Le32Bytes(ids[r]), fixtures::Le64Bytes(0x01D0000000000000 + r), fixtures::Le32Bytes(hid)});
  }
  const BlockSet set = FromBlocks(tc.BuildBlocks());
  ASSERT_GE(set.blocks.size(), 3u);
  Table table(set);
  Rows rows(ltp::ParseMultiBlockRows(nullptr, table.heap, table.totalSize, nullptr));
  const auto ordered = rows.InOrder();
  ASSERT_EQ(ordered.size(), 3u);  // 24 bytes of 8-byte row-index records
  for (std::uint32_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(ordered[r]->rowCount, 3);
    ASSERT_EQ(ordered[r]->valueCount, 3);
    EXPECT_EQ(GetLe32(ordered[r]->values[0]->data), ids[r]);
    EXPECT_EQ(ordered[r]->values[1]->size, 8u);  // the time's own eight bytes
    EXPECT_EQ(GetLe64(ordered[r]->values[1]->data), 0x01D0000000000000u + r);
    EXPECT_EQ(Utf16(ordered[r]->values[2]), r == 1 ? u"two" : u"one or three");
  }
}

TEST(MultiBlockContextTest, AllocationBoundsInsideTheBlock) {
  fixtures::HeapBuilder heap(fixtures::kClientPropertyContext);
  heap.Allocate(Bytes(10, 0xAA));
  Bytes block = heap.Single();
  const std::uint16_t pageMap = GetLe16(block.data());
  HeapAllocRange range;
  EXPECT_EQ(PstClass::GetHeapAllocInBlock(block.data(), block.size(), pageMap, 0x20, &range), 1);
  EXPECT_EQ(range.end - range.start, 10);
  EXPECT_EQ(PstClass::GetHeapAllocInBlock(block.data(), block.size(), pageMap, 0x21, &range), 0);  // type bits
  EXPECT_EQ(PstClass::GetHeapAllocInBlock(block.data(), block.size(), 0, 0x20, &range), 0);
  EXPECT_EQ(PstClass::GetHeapAllocInBlock(block.data(), block.size(), pageMap, 0x40, &range), 0);  // entry past the block

  struct Case {
    const char* what;
    std::uint16_t start;
    std::uint16_t end;
  };
  const Case refused[] = {
      {"negative start", 0xFFF0, 4},
      {"negative start and end", 0x8000, 0x8004},
      {"end past the block", 12, static_cast<std::uint16_t>(block.size() + 1)},
      {"start after end", 20, 12},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    Bytes bad = block;
    PutLe16(bad.data() + pageMap + 4, c.start);
    PutLe16(bad.data() + pageMap + 6, c.end);
    EXPECT_EQ(PstClass::GetHeapAllocInBlock(bad.data(), bad.size(), pageMap, 0x20, &range), 0);
  }
}

TEST(MultiBlockContextTest, ResolveAcrossBlocksAndSubnodes) {
  fixtures::PropertyContextBuilder pc;
  Pad(pc.Heap());
  const std::uint32_t far = pc.AddHeapValue(0x0037, 0x0102, Bytes{1, 2, 3}, 1);
  const BlockSet set = FromBlocks(pc.BuildBlocks());
  Table table(set);
  HeapValueRef ref;
  EXPECT_EQ(ltp::ResolveHnidMultiBlock(table.heap, far, &ref, nullptr), 0);
  EXPECT_EQ(ref.Size(), 3u);
  EXPECT_EQ(ref.owned, 0);
  EXPECT_EQ(ltp::ResolveHnidMultiBlock(table.heap, far + (5u << 16), &ref, nullptr), 1);  // no such block
  EXPECT_EQ(ref.begin, nullptr);
  const ltp::SubnodeDataReader subnode = [](std::uint64_t, MallocBuffer& out) -> std::uint64_t {
    out = AllocateBuffer(2);
    return 2;
  };
  EXPECT_EQ(ltp::ResolveHnidMultiBlock(table.heap, 0x3F, &ref, subnode), 0);
  EXPECT_EQ(ref.owned, 1);
  EXPECT_EQ(ltp::ResolveHnidMultiBlock(table.heap, 0, &ref, subnode), 1);  // releases the owned bytes
  EXPECT_EQ(ref.owned, 0);
}

TEST(MultiBlockContextTest, MalformedRootsGiveNothing) {
  fixtures::PropertyContextBuilder pc;
  Pad(pc.Heap());
  pc.AddInline(0x0E07, 0x0003, 9);
  const BlockSet good = FromBlocks(pc.BuildBlocks());
  {
    BlockSet set = good;
    set.blocks[0][3] = 0x6C;  // another signature
    Table table(set);
    EXPECT_EQ(ltp::ParseMultiBlockRows(nullptr, table.heap, table.totalSize, nullptr), nullptr);
  }
  {
    BlockSet set = good;
    set.blocks[0].clear();  // block 0 cannot be read
    Table table(set);
    EXPECT_EQ(ltp::ParseMultiBlockRows(nullptr, table.heap, table.totalSize, nullptr), nullptr);
  }
  MultiBlockHeap heap;
  std::uint32_t total = 0;
  const Bytes notX = {0x01, 0x02, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ltp::BuildMultiBlockHeap(notX.data(), notX.size(), 8, good.Reader(), &heap, &total));
  // A child count larger than the XBLOCK holds: the ids past its end stay unread.
  Bytes x = good.XBlock();
  PutLe16(x.data() + 2, 40);
  ASSERT_TRUE(ltp::BuildMultiBlockHeap(x.data(), x.size(), 8, good.Reader(), &heap, &total));
  EXPECT_EQ(heap.blockCount, 40u);
  EXPECT_NE(heap.blocks[0].bytes, nullptr);
  EXPECT_EQ(heap.blocks[39].bytes, nullptr);
  PstClass::FreeMultiBlockHeap(&heap);
}

TEST(MultiBlockContextTest, AnsiStoreGivesNothing) {
  PstClass store;
  store.m_nFileType = 1;
  auto* x = static_cast<std::uint8_t*>(std::malloc(8));
  std::memset(x, 0, 8);
  PutLe16(x, 0x0101);
  EXPECT_EQ(store.ParseMultiBlockContext(nullptr, x, 8, nullptr), nullptr);
}
