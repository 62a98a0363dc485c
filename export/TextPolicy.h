// How an item writer turns a record's texts into the bytes it writes: an ANSI
// store's 8-bit texts go out as stored; a Unicode store's UTF-16 texts go out
// in the ANSI code page or, with the non-English option, in UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CString.h"

class PstClass;

namespace writers {

class TextPolicy {
 public:
  explicit TextPolicy(const PstClass& store);

  // Whether the record's texts are an ANSI store's 8-bit texts, written as stored.
  bool StoredBytes() const { return m_storedBytes; }
  // Whether texts go out as UTF-8 (a Unicode store with the non-English option).
  bool Utf8() const { return m_utf8; }

  // A record text (null: empty) in the output encoding.
  std::string Text(const std::uint8_t* field) const;
  // A record text always in the ANSI code page (an ANSI store's bytes as stored).
  std::string AnsiText(const std::uint8_t* field) const;
  // A text the writer made, in the output encoding.
  std::string Convert(const CString& text) const;
  // What ends a property name before its value: ";CHARSET=utf-8:" for UTF-8, else ":".
  const char* ValueSeparator() const { return m_utf8 ? ";CHARSET=utf-8:" : ":"; }

 private:
  bool m_storedBytes;
  bool m_utf8;
};

// The text with every CR LF replaced by `replacement`.
std::string ReplaceLineBreaks(const std::string& text, const char* replacement);

}  // namespace writers
