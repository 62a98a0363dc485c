// Advanced mode's index rebuild: every page of the file is read, and the
// entries of every page that looks like a node or block B-tree leaf are taken,
// so that leaves the trees no longer reach are found too. The file is read in
// large pieces; the pages, their order and the progress are those of a walk
// one page at a time. Where old copies of pages give an id several entries,
// the entries are chosen before they enter the indexes.
#include <algorithm>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/LeafEntryChoice.h"
#include "store/Pst32Class.h"
#include "store/ScanWindow.h"
#include "store/SpillFlushGuard.h"

namespace {

constexpr std::uint64_t kFirstPage = 0x4800;
constexpr std::uint64_t kFirstPage4K = 0x21000;
constexpr std::uint16_t kNodePageWord = 0x8181;   // page type and its repeat
constexpr std::uint16_t kBlockPageWord = 0x8080;
constexpr std::uint64_t kProgressMaximum = 1000;

// The first page position at or after the file's start: a base offset that
// puts the store's first page before byte 0 leaves whole pages out.
std::uint64_t FirstPagePosition(std::uint64_t first, std::int64_t baseOffset, std::uint64_t pageSize) {
  const std::uint64_t position = first + static_cast<std::uint64_t>(baseOffset);
  if (baseOffset >= 0 || position <= first) return position;
  const std::uint64_t before = 0 - position;  // bytes before the file's start
  return (before + pageSize - 1) / pageSize * pageSize - before;
}

bool Busy() { return AppCore().GetProcessRunning() != 0; }

// The leaf entries the scan met, in file order, with the ids of their pages.
struct FoundEntries {
  std::vector<NodeLeafEntry> nodes;
  std::vector<std::uint64_t> nodePages;
  std::vector<BlockRecord> blocks;
  std::vector<std::uint64_t> blockPages;
};

// A block's target exists when the block lies inside the file and its trailer
// names the same id and stored size.
bool BlockTargetExists(PstClass& store, const BTreePageLayout& layout, const BlockRecord& record) {
  const bool large = layout.pageSize == 4096;
  const std::uint64_t trailerSize = layout.ansi ? 12 : large ? 24 : 16;
  const std::uint64_t alignment = large ? 512 : 64;
  const std::uint64_t footprint = (record.size + trailerSize + alignment - 1) / alignment * alignment;
  const std::uint64_t at = store.AdjustOffset(record.offset);
  if (at > store.m_fileLength || footprint > store.m_fileLength - at) return false;
  std::uint8_t trailer[24] = {};
  store.ReadStoreAt(at + footprint - trailerSize, trailer, trailerSize);
  if (GetLe16(trailer) != record.size) return false;
  return layout.ansi ? GetLe32(trailer + 4) == (record.bid & 0xFFFFFFFFULL) : GetLe64(trailer + 8) == record.bid;
}

void AddFoundEntries(PstClass& store, const FoundEntries& found, const BTreePageLayout& layout) {
  const auto blockCount = static_cast<std::uint32_t>(found.blocks.size());
  const std::vector<std::uint32_t> blocks = ChooseLeafEntries(
      blockCount, [&](std::uint32_t i) { return BlockKey(found.blocks[i].bid); },
      [&](std::uint32_t i) { return found.blockPages[i]; },
      [&](std::uint32_t i) { return BlockTargetExists(store, layout, found.blocks[i]); });
  for (const std::uint32_t i : blocks) store.AddBlockLeafEntry(found.blocks[i]);

  // A node's target exists when its data block was found and exists: an
  // entry past the end of the file does not outweigh a block still to be
  // searched for.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> kept;  // key, entry
  const std::vector<std::uint32_t> nodes = ChooseLeafEntries(
      static_cast<std::uint32_t>(found.nodes.size()), [&](std::uint32_t i) { return found.nodes[i].nid; },
      [&](std::uint32_t i) { return found.nodePages[i]; },
      [&](std::uint32_t i) {
        if (kept.empty()) {
          for (const std::uint32_t b : blocks) kept.emplace_back(BlockKey(found.blocks[b].bid), b);
          std::sort(kept.begin(), kept.end());
        }
        const std::uint64_t key = BlockKey(found.nodes[i].dataBid);
        const auto it = std::lower_bound(kept.begin(), kept.end(), std::make_pair(key, std::uint32_t{0}));
        return it != kept.end() && it->first == key && BlockTargetExists(store, layout, found.blocks[it->second]);
      });
  for (const std::uint32_t i : nodes) {
    const NodeLeafEntry& e = found.nodes[i];
    store.AddNodeLeafEntry(e.nid, e.dataBid, e.subnodeBid, e.parentNid);
  }
}

}  // namespace

// The node vector is indexed after the scan, also after a failed one, which keeps what it added.
int PstClass::ScanPagesForIndexes(std::uint8_t encryptionChoice) {
  m_nCryptMethod = encryptionChoice;
  SetPageFlagFromChoice(encryptionChoice);
  const int result = m_b4KPages ? ScanPages(k4KPageLayout, kFirstPage4K, m_pageTail4K)
                                : ScanPages(kUnicodePageLayout, kFirstPage, m_pageTail);
  IndexNodes();
  return result;
}

int Pst32Class::ScanPagesForIndexes(std::uint8_t encryptionChoice) {
  m_nCryptMethod = encryptionChoice;  // ANSI stores have no 4 KB layout
  const int result = ScanPages(kAnsiPageLayout, kFirstPage, m_ansiPageTail);
  IndexNodes();
  return result;
}

int PstClass::ScanPages(const BTreePageLayout& layout, std::uint64_t firstPage, std::uint8_t* tailCopy) {
  try {
    const SpillFlushGuard flush(*this);
    m_fileLength = StoreSource().GetLength();
    const std::uint64_t pageSize = layout.pageSize;
    const std::uint64_t start = FirstPagePosition(firstPage, m_baseOffset, pageSize);

    // The placeholder of an Advanced scan has parent id 0; it takes index 0
    // without advancing the next index.
    m_nodeEntry.nid = 0;
    m_nodeEntry.dataBid = 0;
    m_nodeEntry.subnodeBid = 0;
    m_nodeEntry.parentNid = 0;
    m_nidMap.emplace(0, 0);
    m_nodes.push_back(m_nodeEntry);

    SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_RANGE, 0, static_cast<LPARAM>(kProgressMaximum));
    SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_POS, 0, 0);

    FoundEntries found;
    ScanWindow window(StoreSource(), m_fileLength);
    const CVantrelAppCore& app = AppCore();  // its busy flag is read before every page
    std::uint64_t lastProgress = kProgressMaximum + 1;  // none sent from the loop yet
    for (std::uint64_t page = start; page < m_fileLength && app.GetProcessRunning() != 0; page += pageSize) {
      if (page % 100 == 0) {
        // Each position once: the bar shows the same as when it is sent per page.
        const std::uint64_t progress = page * kProgressMaximum / m_fileLength;
        if (progress != lastProgress) {
          SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_POS, static_cast<WPARAM>(progress), 0);
          lastProgress = progress;
        }
      }
      // A page cut by the end of the file reads as zeros after the end, not
      // as the rest of the page before it.
      window.Cover(page, layout.pageSize);
      const std::uint8_t* bytes = window.At(page);
      const std::uint16_t type = GetLe16(bytes + layout.tailOffset + layout.typeInTail);
      if (type != kNodePageWord && type != kBlockPageWord) continue;
      std::copy_n(bytes + layout.tailOffset, layout.tailSize, tailCopy);
      const BTreePageTail tail = ParsePageTail(layout, tailCopy);
      if (tail.level != 0) continue;
      // A count beyond what fits before the tail would read the tail as entries.
      const bool nodePage = type == kNodePageWord;
      const std::uint32_t entrySize = nodePage ? layout.nodeLeafEntrySize : layout.blockLeafEntrySize;
      const std::int64_t entries = LeafEntriesToRead(layout, entrySize, tail.count);
      if (entries < 0) continue;
      const std::uint64_t pageBid = PageTrailerBid(layout, bytes);
      for (std::int64_t i = 0; i < entries; ++i) {
        if (layout.ansi && !Busy()) break;
        const std::uint8_t* e = bytes + static_cast<std::size_t>(i) * entrySize;
        if (nodePage) {
          found.nodes.push_back(ParseNodeLeafEntry(layout, e));
          found.nodePages.push_back(pageBid);
        } else {
          found.blocks.push_back(ParseBlockLeafEntry(layout, e));
          found.blockPages.push_back(pageBid);
        }
      }
    }
    AddFoundEntries(*this, found, layout);
    FlushSpillRecords();
    m_nidMap.emplace(kSentinelKey, kSentinelNodeIndex);
    return 1;
  } catch (...) {
    return 0;
  }
}
