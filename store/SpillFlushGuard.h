// Block records taken before a failure stay in the spill file, as they would
// had each been written at once: every loader and scan that adds records
// holds one of these.
#pragma once

#include "store/PstClass.h"

class SpillFlushGuard {
 public:
  explicit SpillFlushGuard(PstClass& store) : m_store(store) {}
  ~SpillFlushGuard() {
    try {
      m_store.FlushSpillRecords();
    } catch (...) {
    }
  }
  SpillFlushGuard(const SpillFlushGuard&) = delete;
  SpillFlushGuard& operator=(const SpillFlushGuard&) = delete;

 private:
  PstClass& m_store;
};
