// Advanced mode reads every index leaf page in the file, and stores keep old
// copies of pages beside the live ones: one id may then have several entries.
// Among them the entry kept is one whose target exists, then the one from the
// page written last (its trailer's id is larger), then the first in file order.
// An id with a single entry keeps it, stale or not: deleted items live there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// For each id, in the order of its first entry, the index of the entry kept.
// keyOf(i) gives entry i's id, pageBidOf(i) its page's id, and targetExists(i)
// is asked only for ids that have more than one entry.
template <class KeyOf, class PageBidOf, class TargetExists>
std::vector<std::uint32_t> ChooseLeafEntries(std::uint32_t count, KeyOf keyOf, PageBidOf pageBidOf,
                                             TargetExists targetExists) {
  std::vector<std::uint32_t> chosen;
  bool rising = true;
  for (std::uint32_t i = 1; i < count && rising; ++i) rising = keyOf(i - 1) < keyOf(i);
  if (rising) {  // every id once, in file order: nothing to choose
    chosen.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) chosen[i] = i;
    return chosen;
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byKey;
  byKey.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) byKey.emplace_back(keyOf(i), i);
  std::sort(byKey.begin(), byKey.end());

  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> keptAt(count, kNone);  // by the index of an id's first entry
  for (std::size_t g = 0; g < byKey.size();) {
    std::size_t end = g + 1;
    while (end < byKey.size() && byKey[end].first == byKey[g].first) ++end;
    const std::uint32_t first = byKey[g].second;
    std::uint32_t best = first;
    if (end - g > 1) {
      bool bestExists = targetExists(best);
      for (std::size_t k = g + 1; k < end; ++k) {
        const std::uint32_t candidate = byKey[k].second;  // later in the file than best
        const bool exists = targetExists(candidate);
        if (exists != bestExists) {
          if (exists) {
            best = candidate;
            bestExists = true;
          }
          continue;
        }
        if (pageBidOf(candidate) > pageBidOf(best)) best = candidate;
      }
    }
    keptAt[first] = best;
    g = end;
  }
  for (const std::uint32_t kept : keptAt) {
    if (kept != kNone) chosen.push_back(kept);
  }
  return chosen;
}
