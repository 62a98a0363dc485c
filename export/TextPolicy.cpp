#include "export/TextPolicy.h"

#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "store/PstClass.h"

namespace writers {

TextPolicy::TextPolicy(const PstClass& store)
    : m_storedBytes(HoldsAnsiTexts(store)), m_utf8(!m_storedBytes && store.m_bNonEnglish != 0) {}

std::string TextPolicy::Text(const std::uint8_t* field) const {
  if (m_storedBytes) return RecordBytes(field);
  return m_utf8 ? RecordTextUtf8(field) : RecordTextAnsi(field);
}

std::string TextPolicy::AnsiText(const std::uint8_t* field) const {
  return m_storedBytes ? RecordBytes(field) : RecordTextAnsi(field);
}

std::string TextPolicy::Convert(const CString& text) const { return m_utf8 ? text.ToUtf8() : CStringToAnsi(text); }

std::string ReplaceLineBreaks(const std::string& text, const char* replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += replacement;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace writers
