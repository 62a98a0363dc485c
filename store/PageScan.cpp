// Advanced mode's index rebuild: every page of the file is read, and the
// entries of every page that looks like a node or block B-tree leaf are taken,
// so that leaves the trees no longer reach are found too. The file is read in
// large pieces; the pages, their order and the progress are those of a walk
// one page at a time.
#include <algorithm>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/Pst32Class.h"
#include "store/ScanWindow.h"

namespace {

constexpr std::uint64_t kFirstPage = 0x4800;
constexpr std::uint64_t kFirstPage4K = 0x21000;
constexpr std::uint16_t kNodePageWord = 0x8181;   // page type and its repeat
constexpr std::uint16_t kBlockPageWord = 0x8080;
constexpr std::uint64_t kProgressMaximum = 1000;

// Records taken before a failure stay in the spill file.
class SpillFlush {
 public:
  explicit SpillFlush(PstClass& store) : m_store(store) {}
  ~SpillFlush() {
    try {
      m_store.FlushSpillRecords();
    } catch (...) {
    }
  }
  SpillFlush(const SpillFlush&) = delete;
  SpillFlush& operator=(const SpillFlush&) = delete;

 private:
  PstClass& m_store;
};

// The first page position at or after the file's start: a base offset that
// puts the store's first page before byte 0 leaves whole pages out.
std::uint64_t FirstPagePosition(std::uint64_t first, std::int64_t baseOffset, std::uint64_t pageSize) {
  const std::uint64_t position = first + static_cast<std::uint64_t>(baseOffset);
  if (baseOffset >= 0 || position <= first) return position;
  const std::uint64_t before = 0 - position;  // bytes before the file's start
  return (before + pageSize - 1) / pageSize * pageSize - before;
}

}  // namespace

int PstClass::ScanPagesForIndexes(std::uint8_t encryptionChoice) {
  m_nCryptMethod = encryptionChoice;
  if (encryptionChoice == 3) m_b4KPages = 1;
  if (m_b4KPages) return ScanPages(k4KPageLayout, kFirstPage4K, m_pageTail4K);
  return ScanPages(kUnicodePageLayout, kFirstPage, m_pageTail);
}

int Pst32Class::ScanPagesForIndexes(std::uint8_t encryptionChoice) {
  m_nCryptMethod = encryptionChoice;  // ANSI stores have no 4 KB layout
  return ScanPages(kAnsiPageLayout, kFirstPage, m_ansiPageTail);
}

int PstClass::ScanPages(const BTreePageLayout& layout, std::uint64_t firstPage, std::uint8_t* tailCopy) {
  try {
    const SpillFlush flush(*this);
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
      if (type == kNodePageWord) {
        if (tail.count > EntryCapacity(layout, layout.nodeLeafEntrySize)) continue;
        AddNodeLeafEntries(bytes, tail.count, layout);
      } else {
        if (tail.count > EntryCapacity(layout, layout.blockLeafEntrySize)) continue;
        AddBlockLeafEntries(bytes, tail.count, layout);
      }
    }
    FlushSpillRecords();
    m_nidMap.emplace(kSentinelKey, kSentinelNodeIndex);
    return 1;
  } catch (...) {
    return 0;
  }
}
