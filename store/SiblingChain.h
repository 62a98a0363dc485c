// How far a walk along a chain of next-sibling links in the node vector goes.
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
