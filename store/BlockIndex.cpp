// The block B-tree's pages, read into the block map (m_blockMap) and the
// spill file of 24-byte block records; the root comes through the shared
// root-index loader.
#include <algorithm>
#include <array>

#include "platform/AppCore.h"
#include "store/Pst32Class.h"
#include "store/RootIndex.h"

using namespace storelayout;

namespace {

bool Busy() { return AppCore().GetProcessRunning() != 0; }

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
  return LoadRootIndex(kUnicodeBlockIndexRule, m_b4KPages ? k4KPageLayout : kUnicodePageLayout,
                       m_header + kUnicodeBlockRootOffset);
}

int Pst32Class::LoadBlockBTree() {
  return LoadRootIndex(kAnsiBlockIndexRule, kAnsiPageLayout, m_ansiHeader + kAnsiBlockRootOffset);
}
