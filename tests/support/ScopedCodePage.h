// The ANSI code page for one scope: set (or only kept) on entry, the previous
// one restored on exit, whichever way the scope ends.
#pragma once

#include "platform/CodePage.h"

namespace testsupport {

class ScopedCodePage {
 public:
  // Keeps the current code page; the scope may change it freely.
  ScopedCodePage() : m_previous(GetAnsiCodePage()) {}
  explicit ScopedCodePage(UINT codePage) : m_previous(GetAnsiCodePage()) { SetAnsiCodePage(codePage); }
  ~ScopedCodePage() { SetAnsiCodePage(m_previous); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  UINT m_previous;
};

}  // namespace testsupport
