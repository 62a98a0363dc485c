// A function that tests put in place of a call to the desktop (a message box,
// a dialog, a browser): set and read under a lock, since workers call too.
// Empty means the real call.
#pragma once

#include <mutex>
#include <utility>

template <typename Hook>
class HookSlot {
 public:
  // Puts `hook` in place and returns the one it replaces.
  Hook Set(Hook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::swap(m_hook, hook);
    return hook;
  }
  Hook Get() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hook;
  }

 private:
  mutable std::mutex m_mutex;
  Hook m_hook;
};
