// The positions of each node id in a node vector, so that a lookup by id need
// not walk a vector of millions of nodes. Two parallel arrays sorted by (id,
// position), 12 bytes a node: equal ids keep their vector order. The index
// remembers the buffer and length of the vector it was built from, and no
// more: a vector with another buffer or length reads as not described, while
// one changed under the same buffer and length (ids set in place, a copy of
// the same length assigned into it) still reads as described until its owner
// builds the index again.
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

  // True when the vector has the buffer and length the index was built from;
  // its contents are not compared.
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
