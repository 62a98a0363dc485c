// The length of a sibling walk and the walk: chains that end, links that lead
// outside the vector, and links that come back to a node already passed.
#include <gtest/gtest.h>

#include <vector>

#include "store/SiblingChain.h"

namespace {

// A node vector whose element i links to links[i].
std::vector<NodeEntry> Chain(const std::vector<std::int64_t>& links) {
  std::vector<NodeEntry> nodes(links.size());
  for (std::size_t i = 0; i < links.size(); ++i) nodes[i].nextSibling = links[i];
  return nodes;
}

TEST(SiblingChainTest, EachNodeCountsOnce) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> links;
    std::int64_t first;
    std::size_t length;
  };
  const Case cases[] = {
      {"no first node", {kNoLink}, kNoLink, 0},
      {"first beyond the vector", {kNoLink}, 1, 0},
      {"first below zero", {kNoLink}, -7, 0},
      {"empty vector", {}, 0, 0},
      {"one node", {kNoLink}, 0, 1},
      {"three nodes", {2, kNoLink, 1}, 0, 3},
      {"from the middle", {2, kNoLink, 1}, 2, 2},
      {"ends beyond the vector", {1, 2, 3}, 0, 3},
      {"ends below zero", {1, -2}, 0, 2},
      {"linked to itself", {0, kNoLink}, 0, 1},
      {"last linked to itself", {1, 2, 2}, 0, 3},
      {"two nodes in a cycle", {1, 0, 0}, 0, 2},
      {"led into a two-node cycle", {1, 2, 3, 2}, 0, 4},
      {"the whole vector in a cycle", {3, 0, 4, 2, 1}, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SiblingChainLength(Chain(c.links), c.first), c.length) << c.name;
  }
}

// Every shape of lead and cycle, across the tortoise's jumps at powers of two.
TEST(SiblingChainTest, ALeadIntoACycleCountsBoth) {
  for (std::size_t lead = 0; lead <= 20; ++lead) {
    for (std::size_t cycle = 1; cycle <= 20; ++cycle) {
      std::vector<std::int64_t> links(lead + cycle);
      for (std::size_t i = 0; i + 1 < links.size(); ++i) links[i] = static_cast<std::int64_t>(i + 1);
      links.back() = static_cast<std::int64_t>(lead);
      EXPECT_EQ(SiblingChainLength(Chain(links), 0), lead + cycle) << "lead " << lead << ", cycle " << cycle;
    }
  }
}

// The walk takes the chain's nodes in link order, each once, and stops where
// the visitor says so.
TEST(SiblingChainTest, WalkVisitsEachNodeOnceInOrder) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> links;
    std::int64_t first;
    std::vector<std::size_t> visited;
  };
  const Case cases[] = {
      {"no first node", {kNoLink}, kNoLink, {}},
      {"first beyond the vector", {kNoLink}, 1, {}},
      {"chain that ends", {2, kNoLink, 3, 1}, 0, {0, 2, 3, 1}},
      {"ends beyond the vector", {1, 5}, 0, {0, 1}},
      {"linked to itself", {0, kNoLink}, 0, {0}},
      {"last linked to itself", {1, 2, 2}, 0, {0, 1, 2}},
      {"the whole vector in a cycle, out of order", {3, 0, 1, 2}, 1, {1, 0, 3, 2}},
      {"led into a cycle", {1, 2, 3, 4, 2}, 0, {0, 1, 2, 3, 4}},
      {"started inside a cycle", {1, 2, 3, 4, 2}, 3, {3, 4, 2}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> visited;
    ForEachSibling(Chain(c.links), c.first, [&visited](std::size_t index) {
      visited.push_back(index);
      return true;
    });
    EXPECT_EQ(visited, c.visited) << c.name;
  }

  // A visitor that answers false is not called again.
  std::vector<std::size_t> visited;
  ForEachSibling(Chain({1, 2, 0}), 0, [&visited](std::size_t index) {
    visited.push_back(index);
    return visited.size() < 2;
  });
  EXPECT_EQ(visited, (std::vector<std::size_t>{0, 1}));
}

}  // namespace
