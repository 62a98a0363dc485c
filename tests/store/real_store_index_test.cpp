// Both indexes of every real sample store, checked against the complete leaf
// lists shipped for two of them, and every block the node index names read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/store/IndexTestSupport.h"

using namespace indextest;

namespace {

// Rows of unsigned values from an oracle CSV. In the .nbt file, column 0 is a node id and column 1
// its parent. In the .bbt file, the columns are block id, size and reference count.
struct CsvRows {
  std::vector<std::vector<std::uint64_t>> rows;
};

// The oracle files: a comment line, a heading line, then decimal values.
CsvRows ReadCsv(const std::string& path) { return {testsupport::ReadCsv(path)}; }

// Takes the ANSI flag from each sample's own header, so every store is loaded in its actual
// format.
bool IsAnsiFile(const std::string& path) { return testsupport::ReadSampleHeader(path).ansi; }

class RealStoreIndexTest : public IndexTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(RealStoreIndexTest, IndexesHoldExactlyTheExpectedEntries) {
  const std::string name = GetParam();
  // Only "test_ansi" is opened as ANSI; the other parameter, "test_unicode", is opened as Unicode.
  const bool ansi = name == "test_ansi";
  OpenedStore opened = Load(TestDataPath("pstsdk/" + name + ".pst"), ansi, 1);
  ASSERT_EQ(opened.nodeResult, 1);
  ASSERT_EQ(opened.blockResult, 1);
  EXPECT_TRUE(m_messages.empty());
  PstClass& store = *opened.store;

  const CsvRows nodes = ReadCsv(TestDataPath("pstsdk/expected/" + name + ".nbt.csv"));
  ASSERT_FALSE(nodes.rows.empty());
  // The node vector holds one entry more than the oracle: slot 0 is a placeholder (nid 0, parent
  // 1), which is why the loop below starts at 1.
  ASSERT_EQ(store.m_nodes.size(), nodes.rows.size() + 1);
  EXPECT_EQ(store.m_nodes[0].nid, 0u);
  EXPECT_EQ(store.m_nodes[0].parentNid, 1u);
  std::map<std::uint64_t, std::uint32_t> expectedParents;
  // Builds a map from nid to parent; if an nid appeared twice in the oracle, its last row would
  // win.
  for (const auto& row : nodes.rows) expectedParents[row.at(0)] = static_cast<std::uint32_t>(row.at(1));
  for (std::size_t i = 1; i < store.m_nodes.size(); ++i) {
    const NodeEntry& node = store.m_nodes[i];
    ASSERT_TRUE(expectedParents.count(node.nid)) << std::hex << node.nid;
    EXPECT_EQ(node.parentNid, expectedParents[node.nid]) << std::hex << node.nid;
    // Loading the index alone links no children, so every real node keeps kNoLink.
    EXPECT_EQ(node.firstChild, kNoLink);
    // m_nidMap must map each nid back to its slot in m_nodes.
    EXPECT_EQ(store.m_nidMap.at(node.nid), i);
  }
  EXPECT_EQ(store.m_nidMap.size(), nodes.rows.size() + 2);  // the placeholder's 0 and the sentinel
  // The sentinel must be the largest key, since it is the last entry of the ordered map.
  EXPECT_EQ(std::prev(store.m_nidMap.end())->first, kSentinelKey);

  const CsvRows blocks = ReadCsv(TestDataPath("pstsdk/expected/" + name + ".bbt.csv"));
  ASSERT_FALSE(blocks.rows.empty());
  EXPECT_EQ(store.m_blockMap.size(), blocks.rows.size() + 1);
  EXPECT_EQ(store.m_nextBlockRecord, blocks.rows.size() + 1);
  // The spill file holds one fixed-size record per oracle block; for example, 100 rows mean 100 *
  // BlockRecord::kRecordSize bytes.
  EXPECT_EQ(store.m_spillFile.GetLength(), blocks.rows.size() * BlockRecord::kRecordSize);
  for (const auto& row : blocks.rows) {
    const BlockInfo* info = store.LookupBlock(row.at(0));
    ASSERT_NE(info, nullptr) << row.at(0);
    EXPECT_EQ(info->bid, row.at(0));
    EXPECT_EQ(info->size, row.at(1));
    EXPECT_EQ(info->refCount, row.at(2));
    EXPECT_EQ(info->valid, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Oracles, RealStoreIndexTest, ::testing::Values("test_ansi", "test_unicode"));

// Every whole sample loads both indexes, and every data and subnode block the
// node index names can be looked up, read and decoded: heaps of every node
// kind but the internal ones begin with their signature byte.
TEST_F(IndexTest, EverySampleStoreLoadsAndItsBlocksDecode) {
  const auto stores = testsupport::SampleStores();
  // Requiring more than 40 stores keeps the loop from passing on an empty sample set.
  ASSERT_GT(stores.size(), 40u);
  for (const std::string& path : stores) {
    SCOPED_TRACE(path);
    const bool ansi = IsAnsiFile(path);
    OpenedStore opened = Load(path, ansi, 1);
    ASSERT_EQ(opened.nodeResult, 1);
    ASSERT_EQ(opened.blockResult, 1);
    PstClass& store = *opened.store;
    EXPECT_GT(store.m_nodes.size(), 20u);
    EXPECT_GT(store.m_blockMap.size(), 10u);

    std::size_t heaps = 0;
    for (std::size_t i = 1; i < store.m_nodes.size(); ++i) {
      const NodeEntry node = store.m_nodes[i];
      SCOPED_TRACE(node.nid);
      if (node.dataBid != 0) {
        const std::optional<BlockInfo> block = store.GetNodeDataBlock(node.nid);
        ASSERT_TRUE(block.has_value());
        std::uint8_t* data = nullptr;
        BlockReadRequest request;
        request.bufferSlot = &data;
        // ReadBlockData fills the pointer named by request.bufferSlot; the test later releases
        // that buffer with std::free.
        const std::int64_t size = store.ReadBlockData(*block, request);
        ASSERT_GT(size, 2);
        ASSERT_NE(data, nullptr);
        // The low five bits of an nid are its node kind; kind 1 is skipped, as these are the
        // internal ones the test comment excludes.
        if ((node.nid & 0x1F) != 1) {
          // The signature sits at offset 2 of the heap's first block.
          EXPECT_EQ(data[2], 0xEC);  // heap-on-node signature
          ++heaps;
        }
        std::free(data);
      }
      if (node.subnodeBid != 0) {
        const std::optional<BlockInfo> block = store.GetNodeSubnodeBlock(node.nid);
        ASSERT_TRUE(block.has_value());
        SubnodeListNode* list = store.ReadSubnodeTree(&*block, nullptr);
        ASSERT_NE(list, nullptr);
        for (SubnodeListNode* sub = list; sub; sub = sub->next) {
          MallocBuffer data;
          // Each subnode is read by id, and the whole list is passed along, which is why the list
          // is freed only after the loop.
          const std::uint64_t size = store.ReadSubnodeData(nullptr, sub->subnodeId, list, data);
          EXPECT_GT(size, 0u) << sub->subnodeId;
        }
        store.FreeSubnodeList(list);
      }
    }
    // Each store must yield more than 10 heaps, so the signature check really runs.
    EXPECT_GT(heaps, 10u);
  }
}
