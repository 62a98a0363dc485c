// The block B-tree's pages, read into the block map (m_blockMap) and the
// spill file of 24-byte block records; the walk is the shared
// index-tree walk.
#include "platform/AppCore.h"
#include "store/IndexTree.h"
#include "store/Pst32Class.h"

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

int PstClass::ReadBlockBTreePage(std::uint64_t offset) {
  return ReadIndexPage(offset, kUnicodePageLayout, kUnicodeBlockIndexRule);
}

int PstClass::ReadBlockBTreePage4K(std::uint64_t offset) {
  return ReadIndexPage(offset, k4KPageLayout, kUnicodeBlockIndexRule);
}

int Pst32Class::ReadBlockBTreePage(std::uint64_t offset) {
  return ReadIndexPage(offset, kAnsiPageLayout, kAnsiBlockIndexRule);
}

int PstClass::LoadBlockBTree() {
  return LoadRootIndex(kUnicodeBlockIndexRule, m_b4KPages ? k4KPageLayout : kUnicodePageLayout,
                       m_header + kUnicodeBlockRootOffset);
}

int Pst32Class::LoadBlockBTree() {
  return LoadRootIndex(kAnsiBlockIndexRule, kAnsiPageLayout, m_ansiHeader + kAnsiBlockRootOffset);
}
