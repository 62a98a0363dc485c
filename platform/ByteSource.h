// Where the store's bytes come from: the OST file, a buffer in memory (fuzz
// targets), or a source that fails on purpose (I/O-error tests). The store
// reads only through this.
#pragma once

#include <cstdint>
#include <vector>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads exactly `count` bytes at `offset`; bytes beyond the end are
  // zero-filled and the number actually held by the source is returned.
  // Throws CFileException on a read error.
  virtual std::uint64_t ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) = 0;
  virtual std::uint64_t GetLength() const = 0;
};

// Bytes held in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  MemoryByteSource(const std::uint8_t* data, std::size_t size) : m_bytes(data, data + size) {}

  std::uint64_t ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) override;
  std::uint64_t GetLength() const override { return m_bytes.size(); }

 private:
  std::vector<std::uint8_t> m_bytes;
};
