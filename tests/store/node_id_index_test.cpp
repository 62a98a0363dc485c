// The lookups through a node of the node vector find the elements of an id by
// its index instead of a walk, with the walk's answers: the elements of the id
// in vector order, the first whose block the map knows. The index follows
// each way the store sets the vector and notices a new buffer or length;
// after ids are changed in place, IndexNodes() brings it up to date.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <set>

#include "store/NamedPropertyMap.h"
#include "store/NodeIdIndex.h"
#include "store/RecoverySnapshot.h"
#include "tests/fixtures/FolderBuilder.h"
#include "tests/store/IndexTestSupport.h"

using namespace indextest;
using fixtures::Layout;

namespace {

// The block ids each lookup answers with; none when it answers empty.
struct Answers {
  std::optional<std::uint64_t> data, subnode, lookupSubnode;
  bool operator==(const Answers&) const = default;
};

void PrintTo(const Answers& a, std::ostream* os) {
  const auto one = [os](const char* name, const std::optional<std::uint64_t>& bid) {
    *os << name << (bid ? "0x" : "none");
    if (bid) *os << std::hex << *bid << std::dec;
  };
  one("data ", a.data);
  one(", subnode ", a.subnode);
  one(", lookup subnode ", a.lookupSubnode);
}

std::optional<std::uint64_t> BidOf(const std::optional<BlockInfo>& info, std::uint64_t nid) {
  if (!info) return std::nullopt;
  EXPECT_EQ(info->nid, nid);
  return info->bid;
}

Answers Lookups(PstClass& store, std::uint64_t nid) {
  return {BidOf(store.GetNodeDataBlock(nid), nid), BidOf(store.GetNodeSubnodeBlock(nid), nid),
          BidOf(store.LookupNodeSubnodeBlock(nid), nid)};
}

// The walk from element 0 the lookups answer as.
Answers WalkAnswers(PstClass& store, std::uint64_t nid) {
  Answers a;
  bool subnodeDone = false;
  for (const NodeEntry& node : store.m_nodes) {
    if (node.nid != nid) continue;
    if (!a.data && store.LookupBlock(node.dataBid)) a.data = store.m_blockInfo.bid;
    if (!subnodeDone && node.subnodeBid == 0) subnodeDone = true;
    if (!subnodeDone && store.LookupBlock(node.subnodeBid)) {
      a.subnode = store.m_blockInfo.bid;
      subnodeDone = true;
    }
    if (!a.lookupSubnode && store.LookupBlock(node.subnodeBid)) a.lookupSubnode = store.m_blockInfo.bid;
  }
  return a;
}

// Every id of the vector and one it lacks answer as the walk does.
void ExpectWalkAnswers(PstClass& store) {
  std::set<std::uint64_t> ids{0x4242};
  for (const NodeEntry& node : store.m_nodes) ids.insert(node.nid);
  for (const std::uint64_t nid : ids) EXPECT_EQ(Lookups(store, nid), WalkAnswers(store, nid)) << std::hex << nid;
}

NodeEntry Node(std::uint64_t nid, std::uint64_t dataBid, std::uint64_t subnodeBid) {
  return NodeEntry{nid, dataBid, subnodeBid, 0x122, kNoLink, kNoLink, kNoLink};
}

constexpr std::uint64_t kUnknownBid = 0x7FFFF0;  // in no block map here

// A store with a block of id 0 and five more; the vector of the table below.
class NodeIdIndexTest : public IndexTest, public ::testing::WithParamInterface<Layout> {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    fixtures::StoreBuilder builder({.layout = GetParam()});
    for (std::uint64_t& bid : m_bids) bid = builder.AddDataBlock(Bytes(30, static_cast<std::uint32_t>(&bid - m_bids)));
    builder.AddBlockEntry({.bid = 0, .ib = 0x5000, .cb = 7, .cRef = 1});
    for (std::uint32_t i = 1; i <= 40; ++i) builder.AddNode({.nid = i << 5 | 0x04, .bidData = m_bids[i % 5]});
    m_built = builder.Build();
    m_opened = LoadBuilt(m_built);
    ASSERT_EQ(m_opened.nodeResult, 1);
    ASSERT_EQ(m_opened.blockResult, 1);
    ASSERT_EQ(Store().LookupBlock(kUnknownBid), nullptr);
  }
  PstClass& Store() { return *m_opened.store; }
  std::uint64_t A() const { return m_bids[0]; }
  std::uint64_t B() const { return m_bids[1]; }
  std::uint64_t C() const { return m_bids[2]; }
  std::uint64_t D() const { return m_bids[3]; }
  std::uint64_t E() const { return m_bids[4]; }

  // Ids met more than once, not in id order, as a snapshot may bring them.
  std::vector<NodeEntry> Duplicates() const {
    return {Node(0, 0, 0),
            Node(0x21, kUnknownBid, 0),       // block unknown, no subnode block
            Node(0x42, A(), C()),
            Node(0x21, B(), D()),
            Node(0x21, C(), E()),
            Node(0x64, kUnknownBid, kUnknownBid),
            Node(0x64, kUnknownBid, D()),
            Node(0x64, D(), 0),
            Node(0x84, kUnknownBid, 0),
            Node(0x84, kUnknownBid, kUnknownBid),
            Node(0x1A4, E(), kUnknownBid),    // only after every other id
            Node(0, E(), C())};
  }

  std::uint64_t m_bids[5] = {};
  fixtures::BuiltStore m_built;
  OpenedStore m_opened;
};

std::string LayoutParamName(const ::testing::TestParamInfo<Layout>& info) { return LayoutLabel(info.param); }

}  // namespace

TEST_P(NodeIdIndexTest, DuplicateIdsAnswerAsTheWalk) {
  PstClass& store = Store();
  store.m_nodes = Duplicates();
  const std::optional<std::uint64_t> none;
  struct Case {
    const char* what;
    std::uint64_t nid;
    Answers want;
  };
  const Case cases[] = {
      {"first element's block unknown; its subnode id 0 ends one lookup, the other finds key 0", 0x21,
       {B(), none, 0}},
      {"one element", 0x42, {A(), C(), C()}},
      {"only the third element's data block and the second's subnode block known", 0x64, {D(), D(), D()}},
      {"no element's data block known; subnode id 0 first", 0x84, {none, none, 0}},
      {"only in the last elements", 0x1A4, {E(), none, none}},
      {"absent", 0x4242, {none, none, none}},
      {"id 0: the placeholder's block ids are 0, found as key 0", 0, {0, none, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lookups(store, c.nid), c.want);
    EXPECT_EQ(WalkAnswers(store, c.nid), c.want);
  }
}

// The page scan fills the vector in file order, and a loaded vector comes in
// id order: both are indexed, and a lookup of every id answers as the walk.
TEST_P(NodeIdIndexTest, IndexFollowsEachWayTheVectorIsSet) {
  PstClass& store = Store();
  // The node index load.
  EXPECT_TRUE(store.GetNodeIdIndex().Describes(store.m_nodes));
  ExpectWalkAnswers(store);

  // The folder tree, stored back and indexed as the workers do.
  store.LinkFolderTree();
  EXPECT_TRUE(store.GetNodeIdIndex().Describes(store.m_nodes));
  ExpectWalkAnswers(store);

  // A caller's own vector: indexed by the first lookup.
  store.m_nodes = Duplicates();
  EXPECT_FALSE(store.GetNodeIdIndex().Describes(store.m_nodes));
  ExpectWalkAnswers(store);
  EXPECT_TRUE(store.GetNodeIdIndex().Describes(store.m_nodes));

  // Grown under the index: the new element is found.
  store.m_nodes.reserve(store.m_nodes.size() + 1);
  EXPECT_EQ(Lookups(store, 0x2A4).data, std::nullopt);
  store.m_nodes.push_back(Node(0x2A4, A(), 0));
  EXPECT_EQ(Lookups(store, 0x2A4).data, A());

  // Changed in place, same buffer and length: an element the index names no
  // longer holds the id, so the vector is indexed again and walked.
  store.m_nodes[3].nid = 0x9904;
  EXPECT_EQ(Lookups(store, 0x21), (Answers{C(), std::nullopt, 0}));
  ExpectWalkAnswers(store);

  // Changed in place to an id the index never saw: nothing it names tells,
  // so the changer indexes again, and the new id is found first time.
  store.m_nodes[7].nid = 0x7704;
  store.IndexNodes();
  EXPECT_EQ(Lookups(store, 0x7704), (Answers{D(), std::nullopt, 0}));
  ExpectWalkAnswers(store);

  // A snapshot of this store, restored into a new one.
  const fs::path snapshotPath = m_dir / "s.OSTRECQORDAX";
  {
    CFile out;
    ASSERT_TRUE(out.Open(snapshotPath.string(), CFile::modeCreate | CFile::modeReadWrite));
    WriteSnapshotHead(out, "a.ost", SnapshotSettings{2, 1, 0, 1, 0, 0});
    ASSERT_TRUE(WriteSnapshotStorePart(out, store, 1));
  }
  CFile in;
  ASSERT_TRUE(in.Open(snapshotPath.string(), CFile::modeRead));
  RecoverySnapshot contents;
  ASSERT_EQ(ReadRecoverySnapshot(in, contents), SnapshotReadResult::Ok);
  std::unique_ptr<PstClass> restored = testsupport::NewStore(GetParam() == Layout::Ansi);
  testsupport::OpenSpill(*restored, m_dir / "restored.txt");
  ASSERT_TRUE(CopySpillImage(in, contents, restored->m_spillFile));
  RestoreStoreState(*restored, contents);
  ASSERT_EQ(restored->m_nodes.size(), store.m_nodes.size());
  EXPECT_TRUE(restored->GetNodeIdIndex().Describes(restored->m_nodes));
  ExpectWalkAnswers(*restored);
  EXPECT_EQ(Lookups(*restored, 0x21), Lookups(store, 0x21));

  // The page scan of the same file.
  std::unique_ptr<PstClass> scanned = testsupport::OpenStoreOn(
      WriteImage(m_built.image, "scanned.ost"), GetParam() == Layout::Ansi, ChoiceFor(m_built));
  testsupport::OpenSpill(*scanned, m_dir / "AdvTmp.txt");
  ASSERT_EQ(scanned->ScanPagesForIndexes(ChoiceFor(m_built)), 1);
  EXPECT_EQ(scanned->m_nodes.size(), m_built.nodes.size() + 1);
  EXPECT_TRUE(scanned->GetNodeIdIndex().Describes(scanned->m_nodes));
  ExpectWalkAnswers(*scanned);
}

// The vector the folder tree returns is indexed once it is the store's own: a
// change made to it before it is stored back is seen by the lookups.
TEST_P(NodeIdIndexTest, FolderTreeVectorIsIndexedOnceStored) {
  PstClass& store = Store();
  std::vector<NodeEntry> linked = store.BuildFolderTree();
  ASSERT_GT(linked.size(), 1u);
  linked[1].nid = 0x7704;  // an id no element had
  store.m_nodes = std::move(linked);
  EXPECT_EQ(Lookups(store, 0x7704).data, B());
  ExpectWalkAnswers(store);
}

// The name-to-id map is the first node 0x61 whose data block the map knows;
// in an ANSI store a cleared busy flag ends the search before any is tried.
TEST_P(NodeIdIndexTest, NameMapIsTheFirstNodeWhoseBlockIsKnown) {
  fixtures::FolderStoreBuilder b({.layout = GetParam()});
  b.AddNameToIdMap({{.index = 4, .numericName = 0x8580}}, {.streamsInSubnodes = false});
  b.AddStandardFolders();
  OpenedStore opened = LoadBuilt(b.Build());
  PstClass& store = *opened.store;
  const std::int64_t map = testsupport::NodeIndexOf(store, fixtures::kNidNameToIdMap);
  ASSERT_GT(map, 0);
  std::vector<NodeEntry> nodes = store.m_nodes;
  nodes.insert(nodes.begin() + 1, Node(fixtures::kNidNameToIdMap, kUnknownBid, 0));
  nodes.push_back(Node(fixtures::kNidNameToIdMap, kUnknownBid, 0));
  store.m_nodes = nodes;

  EXPECT_EQ(store.LoadNamedPropertyMap(), 1);
  ASSERT_NE(store.m_namedProperties->head, nullptr);
  EXPECT_EQ(store.m_namedProperties->head->NumericName(), 0x8580u);

  AppCore().SetProcessRunning(0);
  EXPECT_EQ(store.LoadNamedPropertyMap(), GetParam() == Layout::Ansi ? 0 : 1);
  AppCore().SetProcessRunning(1);
  // Without a node whose block is known there is no map.
  store.m_nodes.erase(store.m_nodes.begin() + map + 1);
  EXPECT_EQ(store.LoadNamedPropertyMap(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NodeIdIndexTest, ::testing::ValuesIn(kAllLayouts), LayoutParamName);

// Equal ids come back in vector order, whether the vector is in id order (as
// a node index load leaves it) or shuffled (as a page scan or a snapshot may).
TEST(NodeIdIndexPositionsTest, EqualIdsInVectorOrder) {
  std::vector<NodeEntry> nodes;
  for (std::uint64_t i = 0; i < 600; ++i) nodes.push_back(Node(i / 7, 0, 0));
  for (const bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled ? "shuffled" : "in id order");
    if (shuffled) std::shuffle(nodes.begin(), nodes.end(), std::mt19937(7));
    NodeIdIndex index;
    index.Build(nodes);
    ASSERT_TRUE(index.Describes(nodes));
    EXPECT_GE(index.MemoryBytes(), nodes.size() * 12);
    for (std::uint64_t nid = 0; nid <= 600 / 7 + 1; ++nid) {
      std::vector<std::uint32_t> want;
      for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].nid == nid) want.push_back(i);
      }
      const auto got = index.Positions(nid);
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(std::vector<std::uint32_t>(got->begin(), got->end()), want) << nid;
    }
  }
  // An empty vector has no positions for any id.
  const std::vector<NodeEntry> empty;
  NodeIdIndex index;
  index.Build(empty);
  EXPECT_TRUE(index.Describes(empty));
  ASSERT_TRUE(index.Positions(0).has_value());
  EXPECT_TRUE(index.Positions(0)->empty());
  EXPECT_FALSE(index.Describes(nodes));
}
