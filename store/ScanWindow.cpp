#include "store/ScanWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"

ScanWindow::ScanWindow(ByteSource& file, std::uint64_t fileLength)
    : m_file(file),
      m_fileLength(fileLength),
      // A small file needs no more than itself and the reach past its end.
      m_bytes(static_cast<std::size_t>(std::min<std::uint64_t>(kScanChunkBytes, fileLength)) + kScanOverlapBytes) {}

void ScanWindow::Fill(std::uint64_t position) {
  m_start = position;
  m_filled = true;
  // Only what the file holds is read; the rest of the window stays zero.
  const std::uint64_t inFile = position < m_fileLength ? m_fileLength - position : 0;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(inFile, m_bytes.size()));
  std::uint64_t got = 0;
  try {
    got = count ? m_file.ReadAt(position, m_bytes.data(), count) : 0;
  } catch (const CFileException&) {
    got = ReadInPieces(position, count);
  }
  std::memset(m_bytes.data() + got, 0, m_bytes.size() - static_cast<std::size_t>(got));
}

std::uint64_t ScanWindow::ReadInPieces(std::uint64_t position, std::size_t count) {
  for (std::size_t done = 0; done < count; done += kScanRetryPieceBytes) {
    const std::size_t piece = std::min(kScanRetryPieceBytes, count - done);
    try {
      m_file.ReadAt(position + done, m_bytes.data() + done, piece);
    } catch (const CFileException&) {
      std::memset(m_bytes.data() + done, 0, piece);
    }
  }
  return count;
}
