#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

CFile::~CFile() {
  if (m_fd >= 0) ::close(m_fd);
}

namespace {

void SetOpenError(CFileException* error, int osError, const std::string& path, const char* what) {
  if (error == nullptr) return;
  const CFileException::Cause cause = osError == ENOENT ? CFileException::fileNotFound
                                    : osError == EACCES || osError == EISDIR || osError == ELOOP
                                        ? CFileException::accessDenied
                                        : CFileException::generic;
  *error = CFileException(cause, osError, path, what != nullptr ? what : std::strerror(osError));
}

}  // namespace

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
  Abort();
  const bool readOnly = !(flags & (modeReadWrite | modeWrite | modeCreate | modeCreateNew));
  const bool isPrivate = (flags & modePrivate) != 0;
  int oflags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (flags & modeReadWrite) {
    oflags |= O_RDWR;
  } else if (flags & modeWrite) {
    oflags |= O_WRONLY;
  } else {
    oflags |= O_RDONLY;
  }
  if (flags & modeCreate) {
    oflags |= O_CREAT;
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
  }
  if (flags & modeCreateNew) oflags |= O_CREAT | O_EXCL;
  if (flags & modeNoFollow) oflags |= O_NOFOLLOW;
  if (isPrivate) oflags |= O_NOFOLLOW;
  if (readOnly) {
    // Something that is not a file is refused before it is opened at all.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
      SetOpenError(error, S_ISDIR(before.st_mode) ? EISDIR : EINVAL, path, "not a regular file");
      return false;
    }
  }
  const mode_t createMode = isPrivate ? 0600 : (flags & modeCreateNew) ? 0666 : 0644;
  const int fd = ::open(path.c_str(), oflags, createMode);
  if (fd < 0) {
    SetOpenError(error, errno, path, nullptr);
    return false;
  }
  // What was opened decides, whatever the path pointed to before.
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  const char* refusal = nullptr;
  if (!statted) {
    refusal = "cannot be examined";
  } else if (S_ISDIR(st.st_mode)) {
    refusal = "is a directory";
  } else if (readOnly && !S_ISREG(st.st_mode)) {
    refusal = "not a regular file";
  } else if (isPrivate && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
                           ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0))) {
    refusal = "not a private file of this user";
  }
  if (refusal == nullptr) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) refusal = "cannot be made blocking";
  }
  if (refusal != nullptr) {
    ::close(fd);
    SetOpenError(error, statted && S_ISDIR(st.st_mode) ? EISDIR : EACCES, path, refusal);
    return false;
  }
  m_fd = fd;
  m_path = path;
  return true;
}

void CFile::Close() {
  if (m_fd < 0) return;
  int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) Throw(errno, "close");
}

void CFile::Abort() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void CFile::Throw(int osError, const char* what) const {
  CFileException::Cause cause = osError == EBADF ? CFileException::generic
                              : osError == ENOSPC ? CFileException::diskFull
                              : osError == EINVAL ? CFileException::badSeek
                                                  : CFileException::hardIO;
  throw CFileException(cause, osError, m_path, std::string(what) + ": " + std::strerror(osError));
}

std::uint64_t CFile::Read(void* buffer, std::uint64_t count) {
  if (m_fd < 0) Throw(EBADF, "read");
  auto* out = static_cast<char*>(buffer);
  std::uint64_t done = 0;
  while (done < count) {
    ssize_t n = ::read(m_fd, out + done, static_cast<std::size_t>(std::min<std::uint64_t>(count - done, 1u << 30)));
    if (n < 0) {
      if (errno == EINTR) continue;
      Throw(errno, "read");
    }
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  return done;
}

std::uint64_t CFile::ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) {
  if (m_fd < 0) Throw(EBADF, "read");
  auto* out = static_cast<char*>(buffer);
  std::uint64_t done = 0;
  if (offset <= static_cast<std::uint64_t>(INT64_MAX)) {
    while (done < count) {
      ssize_t n = ::pread(m_fd, out + done, static_cast<std::size_t>(std::min<std::uint64_t>(count - done, 1u << 30)),
                          static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        Throw(errno, "read");
      }
      if (n == 0) break;
      done += static_cast<std::uint64_t>(n);
    }
  }
  if (done < count) std::memset(out + done, 0, static_cast<std::size_t>(count - done));
  return done;
}

void CFile::Write(const void* buffer, std::uint64_t count) {
  if (m_fd < 0) Throw(EBADF, "write");
  const auto* in = static_cast<const char*>(buffer);
  std::uint64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(m_fd, in + done, static_cast<std::size_t>(std::min<std::uint64_t>(count - done, 1u << 30)));
    if (n < 0) {
      if (errno == EINTR) continue;
      Throw(errno, "write");
    }
    done += static_cast<std::uint64_t>(n);
  }
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
  if (m_fd < 0) Throw(EBADF, "seek");
  int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  if (pos < 0) Throw(errno, "seek");
  return static_cast<std::uint64_t>(pos);
}

std::uint64_t CFile::GetPosition() const {
  if (m_fd < 0) Throw(EBADF, "seek");
  off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
  if (pos < 0) Throw(errno, "seek");
  return static_cast<std::uint64_t>(pos);
}

std::uint64_t CFile::GetLength() const {
  if (m_fd < 0) Throw(EBADF, "stat");
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) Throw(errno, "stat");
  return static_cast<std::uint64_t>(st.st_size);
}

void CFile::SetLength(std::uint64_t length) {
  if (m_fd < 0) Throw(EBADF, "truncate");
  if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) Throw(errno, "truncate");
}

void CFile::Flush() {
  if (m_fd < 0) return;
  if (::fsync(m_fd) != 0 && errno != EINVAL) Throw(errno, "flush");
}

void CStdioFile::WriteString(const CString& text) {
  std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) * 2);
  for (int i = 0; i < text.GetLength(); ++i) {
    bytes[2 * i] = static_cast<char>(text.GetAt(i) & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text.GetAt(i) >> 8);
  }
  Write(bytes.data(), bytes.size());
}
