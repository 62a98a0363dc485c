// What the writer tests share: hand-made records whose buffers the store's
// release frees, a temporary folder, file reading and a time-zone scope.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AppCore.h"
#include "store/PstClass.h"
#include "tests/ScopedTimeZone.h"
#include "tests/support/PythonEmail.h"
#include "tests/support/RecordBuffers.h"
#include "tests/support/TempFolder.h"

namespace writertest {

namespace fs = std::filesystem;

// A malloc'd UTF-16LE copy with a zero character behind, as records hold texts.
inline std::uint8_t* U16(std::u16string_view text) { return testsupport::MallocUtf16(text); }
// A malloc'd copy of bytes with two zero bytes behind.
inline std::uint8_t* Bytes(std::string_view bytes) { return testsupport::MallocBytes(bytes); }
inline std::uint8_t* Time(std::uint64_t fileTime) { return testsupport::MallocFileTime(fileTime); }
// A FILETIME of a UTC calendar time.
using testsupport::FileTimeUtc;

using testsupport::Record;
using testsupport::RecordDeleter;

using testsupport::NewMail;

// An attachment with its data held in the record.
inline AttachmentRecord* InlineAttachment(std::u16string_view name, std::string_view data) {
  auto* a = new AttachmentRecord();
  if (!name.empty()) a->longFileName = U16(name);
  a->data = Bytes(data);
  a->dataSize = data.size();
  a->dataLength = a->dataSize;
  a->blockId = kAttachmentDataInRecord;
  return a;
}
// Appends to the end of the item's list (the list order is the part order).
inline void Append(MessageRecord& item, AttachmentRecord* a) { testsupport::AppendAttachment(item, a); }

using testsupport::ReadFile;

using ::ScopedTimeZone;

// A fresh folder per test, removed afterwards; the mail-body option restored.
class WriterTest : public testsupport::TempFolderTest {
 protected:
  WriterTest() : TempFolderTest("export") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    m_mailBodyOption = AppCore().GetMailBodyOption();
  }
  void TearDown() override {
    AppCore().SetMailBodyOption(m_mailBodyOption);
    TempFolderTest::TearDown();
  }
  CString PathIn(const std::string& name) const { return CString((m_dir / name).string()); }
  std::string Read(const std::string& name) const { return ReadFile(m_dir / name); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  int m_mailBodyOption = 0;
};

}  // namespace writertest

namespace writertest {

// What Python's standard email package finds in a message file, one fact per
// line (see tests/mime/email_dump.py); empty with a failure when it cannot run.
inline std::string DumpWithPython(const fs::path& message) { return testsupport::DumpWithPython(message); }

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using testsupport::Hex;

}  // namespace writertest
