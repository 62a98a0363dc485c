// Hand-made message records of an ANSI store for the writer tests: 8-bit texts
// with two zero bytes behind, UTF-16 attachment names, FILETIMEs; every buffer
// is malloc'd so that PstClass::FreeMessageRecord releases it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/FileTime.h"
#include "store/MessageRecord.h"
#include "store/PstClass.h"
#include "tests/store/MessageTestSupport.h"

namespace ansitest {

inline std::uint8_t* Text8(std::string_view text) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(text.size() + 2, 1));
  std::memcpy(p, text.data(), text.size());
  return p;
}

inline std::uint8_t* Utf16(std::u16string_view text) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(text.size() * 2 + 2, 1));
  for (std::size_t i = 0; i < text.size(); ++i) {
    p[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    p[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return p;
}

inline std::uint8_t* Bytes(const void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(size + 2, 1));
  if (size) std::memcpy(p, data, size);
  return p;
}

inline std::uint8_t* FileTime(std::uint64_t value) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(8, 1));
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return p;
}

// A FILETIME of a UTC calendar time.
inline std::uint64_t UtcFileTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return UnixSecondsToFileTime(static_cast<std::int64_t>(timegm(&tm)));
}

using msgtest::Record;
using msgtest::ScopedTimeZone;

inline Record NewMail(std::int32_t kind = itemkind::kMail) {
  Record r(new MessageRecord());
  r->kind = kind;
  r->envelope = new MessageEnvelope();
  return r;
}

inline void SetBody(MessageEnvelope& env, std::string_view body) {
  std::free(env.body);
  env.body = Text8(body);
  env.bodySize = body.size();
}

inline void SetHtml(MessageEnvelope& env, std::string_view html) {
  std::free(env.html);
  env.html = Text8(html);
  env.htmlSize = html.size();
}

// An attachment whose bytes the record holds itself, as stored, appended to the list.
inline AttachmentRecord& AddAttachment(MessageRecord& record, std::string_view data) {
  auto* a = new AttachmentRecord();
  a->data = Bytes(data.data(), data.size());
  a->dataSize = data.size();
  a->dataLength = a->dataSize;
  a->blockId = kAttachmentDataInRecord;
  AttachmentRecord** tail = &record.attachments;
  while (*tail) tail = &(*tail)->next;
  *tail = a;
  return *a;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary path, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ansiwriterXXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }
  // Every entry of the folder, by name.
  std::size_t Count() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_path),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path m_path;
};

// ISO-8859-1 as the ANSI code page for a test, so that every byte converts both ways.
class ScopedLatin1 {
 public:
  ScopedLatin1() : m_previous(GetAnsiCodePage()) { SetAnsiCodePage(28591); }
  ~ScopedLatin1() { SetAnsiCodePage(m_previous); }
  ScopedLatin1(const ScopedLatin1&) = delete;
  ScopedLatin1& operator=(const ScopedLatin1&) = delete;

 private:
  UINT m_previous;
};

}  // namespace ansitest
