// Advanced mode's search for the blocks of deleted items: the data and subnode
// blocks of the Deleted Items folder's children that the rebuilt block index
// lacks are looked for in the file, as heaps whose block trailer carries the
// id. Blocks stand on 64-byte boundaries from the store's start, so only those
// positions can start one.
#include <algorithm>
#include <bit>
#include <vector>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/Pst32Class.h"
#include "store/SpillFlushGuard.h"
#include "store/ScanWindow.h"

namespace {

bool Busy() { return AppCore().GetProcessRunning() != 0; }

constexpr std::uint64_t kBlockAlignment = 64;
constexpr std::uint64_t kTrailerSearchLimit = 8192;  // bytes searched after a heap start
// A heap start and the trailers examined after it: up to 129 steps of 64 bytes,
// each reading the word two bytes past the step.
constexpr std::size_t kReach = kBlockAlignment * 129 + 4 + 4;
constexpr std::uint64_t kPollBytes = std::uint64_t{1} << 20;
constexpr std::uint16_t kPlainHeapSignature = 0xBCEC;     // 0xEC 0xBC
constexpr std::uint16_t kPermutedHeapSignature = 0x93FF;  // the same bytes permutation-encoded
constexpr std::uint64_t kSentinelRecordNumber = 999999;

// The ids still to be found. Each is taken once, so that a block met twice does
// not stand in for another that is still missing. A bit per hashed id lets the
// many trailers that name none of them pass at the cost of one test.
class MissingIds {
 public:
  explicit MissingIds(const std::map<std::uint64_t, std::uint8_t>& ids) : m_filter(kFilterBits / 64, 0) {
    for (const auto& entry : ids) {
      m_ids.push_back(entry.first);
      const std::uint64_t h = Hash(entry.first);
      m_filter[h / 64] |= std::uint64_t{1} << (h % 64);
    }
    m_taken.assign(m_ids.size(), false);
    m_left = m_ids.size();
  }

  // The index of `bid` while it is still missing, else -1.
  std::ptrdiff_t Find(std::uint64_t bid) const {
    const std::uint64_t h = Hash(bid);
    if ((m_filter[h / 64] >> (h % 64) & 1) == 0) return -1;
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), bid);
    if (it == m_ids.end() || *it != bid) return -1;
    const auto index = it - m_ids.begin();
    return m_taken[static_cast<std::size_t>(index)] ? -1 : index;
  }
  void Take(std::ptrdiff_t index) {
    m_taken[static_cast<std::size_t>(index)] = true;
    --m_left;
  }
  bool AllFound() const { return m_left == 0; }

 private:
  static constexpr std::uint64_t kFilterBits = 1u << 16;
  static std::uint64_t Hash(std::uint64_t id) { return (id * 0x9E3779B97F4A7C15ULL) >> 48; }

  std::vector<std::uint64_t> m_ids;  // sorted: they come from an ordered map
  std::vector<bool> m_taken;
  std::vector<std::uint64_t> m_filter;
  std::size_t m_left = 0;
};

// Bytes a block of `storedSize` bytes takes with its trailer.
std::uint64_t BlockFootprint(std::uint64_t storedSize, std::uint64_t trailerSize) {
  return (storedSize + trailerSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
}

}  // namespace

int PstClass::CollectMissingBlocks() {
  if (m_deletedItemsIndex == 0 || m_deletedItemsIndex >= m_nodes.size()) return 1;
  // Direct children only. The walk is bounded by the vector's size, so that
  // sibling links that run in a circle cannot keep it going.
  std::int64_t child = m_nodes[static_cast<std::size_t>(m_deletedItemsIndex)].firstChild;
  for (std::size_t steps = 0; child != kNoLink && steps < m_nodes.size() && Busy(); ++steps) {
    if (child < 0 || static_cast<std::uint64_t>(child) >= m_nodes.size()) break;
    const NodeEntry& node = m_nodes[static_cast<std::size_t>(child)];
    // Missing means the block readers cannot find it: looked up as they look it up.
    if (!FindBlockRecordNumber(node.dataBid)) m_missingBlocks.emplace(node.dataBid, 1);
    if (node.subnodeBid != 0 && !FindBlockRecordNumber(node.subnodeBid)) m_missingBlocks.emplace(node.subnodeBid, 1);
    child = node.nextSibling;
  }
  return 1;
}

int PstClass::ScanForMissingBlocks() { return SearchMissingBlocks(false); }

int Pst32Class::ScanForMissingBlocks() { return SearchMissingBlocks(true); }

int PstClass::SearchMissingBlocks(bool ansi) {
  try {
    const SpillFlushGuard flush(*this);
    const std::uint64_t length = StoreSource().GetLength();
    if (!m_missingBlocks.empty()) {
      FlushSpillRecords();
      m_spillFile.SeekToEnd();  // found blocks are appended
      MissingIds wanted(m_missingBlocks);
      // Heaps of stores without encoding carry the signature as it is.
      const std::uint16_t signature = m_nCryptMethod == 0 ? kPlainHeapSignature : kPermutedHeapSignature;
      const std::uint64_t trailerSize = ansi ? 12 : 16;
      const auto wordAt = [&](const ScanWindow& window, std::uint64_t at) -> std::int32_t {
        return at <= length && length - at >= 2 ? GetLe16(window.At(at)) : -1;  // -1: not in the file
      };

      ScanWindow window(StoreSource(), length);
      std::uint64_t p = static_cast<std::uint64_t>(m_baseOffset) % kBlockAlignment;
      std::uint64_t nextPoll = p;
      while (p < length && !wanted.AllFound()) {
        if (p >= nextPoll) {
          if (!Busy()) break;
          nextPoll = p + kPollBytes;
        }
        window.Cover(p, kReach);
        // The block starts up to the next poll whose reach the window holds;
        // a signature word must lie in the file.
        const std::uint64_t end = std::min({length, nextPoll, window.CoveredEnd(kReach)});
        const std::uint64_t candidateEnd = std::min(end, length >= 3 ? length - 3 : 0);
        const std::uint8_t* at = window.At(p);
        while (p < candidateEnd && GetLe16(at + 2) != signature) {
          p += kBlockAlignment;
          at += kBlockAlignment;
        }
        if (p >= candidateEnd) {
          if (p < end) p += (end - p + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
          continue;
        }
        std::uint64_t q = p;
        std::uint64_t searched = 0;
        while (!wanted.AllFound() && q < length && searched <= kTrailerSearchLimit) {
          q += kBlockAlignment;
          if (q <= length) {
            // The trailer ending at q: its size field and block id.
            const std::uint64_t bid = ansi ? GetLe32(window.At(q - 8)) : GetLe64(window.At(q - 8));
            const std::ptrdiff_t index = wanted.Find(bid);
            const std::uint16_t size = GetLe16(window.At(q - trailerSize));
            // Only the trailer of the block that starts at p: a later block's
            // trailer would give that block p's bytes.
            if (index >= 0 && BlockFootprint(size, trailerSize) == q - p) {
              wanted.Take(index);
              BlockRecord record;
              record.bid = bid;
              record.offset = p - static_cast<std::uint64_t>(m_baseOffset);
              record.size = size;
              AddBlockLeafEntry(record);
              break;
            }
          }
          if (wordAt(window, q + 2) == signature) {
            p = q - kBlockAlignment;  // another heap starts at q: the walk resumes there
            break;
          }
          searched += kBlockAlignment;
        }
        p += kBlockAlignment;
      }
      FlushSpillRecords();
    }
    m_blockMap.emplace(kSentinelKey, kSentinelRecordNumber);
    m_missingBlocks.clear();
    return 1;
  } catch (...) {
    return 0;
  }
}
