// Temporary folders for tests: one per running test, named for it and for the
// process, or one of a unique name; each removed with its contents.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

// The folder of the running test: `ostrec_<prefix>_<pid>_<suite>_<test>` under
// the system's temporary path (a parameterised name's '/' made '_').
inline std::filesystem::path CurrentTestFolderPath(std::string_view prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : std::string("outside");
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return std::filesystem::temp_directory_path() /
         ("ostrec_" + std::string(prefix) + "_" + std::to_string(::getpid()) + "_" + name);
}

inline void RemoveFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// A fresh folder of a unique name, removed with its contents.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "ostrec") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    else ADD_FAILURE() << "no temporary folder at " << pattern;
  }
  ~TempFolder() {
    if (!m_path.empty()) RemoveFolder(m_path);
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

// A test with a folder of its own in `m_dir`: emptied of any leftover before
// the test, removed after it.
class TempFolderTest : public ::testing::Test {
 protected:
  explicit TempFolderTest(std::string_view prefix = "test") : m_prefix(prefix) {}
  void SetUp() override {
    m_dir = CurrentTestFolderPath(m_prefix);
    RemoveFolder(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { RemoveFolder(m_dir); }

  std::filesystem::path m_dir;

 private:
  std::string m_prefix;
};

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
