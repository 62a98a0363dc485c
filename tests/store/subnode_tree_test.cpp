// Subnode trees: SLBLOCKs with nested subnode blocks, SIBLOCKs over SLBLOCKs,
// lookups in the list, reading a subnode's data, and damaged subnode blocks.
#include <gtest/gtest.h>

#include "tests/store/IndexTestSupport.h"

using namespace indextest;
using fixtures::Encryption;
using fixtures::Layout;

namespace {

class SubnodeTreeTest : public IndexTest, public ::testing::WithParamInterface<Layout> {};

std::vector<std::uint32_t> Ids(const SubnodeListNode* list) {
  std::vector<std::uint32_t> ids;
  for (; list; list = list->next) ids.push_back(list->subnodeId);
  return ids;
}

// An SLBLOCK as stored: type 2, level 0, count, then (Unicode) 4 bytes, then entries.
std::vector<std::uint8_t> SubnodeBlock(Layout layout, std::int16_t count, const std::vector<fixtures::SlEntry>& entries) {
  const bool ansi = layout == Layout::Ansi;
  const std::size_t header = ansi ? 4 : 8, width = ansi ? 4 : 8, entrySize = ansi ? 12 : 24;
  std::vector<std::uint8_t> block(header + entries.size() * entrySize, 0);
  block[0] = 0x02;
  block[2] = static_cast<std::uint8_t>(count);
  block[3] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(count) >> 8);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = header + i * entrySize;
    const std::uint64_t fields[3] = {entries[i].nid, entries[i].bidData, entries[i].bidSub};
    for (std::size_t f = 0; f < 3; ++f) {
      for (std::size_t b = 0; b < width; ++b) block[at + f * width + b] = static_cast<std::uint8_t>(fields[f] >> (8 * b));
    }
  }
  return block;
}

std::vector<std::uint8_t> SubnodeData(PstClass& store, SubnodeListNode* list, std::uint64_t id) {
  MallocBuffer data;
  const std::uint64_t size = store.ReadSubnodeData(nullptr, id, list, data);
  return std::vector<std::uint8_t>(data.get(), data.get() + size);
}

}  // namespace

// A subnode's own subnodes follow it in the list, before the next entry of the
// outer block; data is read whether a block or a data tree.
TEST_P(SubnodeTreeTest, NestedEntriesFollowTheirOwnerAndDataReads) {
  const Layout layout = GetParam();
  fixtures::StoreBuilder builder({.layout = layout, .encryption = Encryption::Permute, .maxBlockData = 200});
  const std::vector<std::uint8_t> small = Bytes(50, 1), tree = Bytes(550, 2), inner = Bytes(30, 3);
  const std::uint64_t smallBid = builder.AddDataBlock(small);
  fixtures::DataTreeParts parts;
  const std::uint64_t treeBid = builder.AddDataTree(tree, {}, &parts);
  ASSERT_EQ(parts.dataBids.size(), 3u);
  const std::uint64_t innerBid = builder.AddDataBlock(inner);
  const std::vector<fixtures::SlEntry> nested = {{0x40, innerBid, 0}, {0x60, smallBid, 0}};
  const std::uint64_t nestedBid = builder.AddSubnodeTree(nested);
  const std::vector<fixtures::SlEntry> outer = {{0x671, smallBid, nestedBid}, {0x692, treeBid, 0}};
  const std::uint64_t outerBid = builder.AddSubnodeTree(outer);
  builder.AddNode({.nid = 0x200024, .bidData = smallBid, .bidSub = outerBid});
  OpenedStore opened = LoadBuilt(builder.Build());
  ASSERT_EQ(opened.blockResult, 1);
  PstClass& store = *opened.store;

  const std::optional<BlockInfo> block = store.GetNodeSubnodeBlock(0x200024);
  ASSERT_TRUE(block.has_value());
  SubnodeListNode* list = store.ReadSubnodeTree(&*block, nullptr);
  EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{0x671, 0x40, 0x60, 0x692}));
  EXPECT_EQ(SubnodeData(store, list, 0x671), small);
  EXPECT_EQ(SubnodeData(store, list, 0x40), inner);
  EXPECT_EQ(SubnodeData(store, list, 0x692), tree);
  ASSERT_NE(store.FindSubnode(list, 0x692), nullptr);
  EXPECT_EQ(store.FindSubnode(list, 0x692)->bid, treeBid);
  // Only the low 32 bits are an id: a wider one is never found.
  EXPECT_EQ(store.FindSubnode(list, 0x100000671ULL), nullptr);
  MallocBuffer untouched = AllocateBuffer(1);
  const std::uint8_t* before = untouched.get();
  EXPECT_EQ(store.ReadSubnodeData(nullptr, 0x999, list, untouched), 0u);
  EXPECT_EQ(untouched.get(), before);
  EXPECT_EQ(store.FreeSubnodeList(list), 1);
}

// A node with many subnodes has an SIBLOCK over several SLBLOCKs; every entry
// of every SLBLOCK is read, in order.
TEST_P(SubnodeTreeTest, IntermediateBlocksAreRead) {
  const Layout layout = GetParam();
  fixtures::StoreBuilder builder({.layout = layout, .maxInternalEntries = 3});
  const std::uint64_t data = builder.AddDataBlock(fixtures::AsBytes("subnode data"));
  std::vector<fixtures::SlEntry> entries;
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 1; i <= 8; ++i) {
    entries.push_back({i << 5 | 0x05, data, 0});
    expected.push_back(i << 5 | 0x05);
  }
  fixtures::SubnodeTreeParts parts;
  const std::uint64_t root = builder.AddSubnodeTree(entries, {}, &parts);
  ASSERT_EQ(parts.depth, 1);
  builder.AddNode({.nid = 0x200024, .bidData = data, .bidSub = root});
  OpenedStore opened = LoadBuilt(builder.Build());
  PstClass& store = *opened.store;
  const std::optional<BlockInfo> block = store.GetNodeSubnodeBlock(0x200024);
  ASSERT_TRUE(block.has_value());
  SubnodeListNode* list = store.ReadSubnodeTree(&*block, nullptr);
  EXPECT_EQ(Ids(list), expected);
  store.FreeSubnodeList(list);
}

// Damaged subnode blocks: a count beyond the block ends at the last whole
// entry; a nested block naming itself is read once; unknown data blocks are
// left out; a count of 0 or another block type gives an empty list; the same
// id twice is found at its first entry.
TEST_P(SubnodeTreeTest, DamagedSubnodeBlocks) {
  const Layout layout = GetParam();
  fixtures::StoreBuilder builder({.layout = layout});
  const std::uint64_t one = builder.AddDataBlock(fixtures::AsBytes("one"));
  const std::uint64_t two = builder.AddDataBlock(fixtures::AsBytes("two"));
  const std::uint64_t unknown = builder.AllocateDataBid();
  const std::uint64_t overCount = builder.AllocateInternalBid();
  builder.AddRawBlock(SubnodeBlock(layout, 9, {{0x41, one, 0}, {0x41, two, 0}}), {.bid = overCount});
  const std::uint64_t selfNested = builder.AllocateInternalBid();
  builder.AddRawBlock(SubnodeBlock(layout, 3, {{0x61, one, selfNested}, {0x81, unknown, 0}, {0xA1, two, 0}}),
                      {.bid = selfNested});
  const std::uint64_t zero = builder.AllocateInternalBid();
  builder.AddRawBlock(SubnodeBlock(layout, 0, {{0x41, one, 0}}), {.bid = zero});
  const std::uint64_t negative = builder.AllocateInternalBid();
  builder.AddRawBlock(SubnodeBlock(layout, -1, {{0x41, one, 0}}), {.bid = negative});
  std::vector<std::uint8_t> wrongType = SubnodeBlock(layout, 1, {{0x41, one, 0}});
  wrongType[0] = 0x01;
  const std::uint64_t notSubnode = builder.AllocateInternalBid();
  builder.AddRawBlock(wrongType, {.bid = notSubnode});
  builder.AddNode({.nid = 0x21, .bidData = one});
  OpenedStore opened = LoadBuilt(builder.Build());
  ASSERT_EQ(opened.blockResult, 1);
  PstClass& store = *opened.store;
  auto readList = [&store](std::uint64_t bid) {
    const BlockInfo block = *store.LookupBlock(bid);
    return store.ReadSubnodeTree(&block, nullptr);
  };

  SubnodeListNode* list = readList(overCount);
  EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{0x41, 0x41}));
  EXPECT_EQ(store.FindSubnode(list, 0x41)->bid, one);
  store.FreeSubnodeList(list);

  list = readList(selfNested);
  EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{0x61, 0xA1}));
  store.FreeSubnodeList(list);

  for (const std::uint64_t bid : {zero, negative, notSubnode}) EXPECT_EQ(readList(bid), nullptr);
  EXPECT_EQ(store.ReadSubnodeTree(nullptr, nullptr), nullptr);

  // Beyond the file: the list passed in comes back as it was.
  SubnodeListNode* given = readList(overCount);
  BlockInfo far;
  far.bid = overCount;
  far.offset = 0x7FFFFFFF;
  far.size = 64;
  EXPECT_EQ(store.ReadSubnodeTree(&far, given), given);
  EXPECT_EQ(Ids(given).size(), 2u);
  store.FreeSubnodeList(given);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SubnodeTreeTest, ::testing::ValuesIn(kAllLayouts),
                         [](const auto& info) { return std::string(LayoutLabel(info.param)); });
