// Hand-made message records of an ANSI store for the writer tests: 8-bit texts
// with two zero bytes behind, UTF-16 attachment names, FILETIMEs; every buffer
// is malloc'd so that PstClass::FreeMessageRecord releases it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "store/MessageRecord.h"
#include "store/PstClass.h"
#include "tests/store/MessageTestSupport.h"
#include "tests/support/RecordBuffers.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempFolder.h"

namespace ansitest {

inline std::uint8_t* Text8(std::string_view text) { return testsupport::MallocBytes(text); }
inline std::uint8_t* Utf16(std::u16string_view text) { return testsupport::MallocUtf16(text); }
inline std::uint8_t* Bytes(const void* data, std::size_t size) { return testsupport::MallocBytes(data, size); }
inline std::uint8_t* FileTime(std::uint64_t value) { return testsupport::MallocFileTime(value); }

// A FILETIME of a UTC calendar time.
inline std::uint64_t UtcFileTime(int year, int month, int day, int hour, int minute, int second) {
  return testsupport::FileTimeUtc(year, month, day, hour, minute, second);
}

using msgtest::Record;
using msgtest::ScopedTimeZone;
using testsupport::NewMail;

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
  return testsupport::AppendAttachment(record, a);
}

using testsupport::ReadFile;

// A fresh folder under the system's temporary path, removed with its contents.
class TempFolder : public testsupport::TempFolder {
 public:
  TempFolder() : testsupport::TempFolder("ansiwriter") {}
};

// ISO-8859-1 as the ANSI code page for a test, so that every byte converts both ways.
class ScopedLatin1 : public testsupport::ScopedCodePage {
 public:
  ScopedLatin1() : ScopedCodePage(28591) {}
};

}  // namespace ansitest
