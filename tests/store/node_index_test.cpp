// The node B-tree loaders of both store classes on builder stores: multi-level
// and single-leaf trees in the three layouts, the per-class refusals, and
// damaged trees (pages that name themselves, wrong types, too many entries).
#include <gtest/gtest.h>

#include "store/IndexMessages.h"
#include "tests/store/IndexTestSupport.h"

using namespace indextest;
using fixtures::Layout;

namespace {

struct TreeShape {
  Layout layout;
  int levels;           // minBTreeLevels
  std::size_t perPage;  // maxEntriesPerPage, 0: full pages
  std::size_t nodes;
};

class NodeIndexShapeTest : public IndexTest, public ::testing::WithParamInterface<TreeShape> {};

std::string ShapeName(const ::testing::TestParamInfo<TreeShape>& info) {
  return std::string(LayoutLabel(info.param.layout)) + "_levels" + std::to_string(info.param.levels) + "_per" +
         std::to_string(info.param.perPage) + "_nodes" + std::to_string(info.param.nodes);
}

}  // namespace

// The vector holds the placeholder, then every leaf entry in page order, the
// map gives each id its position, and every block is found with its record.
TEST_P(NodeIndexShapeTest, LoadsEveryEntryInPageOrder) {
  const TreeShape shape = GetParam();
  const fixtures::BuiltStore built =
      BuildWithNodes({.layout = shape.layout, .maxEntriesPerPage = shape.perPage, .minBTreeLevels = shape.levels},
                     shape.nodes);
  EXPECT_GE(built.nbtRoot.level, shape.levels - 1);
  OpenedStore opened = LoadBuilt(built);
  ASSERT_EQ(opened.nodeResult, 1);
  ASSERT_EQ(opened.blockResult, 1);
  EXPECT_TRUE(m_messages.empty());
  PstClass& store = *opened.store;

  ASSERT_EQ(store.m_nodes.size(), built.nodes.size() + 1);
  EXPECT_EQ(store.m_nodes[0].nid, 0u);
  EXPECT_EQ(store.m_nodes[0].parentNid, 1u);
  EXPECT_EQ(store.m_nodes[0].nextSibling, kNoLink);
  for (std::size_t i = 0; i < built.nodes.size(); ++i) {
    const NodeEntry& got = store.m_nodes[i + 1];
    EXPECT_EQ(got.nid, built.nodes[i].nid);
    EXPECT_EQ(got.dataBid, built.nodes[i].bidData);
    EXPECT_EQ(got.subnodeBid, built.nodes[i].bidSub);
    EXPECT_EQ(got.parentNid, built.nodes[i].nidParent);
    EXPECT_EQ(got.firstChild, kNoLink);
    EXPECT_EQ(got.parent, kNoLink);
    EXPECT_EQ(got.nextSibling, kNoLink);
    EXPECT_EQ(store.m_nidMap.at(got.nid), i + 1);
  }
  EXPECT_EQ(std::prev(store.m_nidMap.end())->first, kSentinelKey);
  EXPECT_EQ(std::prev(store.m_nidMap.end())->second, kSentinelNodeIndex);
  EXPECT_EQ(store.m_nextNodeIndex, built.nodes.size() + 1);

  ASSERT_EQ(store.m_blockMap.size(), built.blocks.size() + 1);
  EXPECT_EQ(store.m_blockMap.at(kSentinelKey), built.blocks.size() + 1);
  EXPECT_EQ(store.m_spillFile.GetLength(), built.blocks.size() * BlockRecord::kRecordSize);
  for (std::size_t i = 0; i < built.blocks.size(); ++i) {
    const fixtures::BbtEntry& expected = built.blocks[i];
    EXPECT_EQ(store.m_blockMap.at(BlockKey(expected.bid)), i + 1);  // records in walk order
    const BlockRecord record = store.ReadBlockRecord(i + 1);
    EXPECT_EQ(record.bid, expected.bid);
    EXPECT_EQ(record.offset, expected.ib);
    EXPECT_EQ(record.size, expected.cb);
    EXPECT_EQ(record.refCount, expected.cRef);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, NodeIndexShapeTest,
                         ::testing::Values(TreeShape{Layout::Ansi, 1, 0, 12}, TreeShape{Layout::Unicode, 1, 0, 10},
                                           TreeShape{Layout::Unicode4K, 1, 0, 60},
                                           TreeShape{Layout::Ansi, 3, 3, 40}, TreeShape{Layout::Unicode, 3, 3, 40},
                                           TreeShape{Layout::Unicode4K, 3, 3, 40},
                                           TreeShape{Layout::Ansi, 2, 0, 300}, TreeShape{Layout::Unicode, 2, 0, 300},
                                           TreeShape{Layout::Unicode4K, 2, 0, 600},
                                           TreeShape{Layout::Unicode, 5, 2, 70}),
                         ShapeName);

namespace {

struct LimitCase {
  Layout layout;
  fixtures::BTreeKind tree;
  std::uint32_t capacity;  // entries a leaf page holds before its tail
  bool message;            // whether a refused page is reported to the user
};

class LeafLimitTest : public IndexTest, public ::testing::WithParamInterface<LimitCase> {};

}  // namespace

// A full leaf page is read. One that claims one entry more (its last entry
// would be the page's tail) is kept and read up to what fits: writers count
// that entry. Two more make the page invalid; below the root that fails the
// load, with the corrupted-file message in Unicode stores and silently in ANSI ones.
TEST_P(LeafLimitTest, FullLeafIsReadOneMoreIsKeptTwoMoreAreInvalid) {
  const LimitCase c = GetParam();
  // Three full leaves under the root.
  fixtures::BuiltStore built = BuildWithNodes({.layout = c.layout, .minBTreeLevels = 2}, 3 * c.capacity);
  std::uint64_t fullIb = 0;
  for (const auto& page : built.pages) {
    if (page.tree == c.tree && page.level == 0 && page.entryCount == c.capacity) fullIb = page.ib;
  }
  ASSERT_NE(fullIb, 0u) << "no full leaf page";
  ASSERT_EQ((c.tree == fixtures::BTreeKind::Node ? built.nbtRoot : built.bbtRoot).level, 1);

  for (const std::uint32_t extra : {0u, 1u}) {
    SetPageCount(built, fullIb, c.capacity + extra);
    OpenedStore kept = LoadBuilt(built);
    EXPECT_EQ(kept.nodeResult, 1) << extra;
    EXPECT_EQ(kept.blockResult, 1) << extra;
    EXPECT_TRUE(m_messages.empty()) << extra;
    // Every entry of the page, and nothing read from its tail.
    EXPECT_EQ(kept.store->m_nodes.size(), built.nodes.size() + 1) << extra;
    EXPECT_EQ(kept.store->m_blockMap.size(), built.blocks.size() + 1) << extra;
  }

  SetPageCount(built, fullIb, c.capacity + 2);
  OpenedStore opened = LoadBuilt(built);
  const int result = c.tree == fixtures::BTreeKind::Node ? opened.nodeResult : opened.blockResult;
  EXPECT_EQ(result, 0);
  if (c.message) {
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], kCorruptedFileMessage);
  } else {
    EXPECT_TRUE(m_messages.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LeafLimitTest,
    ::testing::Values(LimitCase{Layout::Unicode, fixtures::BTreeKind::Node, 15, true},
                      LimitCase{Layout::Unicode, fixtures::BTreeKind::Block, 20, true},
                      LimitCase{Layout::Ansi, fixtures::BTreeKind::Node, 31, false},
                      LimitCase{Layout::Ansi, fixtures::BTreeKind::Block, 41, false},
                      LimitCase{Layout::Unicode4K, fixtures::BTreeKind::Node, 126, true},
                      LimitCase{Layout::Unicode4K, fixtures::BTreeKind::Block, 169, true}));

namespace {
class NodeIndexDamageTest : public IndexTest, public ::testing::WithParamInterface<Layout> {};
}  // namespace

// A branch page whose entry names the page itself, and one that names the
// root: the walk meets each page once and ends; only the subtree whose entry
// was overwritten is lost.
TEST_P(NodeIndexDamageTest, PagesThatNameThemselvesOrTheRootEndTheWalk) {
  const Layout layout = GetParam();
  for (const bool toRoot : {false, true}) {
    SCOPED_TRACE(toRoot ? "names the root" : "names itself");
    fixtures::BuiltStore built = BuildWithNodes({.layout = layout, .maxEntriesPerPage = 3, .minBTreeLevels = 3}, 30);
    const auto branches = built.PagesOf(fixtures::BTreeKind::Node, 1);
    ASSERT_GE(branches.size(), 2u);
    const fixtures::PageRecord branch = branches[1];
    const std::uint64_t lostLeaf = BranchChild(built, branch.ib, 0);
    const fixtures::PageRecord* leaf = built.FindPage(lostLeaf);
    ASSERT_NE(leaf, nullptr);
    SetBranchChild(built, branch.ib, 0, toRoot ? built.nbtRoot.ib : branch.ib);
    // The block tree gets the same damage.
    const auto blockBranches = built.PagesOf(fixtures::BTreeKind::Block, 1);
    ASSERT_FALSE(blockBranches.empty());
    SetBranchChild(built, blockBranches[0].ib, 1, toRoot ? built.bbtRoot.ib : blockBranches[0].ib);

    OpenedStore opened = LoadBuilt(built);
    EXPECT_EQ(opened.nodeResult, 1);
    EXPECT_EQ(opened.blockResult, 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(opened.store->m_nodes.size(), built.nodes.size() + 1 - leaf->entryCount);
    EXPECT_EQ(opened.store->m_nidMap.count(leaf->firstKey), 0u);
    EXPECT_LT(opened.store->m_blockMap.size(), built.blocks.size() + 1);
  }
}

// Below the root a page of the wrong type ends its parent's entries: the
// parent's first child stays, its later children are not read, the load succeeds.
TEST_P(NodeIndexDamageTest, WrongTypeBelowTheRootSkipsTheRestOfItsParent) {
  const Layout layout = GetParam();
  fixtures::BuiltStore built = BuildWithNodes({.layout = layout, .maxEntriesPerPage = 3, .minBTreeLevels = 3}, 30);
  const fixtures::PageRecord branch = built.PagesOf(fixtures::BTreeKind::Node, 1).at(0);
  ASSERT_EQ(branch.entryCount, 3u);
  const fixtures::PageRecord* first = built.FindPage(BranchChild(built, branch.ib, 0));
  const fixtures::PageRecord* third = built.FindPage(BranchChild(built, branch.ib, 2));
  ASSERT_TRUE(first && third);
  SetPageType(built, BranchChild(built, branch.ib, 1), 0x80);

  OpenedStore opened = LoadBuilt(built);
  EXPECT_EQ(opened.nodeResult, 1);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(opened.store->m_nidMap.count(first->firstKey), 1u);
  EXPECT_EQ(opened.store->m_nidMap.count(third->firstKey), 0u);
}

// A direct child of the root of the wrong type fails the load: with the
// corrupted-file message in a Unicode store, without one in an ANSI store.
TEST_P(NodeIndexDamageTest, WrongTypeUnderTheRootFailsTheLoad) {
  const Layout layout = GetParam();
  fixtures::BuiltStore built = BuildWithNodes({.layout = layout, .maxEntriesPerPage = 3, .minBTreeLevels = 2}, 12);
  SetPageType(built, BranchChild(built, built.nbtRoot.ib, 1), 0x80);
  OpenedStore opened = LoadBuilt(built);
  EXPECT_EQ(opened.nodeResult, 0);
  if (layout == Layout::Ansi) {
    EXPECT_TRUE(m_messages.empty());
  } else {
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], kCorruptedFileMessage);
  }
}

// A stopped run: the index holds the placeholder and the sentinel, and the
// load reports success.
TEST_P(NodeIndexDamageTest, StoppedLoadKeepsPlaceholderAndSentinel) {
  const fixtures::BuiltStore built = BuildWithNodes({.layout = GetParam(), .minBTreeLevels = 2}, 50);
  auto store = Open(WriteImage(built.image), GetParam() == Layout::Ansi, ChoiceFor(built));
  AppCore().SetProcessRunning(0);
  EXPECT_EQ(store->LoadNodeBTree(), 1);
  EXPECT_EQ(store->LoadBlockBTree(), 1);
  ASSERT_EQ(store->m_nodes.size(), 1u);
  EXPECT_EQ(store->m_nidMap.size(), 2u);
  EXPECT_EQ(store->m_nidMap.count(kSentinelKey), 1u);
  EXPECT_EQ(store->m_blockMap.size(), 1u);
  EXPECT_EQ(store->m_blockMap.at(kSentinelKey), 1u);
}

// Two entries with one node id: the first read wins.
TEST_P(NodeIndexDamageTest, FirstEntryOfANodeIdWins) {
  fixtures::StoreBuilder builder({.layout = GetParam(), .maxEntriesPerPage = 2, .minBTreeLevels = 2});
  const std::uint64_t first = builder.AddDataBlock(fixtures::AsBytes("first"));
  const std::uint64_t second = builder.AddDataBlock(fixtures::AsBytes("second"));
  builder.AddNode({.nid = 0x21, .bidData = first, .nidParent = 0x21});
  builder.AddNode({.nid = 0x21, .bidData = second, .nidParent = 0x122});
  builder.AddNode({.nid = 0x61, .bidData = second});
  const fixtures::BuiltStore built = builder.Build();
  OpenedStore opened = LoadBuilt(built);
  ASSERT_EQ(opened.nodeResult, 1);
  PstClass& store = *opened.store;
  ASSERT_EQ(store.m_nodes.size(), 3u);
  const NodeEntry& node = store.m_nodes.at(store.m_nidMap.at(0x21));
  EXPECT_EQ(node.dataBid, built.nodes[0].bidData);
  EXPECT_EQ(node.parentNid, built.nodes[0].nidParent);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NodeIndexDamageTest, ::testing::ValuesIn(kAllLayouts),
                         [](const auto& info) { return std::string(LayoutLabel(info.param)); });

// The ANSI root checks: a root beyond the end of the file and a root whose
// maximum entry count is not an ANSI page's, each with its own text.
TEST_F(IndexTest, AnsiRootRefusals) {
  fixtures::BuiltStore built = BuildWithNodes({.layout = Layout::Ansi, .minBTreeLevels = 2}, 40);
  {
    fixtures::BuiltStore beyond = built;
    PutLe(beyond.image, beyond.storeOffset + 188, beyond.image.size() - 100, 4);
    OpenedStore opened = LoadBuilt(beyond);
    EXPECT_EQ(opened.nodeResult, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "file is not of 32 bit version ,please run in 64 bit version ");
  }
  m_messages.clear();
  {
    fixtures::BuiltStore wide = built;
    wide.image.at(wide.FileOffset(wide.nbtRoot.ib) + 497) = 42;
    OpenedStore opened = LoadBuilt(wide);
    EXPECT_EQ(opened.nodeResult, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "file is not of 32 bit version,please run in 64 bit version");
  }
  m_messages.clear();
  {
    fixtures::BuiltStore edge = built;
    edge.image.at(edge.FileOffset(edge.nbtRoot.ib) + 497) = 41;
    EXPECT_EQ(LoadBuilt(edge).nodeResult, 1);
    EXPECT_TRUE(m_messages.empty());
  }
}

// Unicode: a root whose page type is not a node page, and a root entry that
// names an offset beyond the file (refused without a message).
TEST_F(IndexTest, UnicodeRootRefusals) {
  fixtures::BuiltStore built = BuildWithNodes({.layout = Layout::Unicode, .minBTreeLevels = 2}, 40);
  {
    fixtures::BuiltStore wrong = built;
    SetPageType(wrong, wrong.nbtRoot.ib, 0x80);
    EXPECT_EQ(LoadBuilt(wrong).nodeResult, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], kCorruptedFileMessage);
  }
  m_messages.clear();
  {
    fixtures::BuiltStore beyond = built;
    SetBranchChild(beyond, beyond.nbtRoot.ib, 1, beyond.image.size() + 512);
    OpenedStore opened = LoadBuilt(beyond);
    EXPECT_EQ(opened.nodeResult, 0);
    EXPECT_TRUE(m_messages.empty());
  }
}

// A chain of branch pages deeper than any real tree: the walk stops at its
// depth bound instead of following it down, and keeps what it read elsewhere.
TEST_F(IndexTest, ChainOfBranchPagesStopsAtTheDepthBound) {
  fixtures::BuiltStore built = BuildWithNodes({.layout = Layout::Unicode, .maxEntriesPerPage = 3, .minBTreeLevels = 2}, 9);
  const std::uint64_t leaf = BranchChild(built, built.nbtRoot.ib, 0);
  const std::size_t chain = 60;
  const std::uint64_t start = (built.image.size() - built.storeOffset + 511) / 512 * 512;
  built.image.resize(built.storeOffset + start + chain * 512, 0);
  for (std::size_t i = 0; i < chain; ++i) {
    const std::uint64_t ib = start + i * 512;
    const std::uint64_t at = built.FileOffset(ib);
    PutLe(built.image, at + 16, i + 1 < chain ? ib + 512 : leaf, 8);
    built.image.at(at + 488) = 1;     // one entry
    built.image.at(at + 489) = 20;
    built.image.at(at + 490) = 24;
    built.image.at(at + 491) = 1;     // a branch page
    built.image.at(at + 496) = 0x81;
    built.image.at(at + 497) = 0x81;
  }
  SetBranchChild(built, built.nbtRoot.ib, 0, start);
  OpenedStore opened = LoadBuilt(built);
  EXPECT_EQ(opened.nodeResult, 1);
  EXPECT_EQ(opened.store->m_nodes.size(), 1u + 6u);  // the first leaf's three nodes are out of reach
}
