// Guards against a second running instance of the same user: a lock file of
// that user takes the place of a named mutex. Each user has their own lock (and
// their own temporary folder), so one user's instance never refuses another's,
// nor can another user's file hold the lock. The lock goes with the process,
// also when it ends abnormally.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/Types.h"

constexpr const char* kSingleInstanceGuardName = "Global\\{TAMREXOSTRECV17_EXE_RUNNING1}";
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

class SingleInstanceGuard {
 public:
  // `directory` empty means this user's own lock path (UserLockPath).
  explicit SingleInstanceGuard(const CString& name, const std::string& directory = std::string());
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  BOOL IsAlreadyRunning() const { return m_dwLastError == ERROR_ALREADY_EXISTS; }
  const std::string& GetLockPath() const { return m_strLockPath; }

  DWORD m_dwLastError = 0;
  int m_hMutex = -1;  // the open lock file; -1 once closed

 private:
  std::string m_strLockPath;
};

// The lock file's name for a guard name: the part after the name space, with
// every character that is not safe in a file name replaced by '_'.
std::string LockFileNameForGuard(const CString& name);

// This user's lock file for a guard name: in $XDG_RUNTIME_DIR when that is
// this user's private folder, else in the system's temporary folder; the user
// id is part of the name in either place.
std::string UserLockPath(const CString& name);
