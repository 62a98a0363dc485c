// The positions of each node id in a node vector, so that a lookup by id need
// not walk a vector of millions of nodes. Two parallel arrays sorted by (id,
// position), 12 bytes a node: equal ids keep their vector order. The index
// remembers which vector it was built from (its buffer and length); a vector
// that is assigned, grown or moved since reads as not described, and the
// owner builds the index again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "store/NodeEntry.h"

class NodeIdIndex {
 public:
  // Indexes the vector's ids. A vector with more elements than a 32-bit
  // position holds, or one whose index cannot be allocated, is left to be
  // walked.
  void Build(const std::vector<NodeEntry>& nodes) noexcept;

  // True when the index was built from this vector as it stands: the same
  // buffer and the same length.
  bool Describes(const std::vector<NodeEntry>& nodes) const {
    return m_built && m_data == nodes.data() && m_size == nodes.size();
  }

  // The positions of the elements with this id, in vector order; none when the
  // vector is to be walked instead.
  std::optional<std::span<const std::uint32_t>> Positions(std::uint64_t nid) const;

  // The bytes the two arrays hold.
  std::size_t MemoryBytes() const {
    return m_nids.capacity() * sizeof(std::uint64_t) + m_positions.capacity() * sizeof(std::uint32_t);
  }

 private:
  std::vector<std::uint64_t> m_nids;       // ascending
  std::vector<std::uint32_t> m_positions;  // the position of each id, ascending among equal ids
  const NodeEntry* m_data = nullptr;
  std::size_t m_size = 0;
  bool m_built = false;
  bool m_walk = false;  // too many elements, or no memory: the vector is walked
};
