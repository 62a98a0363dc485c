// Finding the elements of the node vector that carry one node id, through the
// id index rather than a walk of the whole vector.
#include "store/PstClass.h"

namespace {

// The index's answer still fits the vector: every position inside it, holding
// the id, in vector order.
bool PositionsHold(const std::vector<NodeEntry>& nodes, std::span<const std::uint32_t> positions, std::uint64_t nid) {
  std::uint64_t next = 0;
  for (const std::uint32_t p : positions) {
    if (p < next || p >= nodes.size() || nodes[p].nid != nid) return false;
    next = std::uint64_t{p} + 1;
  }
  return true;
}

}  // namespace

void PstClass::IndexNodes() { m_nodeIdIndex.Build(m_nodes); }

void PstClass::VisitNodesWithId(std::uint64_t nid, const std::function<bool(const NodeEntry&)>& visit) {
  // m_nodes is a public member: a new buffer or length since the last index is
  // seen here; ids changed in place are for the changer to index.
  if (!m_nodeIdIndex.Describes(m_nodes)) IndexNodes();
  if (const auto positions = m_nodeIdIndex.Positions(nid)) {
    if (PositionsHold(m_nodes, *positions, nid)) {
      for (const std::uint32_t p : *positions) {
        if (visit(m_nodes[p])) return;
      }
      return;
    }
    // An element the index names no longer holds the id (changed in place and
    // not indexed since): indexed again, and walked this time.
    IndexNodes();
  }
  for (const NodeEntry& node : m_nodes) {
    if (node.nid == nid && visit(node)) return;
  }
}
