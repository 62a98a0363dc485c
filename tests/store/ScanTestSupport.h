// What the scan tests share: a temporary folder, a recorder of the progress
// messages, and the Advanced and Deep sequences as the application's workers
// run them on a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "store/Pst32Class.h"
#include "tests/fixtures/BlockEncoding.h"
#include "tests/fixtures/ByteOrder.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/support/Noise.h"
#include "tests/support/SampleStores.h"
#include "tests/support/StoreOpening.h"

namespace scantest {

namespace fs = std::filesystem;

using testsupport::SamplePath;

// Records the progress messages; `onPosition` may act on one (clear the busy flag, say).
class ProgressRecorder : public CMessageTarget {
 public:
  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SET_PROGRESS_RANGE) ranges.push_back(static_cast<std::int64_t>(lParam));
    if (message == WM_SET_PROGRESS_POS) {
      positions.push_back(static_cast<std::int64_t>(wParam));
      if (onPosition) onPosition(static_cast<std::int64_t>(wParam));
    }
    return 1;
  }
  std::vector<std::int64_t> ranges;
  std::vector<std::int64_t> positions;
  std::function<void(std::int64_t)> onPosition;
};

struct AdvancedRun {
  std::unique_ptr<PstClass> store;
  int scan = -2;
  int collect = -2;
  int search = -2;
  std::size_t missing = 0;  // ids the collection step left for the search
};

class ScanTest : public testsupport::StoreRunTest {
 protected:
  ScanTest() : StoreRunTest("scan") {}

  std::string WriteImage(const std::vector<std::uint8_t>& image) {
    const fs::path path = m_dir / ("store" + std::to_string(m_files++) + ".ost");
    fixtures::WriteImageFile(path, image);
    return path.string();
  }

  // A store of the class for the format over the file, with a fresh spill file
  // open and the progress going to `progress`; nothing read yet.
  std::unique_ptr<PstClass> OpenForScan(const std::string& path, bool ansi, std::uint8_t choice,
                                        ProgressRecorder* progress = nullptr) {
    std::unique_ptr<PstClass> store = testsupport::OpenStoreOn(path, ansi, choice, progress);
    testsupport::OpenSpill(*store, m_dir / ("AdvTmp" + std::to_string(m_files++) + ".txt"));
    return store;
  }

  // The Advanced worker's sequence: base offset (when asked), page scan,
  // named-property map, folder tree, collection and search of missing blocks.
  AdvancedRun RunAdvanced(const std::string& path, bool ansi, std::uint8_t choice, bool findBase,
                          ProgressRecorder* progress = nullptr) {
    AdvancedRun run;
    run.store = OpenForScan(path, ansi, choice, progress);
    PstClass& store = *run.store;
    if (findBase) store.FindAdjustmentFactor();
    run.scan = store.ScanPagesForIndexes(choice);
    store.LoadNamedPropertyMap();
    store.m_nodes = store.BuildFolderTree();
    run.collect = store.CollectMissingBlocks();
    run.missing = store.m_missingBlocks.size();
    run.search = store.ScanForMissingBlocks();
    return run;
  }

  int m_files = 0;
};

using testsupport::NodeIndexOf;

// Filler bytes (a signature may turn up in them by chance).
using testsupport::Noise;

constexpr std::uint16_t kPlain = 0xBCEC;     // heap and property-context signatures
constexpr std::uint16_t kPermuted = 0x93FF;  // the same bytes permutation-encoded

struct DeepResult {
  std::vector<DeepScanRecord> records;
  std::vector<std::int64_t> positions;  // after the range message
};

// The length of the heap at `at` by its page map (allocation count, free
// count, allocation offsets from the 12-byte header's end up to the page map,
// all within 8192 bytes and the file), read from the decoded bytes; 0 when the
// page map is not consistent.
inline std::uint32_t PageMapLength(const std::vector<std::uint8_t>& file, std::uint64_t at, std::uint8_t choice) {
  const std::uint64_t reach = std::min<std::uint64_t>(file.size() - at, 8192);
  std::vector<std::uint8_t> heap(file.begin() + static_cast<std::ptrdiff_t>(at),
                                 file.begin() + static_cast<std::ptrdiff_t>(at + reach));
  if (choice == 1) fixtures::PermuteDecode(heap);
  const auto word = [&](std::uint64_t i) -> std::int64_t { return i + 2 <= heap.size() ? heap[i] | (heap[i + 1] << 8) : -1; };
  const std::int64_t map = word(0);
  if (map < 12) return 0;
  const std::int64_t allocations = word(map), freed = word(map + 2);
  if (allocations < 1 || freed < 0 || freed > allocations) return 0;
  const std::uint64_t end = map + 4 + 2 * (allocations + 1);
  if (end > heap.size()) return 0;
  std::int64_t previous = 12;
  for (std::int64_t i = 0; i <= allocations; ++i) {
    const std::int64_t offset = word(map + 4 + 2 * i);
    if (i == 0 ? offset != 12 : offset < previous) return 0;
    previous = offset;
  }
  return previous <= map ? static_cast<std::uint32_t>(end) : 0;
}

// The scan as a walk one position at a time, each word read on its own, a
// progress position at every position whose value is a multiple of 1000 (each
// value kept once), stopping before position `stopAt`. Words that do not lie
// wholly in the file match nothing. A heap ends where its first word repeats
// (another signature first drops it); a consistent page map that says
// otherwise wins when no signature lies before the end it gives.
inline DeepResult WalkOnePositionAtATime(const std::vector<std::uint8_t>& file, std::uint8_t choice,
                                  std::uint64_t stopAt = std::numeric_limits<std::uint64_t>::max()) {
  DeepResult out;
  out.positions.push_back(0);
  const std::uint64_t length = file.size();
  const std::int32_t signature = choice == 0 ? kPlain : choice == 1 ? kPermuted : -2;
  const auto word = [&](std::uint64_t at) -> std::int32_t {
    return at + 2 <= length ? file[at] | (file[at + 1] << 8) : -1;
  };
  std::vector<std::int64_t> sent;
  std::uint64_t p = 0;
  while (p < length && p < stopAt) {
    const std::uint64_t progress = p * 10000 / length;
    if (progress % 1000 == 0 && (sent.empty() || sent.back() != static_cast<std::int64_t>(progress))) {
      sent.push_back(static_cast<std::int64_t>(progress));
    }
    if (word(p + 2) != signature) {
      ++p;
      continue;
    }
    const std::int32_t first = word(p);
    std::uint64_t e = p + 4, n = 4;
    std::int32_t current = word(e);
    bool jumped = false;
    while (current != first) {
      if (e > length || n > 8192) break;
      if (current == signature) {
        jumped = true;
        break;
      }
      ++e;
      ++n;
      current = word(e);
    }
    std::uint32_t heapLength = !jumped && current == first ? static_cast<std::uint32_t>(n + 2) : 0;
    const std::uint32_t byPageMap = PageMapLength(file, p, choice);
    if (byPageMap != 0 && byPageMap != heapLength) {
      bool signatureInside = false;
      for (std::uint64_t s = p + 4; s < p + byPageMap + 2; ++s) signatureInside |= word(s) == signature;
      if (!signatureInside) heapLength = byPageMap;
    }
    if (heapLength != 0) {
      out.records.push_back({p, heapLength});
      p += heapLength;
    } else {
      p = jumped ? e - 2 : p + 1;
    }
  }
  out.positions.insert(out.positions.end(), sent.begin(), sent.end());
  out.positions.push_back(10000);
  return out;
}

inline void PutWord(std::vector<std::uint8_t>& image, std::uint64_t at, std::uint16_t value) {
  image.at(at) = static_cast<std::uint8_t>(value);
  image.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

inline void PutId(std::vector<std::uint8_t>& image, std::uint64_t at, std::uint64_t value, int width) {
  fixtures::PutLeWidth(image, at, value, static_cast<std::size_t>(width));
}

}  // namespace scantest
