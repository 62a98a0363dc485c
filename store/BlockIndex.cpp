// The block B-tree: read from the root page the header names into the block
// map (m_blockMap) and the spill file of 24-byte block records.
#include <algorithm>
#include <array>
#include <exception>

#include "platform/AppCore.h"
#include "platform/MessageBox.h"
#include "store/ByteOrder.h"
#include "store/IndexMessages.h"
#include "store/Pst32Class.h"

using namespace storelayout;

namespace {

bool Busy() { return AppCore().GetProcessRunning() != 0; }

// Records read before a failure stay in the spill file, as they would had
// each been written at once.
class FlushOnExit {
 public:
  explicit FlushOnExit(PstClass& store) : m_store(store) {}
  ~FlushOnExit() {
    try {
      m_store.FlushSpillRecords();
    } catch (...) {
    }
  }
  FlushOnExit(const FlushOnExit&) = delete;
  FlushOnExit& operator=(const FlushOnExit&) = delete;

 private:
  PstClass& m_store;
};

}  // namespace

void PstClass::AddBlockLeafEntries(const std::uint8_t* page, std::uint32_t count, const BTreePageLayout& layout) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (layout.ansi && !Busy()) return;
    const BlockRecord record =
        ParseBlockLeafEntry(layout, page + static_cast<std::size_t>(i) * layout.blockLeafEntrySize);
    AddBlockLeafEntry(record);
  }
}

int PstClass::ReadBlockPage(std::uint64_t offset, const BTreePageLayout& layout) {
  if (!Busy()) return 0;
  const bool ownWalk = m_pageWalk.Depth() == 0;  // a call of its own, not below a loader
  if (ownWalk) m_pageWalk.Reset();
  auto readPage = [&]() -> int {
    const std::uint64_t page = AdjustOffset(offset);
    if (Beyond(page, layout.tailOffset, m_fileLength)) return -1;
    const TreeWalkStep step(m_pageWalk, page);
    if (step.Outcome() == TreeWalk::Refusal::AlreadySeen) return 0;  // nothing new below it
    if (step.Outcome() == TreeWalk::Refusal::TooDeep) return -1;

    // The whole page in one read; its tail tells how to take it.
    std::array<std::uint8_t, 4096> bytes{};
    ReadStoreAt(page, bytes.data(), layout.pageSize);
    const BTreePageTail tail = ParsePageTail(layout, bytes.data() + layout.tailOffset);
    if (tail.type != kBlockPageType) return 0;  // passed over

    if (tail.level != 0) {
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      for (std::uint32_t i = 0; i < count; ++i) {
        if (layout.ansi && !Busy()) break;
        const std::uint64_t child = BranchChildOffset(layout, bytes.data() + i * layout.branchEntrySize);
        const int rc = layout.pageSize == 4096 ? ReadBlockBTreePage4K(child) : ReadBlockBTreePage(child);
        if (rc == -1) {
          if (layout.ansi) break;  // ANSI: ends this page only
          return -1;               // Unicode: fails the whole load
        }
      }
      return 0;
    }

    const std::int64_t entries = LeafEntriesToRead(layout, layout.blockLeafEntrySize, tail.count);
    if (entries < 0) return -1;
    AddBlockLeafEntries(bytes.data(), static_cast<std::uint32_t>(entries), layout);
    return 0;
  };
  int result;
  try {
    result = readPage();
  } catch (...) {
    result = -1;
  }
  if (ownWalk) {
    try {
      FlushSpillRecords();
    } catch (...) {
      result = -1;
    }
  }
  return result;
}

int PstClass::ReadBlockBTreePage(std::uint64_t offset) { return ReadBlockPage(offset, kUnicodePageLayout); }

int PstClass::ReadBlockBTreePage4K(std::uint64_t offset) { return ReadBlockPage(offset, k4KPageLayout); }

int Pst32Class::ReadBlockBTreePage(std::uint64_t offset) { return ReadBlockPage(offset, kAnsiPageLayout); }

int PstClass::LoadBlockBTree() {
  try {
    const FlushOnExit flush(*this);
    const std::uint64_t length = StoreSource().GetLength();
    const BTreePageLayout& layout = m_b4KPages ? k4KPageLayout : kUnicodePageLayout;
    const std::uint64_t storedRoot = GetLe64(m_header + kUnicodeBlockRootOffset);
    const std::uint64_t root = AdjustOffset(storedRoot);
    PutLe64(m_header + kUnicodeBlockRootOffset, root);  // from now on the walk's cursor
    if (Beyond(root, kUnicodePageLayout.tailOffset, length)) return 0;

    std::uint8_t* tailBytes = m_b4KPages ? m_pageTail4K : m_pageTail;
    ReadStoreAt(root + layout.tailOffset, tailBytes, layout.tailSize);
    const BTreePageTail tail = ParsePageTail(layout, tailBytes);
    // A root that is no block-index page (a zeroed one, say) would pass as an
    // empty index and leave every item unreadable: refuse it as the node index does.
    if (tail.type != kBlockPageType) {
      ShowIndexRefusal(kCorruptedFileMessage);
      return 0;
    }

    if (tail.level == 0) {
      // A small store's root is itself a leaf page.
      const int rc = m_b4KPages ? ReadBlockBTreePage4K(storedRoot) : ReadBlockBTreePage(storedRoot);
      if (rc == -1) {
        ShowIndexRefusal(kCorruptedFileMessage);
        return 0;
      }
    } else {
      const TreeWalkRootLevel level(m_pageWalk, root);
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      std::array<std::uint8_t, 4096> entries{};
      ReadStoreAt(root, entries.data(), static_cast<std::uint64_t>(count) * layout.branchEntrySize);
      std::uint64_t cursor = root;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = entries.data() + i * layout.branchEntrySize;
        std::copy_n(entry, sizeof m_branchEntry, m_branchEntry);
        if (!Busy()) break;
        const std::uint64_t child = GetLe64(entry + 16);
        const int rc = m_b4KPages ? ReadBlockBTreePage4K(child) : ReadBlockBTreePage(child);
        if (rc == -1) {
          ShowIndexRefusal(kCorruptedFileMessage);
          return 0;
        }
        cursor += layout.branchEntrySize;
        PutLe64(m_header + kUnicodeBlockRootOffset, cursor);
      }
    }
    FlushSpillRecords();
    m_blockMap.emplace(kSentinelKey, m_nextBlockRecord);
    return 1;
  } catch (...) {
    return 0;
  }
}

int Pst32Class::LoadBlockBTree() {
  try {
    const FlushOnExit flush(*this);
    const BTreePageLayout& layout = kAnsiPageLayout;
    const auto storedRoot =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(GetLe32(m_ansiHeader + kAnsiBlockRootOffset))));
    const std::uint64_t root = AdjustOffset(storedRoot);
    PutLe32(m_ansiHeader + kAnsiBlockRootOffset, static_cast<std::uint32_t>(root));
    if (Beyond(root, layout.tailOffset, StoreSource().GetLength())) return 0;

    ReadStoreAt(root + layout.tailOffset, m_ansiPageTail, layout.tailSize);
    const BTreePageTail tail = ParsePageTail(layout, m_ansiPageTail);
    // Not a block-index page: an empty index would leave every item unreadable.
    // The ANSI loader fails without a box of its own.
    if (tail.type != kBlockPageType) return 0;

    int lastResult = 0;
    if (tail.level == 0) {
      // A small store's root is itself a leaf page.
      lastResult = ReadBlockBTreePage(storedRoot);
    } else {
      const TreeWalkRootLevel level(m_pageWalk, root);
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      std::array<std::uint8_t, 512> entries{};
      ReadStoreAt(root, entries.data(), static_cast<std::uint64_t>(count) * layout.branchEntrySize);
      std::uint64_t cursor = root;
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!Busy()) break;
        const std::uint8_t* entry = entries.data() + i * layout.branchEntrySize;
        std::copy_n(entry, sizeof m_ansiBranchEntry, m_ansiBranchEntry);
        lastResult = ReadBlockBTreePage(GetLe32(entry + 8));
        if (lastResult == -1) break;
        cursor += layout.branchEntrySize;
        PutLe32(m_ansiHeader + kAnsiBlockRootOffset, static_cast<std::uint32_t>(cursor));
      }
    }
    if (lastResult == -1) return 0;
    FlushSpillRecords();
    m_blockMap.emplace(kSentinelKey, m_nextBlockRecord);
    return 1;
  } catch (...) {
    return 0;
  }
}
