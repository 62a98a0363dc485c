// Both scans over every whole real sample store: the Advanced scan finds every
// node and block the store's own indexes list, and the Deep scan finds the
// property-context heaps those indexes point at.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "store/ByteOrder.h"
#include "tests/store/ScanTestSupport.h"

using namespace scantest;

namespace {

using testsupport::ReadSampleHeader;
using testsupport::SampleHeader;

class RealStoreScanTest : public ScanTest {
 protected:
  // The store's own indexes, as Standard mode loads them.
  std::unique_ptr<PstClass> LoadStandard(const std::string& path, const SampleHeader& h) {
    auto store = OpenForScan(path, h.ansi, h.crypt);
    EXPECT_EQ(store->ReadHeader(h.crypt), 1);
    EXPECT_EQ(store->LoadNodeBTree(), 1);
    EXPECT_EQ(store->LoadBlockBTree(), 1);
    return store;
  }
};

TEST_F(RealStoreScanTest, AdvancedScanFindsEverythingTheIndexesList) {
  const std::vector<std::string> stores = testsupport::SampleStores();
  ASSERT_GT(stores.size(), 50u);
  for (const std::string& path : stores) {
    SCOPED_TRACE(path);
    const SampleHeader h = ReadSampleHeader(path);
    auto standard = LoadStandard(path, h);
    AdvancedRun run = RunAdvanced(path, h.ansi, h.crypt, true);
    ASSERT_EQ(run.scan, 1);
    EXPECT_EQ(run.search, 1);
    PstClass& advanced = *run.store;

    std::set<std::uint64_t> found;
    for (const NodeEntry& node : advanced.m_nodes) found.insert(node.nid);
    std::size_t nodes = 0;
    for (const NodeEntry& node : standard->m_nodes) {
      if (node.nid == 0) continue;
      ++nodes;
      EXPECT_TRUE(found.count(node.nid)) << std::hex << node.nid;
    }
    EXPECT_GT(nodes, 20u);
    for (const auto& [key, record] : standard->m_blockMap) {
      if (key != kSentinelKey) {
        EXPECT_TRUE(advanced.m_blockMap.count(key)) << std::hex << key;
      }
    }
    // The folder tree finds the Deleted Items folder among the scanned nodes.
    const std::int64_t deleted = NodeIndexOf(advanced, 0x8062);
    if (deleted >= 0) {
      EXPECT_EQ(advanced.m_deletedItemsIndex, static_cast<std::uint64_t>(deleted));
    }
  }
}

// Every single-block property context the store's indexes point at is found,
// also those whose last allocation ends at an odd offset, and the scan finds
// what a walk one position at a time finds.
TEST_F(RealStoreScanTest, DeepScanFindsWhatAWalkOnePositionAtATimeFinds) {
  for (const std::string& path : testsupport::SampleStores()) {
    SCOPED_TRACE(path);
    const SampleHeader h = ReadSampleHeader(path);
    auto standard = LoadStandard(path, h);
    std::set<std::uint64_t> heaps;  // file offsets of the single-block property contexts the index lists
    for (const NodeEntry& node : standard->m_nodes) {
      if (node.nid == 0 || (node.dataBid & 2) != 0) continue;
      const BlockInfo* info = standard->LookupBlock(node.dataBid);
      if (!info || info->size < 4) continue;
      const BlockInfo block = *info;
      std::uint8_t start[4] = {};
      standard->ReadStoreAt(standard->AdjustOffset(block.offset), start, 4);
      standard->DecodeBlock(block.bid, start, 4, h.crypt);
      if (start[2] == 0xEC && start[3] == 0xBC) heaps.insert(standard->AdjustOffset(block.offset));
    }

    ProgressRecorder progress;
    auto deep = OpenForScan(path, h.ansi, h.crypt, &progress);
    const std::vector<DeepScanRecord> records = deep->DeepScanForItems(h.crypt);
    const DeepResult expected = WalkOnePositionAtATime(fixtures::ReadImageFile(path), h.crypt);
    EXPECT_EQ(records, expected.records);
    EXPECT_EQ(progress.positions, expected.positions);
    std::size_t found = 0;
    for (const DeepScanRecord& r : records) found += heaps.count(r.heapOffset);
    EXPECT_EQ(found, heaps.size());
  }
}

}  // namespace
