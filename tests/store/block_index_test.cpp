// The block B-tree loaders, the block map and the spill file, and the
// lookups by block id and through the node vector.
#include <gtest/gtest.h>

#include "store/IndexMessages.h"
#include "tests/store/IndexTestSupport.h"

using namespace indextest;
using fixtures::Layout;

namespace {

class BlockIndexTest : public IndexTest, public ::testing::WithParamInterface<Layout> {};

std::string LayoutParamName(const ::testing::TestParamInfo<Layout>& info) { return LayoutLabel(info.param); }

}  // namespace

// The map's key drops bit 0 and the upper 32 bits: 0x21 is found under 0x20,
// and of two ids with one key (0x100 and 0x101) only the first read enters
// the map and the spill file.
TEST_P(BlockIndexTest, KeysDropBitZeroAndTheFirstEntryOfAKeyWins) {
  fixtures::StoreBuilder builder({.layout = GetParam()});
  builder.AddBlockEntry({.bid = 0x20, .ib = 0x6000, .cb = 10, .cRef = 3});
  builder.AddBlockEntry({.bid = 0x100, .ib = 0x7000, .cb = 100, .cRef = 2});
  builder.AddBlockEntry({.bid = 0x101, .ib = 0x8000, .cb = 200, .cRef = 5});
  builder.AddNode({.nid = 0x21, .bidData = 0x20});
  const fixtures::BuiltStore built = builder.Build();
  OpenedStore opened = LoadBuilt(built);
  ASSERT_EQ(opened.blockResult, 1);
  PstClass& store = *opened.store;

  const BlockInfo* info = store.LookupBlock(0x21);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bid, 0x20u);
  EXPECT_EQ(info->offset, 0x6000u);
  EXPECT_EQ(info->nid, 0u);
  EXPECT_EQ(info->valid, 1);

  info = store.LookupBlock(0x101);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bid, 0x100u);
  EXPECT_EQ(info->offset, 0x7000u);
  EXPECT_EQ(info->size, 100);
  EXPECT_EQ(store.m_blockMap.count(0x100), 1u);
  EXPECT_EQ(store.m_blockMap.size(), built.blocks.size());  // one key fewer, plus the sentinel
  EXPECT_EQ(store.m_spillFile.GetLength(), (built.blocks.size() - 1) * BlockRecord::kRecordSize);

  // Two lookups share one description; a miss leaves it cleared.
  const BlockInfo* first = store.LookupBlock(0x20);
  const BlockInfo* second = store.LookupBlock(0x100);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->bid, 0x100u);
  EXPECT_EQ(store.LookupBlock(0x4242), nullptr);
  EXPECT_EQ(store.m_blockInfo.bid, 0u);
  EXPECT_EQ(store.m_blockInfo.valid, 0);
}

// A page of the wrong type below the root is passed over and the load goes on.
TEST_P(BlockIndexTest, WrongTypePageIsPassedOver) {
  fixtures::BuiltStore built = BuildWithNodes({.layout = GetParam(), .maxEntriesPerPage = 4, .minBTreeLevels = 2}, 16);
  ASSERT_EQ(built.bbtRoot.level, 1);
  const std::uint64_t skipped = BranchChild(built, built.bbtRoot.ib, 1);
  const fixtures::PageRecord* page = built.FindPage(skipped);
  ASSERT_NE(page, nullptr);
  SetPageType(built, skipped, 0x81);
  OpenedStore opened = LoadBuilt(built);
  EXPECT_EQ(opened.blockResult, 1);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(opened.store->m_blockMap.size(), built.blocks.size() + 1 - page->entryCount);
  EXPECT_EQ(opened.store->LookupBlock(page->firstKey), nullptr);
}

// The node-based lookups find a node's blocks the way LookupBlock does, also
// when the node names its block with bit 0 set; the caller gets a copy.
TEST_P(BlockIndexTest, NodeBasedLookups) {
  fixtures::StoreBuilder builder({.layout = GetParam()});
  const std::uint64_t data = builder.AddDataBlock(fixtures::AsBytes("node data"));
  const std::uint64_t sub = builder.AddDataBlock(fixtures::AsBytes("not really a subnode block"));
  builder.AddBlockEntry({.bid = 0, .ib = 0x5000, .cb = 7, .cRef = 1});
  builder.AddNode({.nid = 0x21, .bidData = data | 1, .bidSub = sub, .nidParent = 0x21});
  builder.AddNode({.nid = 0x122, .bidData = data, .nidParent = 0x122});
  const fixtures::BuiltStore built = builder.Build();
  OpenedStore opened = LoadBuilt(built);
  ASSERT_EQ(opened.nodeResult, 1);
  ASSERT_EQ(opened.blockResult, 1);
  PstClass& store = *opened.store;

  std::optional<BlockInfo> info = store.GetNodeDataBlock(0x21);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->nid, 0x21u);
  EXPECT_EQ(info->bid, data);
  EXPECT_EQ(info->offset, built.FindBlock(data)->ib);
  EXPECT_EQ(info->valid, 1);

  info = store.GetNodeSubnodeBlock(0x21);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->bid, sub);

  // No subnode block: null at once; the other lookup takes id 0 as any id.
  EXPECT_FALSE(store.GetNodeSubnodeBlock(0x122).has_value());
  info = store.LookupNodeSubnodeBlock(0x122);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->bid, 0u);
  EXPECT_EQ(info->offset, 0x5000u);

  EXPECT_FALSE(store.GetNodeDataBlock(0x4242).has_value());
  EXPECT_FALSE(store.GetNodeSubnodeBlock(0).has_value());  // the placeholder has no subnode block
}

// A small store whose roots are lone leaf pages: each is read as the leaf it
// is, not as a branch page.
TEST_P(BlockIndexTest, SmallStoreWithLeafRoots) {
  const fixtures::BuiltStore built = BuildWithNodes({.layout = GetParam(), .minBTreeLevels = 1}, 5);
  ASSERT_EQ(built.bbtRoot.level, 0);
  ASSERT_EQ(built.nbtRoot.level, 0);
  OpenedStore opened = LoadBuilt(built);
  EXPECT_EQ(opened.nodeResult, 1);
  EXPECT_EQ(opened.blockResult, 1);
  EXPECT_EQ(opened.store->m_nodes.size(), 6u);
  EXPECT_EQ(opened.store->m_blockMap.size(), built.blocks.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlockIndexTest, ::testing::ValuesIn(kAllLayouts), LayoutParamName);

// A Unicode block root beyond the file fails the load silently; so does an
// ANSI one, which used to be read past the end. A 4 KB root counts as beyond
// when its own page's tail is, not a 512-byte page's.
TEST_F(IndexTest, BlockRootBeyondTheFileFailsSilently) {
  for (const Layout layout : {Layout::Ansi, Layout::Unicode, Layout::Unicode4K}) {
    SCOPED_TRACE(LayoutLabel(layout));
    fixtures::BuiltStore built = BuildWithNodes({.layout = layout, .minBTreeLevels = 2}, 30);
    if (layout == Layout::Ansi) {
      PutLe(built.image, built.storeOffset + 196, built.image.size() - 200, 4);
    } else {
      const std::size_t beforeEnd = layout == Layout::Unicode4K ? 1000 : 200;
      PutLe(built.image, built.storeOffset + 240, built.image.size() - beforeEnd, 8);
    }
    OpenedStore opened = LoadBuilt(built);
    EXPECT_EQ(opened.nodeResult, 1);
    EXPECT_EQ(opened.blockResult, 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(opened.store->m_blockMap.size(), 0u);
  }
}

// A Unicode block page that fails anywhere below the root fails the whole load
// with the message; in an ANSI store it only ends its parent page.
TEST_F(IndexTest, InvalidBlockPageDeepDownPerClass) {
  for (const Layout layout : {Layout::Ansi, Layout::Unicode}) {
    SCOPED_TRACE(LayoutLabel(layout));
    m_messages.clear();
    fixtures::BuiltStore built = BuildWithNodes({.layout = layout, .maxEntriesPerPage = 3, .minBTreeLevels = 3}, 30);
    const fixtures::PageRecord branch = built.PagesOf(fixtures::BTreeKind::Block, 1).at(0);
    const std::uint64_t leaf = BranchChild(built, branch.ib, 1);
    SetPageCount(built, leaf, layout == Layout::Ansi ? 43 : 22);
    OpenedStore opened = LoadBuilt(built);
    if (layout == Layout::Ansi) {
      EXPECT_EQ(opened.blockResult, 1);
      EXPECT_TRUE(m_messages.empty());
    } else {
      EXPECT_EQ(opened.blockResult, 0);
      ASSERT_EQ(m_messages.size(), 1u);
      EXPECT_EQ(m_messages[0], kCorruptedFileMessage);
    }
  }
}

// A block-index root that is no block page (zeroed, or a node page) is refused
// rather than loaded as an empty index: Unicode with the corrupted-file box,
// ANSI without a box, as its loader fails. Small stores have a leaf root,
// larger ones a branch root.
TEST_F(IndexTest, BlockRootThatIsNoBlockPageIsRefused) {
  struct Case {
    Layout layout;
    int levels;
    bool zeroed;  // else typed as a node page
  };
  for (const Case c : {Case{Layout::Ansi, 1, true}, Case{Layout::Ansi, 2, false}, Case{Layout::Unicode, 1, false},
                       Case{Layout::Unicode, 2, true}, Case{Layout::Unicode4K, 1, true},
                       Case{Layout::Unicode4K, 2, false}}) {
    SCOPED_TRACE(std::string(LayoutLabel(c.layout)) + (c.zeroed ? " zeroed" : " node type") +
                 std::to_string(c.levels));
    m_messages.clear();
    fixtures::BuiltStore built = BuildWithNodes({.layout = c.layout, .minBTreeLevels = c.levels}, c.levels == 1 ? 3 : 30);
    ASSERT_EQ(built.bbtRoot.level, c.levels - 1);
    if (c.zeroed) {
      const std::size_t pageSize = c.layout == Layout::Unicode4K ? 4096 : 512;
      std::fill_n(built.image.begin() + static_cast<std::ptrdiff_t>(built.FileOffset(built.bbtRoot.ib)), pageSize, 0);
    } else {
      SetPageType(built, built.bbtRoot.ib, 0x81);
    }
    OpenedStore opened = LoadBuilt(built);
    EXPECT_EQ(opened.nodeResult, 1);
    EXPECT_EQ(opened.blockResult, 0);
    if (c.layout == Layout::Ansi) {
      EXPECT_TRUE(m_messages.empty());
    } else {
      EXPECT_EQ(m_messages, std::vector<std::string>{kCorruptedFileMessage});
    }
  }
}

// Records are numbered from 1; a record beyond the end of the spill file
// (record 0 included) reads as zeros.
TEST_F(IndexTest, SpillRecordsBeyondTheFileReadAsZeros) {
  const fixtures::BuiltStore built = BuildWithNodes({.layout = Layout::Unicode}, 3);
  OpenedStore opened = LoadBuilt(built);
  ASSERT_EQ(opened.blockResult, 1);
  for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{4}, std::uint64_t{1000}}) {
    const BlockRecord r = opened.store->ReadBlockRecord(n);
    EXPECT_EQ(r.bid, 0u);
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(r.size, 0);
  }
  EXPECT_EQ(opened.store->ReadBlockRecord(1).bid, built.blocks[0].bid);
}
