// An ordered map from 64-bit keys to small values for indexes of millions of
// entries, at about 16 bytes an entry where a node-based map takes 70. The
// first value given for a key stays (a later insert of the key is refused).
//
// Entries are kept in a sorted run; keys that arrive in rising order (a sound
// index tree gives them so) are appended to it. A key below the run's end goes
// into a small side map, merged into the run once it grows past a share of it,
// so that a store whose pages come in any order still builds in n log n.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>

template <typename Value>
class CompactKeyMap {
 public:
  struct Entry {
    std::uint64_t first;
    Value second;
    bool operator==(const Entry&) const = default;
  };
  // A deque grows without moving what it holds, so the run never needs twice its size.
  using const_iterator = typename std::deque<Entry>::const_iterator;

  // Same keys with the same values.
  friend bool operator==(const CompactKeyMap& a, const CompactKeyMap& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  // The pairs as an ordered map, for comparisons.
  std::map<std::uint64_t, Value> ToMap() const {
    std::map<std::uint64_t, Value> out;
    for (const Entry& entry : *this) out.emplace_hint(out.end(), entry.first, entry.second);
    return out;
  }

  std::size_t size() const { return m_run.size() + m_side.size(); }
  bool empty() const { return m_run.empty() && m_side.empty(); }
  void clear() {
    m_run.clear();
    m_run.shrink_to_fit();
    m_side.clear();
  }

  // Inserts the key with the value unless the key is there already; true when inserted.
  bool emplace(std::uint64_t key, Value value) {
    if (m_run.empty() || key > m_run.back().first) {
      // Every key of the side map lies below the run's end, so this one is new.
      m_run.push_back(Entry{key, value});
      return true;
    }
    if (FindInRun(key) || !m_side.emplace(key, value).second) return false;
    if (m_side.size() > std::max<std::size_t>(kSideMinimum, m_run.size() / kSideShare)) Merge();
    return true;
  }

  // Sets the key's value, inserting the key when it is missing.
  void insert_or_assign(std::uint64_t key, Value value) {
    if (Entry* entry = FindInRun(key)) {
      entry->second = value;
    } else if (const auto it = m_side.find(key); it != m_side.end()) {
      it->second = value;
    } else {
      emplace(key, value);
    }
  }

  // The key's value, or null.
  const Value* Find(std::uint64_t key) const {
    if (const Entry* entry = FindInRun(key)) return &entry->second;
    const auto it = m_side.find(key);
    return it == m_side.end() ? nullptr : &it->second;
  }
  std::size_t count(std::uint64_t key) const { return Find(key) ? 1 : 0; }
  const Value& at(std::uint64_t key) const {
    const Value* value = Find(key);
    if (!value) throw std::out_of_range("CompactKeyMap::at");
    return *value;
  }

  // Entries in ascending key order. Iterators stay valid until the next insert.
  const_iterator begin() const {
    Merge();
    return m_run.cbegin();
  }
  const_iterator end() const {
    Merge();
    return m_run.cend();
  }

 private:
  static constexpr std::size_t kSideMinimum = 4096;
  static constexpr std::size_t kSideShare = 32;

  Entry* FindInRun(std::uint64_t key) const {
    const auto it = std::lower_bound(m_run.begin(), m_run.end(), key,
                                     [](const Entry& entry, std::uint64_t k) { return entry.first < k; });
    return it != m_run.end() && it->first == key ? const_cast<Entry*>(&*it) : nullptr;
  }

  // Moves the side map into the run, merging from the back in place.
  void Merge() const {
    if (m_side.empty()) return;
    const std::size_t before = m_run.size();
    m_run.resize(before + m_side.size());
    auto out = m_run.end();
    auto kept = m_run.begin() + static_cast<std::ptrdiff_t>(before);
    for (auto side = m_side.rbegin(); side != m_side.rend();) {
      if (kept != m_run.begin() && std::prev(kept)->first > side->first) {
        *--out = *--kept;
      } else {
        *--out = Entry{side->first, side->second};
        ++side;
      }
    }
    m_side.clear();
  }

  mutable std::deque<Entry> m_run;
  mutable std::map<std::uint64_t, Value> m_side;
};
