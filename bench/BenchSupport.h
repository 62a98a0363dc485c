// What the benchmarks and their store generators share: the folder a benchmark
// keeps its generated store in, sizes taken from the environment, the process's
// memory, a plain read of a whole file, and the pieces of a 512-byte-page
// Unicode store written front to back with large writes (buffered writer,
// blocks and their trailers, index entries, B-tree pages and branch levels).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchsupport {

// The temporary folder a benchmark keeps its generated store in, between runs.
inline std::filesystem::path BenchDir(const char* name) { return std::filesystem::temp_directory_path() / name; }

// A positive number from the environment (a store's size, say), else `fallback`.
inline double EnvNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  const double value = text ? std::atof(text) : 0;
  return value > 0 ? value : fallback;
}

// A line of /proc/self/status in MiB: VmRSS now, VmHWM the peak so far.
inline double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the whole file front to back in pieces of the buffer's size; the bytes read.
inline std::uint64_t ReadWholeFile(const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::uint64_t total = 0;
  for (ssize_t n; (n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(total))) > 0;) {
    total += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  return total;
}

// ---- writing a 512-byte-page Unicode store ----

constexpr std::uint64_t kPage = 512;
constexpr std::uint64_t kBlockTrailer = 16;
constexpr std::uint64_t kBlockAlign = 64;
constexpr std::uint32_t kPageTail = 488;  // entries fill the bytes before it

inline void Put(std::uint8_t* p, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bytes a block of `stored` bytes takes with its trailer.
inline std::uint64_t Footprint(std::uint64_t stored) {
  return (stored + kBlockTrailer + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
}

// The trailer at the end of a block's footprint: size, no signature or CRC, id.
inline void PutBlockTrailer(std::uint8_t* footprintEnd, std::uint64_t stored, std::uint64_t bid) {
  std::uint8_t* trailer = footprintEnd - kBlockTrailer;
  Put(trailer, stored, 2);
  Put(trailer + 2, 0, 6);
  Put(trailer + 8, bid, 8);
}

// A subnode block (SLBLOCK) of one entry.
inline void PutSubnodeBlock(std::uint8_t* block, std::uint64_t subnodeId, std::uint64_t dataBid) {
  block[0] = 0x02;
  block[2] = 1;
  Put(block + 8, subnodeId, 8);
  Put(block + 16, dataBid, 8);
}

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
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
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
  void PadToPage() { PadTo((Position() + kPage - 1) / kPage * kPage); }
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
  static constexpr std::size_t kChunk = std::size_t{8} << 20;
  int m_fd = -1;
  std::uint64_t m_written = 0;
  std::vector<std::uint8_t> m_buffer;
};

// One index leaf entry and the key it sorts by.
struct Entry {
  std::uint64_t key;
  std::uint8_t bytes[32];
};

inline Entry BlockEntry(std::uint64_t bid, std::uint64_t ib, std::uint64_t stored) {
  Entry e{bid, {}};
  Put(e.bytes, bid, 8);
  Put(e.bytes + 8, ib, 8);
  Put(e.bytes + 16, stored, 2);
  Put(e.bytes + 18, 2, 2);  // references
  return e;
}

inline Entry NodeEntry(std::uint64_t nid, std::uint64_t dataBid, std::uint64_t subnodeBid, std::uint64_t parent) {
  Entry e{nid, {}};
  Put(e.bytes, nid, 8);
  Put(e.bytes + 8, dataBid, 8);
  Put(e.bytes + 16, subnodeBid, 8);
  Put(e.bytes + 24, parent, 4);
  return e;
}

// A written B-tree page: the first key below it, its id and its offset.
struct PageRef {
  std::uint64_t key, bid, ib;
};

// A B-tree page: entries from the start, counts at 488, type twice at 496, page
// id at 504. Takes the next page id; returns the page's reference.
inline PageRef WritePage(Writer& out, std::uint64_t firstKey, const std::uint8_t* entries, std::size_t count,
                         std::size_t entrySize, std::uint8_t level, std::uint8_t type, std::uint64_t& nextPageBid) {
  std::uint8_t page[kPage] = {};
  std::memcpy(page, entries, count * entrySize);
  page[488] = static_cast<std::uint8_t>(count);
  page[489] = static_cast<std::uint8_t>(kPageTail / entrySize);
  page[490] = static_cast<std::uint8_t>(entrySize);
  page[491] = level;
  page[496] = type;
  page[497] = type;
  const PageRef ref{firstKey, nextPageBid, out.Position()};
  nextPageBid += 4;
  Put(page + 504, ref.bid, 8);
  out.Append(page, sizeof page);
  return ref;
}

// Branch levels over the leaves, up to a single root; returns the root's offset.
inline std::uint64_t WriteBranches(Writer& out, std::vector<PageRef> level, std::uint8_t type,
                                   std::uint64_t& nextPageBid) {
  constexpr std::size_t kBranchEntry = 24;
  constexpr std::size_t kPerPage = kPageTail / kBranchEntry;
  std::uint8_t entries[kPageTail];
  std::uint8_t depth = 1;
  while (level.size() > 1 || depth == 1) {
    std::vector<PageRef> up;
    for (std::size_t i = 0; i < level.size(); i += kPerPage) {
      const std::size_t n = std::min(kPerPage, level.size() - i);
      for (std::size_t k = 0; k < n; ++k) {
        Put(entries + k * kBranchEntry, level[i + k].key, 8);
        Put(entries + k * kBranchEntry + 8, level[i + k].bid, 8);
        Put(entries + k * kBranchEntry + 16, level[i + k].ib, 8);
      }
      up.push_back(WritePage(out, level[i].key, entries, n, kBranchEntry, depth, type, nextPageBid));
    }
    level = std::move(up);
    ++depth;
  }
  return level.front().ib;
}

}  // namespace benchsupport
