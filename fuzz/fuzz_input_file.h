// Fuzz input for the code under test: handed to a store as its bytes, held in
// memory; or put behind a path, in memory too, for inputs read as files of
// their own (a snapshot, say).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteSource.h"
#include "store/PstClass.h"

inline void OpenFuzzInput(PstClass& store, const std::uint8_t* data, std::size_t size) {
  store.OpenStoreSource(std::make_unique<MemoryByteSource>(data, size));
}

class FuzzInputFile {
 public:
  FuzzInputFile(const std::uint8_t* data, std::size_t size) {
    m_fd = memfd_create("fuzz-input", 0);
    if (m_fd < 0) return;
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(m_fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
  }
  ~FuzzInputFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  bool ok() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }

 private:
  int m_fd = -1;
  std::string m_path;
};
