#include "app/SingleInstanceGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/TempFolder.h"

std::string LockFileNameForGuard(const CString& name) {
  std::string text = name.ToUtf8();
  if (const auto slash = text.rfind('\\'); slash != std::string::npos) text = text.substr(slash + 1);
  std::string file;
  for (char c : text) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.' || c == '{' || c == '}';
    file += safe ? c : '_';
  }
  if (file.empty() || file == "." || file == "..") file = "instance";
  return file + ".lock";
}

namespace {

// The runtime folder counts only when it is this user's and no one else may
// write in it; anything else could let another user hold the lock.
bool IsPrivateFolderOfThisUser(const char* path) {
  if (path == nullptr || path[0] != '/') return false;
  struct stat st {};
  if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// Opens the lock file without following a link and without blocking on a
// planted FIFO. An existing file is opened without O_CREAT, which the kernel's
// protection of sticky folders would refuse for a file of another user.
int OpenLockFile(const std::string& path) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path.c_str(), kFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string UserLockPath(const CString& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = IsPrivateFolderOfThisUser(runtime) ? std::string(runtime) : SystemTempPath();
  if (folder.back() != '/') folder += '/';
  std::string file = LockFileNameForGuard(name);
  file.insert(file.size() - std::strlen(".lock"), "." + std::to_string(geteuid()));
  return folder + file;
}

SingleInstanceGuard::SingleInstanceGuard(const CString& name, const std::string& directory) {
  if (directory.empty()) {
    m_strLockPath = UserLockPath(name);
  } else {
    m_strLockPath = directory.back() == '/' ? directory : directory + '/';
    m_strLockPath += LockFileNameForGuard(name);
  }

  const int fd = OpenLockFile(m_strLockPath);
  if (fd < 0) return;  // no guard to be had: the start goes on, as with a failed mutex
  // Only this user's own file guards: one planted by another user would let
  // them refuse every start.
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return;
  }
  m_hMutex = fd;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) m_dwLastError = ERROR_ALREADY_EXISTS;
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (m_hMutex >= 0) {
    close(m_hMutex);
    m_hMutex = -1;
  }
}
