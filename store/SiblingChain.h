// How far a walk along a chain of next-sibling links in the node vector goes,
// and the walk itself.
// Links read from a damaged store or a snapshot may lead back to a node the
// walk has already taken; every walker takes each node once and stops there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/NodeEntry.h"

// The number of distinct nodes on the chain that starts at `first`: up to a
// link that designates no element, or up to the last node before the links
// come back to one already passed. 0 when `first` designates no element.
std::size_t SiblingChainLength(const std::vector<NodeEntry>& nodes, std::int64_t first);

// Calls `visit` with the vector index of each of those nodes in chain order,
// while it returns true (false stops the walk). Nothing records the nodes
// passed: the walk stops after SiblingChainLength of them.
template <typename Visit>
void ForEachSibling(const std::vector<NodeEntry>& nodes, std::int64_t first, Visit&& visit) {
  const std::size_t length = SiblingChainLength(nodes, first);
  std::int64_t at = first;
  for (std::size_t passed = 0; passed < length && IsLink(at, nodes.size()); ++passed) {
    const auto index = static_cast<std::size_t>(at);
    if (!visit(index)) return;
    at = nodes[index].nextSibling;
  }
}
