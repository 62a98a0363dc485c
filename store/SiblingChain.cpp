#include "store/SiblingChain.h"

// Brent's cycle finding: the walk keeps no record of the nodes passed, so it
// costs no memory however many millions of nodes a store holds, and each link
// is read at most about three times.
std::size_t SiblingChainLength(const std::vector<NodeEntry>& nodes, std::int64_t first) {
  if (!IsLink(first, nodes.size())) return 0;
  const auto next = [&nodes](std::int64_t at) { return nodes[static_cast<std::size_t>(at)].nextSibling; };

  // The hare runs ahead; the tortoise waits for it, moving up to the hare
  // after 1, 2, 4, ... steps. A chain that ends is counted by the hare.
  std::int64_t tortoise = first;
  std::int64_t hare = first;
  std::size_t passed = 1;
  std::size_t power = 1;
  std::size_t cycle = 0;
  for (;;) {
    hare = next(hare);
    if (!IsLink(hare, nodes.size())) return passed;
    ++passed;
    ++cycle;
    if (hare == tortoise) break;
    if (cycle == power) {
      tortoise = hare;
      power *= 2;
      cycle = 0;
    }
  }

  // The links close a cycle of `cycle` nodes. Two walkers that far apart meet
  // at its first node after the nodes that lead into it.
  tortoise = first;
  hare = first;
  for (std::size_t i = 0; i < cycle; ++i) hare = next(hare);
  std::size_t lead = 0;
  while (tortoise != hare) {
    tortoise = next(tortoise);
    hare = next(hare);
    ++lead;
  }
  return lead + cycle;
}
