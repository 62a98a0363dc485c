// Writes a large Unicode store (512-byte pages) for the index benchmarks: many
// message nodes, each with one data block, every fourth with a subnode block,
// and node and block B-trees of as many levels as that takes. Written front to
// back with large writes, the index leaf pages among the blocks as they fill,
// so that its memory stays small whatever the store's size; block contents are
// a cheap pattern, since only the indexes are read.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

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

constexpr std::uint64_t kPage = 512;
constexpr std::uint64_t kDataStart = 0x10000;
constexpr std::uint32_t kBlockTrailer = 16;
constexpr std::uint32_t kBlockAlign = 64;
constexpr std::uint32_t kSubnodeBlockSize = 8 + 24;  // an SLBLOCK of one entry

inline void Put(std::uint8_t* p, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint64_t Footprint(std::uint32_t stored) {
  return (stored + kBlockTrailer + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
}

struct Entry {
  std::uint64_t key;
  std::uint8_t bytes[32];
};

// Buffers writes into large chunks.
class Writer {
 public:
  explicit Writer(const std::string& path) {
    m_fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (m_fd < 0) throw std::runtime_error("cannot create " + path);
    m_buffer.reserve(kChunk);
  }
  ~Writer() {
    if (m_fd >= 0) ::close(m_fd);
  }
  std::uint64_t Position() const { return m_written + m_buffer.size(); }
  void Append(const std::uint8_t* data, std::size_t size) {
    m_buffer.insert(m_buffer.end(), data, data + size);
    if (m_buffer.size() >= kChunk) Flush();
  }
  void PadTo(std::uint64_t position) {
    while (Position() < position) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(position - Position(), kChunk));
      m_buffer.resize(m_buffer.size() + n, 0);
      if (m_buffer.size() >= kChunk) Flush();
    }
  }
  void Flush() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
      const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
      if (n <= 0) throw std::runtime_error("write failed");
      done += static_cast<std::size_t>(n);
    }
    m_written += m_buffer.size();
    m_buffer.clear();
  }
  void WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    Flush();
    if (::pwrite(m_fd, data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) {
      throw std::runtime_error("write failed");
    }
  }

 private:
  static constexpr std::size_t kChunk = 8u << 20;
  int m_fd = -1;
  std::uint64_t m_written = 0;
  std::vector<std::uint8_t> m_buffer;
};

struct PageRef {
  std::uint64_t key, bid, ib;
};

// A B-tree page: entries from the start, counts at 488, type twice at 496, page id at 504.
inline PageRef WritePage(Writer& out, const std::uint8_t* entries, std::uint32_t count, std::uint32_t entrySize,
                         std::uint32_t capacity, std::uint8_t depth, std::uint8_t type, std::uint64_t& nextPageBid) {
  std::uint8_t page[kPage] = {};
  std::memcpy(page, entries, static_cast<std::size_t>(count) * entrySize);
  page[488] = static_cast<std::uint8_t>(count);
  page[489] = static_cast<std::uint8_t>(capacity);
  page[490] = static_cast<std::uint8_t>(entrySize);
  page[491] = depth;
  page[496] = type;
  page[497] = type;
  const std::uint64_t bid = nextPageBid;
  nextPageBid += 4;
  Put(page + 504, bid, 8);
  const std::uint64_t ib = out.Position();
  out.Append(page, sizeof page);
  return PageRef{0, bid, ib};
}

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
    out.PadTo((out.Position() + kPage - 1) / kPage * kPage);
    PageRef ref = WritePage(out, m_entries, m_count, m_entrySize, Capacity(), 0, m_type, nextPageBid);
    ref.key = m_firstKey;
    m_leaves.push_back(ref);
    m_count = 0;
  }
  // Branch levels over the leaves; returns the root's offset.
  std::uint64_t WriteBranches(Writer& out, std::uint64_t& nextPageBid) {
    std::vector<PageRef> level = std::move(m_leaves);
    std::uint8_t scratch[488];
    std::uint8_t depth = 1;
    while (level.size() > 1 || depth == 1) {
      std::vector<PageRef> up;
      for (std::size_t i = 0; i < level.size(); i += 20) {
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(20, level.size() - i));
        for (std::uint32_t k = 0; k < count; ++k) {
          Put(&scratch[k * 24], level[i + k].key, 8);
          Put(&scratch[k * 24 + 8], level[i + k].bid, 8);
          Put(&scratch[k * 24 + 16], level[i + k].ib, 8);
        }
        PageRef ref = WritePage(out, scratch, count, 24, 20, depth, m_type, nextPageBid);
        ref.key = level[i].key;
        up.push_back(ref);
      }
      level = std::move(up);
      ++depth;
    }
    return level.front().ib;
  }

 private:
  std::uint32_t Capacity() const { return 488 / m_entrySize; }

  std::uint8_t m_type;
  std::uint32_t m_entrySize;
  std::uint8_t m_entries[488] = {};
  std::uint32_t m_count = 0;
  std::uint64_t m_firstKey = 0;
  std::vector<PageRef> m_leaves;
};

}  // namespace detail

// Writes the store at `path` (replacing it) and returns what it holds.
inline StoreFacts WriteLargeStore(const std::string& path, const GeneratorOptions& options) {
  using namespace detail;
  Writer out(path);
  std::vector<std::uint8_t> header(kPage, 0);
  out.Append(header.data(), header.size());
  out.PadTo(kDataStart);

  LeafWriter nodeLeaves(0x81, 32), blockLeaves(0x80, 24);
  std::uint64_t blockCount = 0;
  std::uint64_t nextPageBid = ((options.nodes + 1) << 2) + 0x100000;
  std::vector<std::uint8_t> block(Footprint(options.dataBlockSize), 0);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::vector<std::uint8_t> subnodeBlock(Footprint(kSubnodeBlockSize), 0);

  auto addBlockEntry = [&](std::uint64_t bid, std::uint64_t ib, std::uint32_t cb) {
    Entry e{};
    e.key = bid;
    Put(e.bytes, bid, 8);
    Put(e.bytes + 8, ib, 8);
    Put(e.bytes + 16, cb, 2);
    Put(e.bytes + 18, 2, 2);
    blockLeaves.Add(e);
    ++blockCount;
  };
  auto writeBlock = [&out](std::vector<std::uint8_t>& bytes, std::uint32_t cb, std::uint64_t bid) {
    std::uint8_t* trailer = bytes.data() + bytes.size() - kBlockTrailer;
    Put(trailer, cb, 2);
    Put(trailer + 2, 0, 6);
    Put(trailer + 8, bid, 8);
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
      subnodeBlock[0] = 0x02;
      subnodeBlock[2] = 1;
      Put(subnodeBlock.data() + 8, 0x671, 8);
      Put(subnodeBlock.data() + 16, dataBid, 8);
      addBlockEntry(subBid, writeBlock(subnodeBlock, kSubnodeBlockSize, subBid), kSubnodeBlockSize);
      if (blockLeaves.Full()) blockLeaves.Flush(out, nextPageBid);
    }
    Entry n{};
    n.key = nid;
    Put(n.bytes, nid, 8);
    Put(n.bytes + 8, dataBid, 8);
    Put(n.bytes + 16, subBid, 8);
    Put(n.bytes + 24, 0x8022, 4);  // a folder as parent
    nodeLeaves.Add(n);
    if (nodeLeaves.Full()) nodeLeaves.Flush(out, nextPageBid);
  }
  nodeLeaves.Flush(out, nextPageBid);
  blockLeaves.Flush(out, nextPageBid);

  out.PadTo((out.Position() + kPage - 1) / kPage * kPage);
  const std::uint64_t nbtRoot = nodeLeaves.WriteBranches(out, nextPageBid);
  const std::uint64_t bbtRoot = blockLeaves.WriteBranches(out, nextPageBid);
  const std::uint64_t fileSize = out.Position();

  Put(header.data(), 0x4E444221, 4);  // "!BDN"
  Put(header.data() + 8, 0x4D53, 2);  // "SM"
  Put(header.data() + 10, 23, 2);     // Unicode
  Put(header.data() + 12, 19, 2);
  header[14] = 1;
  header[15] = 1;
  Put(header.data() + 184, fileSize, 8);
  Put(header.data() + 224, nbtRoot, 8);
  Put(header.data() + 240, bbtRoot, 8);
  // The Unicode header reaches past the first 512 bytes (encryption byte at 513).
  std::vector<std::uint8_t> full(564, 0);
  std::memcpy(full.data(), header.data(), kPage);
  full[513] = 1;  // permutation
  out.WriteAt(0, full.data(), full.size());
  out.Flush();
  return StoreFacts{options.nodes, blockCount, fileSize};
}

// Raised whenever the generator lays a store out differently.
constexpr std::uint64_t kLayoutVersion = 2;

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
