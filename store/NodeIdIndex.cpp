#include "store/NodeIdIndex.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>

void NodeIdIndex::Build(const std::vector<NodeEntry>& nodes) noexcept {
  // The old arrays go first, so that two indexes are never held at once.
  std::vector<std::uint64_t>().swap(m_nids);
  std::vector<std::uint32_t>().swap(m_positions);
  m_built = true;
  m_data = nodes.data();
  m_size = nodes.size();
  m_walk = nodes.size() > std::numeric_limits<std::uint32_t>::max();
  if (m_walk) return;
  try {
    std::vector<std::uint32_t> positions(nodes.size());
    std::iota(positions.begin(), positions.end(), std::uint32_t{0});
    // A vector read from a sound node B-tree comes in id order already.
    const auto byId = [](const NodeEntry& a, const NodeEntry& b) { return a.nid < b.nid; };
    if (!std::is_sorted(nodes.begin(), nodes.end(), byId)) {
      std::sort(positions.begin(), positions.end(), [&nodes](std::uint32_t a, std::uint32_t b) {
        return nodes[a].nid != nodes[b].nid ? nodes[a].nid < nodes[b].nid : a < b;
      });
    }
    std::vector<std::uint64_t> nids(nodes.size());
    for (std::size_t i = 0; i < positions.size(); ++i) nids[i] = nodes[positions[i]].nid;
    m_nids = std::move(nids);
    m_positions = std::move(positions);
  } catch (const std::bad_alloc&) {
    std::vector<std::uint64_t>().swap(m_nids);
    std::vector<std::uint32_t>().swap(m_positions);
    m_walk = true;
  }
}

std::optional<std::span<const std::uint32_t>> NodeIdIndex::Positions(std::uint64_t nid) const {
  if (!m_built || m_walk) return std::nullopt;
  const auto [first, last] = std::equal_range(m_nids.begin(), m_nids.end(), nid);
  const std::size_t begin = static_cast<std::size_t>(first - m_nids.begin());
  return std::span<const std::uint32_t>(m_positions.data() + begin, static_cast<std::size_t>(last - first));
}
