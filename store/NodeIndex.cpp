// The node B-tree's pages, read into the node vector (m_nodes) and the id
// map (m_nidMap); the walk is the shared index-tree walk.
#include "platform/AppCore.h"
#include "store/IndexTree.h"
#include "store/Pst32Class.h"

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

int PstClass::ReadNodeBTreePage(std::uint64_t offset) {
  return ReadIndexPage(offset, kUnicodePageLayout, kUnicodeNodeIndexRule);
}

int PstClass::ReadNodeBTreePage4K(std::uint64_t offset) {
  return ReadIndexPage(offset, k4KPageLayout, kUnicodeNodeIndexRule);
}

int Pst32Class::ReadNodeBTreePage(std::uint64_t offset) {
  return ReadIndexPage(offset, kAnsiPageLayout, kAnsiNodeIndexRule);
}

// Whatever the load added stays in the vector, also when it failed, so it is indexed either way.
int PstClass::LoadNodeBTree() {
  const int result = LoadRootIndex(kUnicodeNodeIndexRule, m_b4KPages ? k4KPageLayout : kUnicodePageLayout,
                                   m_header + kUnicodeNodeRootOffset);
  IndexNodes();
  return result;
}

int Pst32Class::LoadNodeBTree() {
  const int result = LoadRootIndex(kAnsiNodeIndexRule, kAnsiPageLayout, m_ansiHeader + kAnsiNodeRootOffset);
  IndexNodes();
  return result;
}
