// The node B-tree's pages, read into the node vector (m_nodes) and the id
// map (m_nidMap); the root comes through the shared root-index loader.
#include <algorithm>
#include <array>

#include "platform/AppCore.h"
#include "store/Pst32Class.h"
#include "store/RootIndex.h"

using namespace storelayout;

namespace {

bool Busy() { return AppCore().GetProcessRunning() != 0; }

}  // namespace

void PstClass::AddNodeLeafEntry(std::uint64_t nid, std::uint64_t dataBid, std::uint64_t subnodeBid,
                                std::uint32_t parentNid) {
  // m_nodeEntry's links stay none, so every element added carries links of none.
  m_nodeEntry.nid = nid;
  m_nodeEntry.dataBid = dataBid;
  m_nodeEntry.subnodeBid = subnodeBid;
  m_nodeEntry.parentNid = parentNid;
  // the first entry of an id wins
  if (!m_nidMap.emplace(nid, static_cast<std::uint32_t>(m_nextNodeIndex))) return;
  m_nodes.push_back(m_nodeEntry);
  ++m_nextNodeIndex;
}

void PstClass::AddNodeLeafEntries(const std::uint8_t* page, std::uint32_t count, const BTreePageLayout& layout) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (layout.ansi && !Busy()) return;
    const NodeLeafEntry e = ParseNodeLeafEntry(layout, page + static_cast<std::size_t>(i) * layout.nodeLeafEntrySize);
    AddNodeLeafEntry(e.nid, e.dataBid, e.subnodeBid, e.parentNid);
  }
}

int PstClass::ReadNodePage(std::uint64_t offset, const BTreePageLayout& layout) {
  if (!Busy()) return 0;
  try {
    if (m_pageWalk.Depth() == 0) m_pageWalk.Reset();  // a call of its own starts a new walk
    const std::uint64_t page = AdjustOffset(offset);
    if (Beyond(page, layout.tailOffset, m_fileLength)) return -1;
    const TreeWalkStep step(m_pageWalk, page);
    if (step.Outcome() == TreeWalk::Refusal::AlreadySeen) return 0;  // nothing new below it
    if (step.Outcome() == TreeWalk::Refusal::TooDeep) return -1;

    // The whole page in one read; its tail tells how to take it.
    std::array<std::uint8_t, 4096> bytes{};
    ReadStoreAt(page, bytes.data(), layout.pageSize);
    const BTreePageTail tail = ParsePageTail(layout, bytes.data() + layout.tailOffset);
    if (tail.type != kNodePageType) return -1;

    if (tail.level != 0) {
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      for (std::uint32_t i = 0; i < count; ++i) {
        if (layout.ansi && !Busy()) break;
        const std::uint64_t child = BranchChildOffset(layout, bytes.data() + i * layout.branchEntrySize);
        const int rc = layout.pageSize == 4096 ? ReadNodeBTreePage4K(child) : ReadNodeBTreePage(child);
        if (rc == -1) break;  // an invalid child ends this page; its parent carries on
      }
      return 0;
    }

    const std::int64_t entries = LeafEntriesToRead(layout, layout.nodeLeafEntrySize, tail.count);
    if (entries < 0) return -1;
    AddNodeLeafEntries(bytes.data(), static_cast<std::uint32_t>(entries), layout);
    return 0;
  } catch (...) {
    return -1;
  }
}

int PstClass::ReadNodeBTreePage(std::uint64_t offset) { return ReadNodePage(offset, kUnicodePageLayout); }

int PstClass::ReadNodeBTreePage4K(std::uint64_t offset) { return ReadNodePage(offset, k4KPageLayout); }

int Pst32Class::ReadNodeBTreePage(std::uint64_t offset) { return ReadNodePage(offset, kAnsiPageLayout); }

int PstClass::LoadNodeBTree() {
  return LoadRootIndex(kUnicodeNodeIndexRule, m_b4KPages ? k4KPageLayout : kUnicodePageLayout,
                       m_header + kUnicodeNodeRootOffset);
}

int Pst32Class::LoadNodeBTree() {
  return LoadRootIndex(kAnsiNodeIndexRule, kAnsiPageLayout, m_ansiHeader + kAnsiNodeRootOffset);
}
