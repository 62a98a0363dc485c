// Writes a large Unicode store (512-byte pages) for the index benchmarks: many
// message nodes, each with one data block, every fourth with a subnode block,
// and node and block B-trees of as many levels as that takes. Written front to
// back with large writes, the index leaf pages among the blocks as they fill,
// so that its memory stays small whatever the store's size; block contents are
// a cheap pattern, since only the indexes are read.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/fixtures/Header.h"

namespace benchstore {

struct StoreFacts {
  std::uint64_t nodes = 0;
  std::uint64_t blocks = 0;
  std::uint64_t fileSize = 0;
};

struct GeneratorOptions {
  std::uint64_t nodes = 220000;
  std::uint32_t dataBlockSize = 4600;  // stored bytes of each node's data block
};

namespace detail {

using namespace benchsupport;

constexpr std::uint64_t kDataStart = 0x10000;
constexpr std::uint32_t kSubnodeBlockSize = 8 + 24;  // an SLBLOCK of one entry

// Leaf entries of one tree, gathered in rising key order and written out as a
// leaf page whenever a page is full, so that the generator holds one page of
// entries and a reference per page, never the whole index.
class LeafWriter {
 public:
  LeafWriter(std::uint8_t type, std::uint32_t entrySize) : m_type(type), m_entrySize(entrySize) {}
  void Add(const Entry& entry) {
    if (m_count == 0) m_firstKey = entry.key;
    std::memcpy(m_entries + m_count * m_entrySize, entry.bytes, m_entrySize);
    ++m_count;
  }
  bool Full() const { return m_count == Capacity(); }
  void Flush(Writer& out, std::uint64_t& nextPageBid) {
    if (m_count == 0) return;
    out.PadToPage();
    m_leaves.push_back(WritePage(out, m_firstKey, m_entries, m_count, m_entrySize, 0, m_type, nextPageBid));
    m_count = 0;
  }
  // Branch levels over the leaves; returns the root's offset.
  std::uint64_t WriteBranches(Writer& out, std::uint64_t& nextPageBid) {
    return benchsupport::WriteBranches(out, std::move(m_leaves), m_type, nextPageBid);
  }

 private:
  std::uint32_t Capacity() const { return kPageTail / m_entrySize; }

  std::uint8_t m_type;
  std::uint32_t m_entrySize;
  std::uint8_t m_entries[kPageTail] = {};
  std::uint32_t m_count = 0;
  std::uint64_t m_firstKey = 0;
  std::vector<PageRef> m_leaves;
};

}  // namespace detail

// Writes the store at `path` (replacing it) and returns what it holds.
inline StoreFacts WriteLargeStore(const std::string& path, const GeneratorOptions& options) {
  using namespace detail;
  Writer out(path);
  out.PadTo(kDataStart);  // the header is written last

  LeafWriter nodeLeaves(0x81, 32), blockLeaves(0x80, 24);
  std::uint64_t blockCount = 0;
  std::uint64_t nextPageBid = ((options.nodes + 1) << 2) + 0x100000;
  std::vector<std::uint8_t> block(Footprint(options.dataBlockSize), 0);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::vector<std::uint8_t> subnodeBlock(Footprint(kSubnodeBlockSize), 0);

  auto addBlockEntry = [&](std::uint64_t bid, std::uint64_t ib, std::uint32_t cb) {
    blockLeaves.Add(BlockEntry(bid, ib, cb));
    ++blockCount;
  };
  auto writeBlock = [&out](std::vector<std::uint8_t>& bytes, std::uint32_t cb, std::uint64_t bid) {
    PutBlockTrailer(bytes.data() + bytes.size(), cb, bid);
    const std::uint64_t ib = out.Position();
    out.Append(bytes.data(), bytes.size());
    return ib;
  };

  // Block ids rise as the blocks are written (a node's subnode block follows its
  // data block), so both trees' leaves can be written as they fill.
  for (std::uint64_t i = 0; i < options.nodes; ++i) {
    const std::uint64_t nid = ((i + 1) << 5) | 0x04;  // a normal message
    const std::uint64_t dataBid = (i + 1) << 2;
    addBlockEntry(dataBid, writeBlock(block, options.dataBlockSize, dataBid), options.dataBlockSize);
    if (blockLeaves.Full()) blockLeaves.Flush(out, nextPageBid);
    std::uint64_t subBid = 0;
    if (i % 4 == 0) {
      subBid = dataBid | 0x02;  // an internal block
      std::memset(subnodeBlock.data(), 0, subnodeBlock.size());
      PutSubnodeBlock(subnodeBlock.data(), 0x671, dataBid);
      addBlockEntry(subBid, writeBlock(subnodeBlock, kSubnodeBlockSize, subBid), kSubnodeBlockSize);
      if (blockLeaves.Full()) blockLeaves.Flush(out, nextPageBid);
    }
    nodeLeaves.Add(NodeEntry(nid, dataBid, subBid, 0x8022));  // a folder as parent
    if (nodeLeaves.Full()) nodeLeaves.Flush(out, nextPageBid);
  }
  nodeLeaves.Flush(out, nextPageBid);
  blockLeaves.Flush(out, nextPageBid);

  out.PadToPage();
  const std::uint64_t nbtRoot = nodeLeaves.WriteBranches(out, nextPageBid);
  const std::uint64_t bbtRoot = blockLeaves.WriteBranches(out, nextPageBid);
  const std::uint64_t fileSize = out.Position();

  fixtures::HeaderFields h;
  h.clientMagic = 0x4D53;  // "SM"
  h.bidNextPage = nextPageBid;
  h.bidNextBlock = (options.nodes + 1) << 2;
  h.fileEof = fileSize;
  h.nbtRootIb = nbtRoot;
  h.bbtRootIb = bbtRoot;
  h.cryptMethod = 1;  // permutation
  const std::vector<std::uint8_t> header = fixtures::EncodeHeader(fixtures::TraitsOf(fixtures::Layout::Unicode), h);
  out.WriteAt(0, header.data(), header.size());
  out.Flush();
  return StoreFacts{options.nodes, blockCount, fileSize};
}

// Raised whenever the generator lays a store out differently.
constexpr std::uint64_t kLayoutVersion = 3;

// The store at `path`, written only when it is missing or of another size;
// its facts are kept beside it.
inline StoreFacts EnsureLargeStore(const std::filesystem::path& path, const GeneratorOptions& options) {
  const std::filesystem::path factsPath = path.string() + ".facts";
  StoreFacts facts;
  std::ifstream in(factsPath);
  std::uint64_t nodes = 0, dataSize = 0, layout = 0;
  if (in >> facts.nodes >> facts.blocks >> facts.fileSize >> nodes >> dataSize >> layout && layout == kLayoutVersion &&
      nodes == options.nodes &&
      dataSize == options.dataBlockSize && std::filesystem::exists(path) &&
      std::filesystem::file_size(path) == facts.fileSize) {
    return facts;
  }
  std::filesystem::create_directories(path.parent_path());
  facts = WriteLargeStore(path.string(), options);
  std::ofstream(factsPath) << facts.nodes << ' ' << facts.blocks << ' ' << facts.fileSize << ' ' << options.nodes << ' '
                           << options.dataBlockSize << ' ' << kLayoutVersion << '\n';
  return facts;
}

}  // namespace benchstore
