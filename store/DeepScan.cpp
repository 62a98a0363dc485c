// Deep mode: every byte position of the file is tested for the signature of a
// heap that holds a property context, and each heap found is measured (to
// where its first word repeats, or to the end of its own page map) and kept as
// a record. The file is read in large pieces and the signature looked
// for many positions at a time; the records, the positions the walk visits and
// the progress it shows are those of a walk one position at a time.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/AppCore.h"
#include "store/BlockDecoding.h"
#include "store/ByteOrder.h"
#include "store/MallocBuffer.h"
#include "store/PstClass.h"
#include "store/ScanWindow.h"
#include "store/WordSearch.h"

namespace {

bool Busy() { return AppCore().GetProcessRunning() != 0; }

constexpr std::uint64_t kProgressMaximum = 10000;
constexpr std::uint64_t kProgressStep = 1000;
constexpr std::uint64_t kLastSignatureTest = 8192;  // farthest word from a heap start tested for a new signature
constexpr std::uint64_t kLastRepeatTest = 8193;     // farthest word compared with the heap's first
constexpr std::size_t kReach = kLastRepeatTest + 2 + 1;
constexpr std::uint64_t kPollBytes = std::uint64_t{1} << 20;
constexpr std::uint32_t kHeapHeaderBytes = 12;    // page-map offset, signatures, user root, fill levels
constexpr std::uint32_t kLongestPageMapHeap = 8192;  // one block's reach
static_assert(kLongestPageMapHeap <= kReach, "the window must hold a whole heap");

std::optional<std::uint16_t> SignatureFor(std::uint8_t choice) {
  if (choice == 0) return 0xBCEC;  // 0xEC 0xBC: heap and property-context signatures
  if (choice == 1) return 0x93FF;  // the same bytes permutation-encoded
  return std::nullopt;             // cyclic encoding and the 4 KB layout show none
}

// The progress positions a walk that sends one at every position whose value
// is a multiple of 1000 would send, each once. Value v belongs to the positions
// P with P * 10000 / length == v; it is sent when the walk visits one of them.
class DeepScanProgress {
 public:
  DeepScanProgress(HWND window, std::uint64_t length) : m_window(window), m_length(length) {}

  // The walk visited every position from `first` to `last`; calls come in file order.
  void Visited(std::uint64_t first, std::uint64_t last) {
    while (m_next * kProgressStep < kProgressMaximum) {
      const std::uint64_t value = m_next * kProgressStep;
      const std::uint64_t lo = FirstPositionOf(value), hi = FirstPositionOf(value + 1);
      if (lo > last) break;
      if (lo < hi && hi > first) SendMessageW(m_window, WM_SET_PROGRESS_POS, static_cast<WPARAM>(value), 0);
      ++m_next;  // sent, or its positions were all passed over
    }
  }

 private:
  std::uint64_t FirstPositionOf(std::uint64_t value) const {
    return (value * m_length + kProgressMaximum - 1) / kProgressMaximum;
  }

  HWND m_window;
  std::uint64_t m_length;
  std::uint64_t m_next = 0;
};

// The length of the heap whose first bytes are at `heap` as measured by its own
// page map, which writers put at the 2-byte boundary after the last allocation;
// 0 when the page map is not consistent. `available` bytes may be read, encoded
// by `choice`.
std::uint32_t PageMapHeapLength(const std::uint8_t* heap, std::uint64_t available, std::uint8_t choice) {
  const std::uint64_t reach = std::min<std::uint64_t>(available, kLongestPageMapHeap);
  std::uint8_t plain[kLongestPageMapHeap];
  const auto words = [&](std::uint64_t from, std::uint64_t count) {
    // Only the bytes asked for are copied and decoded.
    std::copy(heap + from, heap + from + count * 2, plain + from);
    if (choice == 1) PermuteDecode(plain + from, count * 2);
  };
  if (reach < kHeapHeaderBytes) return 0;
  words(0, 1);
  const std::uint32_t pageMap = GetLe16(plain);
  if (pageMap < kHeapHeaderBytes || pageMap + 4 > reach) return 0;
  words(pageMap, 2);
  const std::uint32_t allocations = GetLe16(plain + pageMap);
  const std::uint32_t freed = GetLe16(plain + pageMap + 2);
  const std::uint64_t end = pageMap + 4 + (std::uint64_t{allocations} + 1) * 2;
  if (allocations == 0 || freed > allocations || end > reach) return 0;
  words(pageMap + 4, allocations + 1);
  std::uint32_t previous = kHeapHeaderBytes;
  for (std::uint32_t i = 0; i <= allocations; ++i) {
    const std::uint32_t at = GetLe16(plain + pageMap + 4 + i * 2);
    if (i == 0 ? at != kHeapHeaderBytes : at < previous) return 0;
    previous = at;
  }
  if (previous > pageMap) return 0;
  return static_cast<std::uint32_t>(end);
}

}  // namespace

std::vector<DeepScanRecord> PstClass::DeepScanForItems(std::uint8_t encryptionChoice) {
  m_nCryptMethod = encryptionChoice;
  SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_RANGE, 0, static_cast<LPARAM>(kProgressMaximum));
  SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_POS, 0, 0);
  try {
    m_fileLength = StoreSource().GetLength();
    const std::uint64_t length = m_fileLength;
    const std::optional<std::uint16_t> signature = SignatureFor(encryptionChoice);
    DeepScanProgress progress(m_hProgressWnd, length);
    std::optional<ScanWindow> window;
    if (signature) window.emplace(StoreSource(), length);
    // A word counts only when both its bytes lie in the file.
    const auto wordAt = [&](std::uint64_t at) -> std::int32_t {
      return at <= length && length - at >= 2 ? GetLe16(window->At(at)) : -1;
    };

    std::uint64_t p = 0;
    std::uint64_t nextPoll = 0;
    while (p < length) {
      if (p >= nextPoll) {
        if (!Busy()) break;
        nextPoll = p + kPollBytes;
      }
      const std::uint64_t segmentEnd = std::min(length, nextPoll);
      if (!signature) {
        progress.Visited(p, segmentEnd - 1);
        p = segmentEnd;
        continue;
      }
      window->Cover(p, kReach);
      const std::uint64_t end = std::min(segmentEnd, window->CoveredEnd(kReach));
      // Candidates are the positions whose signature word lies in the file.
      const std::uint64_t candidateEnd = std::min(end, length >= 3 ? length - 3 : 0);
      const std::uint64_t hit =
          p < candidateEnd ? p + FindEitherWord(window->At(p + 2), candidateEnd - p, *signature, *signature)
                           : candidateEnd;
      if (hit >= candidateEnd) {
        progress.Visited(p, end - 1);
        p = end;
        continue;
      }
      progress.Visited(p, hit);

      // Measure the heap at `hit`: up to the first word after its first four
      // bytes that repeats its first word, unless another signature comes first.
      const std::int32_t first = wordAt(hit);
      const std::uint64_t lastBoth = std::min(hit + kLastSignatureTest, length - 2);
      const std::uint64_t count = lastBoth >= hit + 4 ? lastBoth - (hit + 4) + 1 : 0;
      const std::uint64_t found =
          FindEitherWord(window->At(hit + 4), count, static_cast<std::uint16_t>(first), *signature);
      std::uint64_t repeat = 0;  // where the first word repeats; 0: nowhere in reach
      std::uint64_t nextHeap = 0;  // where another signature starts a heap first; 0: none in reach
      if (found < count) {
        const std::uint64_t e = hit + 4 + found;
        if (wordAt(e) != first) {
          nextHeap = e - 2;
        } else {
          repeat = e;
        }
      } else if (wordAt(hit + kLastRepeatTest) == first) {
        repeat = hit + kLastRepeatTest;  // the last word compared, past the last signature test
      }
      std::uint32_t heapLength = repeat != 0 ? static_cast<std::uint32_t>(repeat - hit + 2) : 0;
      // The first word comes again at the heap's end only when the last
      // allocation ends at an even offset; otherwise it is not found, or found
      // in the heap's data or past its end. A consistent page map tells the
      // end itself, unless another heap's signature lies before that end.
      const std::uint32_t byPageMap = PageMapHeapLength(window->At(hit), length - hit, encryptionChoice);
      if (byPageMap != 0 && byPageMap != heapLength) {
        const std::uint64_t lastTest = std::min<std::uint64_t>(hit + byPageMap + 1, length - 2);
        const std::uint64_t tests = lastTest - (hit + 4) + 1;
        if (FindEitherWord(window->At(hit + 4), tests, *signature, *signature) == tests) heapLength = byPageMap;
      }
      if (heapLength == 0) {
        p = nextHeap != 0 ? nextHeap : hit + 1;  // a candidate dropped for the next heap, or nothing here
        continue;
      }
      DeepScanRecord record;
      record.heapOffset = hit;
      record.heapLength = heapLength;
      m_deepScanRecords.push_back(record);
      p = hit + record.heapLength;
    }
  } catch (...) {
    // Exhausted memory ends the scan with what it found (the window reads
    // around read errors).
  }
  SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_POS, static_cast<WPARAM>(kProgressMaximum), 0);
  try {
    return m_deepScanRecords;
  } catch (...) {
    return {};  // no memory for the copy: the records stay in m_deepScanRecords
  }
}

MessageSummary* PstClass::ReadSummaryAtOffset(std::uint64_t offset, std::uint32_t length) {
  try {
    // The record comes from a scan or a snapshot: its bytes must lie within the file.
    const std::uint64_t fileLength = StoreSource().GetLength();
    if (offset > fileLength || length > fileLength - offset) return nullptr;
    // The byte after the heap is counted in 64 bits: a length of 0xFFFFFFFF
    // must not wrap the buffer's size to nothing.
    MallocBuffer bytes(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(length) + 1, 1)));
    if (!bytes) return nullptr;
    ReadStoreAt(offset, bytes.get(), length);
    DecodeBlock(0, bytes.get(), length, m_nCryptMethod);
    return ParseMessageSummary(m_namedProperties.get(), bytes.get(), static_cast<std::uint16_t>(length), nullptr);
  } catch (...) {
    return nullptr;
  }
}
