// The Advanced page scan: which pages it takes entries from, how entries of
// the same id meet, where it starts and stops, and the progress it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/fixtures/StoreBuilder.h"
#include "tests/store/ScanTestSupport.h"

using namespace scantest;

namespace {

enum class Kind { Ansi, Unicode, Unicode4K };
enum class Tree { Node, Block };

struct PageShape {
  std::uint64_t firstPage, pageSize, countAt, levelAt, typeAt;
  bool wideCount;
  std::uint64_t nodeEntry, blockEntry, idWidth;
};

PageShape ShapeOf(Kind kind) {
  switch (kind) {
    case Kind::Ansi:
      return {0x4800, 512, 496, 499, 500, false, 16, 12, 4};
    case Kind::Unicode:
      return {0x4800, 512, 488, 491, 496, false, 32, 24, 8};
    case Kind::Unicode4K:
      break;
  }
  return {0x21000, 4096, 4056, 4061, 4072, true, 32, 24, 8};
}

// A leaf or branch page holding `count` entries (as many as fit before the
// count field are written); node ids and block ids count up from `firstId`.
std::vector<std::uint8_t> MakePage(Kind kind, Tree tree, std::uint32_t count, std::uint64_t firstId,
                                   std::uint8_t level = 0) {
  const PageShape s = ShapeOf(kind);
  std::vector<std::uint8_t> page(s.pageSize, 0);
  const std::uint64_t entrySize = tree == Tree::Node ? s.nodeEntry : s.blockEntry;
  const int w = static_cast<int>(s.idWidth);
  for (std::uint64_t i = 0; i < count && (i + 1) * entrySize <= s.countAt; ++i) {
    const std::uint64_t at = i * entrySize;
    if (tree == Tree::Node) {
      PutId(page, at, firstId + 32 * i, w);
      PutId(page, at + w, 4 * (i + 1), w);
      PutId(page, at + 2 * w, 0, w);
      PutId(page, at + 3 * w, 0x122, 4);
    } else {
      PutId(page, at, firstId + 4 * i, w);
      PutId(page, at + w, 0x8000 + 64 * i, w);
      PutWord(page, at + 2 * w, 100);
      PutWord(page, at + 2 * w + 2, 2);
    }
  }
  if (s.wideCount) {
    PutWord(page, s.countAt, static_cast<std::uint16_t>(count));
  } else {
    page[s.countAt] = static_cast<std::uint8_t>(count);
  }
  page[s.levelAt] = level;
  PutWord(page, s.typeAt, tree == Tree::Node ? 0x8181 : 0x8080);
  return page;
}

// Zeros up to the first page, then the pages one after another.
std::vector<std::uint8_t> ImageOf(Kind kind, const std::vector<std::vector<std::uint8_t>>& pages) {
  std::vector<std::uint8_t> image(ShapeOf(kind).firstPage, 0);
  for (const auto& p : pages) image.insert(image.end(), p.begin(), p.end());
  return image;
}

std::uint8_t ChoiceOf(Kind kind) { return kind == Kind::Unicode4K ? 3 : 1; }

class PageScanTest : public ScanTest {
 protected:
  std::unique_ptr<PstClass> Scan(Kind kind, const std::vector<std::uint8_t>& image, ProgressRecorder* progress = nullptr,
                                 int* result = nullptr) {
    auto store = OpenForScan(WriteImage(image), kind == Kind::Ansi, ChoiceOf(kind), progress);
    const int rc = store->ScanPagesForIndexes(ChoiceOf(kind));
    if (result) {
      *result = rc;
    } else {
      EXPECT_EQ(rc, 1);
    }
    return store;
  }
  static std::uint64_t SpillRecords(PstClass& store) {
    store.FlushSpillRecords();
    return store.m_spillFile.GetLength() / BlockRecord::kRecordSize;
  }
};

struct LimitCase {
  Kind kind;
  Tree tree;
  std::uint32_t fits;  // entries before the count field
};

class PageScanLimitTest : public PageScanTest, public ::testing::WithParamInterface<LimitCase> {};

// A leaf that claims one entry more than fits gives what fits (writers count
// that entry); two more mark a damaged page, which is skipped.
TEST_P(PageScanLimitTest, FullLeafIsTakenOneMoreGivesWhatFitsTwoMoreAreSkipped) {
  const LimitCase c = GetParam();
  for (const std::uint32_t count : {c.fits, c.fits + 1, c.fits + 2}) {
    auto store = Scan(c.kind, ImageOf(c.kind, {MakePage(c.kind, c.tree, count, 0x24)}));
    const std::uint64_t taken = count <= c.fits + 1 ? c.fits : 0;
    if (c.tree == Tree::Node) {
      EXPECT_EQ(store->m_nodes.size(), 1 + taken) << count;
      EXPECT_EQ(store->m_nidMap.size(), 2 + taken) << count;  // the placeholder and the sentinel
    } else {
      EXPECT_EQ(store->m_blockMap.size(), taken) << count;
      EXPECT_EQ(SpillRecords(*store), taken) << count;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PageScanLimitTest,
                         ::testing::Values(LimitCase{Kind::Unicode, Tree::Node, 15}, LimitCase{Kind::Unicode, Tree::Block, 20},
                                           LimitCase{Kind::Ansi, Tree::Node, 31}, LimitCase{Kind::Ansi, Tree::Block, 41},
                                           LimitCase{Kind::Unicode4K, Tree::Node, 126},
                                           LimitCase{Kind::Unicode4K, Tree::Block, 169}));

TEST_F(PageScanTest, LeavesAnywhereAreTakenBranchesAndOtherPagesAreNot) {
  for (const Kind kind : {Kind::Ansi, Kind::Unicode, Kind::Unicode4K}) {
    const std::uint64_t pageSize = ShapeOf(kind).pageSize;
    std::vector<std::uint8_t> other(pageSize, 0x84);  // an allocation-map look-alike
    auto store = Scan(kind, ImageOf(kind, {MakePage(kind, Tree::Node, 3, 0x1004, 1), other,
                                           MakePage(kind, Tree::Block, 3, 0x2000, 1), MakePage(kind, Tree::Node, 2, 0x44),
                                           std::vector<std::uint8_t>(pageSize, 0), MakePage(kind, Tree::Block, 2, 0x100)}));
    ASSERT_EQ(store->m_nodes.size(), 3u);
    EXPECT_EQ(store->m_nodes[1].nid, 0x44u);
    EXPECT_EQ(store->m_nodes[2].nid, 0x64u);
    EXPECT_EQ(store->m_nodes[1].dataBid, 4u);
    EXPECT_EQ(store->m_nodes[2].parentNid, 0x122u);
    EXPECT_EQ(store->m_nidMap.at(0x64), 2u);
    EXPECT_EQ(store->m_nextNodeIndex, 3u);
    ASSERT_EQ(store->m_blockMap.size(), 2u);
    const BlockRecord second = store->ReadBlockRecord(store->m_blockMap.at(0x104));
    EXPECT_EQ(second.bid, 0x104u);
    EXPECT_EQ(second.offset, 0x8040u);
    EXPECT_EQ(second.size, 100u);
    EXPECT_EQ(second.refCount, 2u);
  }
}

TEST_F(PageScanTest, FirstEntryOfAnIdWinsAndBlockIdsDifferingInTheLowestBitShareARecord) {
  std::vector<std::uint8_t> first = MakePage(Kind::Unicode, Tree::Node, 2, 0x44);
  std::vector<std::uint8_t> second = MakePage(Kind::Unicode, Tree::Node, 2, 0x64);  // 0x64 again, then 0x84
  PutId(second, 8, 0x999, 8);
  std::vector<std::uint8_t> blocks = MakePage(Kind::Unicode, Tree::Block, 2, 0x100);
  PutId(blocks, 24, 0x101, 8);  // 0x100 with bit 0 set
  auto store = Scan(Kind::Unicode, ImageOf(Kind::Unicode, {first, second, blocks}));
  ASSERT_EQ(store->m_nodes.size(), 4u);
  EXPECT_EQ(store->m_nodes[2].nid, 0x64u);
  EXPECT_EQ(store->m_nodes[2].dataBid, 8u);  // from the first page
  EXPECT_EQ(store->m_nodes[3].nid, 0x84u);
  EXPECT_EQ(store->m_nidMap.at(0x84), 3u);
  EXPECT_EQ(store->m_blockMap.size(), 1u);
  EXPECT_EQ(SpillRecords(*store), 1u);
  EXPECT_EQ(store->ReadBlockRecord(store->m_blockMap.at(0x100)).offset, 0x8000u);
}

namespace {

// Pages and blocks of a store that keeps old copies of its index pages.
struct StaleCopyImage {
  Kind kind;
  std::vector<std::vector<std::uint8_t>> pages;
  std::vector<std::uint8_t> blocks;  // after the pages, from blockStart

  explicit StaleCopyImage(Kind k) : kind(k) { pages.reserve(16); }

  std::vector<std::uint8_t>& Page(Tree tree, std::uint64_t pageBid) {
    const PageShape s = ShapeOf(kind);
    pages.push_back(MakePage(kind, tree, 0, 0));
    std::vector<std::uint8_t>& page = pages.back();
    PutId(page, s.typeAt + (kind == Kind::Ansi ? 4 : 8), pageBid, static_cast<int>(s.idWidth));
    return page;
  }
  void Node(std::vector<std::uint8_t>& page, std::uint64_t nid, std::uint64_t dataBid, std::uint32_t parent = 0x122) {
    const PageShape s = ShapeOf(kind);
    const int w = static_cast<int>(s.idWidth);
    const std::uint64_t at = Count(page) * s.nodeEntry;
    PutId(page, at, nid, w);
    PutId(page, at + w, dataBid, w);
    PutId(page, at + 3 * w, parent, 4);
    SetCount(page, Count(page) + 1);
  }
  void Block(std::vector<std::uint8_t>& page, std::uint64_t bid, std::uint64_t offset, std::uint16_t size = 100) {
    const PageShape s = ShapeOf(kind);
    const int w = static_cast<int>(s.idWidth);
    const std::uint64_t at = Count(page) * s.blockEntry;
    PutId(page, at, bid, w);
    PutId(page, at + w, offset, w);
    PutWord(page, at + 2 * w, size);
    SetCount(page, Count(page) + 1);
  }
  // A block of `size` bytes whose trailer names `trailerBid`; its store offset.
  std::uint64_t StoredBlock(std::uint64_t trailerBid, std::uint16_t size = 100) {
    const bool large = kind == Kind::Unicode4K;
    const std::size_t trailer = kind == Kind::Ansi ? 12 : large ? 24 : 16;
    const std::size_t alignment = large ? 512 : 64;
    const std::size_t footprint = (size + trailer + alignment - 1) / alignment * alignment;
    const std::uint64_t offset = BlockStart() + blocks.size();
    blocks.resize(blocks.size() + footprint, 0x33);
    const std::size_t t = blocks.size() - trailer;
    PutWord(blocks, t, size);
    PutId(blocks, t + (kind == Kind::Ansi ? 4 : 8), trailerBid, kind == Kind::Ansi ? 4 : 8);
    return offset;
  }
  std::uint64_t BlockStart() const { return ShapeOf(kind).firstPage + 16 * ShapeOf(kind).pageSize; }
  std::vector<std::uint8_t> Build() const {
    std::vector<std::uint8_t> image = ImageOf(kind, pages);
    image.resize(BlockStart(), 0);
    image.insert(image.end(), blocks.begin(), blocks.end());
    return image;
  }

 private:
  std::uint64_t Count(const std::vector<std::uint8_t>& page) const {
    const PageShape s = ShapeOf(kind);
    return s.wideCount ? page[s.countAt] | page[s.countAt + 1] << 8 : page[s.countAt];
  }
  void SetCount(std::vector<std::uint8_t>& page, std::uint64_t count) const {
    const PageShape s = ShapeOf(kind);
    if (s.wideCount) {
      PutWord(page, s.countAt, static_cast<std::uint16_t>(count));
    } else {
      page[s.countAt] = static_cast<std::uint8_t>(count);
    }
  }
};

}  // namespace

// Old copies of leaf pages stand before the live ones. For an id with several
// entries the scan keeps one whose target exists (a block whose trailer names
// it inside the file, a node whose data block was found), then the one from
// the page written last, then the first in file order; an id with one entry
// keeps it, stale or not. The index order stays that of the first entries.
TEST_F(PageScanTest, EntriesOfOldPageCopiesGiveWayToLiveOnes) {
  for (const Kind kind : {Kind::Ansi, Kind::Unicode, Kind::Unicode4K}) {
    SCOPED_TRACE(static_cast<int>(kind));
    StaleCopyImage s(kind);
    const std::uint64_t old4C = s.StoredBlock(0x4C), live44 = s.StoredBlock(0x44), live4C = s.StoredBlock(0x4C);
    const std::uint64_t only54 = s.StoredBlock(0x54), other = s.StoredBlock(0x99);
    const std::uint64_t beyond = s.BlockStart() + 0x100000;

    auto& oldNodes = s.Page(Tree::Node, 0x10);
    s.Node(oldNodes, 0x21, 0x40);  // a superseded block id
    s.Node(oldNodes, 0x62, 0x48);  // a deleted item's only entry
    s.Node(oldNodes, 0xA2, 0x4C);  // found, but the newer page's entry wins
    auto& oldBlocks = s.Page(Tree::Block, 0x10);
    s.Block(oldBlocks, 0x44, beyond);
    s.Block(oldBlocks, 0x4C, old4C);
    s.Block(oldBlocks, 0x54, only54);
    auto& liveNodes = s.Page(Tree::Node, 0x20);
    s.Node(liveNodes, 0x21, 0x44);
    s.Node(liveNodes, 0x82, 0x4C);
    s.Node(liveNodes, 0xA2, 0x44, 0x333);
    auto& liveBlocks = s.Page(Tree::Block, 0x20);
    s.Block(liveBlocks, 0x44, live44);
    s.Block(liveBlocks, 0x4C, live4C);
    auto& brokenBlocks = s.Page(Tree::Block, 0x30);  // newest, but its block names another id
    s.Block(brokenBlocks, 0x54, other);
    auto& sameAge = s.Page(Tree::Node, 0x20);
    s.Node(sameAge, 0x82, 0x4C, 0x999);
    auto& newestNodes = s.Page(Tree::Node, 0x40);  // newest, but its data block was not found
    s.Node(newestNodes, 0x21, 0x77);

    auto store = Scan(kind, s.Build());
    ASSERT_EQ(store->m_nodes.size(), 5u);
    EXPECT_EQ(store->m_nodes[1].nid, 0x21u);
    EXPECT_EQ(store->m_nodes[1].dataBid, 0x44u);
    EXPECT_EQ(store->m_nodes[2].nid, 0x62u);
    EXPECT_EQ(store->m_nodes[2].dataBid, 0x48u);
    EXPECT_EQ(store->m_nodes[3].nid, 0xA2u);
    EXPECT_EQ(store->m_nodes[3].dataBid, 0x44u);
    EXPECT_EQ(store->m_nodes[3].parentNid, 0x333u);
    EXPECT_EQ(store->m_nodes[4].nid, 0x82u);
    EXPECT_EQ(store->m_nodes[4].parentNid, 0x122u);  // the same age: the first in the file
    EXPECT_EQ(store->m_nidMap.at(0x82), 4u);

    ASSERT_EQ(store->m_blockMap.size(), 3u);
    EXPECT_EQ(SpillRecords(*store), 3u);
    EXPECT_EQ(store->ReadBlockRecord(store->m_blockMap.at(0x44)).offset, live44);
    EXPECT_EQ(store->ReadBlockRecord(store->m_blockMap.at(0x4C)).offset, live4C);
    EXPECT_EQ(store->ReadBlockRecord(store->m_blockMap.at(0x54)).offset, only54);
    EXPECT_EQ(store->m_blockMap.at(0x44), 1u);  // records in the order of the first entries
    EXPECT_EQ(store->m_blockMap.at(0x54), 3u);
  }
}

TEST_F(PageScanTest, PlaceholderHasParentZeroAndIsNotItsOwnChild) {
  auto store = Scan(Kind::Unicode, ImageOf(Kind::Unicode, {MakePage(Kind::Unicode, Tree::Node, 3, 0x44)}));
  const NodeEntry& placeholder = store->m_nodes.at(0);
  EXPECT_EQ(placeholder.nid, 0u);
  EXPECT_EQ(placeholder.parentNid, 0u);
  EXPECT_EQ(placeholder.firstChild, kNoLink);
  EXPECT_EQ(store->m_nidMap.at(kSentinelKey), kSentinelNodeIndex);
  store->m_nodes = store->BuildFolderTree();
  // The three nodes' parent 0x122 is unknown: they hang under the placeholder, which is not among them.
  std::vector<std::int64_t> children;
  for (std::int64_t c = store->m_nodes[0].firstChild; c != kNoLink; c = store->m_nodes[c].nextSibling) {
    ASSERT_LT(children.size(), 4u);
    children.push_back(c);
  }
  EXPECT_EQ(children, (std::vector<std::int64_t>{3, 2, 1}));
}

TEST_F(PageScanTest, FileShorterThanTheFirstPageGivesOnlyThePlaceholderAndSentinel) {
  for (const Kind kind : {Kind::Ansi, Kind::Unicode, Kind::Unicode4K}) {
    auto store = Scan(kind, std::vector<std::uint8_t>(ShapeOf(kind).firstPage, 0x81));
    EXPECT_EQ(store->m_nodes.size(), 1u);
    EXPECT_EQ(store->m_nidMap.size(), 2u);
    EXPECT_TRUE(store->m_blockMap.empty());
  }
}

// The bytes after the end of a cut page read as zeros, not as the rest of the page before it.
TEST_F(PageScanTest, PageCutByTheEndOfTheFileDoesNotBorrowThePreviousPage) {
  std::vector<std::uint8_t> image = ImageOf(Kind::Unicode, {MakePage(Kind::Unicode, Tree::Node, 4, 0x44)});
  std::vector<std::uint8_t> cut(100, 0x5A);  // a block's first bytes
  image.insert(image.end(), cut.begin(), cut.end());
  auto store = Scan(Kind::Unicode, image);
  EXPECT_EQ(store->m_nodes.size(), 5u);
  EXPECT_EQ(store->m_nidMap.count(0x5A5A5A5A5A5A5A5AULL), 0u);
}

TEST_F(PageScanTest, ChoiceOfTheLargeLayoutSetsIt) {
  auto store = Scan(Kind::Unicode4K, ImageOf(Kind::Unicode4K, {MakePage(Kind::Unicode4K, Tree::Node, 5, 0x44)}));
  EXPECT_EQ(store->m_b4KPages, 1u);
  EXPECT_EQ(store->m_nCryptMethod, 3u);
  EXPECT_EQ(store->m_nodes.size(), 6u);
  // An ANSI store has no such layout: the same choice leaves its pages at 512 bytes.
  auto ansi = OpenForScan(WriteImage(ImageOf(Kind::Ansi, {MakePage(Kind::Ansi, Tree::Node, 5, 0x44)})), true, 3);
  EXPECT_EQ(ansi->ScanPagesForIndexes(3), 1);
  EXPECT_EQ(ansi->m_b4KPages, 0u);
  EXPECT_EQ(ansi->m_nodes.size(), 6u);
}

// Progress at page offsets that are multiples of 100, each value once, with
// and without stray bytes before the store (after 77 of them no page offset is
// such a multiple, and only the first position is shown).
TEST_F(PageScanTest, ProgressAsAPageByPageWalkShowsIt) {
  for (const std::size_t prefix : {std::size_t{0}, std::size_t{64}, std::size_t{77}}) {
    fixtures::StoreBuilder b({.layout = fixtures::Layout::Unicode, .encryption = fixtures::Encryption::Permute,
                              .prefix = std::vector<std::uint8_t>(prefix, 0x20), .maxEntriesPerPage = 3,
                              .minBTreeLevels = 2});
    for (std::uint32_t i = 1; i <= 300; ++i) {
      b.AddNode({.nid = fixtures::MakeNid(fixtures::NidType::NormalMessage, i),
                 .bidData = b.AddDataBlock(Noise(200, i)), .nidParent = 0x122});
    }
    const fixtures::BuiltStore built = b.Build();
    ProgressRecorder progress;
    auto store = OpenForScan(WriteImage(built.image), false, 1, &progress);
    store->FindAdjustmentFactor();
    ASSERT_EQ(store->m_baseOffset, static_cast<std::int64_t>(prefix));
    ASSERT_EQ(store->ScanPagesForIndexes(1), 1);

    const std::uint64_t length = built.image.size();
    std::vector<std::int64_t> expected{0};
    for (std::uint64_t p = 0x4800 + prefix; p < length; p += 512) {
      const auto value = static_cast<std::int64_t>(p * 1000 / length);
      if (p % 100 == 0 && (expected.size() == 1 || expected.back() != value)) expected.push_back(value);
    }
    EXPECT_EQ(expected.size() > 10, prefix != 77) << length;
    EXPECT_EQ(progress.ranges, std::vector<std::int64_t>{1000});
    EXPECT_EQ(progress.positions, expected) << prefix;
    EXPECT_EQ(store->m_nodes.size(), 301u);
    EXPECT_EQ(store->m_blockMap.size(), 300u);
  }
}

// A stop at a page: a Unicode store still takes that page's entries, an ANSI
// store tests the flag before every entry and takes none of them.
TEST_F(PageScanTest, StopTakesEffectAtTheNextPageOrEntry) {
  for (const Kind kind : {Kind::Unicode, Kind::Ansi}) {
    std::vector<std::vector<std::uint8_t>> pages;
    for (std::uint64_t i = 0; i < 64; ++i) pages.push_back(MakePage(kind, Tree::Node, 2, 0x40 + 64 * i + 4));
    const std::vector<std::uint8_t> image = ImageOf(kind, pages);  // 51,200 bytes
    ProgressRecorder progress;
    progress.onPosition = [](std::int64_t position) {
      if (position == 500) AppCore().SetProcessRunning(0);  // sent at offset 25,600, page 14
    };
    auto store = OpenForScan(WriteImage(image), kind == Kind::Ansi, 1, &progress);
    EXPECT_EQ(store->ScanPagesForIndexes(1), 1);
    EXPECT_EQ(progress.positions, (std::vector<std::int64_t>{0, 500}));
    EXPECT_EQ(store->m_nodes.size(), 1u + 2 * (kind == Kind::Ansi ? 14 : 15));
    EXPECT_EQ(store->m_nidMap.count(kSentinelKey), 1u);
    AppCore().SetProcessRunning(1);
  }
}

TEST_F(PageScanTest, FileErrorsAreAFailedScanNotAnException) {
  for (const Kind kind : {Kind::Ansi, Kind::Unicode}) {
    const auto image = ImageOf(kind, {MakePage(kind, Tree::Block, 3, 0x100)});
    int result = -2;
    {
      auto store = OpenForScan(WriteImage(image), kind == Kind::Ansi, 1);
      store->CloseStoreFile();
      EXPECT_NO_THROW(result = store->ScanPagesForIndexes(1));
      EXPECT_EQ(result, 0);
    }
    {
      auto store = OpenForScan(WriteImage(image), kind == Kind::Ansi, 1);
      store->m_spillFile.Abort();  // the block records cannot be written
      EXPECT_NO_THROW(result = store->ScanPagesForIndexes(1));
      EXPECT_EQ(result, 0);
    }
  }
}

}  // namespace
