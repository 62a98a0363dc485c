// Linking the node vector into the folder tree, the store's record key and the
// node-type names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/PstClass.h"
#include "tests/fixtures/HeapBuilder.h"

using fixtures::Bytes;

namespace {

class Recorder : public CMessageTarget {
 public:
  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({message, static_cast<std::int64_t>(wParam), static_cast<std::int64_t>(lParam)});
    return 1;
  }
  struct Message {
    UINT id;
    std::int64_t w;
    std::int64_t l;
  };
  std::vector<Message> messages;
};

NodeEntry Node(std::uint64_t nid, std::uint32_t parentNid) {
  NodeEntry e;
  e.nid = nid;
  e.parentNid = parentNid;
  e.firstChild = e.parent = e.nextSibling = kNoLink;
  return e;
}

// A store whose node vector is given, as the index loaders leave it.
void Fill(PstClass& store, const std::vector<std::pair<std::uint64_t, std::uint32_t>>& nodes) {
  NodeEntry placeholder = Node(0, 1);
  store.m_nodes.push_back(placeholder);
  store.m_nidMap.insert_or_assign(0, 0);
  for (const auto& [nid, parent] : nodes) {
    store.m_nidMap.insert_or_assign(nid, static_cast<std::uint32_t>(store.m_nodes.size()));
    store.m_nodes.push_back(Node(nid, parent));
  }
  store.m_nidMap.insert_or_assign(kSentinelKey, kSentinelNodeIndex);
}

// Children of a node in chain order; fails the test instead of looping.
std::vector<std::int64_t> Children(const std::vector<NodeEntry>& nodes, std::int64_t parent) {
  std::vector<std::int64_t> out;
  for (std::int64_t c = nodes[parent].firstChild; c != kNoLink; c = nodes[c].nextSibling) {
    out.push_back(c);
    if (out.size() > nodes.size()) {
      ADD_FAILURE() << "child chain of " << parent << " does not end";
      break;
    }
  }
  return out;
}

class FolderHierarchyTest : public ::testing::Test {
 protected:
  void SetUp() override { AppCore().SetProcessRunning(1); }
  void TearDown() override { AppCore().SetProcessRunning(0); }
};

}  // namespace

TEST_F(FolderHierarchyTest, PlaceholderAloneAfterStandardLoad) {
  PstClass store;
  Recorder progress;
  store.m_hProgressWnd = &progress;
  Fill(store, {});
  const auto nodes = store.BuildFolderTree();
  ASSERT_EQ(nodes.size(), 1u);
  // The placeholder is not its own child: a walk of its children ends at once.
  EXPECT_EQ(nodes[0].firstChild, kNoLink);
  EXPECT_EQ(nodes[0].parent, 0);
  EXPECT_TRUE(store.m_nidMap.empty());
  ASSERT_EQ(progress.messages.size(), 4u);
  EXPECT_EQ(progress.messages[0].id, WM_SET_PROGRESS_RANGE);
  EXPECT_EQ(progress.messages[0].l, 100);
  EXPECT_EQ(progress.messages[1].w, 0);
  EXPECT_EQ(progress.messages[2].w, 0);
  EXPECT_EQ(progress.messages[3].w, 100);
}

TEST_F(FolderHierarchyTest, TreeOrphansAndChildOrder) {
  PstClass store;
  // Index 1 root folder (its own parent), 2 the IPM subtree, 3..12 folders, 13 an orphan.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> nodes = {{0x122, 0x122}, {0x8022, 0x122}};
  for (std::uint32_t i = 0; i < 10; ++i) nodes.push_back({0x8042 + 32 * i, i == 2 || i == 6 || i == 9 ? 0x8022u : 0x122u});
  nodes.push_back({0x8062 + 32 * 20, 0x9999});
  Fill(store, nodes);
  const auto linked = store.BuildFolderTree();
  EXPECT_EQ(linked[1].parent, 1);
  EXPECT_EQ(linked[1].nextSibling, kNoLink);
  EXPECT_EQ(Children(linked, 1), (std::vector<std::int64_t>{11, 10, 8, 7, 6, 4, 3, 2}));
  EXPECT_EQ(Children(linked, 2), (std::vector<std::int64_t>{12, 9, 5}));  // the last linked comes first
  EXPECT_EQ(Children(linked, 0), (std::vector<std::int64_t>{13}));
  EXPECT_EQ(linked[13].parent, 0);
}

TEST_F(FolderHierarchyTest, ParentCyclesStayReachable) {
  PstClass store;
  // 0x8022 and 0x8042 are each other's parents; 0x8062 hangs below 0x8042;
  // 0x8082 -> 0x80A2 -> 0x80C2 -> 0x8082 is a circle of three.
  Fill(store, {{0x122, 0x122}, {0x8022, 0x8042}, {0x8042, 0x8022}, {0x8062, 0x8042},
               {0x8082, 0x80C2}, {0x80A2, 0x8082}, {0x80C2, 0x80A2}});
  const auto linked = store.BuildFolderTree();
  std::set<std::int64_t> reached;
  std::vector<std::int64_t> todo = {0, 1};
  while (!todo.empty()) {
    const std::int64_t n = todo.back();
    todo.pop_back();
    ASSERT_TRUE(reached.insert(n).second) << "node " << n << " reached twice";
    for (std::int64_t c : Children(linked, n)) todo.push_back(c);
  }
  EXPECT_EQ(reached.size(), linked.size());
  EXPECT_EQ(linked[2].parent, 0);  // the lowest index of each circle hangs under the placeholder
  EXPECT_EQ(linked[5].parent, 0);
  EXPECT_EQ(linked[3].parent, 2);
}

TEST_F(FolderHierarchyTest, DeletedItemsAndStopFlag) {
  PstClass store;
  Fill(store, {{0x122, 0x122}, {0x8062, 0x122}, {0x8082, 0x122}});
  store.BuildFolderTree();
  EXPECT_EQ(store.m_deletedItemsIndex, 2u);

  PstClass stopped;
  Fill(stopped, {{0x122, 0x122}, {0x8062, 0x122}});
  AppCore().SetProcessRunning(0);
  const auto nodes = stopped.BuildFolderTree();
  EXPECT_EQ(nodes[1].parent, kNoLink);
  EXPECT_EQ(nodes[1].firstChild, kNoLink);
  EXPECT_EQ(stopped.m_deletedItemsIndex, 0u);
  EXPECT_TRUE(stopped.m_nidMap.empty());
}

TEST_F(FolderHierarchyTest, AdvancedPlaceholderKeepsOnlyOrphans) {
  PstClass store;
  Fill(store, {{0x122, 0x122}, {0x8022, 0x7777}});
  store.m_nodes[0].parentNid = 0;  // as the page scan leaves it
  const auto linked = store.BuildFolderTree();
  EXPECT_EQ(Children(linked, 0), (std::vector<std::int64_t>{2}));
}

TEST(NidTypeTest, Names) {
  EXPECT_EQ(PstClass::GetNidType(0x8062), 2);
  EXPECT_EQ(PstClass::GetNidTypeName(0x8062), "NID_TYPE_NORMAL_FOLDER");
  EXPECT_EQ(PstClass::GetNidTypeName(0x1F), "NID_TYPE_LTP");
  EXPECT_EQ(PstClass::GetNidTypeName(0x21), "NID_TYPE_INTERNAL");
  EXPECT_EQ(PstClass::GetNidTypeName(0x3A), "Unknown Type 1A");
  EXPECT_EQ(PstClass::GetNidTypeName(0x1E), "Unknown Type 1E");
  EXPECT_EQ(PstClass::GetNidTypeName(0x16), "NID_TYPE_CHANGE_HISTORY_TABLE");
}

namespace {

std::uint8_t* MallocCopy(const Bytes& bytes) {
  auto* copy = static_cast<std::uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

const Bytes kKey = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};

}  // namespace

TEST(StoreRecordKeyTest, FromAPropertyContext) {
  fixtures::PropertyContextBuilder pc;
  pc.AddString(0x3001, u"Personal Folders");
  pc.AddHeapValue(0x0FF9, 0x0102, kKey);
  PstClass store;
  const Bytes heap = pc.Build();
  ASSERT_EQ(store.ParseStoreRecordKey(nullptr, MallocCopy(heap), heap.size()), &store.m_storeRecordKey);
  ASSERT_EQ(store.m_storeRecordKey.length, 16);
  EXPECT_EQ(0, std::memcmp(store.m_storeRecordKey.bytes, kKey.data(), 16));
}

TEST(StoreRecordKeyTest, NotBinaryIsNotKept) {
  fixtures::PropertyContextBuilder pc;
  pc.AddHeapValue(0x0FF9, 0x001F, kKey);
  PstClass store;
  const Bytes heap = pc.Build();
  EXPECT_NE(store.ParseStoreRecordKey(nullptr, MallocCopy(heap), heap.size()), nullptr);
  EXPECT_EQ(store.m_storeRecordKey.bytes, nullptr);
}

TEST(StoreRecordKeyTest, UnicodeTableRowsAreCountedByTheirOwnEntrySize) {
  // Three rows with 8-byte row-index records; the key is in the third row.
  fixtures::TableContextBuilder tc(false);
  tc.AddColumn(0x67F2, 0x0003, 4);
  tc.AddColumn(0x0FF9, 0x0102, 4);
  const std::uint32_t key = tc.AllocateValue(kKey);
  tc.AddRow(1, {fixtures::Le32Bytes(1), {}});
  tc.AddRow(2, {fixtures::Le32Bytes(2), {}});
  tc.AddRow(3, {fixtures::Le32Bytes(3), fixtures::Le32Bytes(key)});
  PstClass store;
  const Bytes heap = tc.Build();
  store.ParseStoreRecordKey(nullptr, MallocCopy(heap), heap.size());
  ASSERT_EQ(store.m_storeRecordKey.length, 16);
}

TEST(StoreRecordKeyTest, KeyReachingPastTheBlockIsNotCopied) {
  fixtures::PropertyContextBuilder pc;
  pc.AddHeapValue(0x0FF9, 0x0102, kKey);
  Bytes heap = pc.Build();
  // Stretch the key's allocation past the end of the block.
  const std::uint16_t pageMap = GetLe16(heap.data());
  PutLe16(heap.data() + pageMap + 6, 0x7FF0);
  PstClass store;
  store.ParseStoreRecordKey(nullptr, MallocCopy(heap), heap.size());
  EXPECT_EQ(store.m_storeRecordKey.bytes, nullptr);
}

TEST(StoreRecordKeyTest, MalformedHeaps) {
  PstClass store;
  EXPECT_EQ(store.ParseStoreRecordKey(nullptr, MallocCopy({1, 2}), 2), nullptr);
  Bytes other(16, 0);
  PutLe16(other.data() + 2, 0x6CEC);
  EXPECT_NE(store.ParseStoreRecordKey(nullptr, MallocCopy(other), other.size()), nullptr);
  fixtures::PropertyContextBuilder pc;
  pc.AddHeapValue(0x0FF9, 0x0102, kKey);
  const Bytes heap = pc.Build();
  for (std::size_t n = 8; n < heap.size(); ++n) {
    PstClass fresh;
    fresh.ParseStoreRecordKey(nullptr, MallocCopy(Bytes(heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(n))), n);
    EXPECT_EQ(fresh.m_storeRecordKey.bytes, nullptr) << n;
  }
}
