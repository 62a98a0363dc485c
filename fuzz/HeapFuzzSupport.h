// What the heap fuzzers share: subnode data served from the input itself, and
// every set of parser options the store uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/PropertyContext.h"

// A subnode's data is a slice of the input chosen by the subnode id, or nothing.
inline ltp::SubnodeDataReader InputSubnodes(const std::uint8_t* data, std::size_t size) {
  return [data, size](std::uint64_t nid, MallocBuffer& out) -> std::uint64_t {
    if (size == 0 || (nid & 0x100) != 0) return 0;
    const std::size_t start = static_cast<std::size_t>(nid >> 4) % size;
    const std::size_t length = size - start;
    MallocBuffer copy = AllocateBuffer(length);
    if (!copy) return 0;
    std::memcpy(copy.get(), data + start, length);
    out = std::move(copy);
    return length;
  };
}

// The options of ReadPropertyContext, ParsePropertyContext (Unicode, ANSI) and ParsePropertyRows.
inline std::vector<ltp::HeapParseOptions> AllParserOptions(BodySubnodeIds* ids) {
  std::vector<ltp::HeapParseOptions> all(4);
  all[0].walk.testPageMapOffset = false;
  for (int i : {1, 2}) {
    all[i].walk.subnodeRowMatrix = true;
    all[i].walk.cellsInsideMatrix = true;
  }
  all[1].unicodeArrayIsHnid = true;
  all[1].keepRawSpecialIds = true;
  all[3].bodyIds = ids;
  return all;
}

inline void ParseWithEveryParser(const std::uint8_t* heap, std::size_t size, const NamedPropertyCell* named) {
  BodySubnodeIds ids;
  for (const ltp::HeapParseOptions& options : AllParserOptions(&ids)) {
    PropertyRow* rows = ltp::ParseHeapContext(options, named, heap, size, InputSubnodes(heap, size));
    ltp::FreePropertyRows(rows);
  }
}

// The input as a heap with the given client signature (0xBC or 0x7C).
inline std::vector<std::uint8_t> AsContext(const std::uint8_t* data, std::size_t size, std::uint8_t client) {
  std::vector<std::uint8_t> heap(data, data + size);
  if (heap.size() >= 4) {
    heap[2] = 0xEC;
    heap[3] = client;
  }
  return heap;
}
