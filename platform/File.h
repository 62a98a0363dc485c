// File classes in the framework's shape over POSIX descriptors: 64-bit
// offsets, exceptions on access failures, read-only opens that never write.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ByteSource.h"
#include "platform/CString.h"

class CFileException : public std::runtime_error {
 public:
  enum Cause { none = 0, generic, fileNotFound, accessDenied, badSeek, hardIO, endOfFile, diskFull };
  CFileException(Cause cause, int osError, const std::string& path, const std::string& what)
      : std::runtime_error(what), m_cause(cause), m_lOsError(osError), m_strFileName(path) {}
  Cause m_cause;
  int m_lOsError;
  std::string m_strFileName;
};

class CFile : public ByteSource {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareDenyNone = 0x0040,
    modeNoTruncate = 0x2000,
    modeNoFollow = 0x4000,  // a link at the path is refused, never followed
    modeCreate = 0x1000,
    typeBinary = 0x8000,
    // Our own: a file only this user may read (created 0600, an existing one
    // of this user narrowed to 0600), never opened through a link.
    modePrivate = 0x100000,
    // Our own: creates the file and fails when the name exists (EEXIST), so
    // the descriptor that made the file is the one written through. Made 0666
    // like any new file of the user's, so that the umask decides who may read it.
    modeCreateNew = 0x200000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() override;

  // Returns false on failure and fills `error` when given; never throws. The
  // open itself never blocks (a FIFO without a writer, a device), and a file
  // opened only for reading must be a regular file, so that reads end.
  bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
  bool Open(const CString& path, unsigned flags, CFileException* error = nullptr) {
    return Open(path.ToUtf8(), flags, error);
  }
  bool IsOpen() const { return m_fd >= 0; }
  void Close();   // throws when closing reports an error
  void Abort();   // closes and ignores errors

  // Reads up to `count` bytes at the current position; returns the number read
  // (short only at the end of the file). Throws on an I/O error.
  std::uint64_t Read(void* buffer, std::uint64_t count);
  // Reads exactly `count` bytes at `offset` without moving the file position;
  // bytes beyond the end are zero-filled and the number actually read is returned.
  std::uint64_t ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) override;
  void Write(const void* buffer, std::uint64_t count);
  std::uint64_t Seek(std::int64_t offset, SeekPosition from);
  std::uint64_t SeekToBegin() { return Seek(0, begin); }
  std::uint64_t SeekToEnd() { return Seek(0, end); }
  std::uint64_t GetPosition() const;
  std::uint64_t GetLength() const override;
  void SetLength(std::uint64_t length);
  void Flush();
  const std::string& GetFilePath() const { return m_path; }

 private:
  [[noreturn]] void Throw(int osError, const char* what) const;
  int m_fd = -1;
  std::string m_path;
};

// A text file of UTF-16LE lines (the log and report formats write that).
class CStdioFile : public CFile {
 public:
  // Writes the text's UTF-16LE code units as they are; "\n" is not translated.
  void WriteString(const CString& text);
};
