// The window through which the page scan, the missing-block search and the
// byte scan read the store file: one buffer for the whole scan, filled by one
// large read whenever the bytes wanted at a position are not all in it, so
// that a scan reads the file front to back in big sequential pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ByteSource.h"

// Positions a scan works through per fill, and the bytes after them that a
// pattern starting near the end may reach into.
constexpr std::size_t kScanChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kScanOverlapBytes = std::size_t{16} << 10;
// A fill whose read fails is read again in pieces of this size; a piece that
// fails again reads as zeros, so that an unreadable stretch of a damaged disk
// costs the scan only what lies in it.
constexpr std::size_t kScanRetryPieceBytes = 4096;

class ScanWindow {
 public:
  ScanWindow(ByteSource& file, std::uint64_t fileLength);

  // Makes the bytes [position, position + reach) available, refilling the
  // window from `position` when they are not all in it. Bytes beyond the end
  // of the file read as zeros. `reach` is at most kScanOverlapBytes.
  void Cover(std::uint64_t position, std::size_t reach) {
    if (!m_filled || position < m_start || position - m_start + reach > m_bytes.size()) Fill(position);
  }

  // The first position whose `reach` bytes no longer lie wholly in the window.
  std::uint64_t CoveredEnd(std::size_t reach) const { return m_start + m_bytes.size() - reach + 1; }

  // The byte at an absolute file position that Cover made available.
  const std::uint8_t* At(std::uint64_t position) const { return m_bytes.data() + (position - m_start); }

 private:
  void Fill(std::uint64_t position);
  // Reads `count` bytes at `position` piece by piece; the count.
  std::uint64_t ReadInPieces(std::uint64_t position, std::size_t count);

  ByteSource& m_file;
  std::uint64_t m_fileLength;
  std::vector<std::uint8_t> m_bytes;
  std::uint64_t m_start = 0;
  bool m_filled = false;
};
