// What sets the four index trees (node or block index of an ANSI or a Unicode
// store) apart beyond the page layout: the page type they walk and how each
// refusal is answered — a box with its text or a quiet failure (null) at the
// root, and how a page below the root that is refused affects its parent.
#pragma once

#include <cstdint>

#include "store/BTreePage.h"
#include "store/IndexMessages.h"

struct IndexTreeRule {
  std::uint8_t pageType;           // kNodePageType or kBlockPageType
  const char* rootBeyondFile;      // the root page's tail lies beyond the file
  bool rootTypeChecked;            // a root page of another type is refused ...
  const char* rootOfOtherType;     // ... with this
  const char* rootTooManyEntries;  // a root claiming more entries than a branch page holds; null: not checked
  const char* pageRefused;         // a page below the root (or a leaf root) is refused
  bool quietChildPastEnd;          // a branch entry naming a page past the file's end fails quietly, unread
  int otherTypePage;               // a page of another type below the root: -1 refused, 0 passed over
  bool childFailsParent;           // a refused child refuses its parent too; else it ends the parent's walk
};

inline constexpr IndexTreeRule kUnicodeNodeIndexRule{
    kNodePageType, kCorruptedFileMessage, true, kCorruptedFileMessage, nullptr, kCorruptedFileMessage, true, -1, false};
// The ANSI node index takes a root of any type, but refuses one whose maximum count does not fit.
inline constexpr IndexTreeRule kAnsiNodeIndexRule{
    kNodePageType, kAnsiRootBeyondFileMessage, false, nullptr, kAnsiRootNotAnsiMessage, nullptr, false, -1, false};
inline constexpr IndexTreeRule kUnicodeBlockIndexRule{
    kBlockPageType, nullptr, true, kCorruptedFileMessage, nullptr, kCorruptedFileMessage, false, 0, true};
// The ANSI block index fails without a box of its own.
inline constexpr IndexTreeRule kAnsiBlockIndexRule{
    kBlockPageType, nullptr, true, nullptr, nullptr, nullptr, false, 0, false};
