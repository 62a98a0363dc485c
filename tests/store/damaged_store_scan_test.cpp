// The Advanced and Deep scans on stores damaged the way real ones are: every
// item whose node and blocks survive comes back with its own bytes, deleted
// items whose blocks the index lost are found in the file, every message heap
// whose bytes survive is found, and no damage makes a scan fail to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/fixtures/ScanStore.h"
#include "tests/store/ScanTestSupport.h"

using namespace scantest;
using fixtures::Encryption;
using fixtures::Layout;

namespace {

enum class Damage { None, RootsDestroyed, PagesZeroed, OlderBlockRoot, StaleLeafCopies, CutShort, StrayBytes, All };

const char* DamageName(Damage d) {
  switch (d) {
    case Damage::None:
      return "None";
    case Damage::RootsDestroyed:
      return "RootsDestroyed";
    case Damage::PagesZeroed:
      return "PagesZeroed";
    case Damage::OlderBlockRoot:
      return "OlderBlockRoot";
    case Damage::StaleLeafCopies:
      return "StaleLeafCopies";
    case Damage::CutShort:
      return "CutShort";
    case Damage::StrayBytes:
      return "StrayBytes";
    case Damage::All:
      break;
  }
  return "All";
}

struct Config {
  Layout layout;
  Encryption encryption;
};

std::uint8_t ChoiceOf(const Config& c) {
  return c.layout == Layout::Unicode4K ? 3 : static_cast<std::uint8_t>(c.encryption);
}

fixtures::ScanStore MakeDamagedStore(const Config& c, Damage damage) {
  // Heaps whose last allocation ends at an odd offset mixed with even ones, as
  // real stores hold them.
  fixtures::ScanStoreOptions options{.layout = c.layout, .encryption = c.encryption, .oddHeapEnds = true};
  // Not with the rest: the base-offset search needs the page after the first
  // page map, which the builder's node-index root occupies.
  if (damage == Damage::StrayBytes) options.prefix = Noise(300, 5);
  fixtures::ScanStore store(options);
  // The cut goes through the messages: some before it survive, the rest is gone.
  std::vector<std::uint64_t> messages;
  for (const fixtures::ScanItem& item : store.items) messages.push_back(store.BlockFileOffset(item.dataBid));
  std::sort(messages.begin(), messages.end());
  const std::uint64_t cut = messages[messages.size() * 3 / 5] + 10;
  if (damage == Damage::OlderBlockRoot || damage == Damage::All) store.PointBlockRootAtOlderPage();
  if (damage == Damage::StaleLeafCopies) store.LeaveStaleLeafCopies();
  if (damage == Damage::RootsDestroyed || damage == Damage::All) store.DestroyRoots();
  if (damage == Damage::PagesZeroed || damage == Damage::All) store.ZeroRandomIndexPages(3, 0.25);
  if (damage == Damage::CutShort || damage == Damage::All) store.CutAt(cut);
  return store;
}

class DamagedStoreScanTest : public ScanTest, public ::testing::WithParamInterface<std::tuple<Config, Damage>> {};

TEST_P(DamagedStoreScanTest, AdvancedScanRecoversEveryItemWhoseBlocksSurvive) {
  const auto [config, damage] = GetParam();
  const fixtures::ScanStore built = MakeDamagedStore(config, damage);
  AdvancedRun run = RunAdvanced(WriteImage(built.built.image), config.layout == Layout::Ansi, ChoiceOf(config), true);
  ASSERT_EQ(run.scan, 1);
  EXPECT_EQ(run.collect, 1);
  EXPECT_EQ(run.search, 1);
  PstClass& store = *run.store;

  std::size_t recovered = 0, lostAndFound = 0;
  for (const fixtures::ScanItem& item : built.items) {
    const bool expected = built.AdvancedRecovers(item);
    const bool listed = NodeIndexOf(store, item.nid) >= 0;
    const BlockInfo* found = store.LookupBlock(item.dataBid);
    const BlockInfo block = found ? *found : BlockInfo{};
    // Whatever comes back is the item's own block.
    if (found) {
      EXPECT_EQ(block.offset, built.Block(item.dataBid).ib) << item.subject;
      EXPECT_EQ(block.size, built.Block(item.dataBid).cb) << item.subject;
    }
    if (!expected) continue;
    ++recovered;
    lostAndFound += item.lostFromIndex ? 1 : 0;
    EXPECT_TRUE(listed) << item.subject;
    ASSERT_TRUE(found) << item.subject;
    // What the item grid shows of it.
    const MessageSummary* summary = store.ReadItemSummary(item.nid);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->subject.ToUtf8(), item.subject);
    MallocBuffer data;
    const std::uint64_t size = store.ReadBlockByBid(item.dataBid, data);
    const fixtures::Bytes& plain = built.PlainBlock(item.dataBid);
    EXPECT_TRUE(size == plain.size() && data && std::equal(plain.begin(), plain.end(), data.get())) << item.subject;
    for (std::uint64_t bid : item.subnodeBlocks) {
      const BlockInfo* sub = store.LookupBlock(bid);
      ASSERT_TRUE(sub) << item.subject;
      EXPECT_EQ(sub->offset, built.Block(bid).ib);
    }
  }
  // Damage must leave something to recover, and the stores without the
  // signatures the search knows must not pretend to find lost items.
  EXPECT_GT(recovered, 0u);
  const bool searchable = config.layout != Layout::Unicode4K && config.encryption != Encryption::Cyclic;
  if (searchable && (damage == Damage::None || damage == Damage::StrayBytes)) {
    EXPECT_EQ(lostAndFound, built.Options().lostItems);
  }
  if (!searchable) {
    EXPECT_EQ(lostAndFound, 0u);
  }
}

TEST_P(DamagedStoreScanTest, DeepScanFindsEveryMessageHeapWhoseBytesSurvive) {
  const auto [config, damage] = GetParam();
  const fixtures::ScanStore built = MakeDamagedStore(config, damage);
  ProgressRecorder progress;
  auto store = OpenForScan(WriteImage(built.built.image), config.layout == Layout::Ansi, ChoiceOf(config), &progress);
  const std::vector<DeepScanRecord> records = store->DeepScanForItems(ChoiceOf(config));
  EXPECT_EQ(progress.positions.back(), 10000);
  // The file-settings dialog offers Deep mode only without encoding or with
  // the permutation; the others show no signature to find.
  if (config.layout == Layout::Unicode4K || config.encryption == Encryption::Cyclic) {
    EXPECT_TRUE(records.empty());
    return;
  }

  ASSERT_FALSE(built.IntactMessageHeaps().empty());
  std::size_t oddEnds = 0;
  for (const fixtures::ScanItem& item : built.items) {
    if (!built.BlockBytesIntact(item.dataBid)) continue;
    const std::uint64_t at = built.BlockFileOffset(item.dataBid);
    const auto it = std::find_if(records.begin(), records.end(),
                                 [at](const DeepScanRecord& r) { return r.heapOffset == at; });
    ASSERT_NE(it, records.end()) << item.subject;
    // Measured to the end of its page map, whichever way its allocations end.
    const fixtures::Bytes& heap = built.PlainBlock(item.dataBid);
    EXPECT_EQ(it->heapLength, heap.size()) << item.subject;
    const std::size_t pageMap = heap[0] | (heap[1] << 8);
    const std::size_t allocations = heap[pageMap] | (heap[pageMap + 1] << 8);
    const std::size_t lastEnd = heap[pageMap + 4 + 2 * allocations] | (heap[pageMap + 5 + 2 * allocations] << 8);
    oddEnds += lastEnd % 2;
    const MessageSummary* summary = store->ReadSummaryAtOffset(it->heapOffset, it->heapLength);
    ASSERT_TRUE(summary) << item.subject;
    EXPECT_EQ(summary->subject.ToUtf8(), item.subject);
    EXPECT_EQ(summary->messageClass.ToUtf8(), "IPM.Note");
  }
  EXPECT_GT(oddEnds, 0u);
}

std::string ParamName(const ::testing::TestParamInfo<std::tuple<Config, Damage>>& info) {
  const Config c = std::get<0>(info.param);
  const char* encryption = c.encryption == Encryption::None ? "None" : c.encryption == Encryption::Permute ? "Permute" : "Cyclic";
  return std::string(fixtures::LayoutName(c.layout)) + encryption + DamageName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedStoreScanTest,
    ::testing::Combine(::testing::Values(Config{Layout::Ansi, Encryption::Permute}, Config{Layout::Ansi, Encryption::None},
                                         Config{Layout::Unicode, Encryption::Permute},
                                         Config{Layout::Unicode, Encryption::None},
                                         Config{Layout::Unicode, Encryption::Cyclic},
                                         Config{Layout::Unicode4K, Encryption::None}),
                       ::testing::Values(Damage::None, Damage::RootsDestroyed, Damage::PagesZeroed,
                                         Damage::OlderBlockRoot, Damage::StaleLeafCopies, Damage::CutShort,
                                         Damage::StrayBytes, Damage::All)),
    ParamName);

// The older page the header names holds less than the newer pages elsewhere:
// the store's own index sees only it, the page scan sees them all.
TEST_F(ScanTest, OlderBlockRootHidesBlocksFromTheIndexButNotFromThePageScan) {
  fixtures::ScanStore built({.layout = Layout::Unicode, .encryption = Encryption::Permute});
  built.PointBlockRootAtOlderPage();
  const std::string path = WriteImage(built.built.image);
  auto standard = OpenForScan(path, false, 1);
  ASSERT_EQ(standard->ReadHeader(1), 1);
  ASSERT_EQ(standard->LoadNodeBTree(), 1);
  standard->LoadBlockBTree();
  AdvancedRun run = RunAdvanced(path, false, 1, true);
  EXPECT_LT(standard->m_blockMap.size() + 10, run.store->m_blockMap.size());
  for (const fixtures::BbtEntry& e : built.built.blocks) EXPECT_TRUE(run.store->LookupBlock(e.bid)) << e.bid;
}

// Bytes overwritten anywhere, pages and all: the scans end, whatever they find.
TEST_F(ScanTest, ScansOfRandomlyDamagedStoresEnd) {
  for (const Config config : {Config{Layout::Ansi, Encryption::Permute}, Config{Layout::Unicode, Encryption::None},
                              Config{Layout::Unicode4K, Encryption::None}}) {
    const fixtures::ScanStore clean({.layout = config.layout, .encryption = config.encryption});
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      std::vector<std::uint8_t> image = clean.built.image;
      std::mt19937 random(seed);
      for (int hit = 0; hit < 40; ++hit) {
        const std::size_t at = random() % image.size();
        const std::size_t span = std::min<std::size_t>(1 + random() % 700, image.size() - at);
        const std::uint8_t fill = seed % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(random());
        for (std::size_t i = at; i < at + span; ++i) image[i] = seed % 2 ? fill : static_cast<std::uint8_t>(random());
      }
      image.resize(image.size() - random() % 3000);
      const std::string path = WriteImage(image);
      AdvancedRun run = RunAdvanced(path, config.layout == Layout::Ansi, ChoiceOf(config), true);
      EXPECT_EQ(run.scan, 1);
      EXPECT_EQ(run.search, 1);
      for (const std::uint8_t choice : {0, 1}) {
        auto deep = OpenForScan(path, config.layout == Layout::Ansi, choice);
        const auto records = deep->DeepScanForItems(choice);
        for (const DeepScanRecord& r : records) {
          EXPECT_LE(r.heapOffset + r.heapLength, image.size());
          EXPECT_GE(r.heapLength, 6u);
          EXPECT_LE(r.heapLength, 8195u);
        }
      }
    }
  }
}

}  // namespace
