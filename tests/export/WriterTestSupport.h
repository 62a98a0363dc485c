// What the writer tests share: hand-made records whose buffers the store's
// release frees, a temporary folder, file reading and a time-zone scope.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/AppCore.h"
#include "store/PstClass.h"
#include "tests/ScopedTimeZone.h"

namespace writertest {

namespace fs = std::filesystem;

// A malloc'd UTF-16LE copy with a zero character behind, as records hold texts.
inline std::uint8_t* U16(std::u16string_view text) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(text.size() * 2 + 2, 1));
  for (std::size_t i = 0; i < text.size(); ++i) {
    p[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    p[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return p;
}
// A malloc'd copy of bytes with two zero bytes behind.
inline std::uint8_t* Bytes(std::string_view bytes) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(bytes.size() + 2, 1));
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}
inline std::uint8_t* Time(std::uint64_t fileTime) {
  auto* p = static_cast<std::uint8_t*>(std::malloc(8));
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(fileTime >> (8 * i));
  return p;
}
// A FILETIME of a UTC calendar time.
inline std::uint64_t FileTimeUtc(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  const std::int64_t seconds = ::timegm(&tm);
  return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

struct RecordDeleter {
  void operator()(MessageRecord* r) const { PstClass::FreeMessageRecord(r); }
};
using Record = std::unique_ptr<MessageRecord, RecordDeleter>;

inline Record NewMail() {
  Record r(new MessageRecord());
  r->kind = itemkind::kMail;
  r->envelope = new MessageEnvelope();
  return r;
}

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
inline void Append(MessageRecord& item, AttachmentRecord* a) {
  AttachmentRecord** slot = &item.attachments;
  while (*slot) slot = &(*slot)->next;
  *slot = a;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using ::ScopedTimeZone;

// A fresh folder per test, removed afterwards; the mail-body option restored.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    m_dir = fs::temp_directory_path() / ("ostrec_export_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_mailBodyOption = AppCore().GetMailBodyOption();
  }
  void TearDown() override {
    AppCore().SetMailBodyOption(m_mailBodyOption);
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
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

  fs::path m_dir;
  int m_mailBodyOption = 0;
};

}  // namespace writertest

namespace writertest {

// What Python's standard email package finds in a message file, one fact per
// line (see tests/mime/email_dump.py); empty with a failure when it cannot run.
inline std::string DumpWithPython(const fs::path& message) {
  const fs::path script = fs::path(MIME_TEST_DIR) / "email_dump.py";
  const fs::path out = fs::path(message.string() + ".dump");
  const std::string command = "python3 '" + script.string() + "' '" + message.string() + "' > '" + out.string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  std::string dump = ReadFile(out);
  fs::remove(out);
  EXPECT_EQ(status, 0) << dump;
  return dump;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

}  // namespace writertest
