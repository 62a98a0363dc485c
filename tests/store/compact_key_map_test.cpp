// The compact key map behaves as an ordered map whose first insert of a key
// wins, whatever order the keys come in.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "store/CompactKeyMap.h"

namespace {

// Checks every key and the ascending walk against a std::map fed the same way.
void ExpectSame(const CompactKeyMap<std::uint64_t>& map, const std::map<std::uint64_t, std::uint64_t>& expected) {
  // Size is checked first; the walk then pairs each map entry with std::map's next entry, so keys
  // must come out ascending.
  ASSERT_EQ(map.size(), expected.size());
  auto it = expected.begin();
  for (const auto& [key, value] : map) {
    ASSERT_NE(it, expected.end());
    ASSERT_EQ(key, it->first);
    ASSERT_EQ(value, it->second);
    ++it;
  }
  // Lookup by at() is checked apart from the walk, for every expected key.
  for (const auto& [key, value] : expected) ASSERT_EQ(map.at(key), value) << key;
}

TEST(CompactKeyMapTest, FirstInsertWinsInAnyKeyOrder) {
  struct Order {
    const char* name;
    std::uint64_t (*key)(std::uint64_t i, std::mt19937_64& rng);
  };
  // Each generator maps the step i to a key; in the paged order, i = 25 gives page 1, 1 * 7919 %
  // 1000 = 919, so key 91905. In the last order, i = 10 gives key 5, which was already inserted at
  // i = 5.
  const Order orders[] = {
      {"rising", [](std::uint64_t i, std::mt19937_64&) { return i * 4; }},
      {"falling", [](std::uint64_t i, std::mt19937_64&) { return 1'000'000 - i * 4; }},
      {"random with repeats", [](std::uint64_t, std::mt19937_64& rng) { return rng() % 30'000; }},
      {"rising pages in shuffled page order",
       [](std::uint64_t i, std::mt19937_64&) { return ((i / 20) * 7919 % 1000) * 100 + i % 20; }},
      {"rising with every tenth key repeated", [](std::uint64_t i, std::mt19937_64&) { return i % 10 ? i : i / 2; }},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    // Reseeded for each order so every run is repeatable.
    std::mt19937_64 rng(5);
    CompactKeyMap<std::uint64_t> map;
    std::map<std::uint64_t, std::uint64_t> expected;
    for (std::uint64_t i = 0; i < 20'000; ++i) {
      const std::uint64_t key = order.key(i, rng);
      // std::map keeps the first value for a key, so the map's emplace must give the same
      // new-or-duplicate answer.
      const bool inserted = expected.emplace(key, i).second;
      ASSERT_EQ(map.emplace(key, i), inserted) << key;
      if (i % 5'000 == 0) ExpectSame(map, expected);  // walking midway changes nothing
    }
    ExpectSame(map, expected);
    // No order produces this key (the largest is 1,000,000), so lookups must miss.
    EXPECT_EQ(map.Find(0xFFFFFFFFFFFFFFFFULL), nullptr);
    EXPECT_EQ(map.count(0xFFFFFFFFFFFFFFFFULL), 0u);
  }
}

TEST(CompactKeyMapTest, LookupsAssignmentAndClearing) {
  CompactKeyMap<std::uint64_t> map;
  EXPECT_TRUE(map.empty());
  EXPECT_THROW(map.at(1), std::out_of_range);
  EXPECT_TRUE(map.emplace(10, 1));
  EXPECT_TRUE(map.emplace(5, 2));  // below the end: kept aside until merged
  EXPECT_FALSE(map.emplace(5, 3));
  EXPECT_FALSE(map.emplace(10, 4));
  EXPECT_EQ(map.at(5), 2u);
  // Overwrites both existing keys and adds key 1 below them.
  map.insert_or_assign(5, 7);
  map.insert_or_assign(10, 8);
  map.insert_or_assign(1, 9);
  ExpectSame(map, {{1, 9}, {5, 7}, {10, 8}});
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  // A cleared map accepts inserts again.
  EXPECT_TRUE(map.emplace(3, 1));
  EXPECT_EQ(map.at(3), 1u);
}

}  // namespace
