// The Deep byte scan: heaps found and measured, the positions it visits and
// the progress it shows, checked on hand-made files and against a walk one
// position at a time over files larger than the scan's read window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "store/ScanWindow.h"
#include "tests/fixtures/BlockEncoding.h"
#include "tests/fixtures/HeapBuilder.h"
#include "tests/store/ScanTestSupport.h"

using namespace scantest;

namespace {

// A heap as the scan sees it: its first word at `at`, the signature two bytes
// later, and that first word again at `at + length - 2`.
void PlantHeap(std::vector<std::uint8_t>& file, std::uint64_t at, std::uint32_t length, std::uint16_t signature,
               std::uint16_t first) {
  PutWord(file, at, first);
  PutWord(file, at + 2, signature);
  PutWord(file, at + length - 2, first);
}

class DeepScanTest : public ScanTest {
 protected:
  DeepResult Scan(const std::vector<std::uint8_t>& file, std::uint8_t choice, ProgressRecorder* recorder = nullptr) {
    ProgressRecorder own;
    ProgressRecorder& progress = recorder ? *recorder : own;
    auto store = OpenForScan(WriteImage(file), false, choice, &progress);
    DeepResult out;
    out.records = store->DeepScanForItems(choice);
    EXPECT_EQ(out.records, store->m_deepScanRecords);
    EXPECT_EQ(store->m_nCryptMethod, choice);
    EXPECT_EQ(progress.ranges, std::vector<std::int64_t>{10000});
    out.positions = progress.positions;
    return out;
  }
};

TEST_F(DeepScanTest, FileWithoutHeapsShowsEveryThousandthOnce) {
  const DeepResult r = Scan(std::vector<std::uint8_t>(10000, 0), 1);
  EXPECT_TRUE(r.records.empty());
  EXPECT_EQ(r.positions,
            (std::vector<std::int64_t>{0, 0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}));
}

TEST_F(DeepScanTest, PositionsInsideAHeapAreNotVisitedSoTheirProgressIsNotShown) {
  std::vector<std::uint8_t> file(10000, 0);
  PlantHeap(file, 990, 200, kPermuted, 0x00C6);  // covers positions 991 to 1189
  const DeepResult r = Scan(file, 1);
  EXPECT_EQ(r.records, (std::vector<DeepScanRecord>{{990, 200}}));
  EXPECT_EQ(r.positions, (std::vector<std::int64_t>{0, 0, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}));
}

TEST_F(DeepScanTest, HeapsBackToBackAreBothRecorded) {
  std::vector<std::uint8_t> file(4096, 0);
  PlantHeap(file, 100, 64, kPlain, 0x0123);
  PlantHeap(file, 164, 80, kPlain, 0x0456);
  EXPECT_EQ(Scan(file, 0).records, (std::vector<DeepScanRecord>{{100, 64}, {164, 80}}));
}

TEST_F(DeepScanTest, SignatureMetWhileMeasuringDropsTheFirstCandidate) {
  std::vector<std::uint8_t> file(4096, 0);
  PutWord(file, 100, 0x1111);  // never repeats
  PutWord(file, 102, kPermuted);
  PlantHeap(file, 298, 120, kPermuted, 0x2222);
  EXPECT_EQ(Scan(file, 1).records, (std::vector<DeepScanRecord>{{298, 120}}));
}

TEST_F(DeepScanTest, LengthsFromSixTo8195AndNoLonger) {
  struct Case {
    std::uint32_t length;
    bool found;
  };
  for (const Case c : {Case{6, true}, Case{1000, true}, Case{8195, true}, Case{8196, false}}) {
    std::vector<std::uint8_t> file(20000, 0);
    PlantHeap(file, 512, c.length, kPlain, 0x4321);
    const DeepResult r = Scan(file, 0);
    if (c.found) {
      EXPECT_EQ(r.records, (std::vector<DeepScanRecord>{{512, c.length}})) << c.length;
    } else {
      EXPECT_TRUE(r.records.empty()) << c.length;
    }
  }
}

TEST_F(DeepScanTest, HeapsReachingPastTheEndAreNotRecorded) {
  std::vector<std::uint8_t> file(1000, 0);
  PlantHeap(file, 900, 100, kPlain, 0x7777);  // its repeat ends at the last byte
  EXPECT_EQ(Scan(file, 0).records, (std::vector<DeepScanRecord>{{900, 100}}));
  file.resize(999);  // the repeat is cut in half
  EXPECT_TRUE(Scan(file, 0).records.empty());
  file.resize(903);  // the signature itself is cut
  EXPECT_TRUE(Scan(file, 0).records.empty());
}

TEST_F(DeepScanTest, OtherEncryptionsRecordNothingButShowTheSameProgress) {
  std::vector<std::uint8_t> file(30000, 0);
  PlantHeap(file, 100, 64, kPlain, 0x0123);
  PlantHeap(file, 4000, 64, kPermuted, 0x0123);
  for (const std::uint8_t choice : {2, 3}) {
    const DeepResult r = Scan(file, choice);
    EXPECT_TRUE(r.records.empty());
    EXPECT_EQ(r.positions, WalkOnePositionAtATime(file, choice).positions);
  }
}

// A message heap as a writer lays it out: allocations one after another from
// the 12-byte header's end, the page map at the next even offset. A value of
// `oddBytes` bytes of 0x55 lets the caller choose where the last allocation
// ends and gives it room to plant words in the heap's data.
fixtures::Bytes MessageHeap(std::size_t oddBytes, std::u16string_view subject = u"Quarterly figures") {
  fixtures::PropertyContextBuilder pc;
  pc.AddString(0x001A, u"IPM.Note");
  pc.AddString(0x0037, subject);
  pc.AddHeapValue(0x0FF9, 0x0102, fixtures::Bytes(oddBytes, 0x55));
  return pc.Build();
}

std::size_t HeapWord(const fixtures::Bytes& heap, std::size_t at) { return heap.at(at) | (heap.at(at + 1) << 8); }

// Where the last allocation of a heap ends, as its page map says.
std::size_t LastAllocationEnd(const fixtures::Bytes& heap) {
  const std::size_t pageMap = HeapWord(heap, 0);
  return HeapWord(heap, pageMap + 4 + 2 * HeapWord(heap, pageMap));
}

// Heaps whose last allocation ends at an odd offset have no repeat of their
// first word at their end; they end after their page map, as the even ones do.
// Stored plain, permutation-encoded, or cyclic-encoded (which shows no signature).
TEST_F(DeepScanTest, HeapsEndAfterTheirPageMapWhereverTheirLastAllocationEnds) {
  for (const fixtures::Encryption encryption :
       {fixtures::Encryption::None, fixtures::Encryption::Permute, fixtures::Encryption::Cyclic}) {
    const auto choice = static_cast<std::uint8_t>(encryption);
    SCOPED_TRACE(int{choice});
    std::vector<std::uint8_t> file = Noise(64 * 1024, 3);
    std::vector<DeepScanRecord> expected;
    std::size_t odd = 0;
    std::uint64_t at = 1024;
    for (std::size_t i = 0; i < 12; ++i) {
      fixtures::Bytes heap = MessageHeap(3 + i, i % 3 ? u"Odd and even" : u"Quarterly figures");
      odd += LastAllocationEnd(heap) % 2;
      expected.push_back({at, static_cast<std::uint32_t>(heap.size())});
      fixtures::EncodeBlockData(heap, encryption, 0x100 + 4 * i);
      std::copy(heap.begin(), heap.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
      // A trailer's worth of filler, then the next block at a 64-byte boundary.
      at = (at + heap.size() + 16 + 63) / 64 * 64 + (i % 2) * 64;
    }
    ASSERT_GE(odd, 4u);
    ASSERT_LE(odd, 8u);
    const DeepResult r = Scan(file, choice);
    if (encryption == fixtures::Encryption::Cyclic) {
      EXPECT_TRUE(r.records.empty());
    } else {
      // Filler may hold a chance signature, but every heap is there, whole.
      for (const DeepScanRecord& e : expected) {
        EXPECT_TRUE(std::find(r.records.begin(), r.records.end(), e) != r.records.end()) << e.heapOffset;
      }
      EXPECT_EQ(r.records, WalkOnePositionAtATime(file, choice).records);
    }
  }
}

// When the first word does not mark the end, the page map does, but only a
// consistent one, and never over the start of another heap.
TEST_F(DeepScanTest, PageMapMeasuresOnlyWhenConsistent) {
  enum class Change {
    None, EarlyRepeat, SignatureInside, FirstOffsetNotHeaderEnd, OffsetsDescend, LastPastPageMap,
    MoreFreedThanAllocated, NoAllocations, FileEndsInPageMap, NextHeapStartsInPageMap
  };
  struct Case {
    Change change;
    bool recorded;
  };
  const Case cases[] = {
      {Change::None, true},
      {Change::EarlyRepeat, true},  // a data word equal to the first word does not cut the heap
      {Change::SignatureInside, false},
      {Change::FirstOffsetNotHeaderEnd, false},
      {Change::OffsetsDescend, false},
      {Change::LastPastPageMap, false},
      {Change::MoreFreedThanAllocated, false},
      {Change::NoAllocations, false},
      {Change::FileEndsInPageMap, false},
      {Change::NextHeapStartsInPageMap, false},  // a signature in the two bytes after it
  };
  for (const std::uint8_t choice : {0, 1}) {
    for (const Case c : cases) {
      SCOPED_TRACE(testing::Message() << "choice " << int{choice} << " change " << static_cast<int>(c.change));
      fixtures::Bytes heap = MessageHeap(5);
      ASSERT_EQ(LastAllocationEnd(heap) % 2, 1u);
      const std::size_t pageMap = HeapWord(heap, 0);
      const std::size_t data = std::search_n(heap.begin(), heap.end(), 5, 0x55) - heap.begin();
      const auto put = [&](std::size_t offset, std::size_t value) {
        heap.at(offset) = static_cast<std::uint8_t>(value);
        heap.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
      };
      switch (c.change) {
        case Change::None: break;
        case Change::EarlyRepeat: put(data + 1, pageMap); break;
        case Change::SignatureInside: put(data + 1, kPlain); break;
        case Change::FirstOffsetNotHeaderEnd: put(pageMap + 4, 14); break;
        case Change::OffsetsDescend: put(pageMap + 6, 11); break;
        case Change::LastPastPageMap: put(pageMap + 4 + 2 * HeapWord(heap, pageMap), pageMap + 1); break;
        case Change::MoreFreedThanAllocated: put(pageMap + 2, HeapWord(heap, pageMap) + 1); break;
        case Change::NoAllocations: put(pageMap, 0); break;
        case Change::FileEndsInPageMap:
        case Change::NextHeapStartsInPageMap: break;  // the file around the heap changes
      }
      fixtures::EncodeBlockData(heap, static_cast<fixtures::Encryption>(choice), 0x44);
      std::vector<std::uint8_t> file(4096, 0);
      std::copy(heap.begin(), heap.end(), file.begin() + 512);
      if (c.change == Change::FileEndsInPageMap) file.resize(512 + heap.size() - 1);
      if (c.change == Change::NextHeapStartsInPageMap) PutWord(file, 512 + heap.size(), choice ? kPermuted : kPlain);
      const std::vector<DeepScanRecord> expected =
          c.recorded ? std::vector<DeepScanRecord>{{512, static_cast<std::uint32_t>(heap.size())}}
                     : std::vector<DeepScanRecord>{};
      const DeepResult r = Scan(file, choice);
      // The planted signature starts a heap of its own, which does not close.
      EXPECT_EQ(r.records, expected);
      EXPECT_EQ(r.records, WalkOnePositionAtATime(file, choice).records);
    }
  }
}

// Files larger than the read window, with heaps everywhere and on both sides of
// the points where the window moves on; random filler brings false signatures,
// candidates that never close and repeats that come early.
TEST_F(DeepScanTest, SameRecordsAndProgressAsAWalkOnePositionAtATime) {
  for (const std::uint8_t choice : {0, 1}) {
    const std::uint16_t signature = choice == 0 ? kPlain : kPermuted;
    std::vector<std::uint8_t> file = Noise(std::max<std::size_t>(9u << 20, 2 * kScanChunkBytes) + 12345, 7 + choice);
    for (std::uint64_t at = 1000; at + 9000 < file.size(); at += 40000 + at % 7777) {
      PlantHeap(file, at, 64 + static_cast<std::uint32_t>(at % 8000), signature, static_cast<std::uint16_t>(at));
    }
    // Around the end of the first window's positions and the first polls.
    for (const std::uint64_t edge : {std::uint64_t{kScanChunkBytes + kScanOverlapBytes - 8196},
                                     std::uint64_t{kScanChunkBytes}, std::uint64_t{1} << 20}) {
      for (std::uint64_t at = edge - 9000; at < edge + 200; at += 4111) {
        PlantHeap(file, at, 8195, signature, 0x5A5A);
      }
      PlantHeap(file, edge - 3, 40, signature, 0x6B6B);
      PlantHeap(file, edge + 1, 8100, signature, 0x7C7C);
      // Heaps measured by their page maps, on both sides of the edge.
      for (std::uint64_t at = edge - 700; at < edge + 300; at += 233) {
        fixtures::Bytes heap = MessageHeap(1 + at % 4);
        fixtures::EncodeBlockData(heap, static_cast<fixtures::Encryption>(choice), at);
        std::copy(heap.begin(), heap.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    const DeepResult expected = WalkOnePositionAtATime(file, choice);
    const DeepResult r = Scan(file, choice);
    EXPECT_GT(r.records.size(), 150u);
    EXPECT_EQ(r.records, expected.records) << int{choice};
    EXPECT_EQ(r.positions, expected.positions) << int{choice};
  }
}

TEST_F(DeepScanTest, StopEndsTheScanSoonWithTheRecordsBeforeIt) {
  std::vector<std::uint8_t> file = Noise(3u << 20, 99);
  for (std::uint64_t at = 512; at + 200 < file.size(); at += 3000) PlantHeap(file, at, 100, kPlain, 0x0ABC);
  const DeepResult all = WalkOnePositionAtATime(file, 0);

  ProgressRecorder progress;
  progress.onPosition = [](std::int64_t position) {
    if (position == 5000) AppCore().SetProcessRunning(0);
  };
  const DeepResult r = Scan(file, 0, &progress);
  const std::uint64_t stop = file.size() / 2;  // where the progress reached 5000
  ASSERT_LT(r.records.size(), all.records.size());
  EXPECT_TRUE(std::equal(r.records.begin(), r.records.end(), all.records.begin()));
  // Everything before the stop is there, and nothing far beyond it.
  for (const DeepScanRecord& rec : all.records) {
    if (rec.heapOffset + rec.heapLength < stop) {
      EXPECT_TRUE(std::find(r.records.begin(), r.records.end(), rec) != r.records.end()) << rec.heapOffset;
    }
  }
  EXPECT_LT(r.records.back().heapOffset, stop + (std::uint64_t{1} << 20) + 8196);
  EXPECT_EQ(r.positions.back(), 10000);
  EXPECT_EQ(std::count(r.positions.begin(), r.positions.end(), 9000), 0);
}

TEST_F(DeepScanTest, UnreadableFileGivesNoRecordsAndStillEndsTheProgress) {
  ProgressRecorder progress;
  PstClass store;
  store.m_hProgressWnd = &progress;
  EXPECT_TRUE(store.DeepScanForItems(1).empty());
  EXPECT_EQ(progress.positions, (std::vector<std::int64_t>{0, 10000}));
}

// Records come from snapshots too: any length, any offset.
TEST_F(DeepScanTest, SummaryOfARecordOutsideTheFileIsNull) {
  std::vector<std::uint8_t> file(4096, 0);
  PlantHeap(file, 100, 64, kPermuted, 0x0123);
  auto store = OpenForScan(WriteImage(file), false, 1);
  store->m_nCryptMethod = 1;
  EXPECT_EQ(store->ReadSummaryAtOffset(100, 0xFFFFFFFFu), nullptr);  // length + 1 would wrap to 0
  EXPECT_EQ(store->ReadSummaryAtOffset(4000, 200), nullptr);
  EXPECT_EQ(store->ReadSummaryAtOffset(~0ULL, 16), nullptr);
  store->CloseStoreFile();
  EXPECT_EQ(store->ReadSummaryAtOffset(100, 64), nullptr);
}

TEST(DeepScanRecordTest, TwelveBytesLittleEndian) {
  const DeepScanRecord r{0x0102030405060708ULL, 0x1A2B3C4D};
  std::uint8_t raw[DeepScanRecord::kRecordSize];
  r.Store(raw);
  const std::uint8_t expected[12] = {8, 7, 6, 5, 4, 3, 2, 1, 0x4D, 0x3C, 0x2B, 0x1A};
  EXPECT_TRUE(std::equal(raw, raw + 12, expected));
  EXPECT_EQ(DeepScanRecord::Load(raw), r);
}

}  // namespace
