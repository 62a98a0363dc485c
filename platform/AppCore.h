// What the core reads of the application object: the busy flag that every
// long loop polls, and the mail-body option. The application object derives
// from this class and registers itself; tests use the default instance.
#pragma once

#include <atomic>

class CVantrelAppCore {
 public:
  virtual ~CVantrelAppCore() = default;

  // Non-zero while a long operation runs; 0 when none runs or a stop was asked.
  int GetProcessRunning() const { return m_bProcessRunning.load(std::memory_order_acquire); }
  void SetProcessRunning(int value) {
    if (m_bProcessRunning.exchange(value, std::memory_order_acq_rel) == 0 && value != 0) {
      m_nRunNumber.fetch_add(1, std::memory_order_acq_rel);
    }
  }
  // Counts the starts of long operations (the flag going from 0 to set), so a
  // late answer can tell whether the operation it was about is still the one
  // running.
  unsigned GetRunNumber() const { return m_nRunNumber.load(std::memory_order_acquire); }

  int GetMailBodyOption() const { return m_nMailBodyOption.load(std::memory_order_relaxed); }
  void SetMailBodyOption(int value) { m_nMailBodyOption.store(value, std::memory_order_relaxed); }

 protected:
  std::atomic<int> m_bProcessRunning{0};
  std::atomic<unsigned> m_nRunNumber{0};
  std::atomic<int> m_nMailBodyOption{0};
};

// The registered application object, or a process-wide default one.
CVantrelAppCore& AppCore();
// Registers `app` (nullptr returns to the default); the caller keeps ownership.
void SetAppCore(CVantrelAppCore* app);
