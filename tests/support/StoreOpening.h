// Store objects opened for tests as the application opens them: the class
// for the format, the file, the header, the spill file; and a test fixture
// whose runs have a folder of their own and the "process running" flag raised.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/AppCore.h"
#include "store/Pst32Class.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// A store object of either class, as the application sets it up.
inline std::unique_ptr<PstClass> NewStore(bool ansi) {
  std::unique_ptr<PstClass> store = ansi ? std::unique_ptr<PstClass>(new Pst32Class) : std::make_unique<PstClass>();
  store->m_nFileType = ansi ? 1 : 2;
  return store;
}

// A store of the class over the file with the encryption choice and progress
// target; nothing read yet.
inline std::unique_ptr<PstClass> OpenStoreOn(const std::string& path, bool ansi, std::uint8_t choice,
                                             HWND progress = nullptr) {
  std::unique_ptr<PstClass> store = NewStore(ansi);
  store->m_nEncryption = choice;
  store->m_hProgressWnd = progress;
  EXPECT_TRUE(store->OpenStoreFile(CString(path))) << path;
  return store;
}

// A fresh spill file for the store's spilled records.
inline void OpenSpill(PstClass& store, const std::filesystem::path& path) {
  EXPECT_TRUE(store.m_spillFile.Open(path.string(), CFile::modeCreate | CFile::modeReadWrite)) << path;
}

// The node's place in the store's node vector, or -1.
inline std::int64_t NodeIndexOf(const PstClass& store, std::uint64_t nid) {
  for (std::size_t i = 0; i < store.m_nodes.size(); ++i) {
    if (store.m_nodes[i].nid == nid) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// A test that runs the store's steps: a folder of its own for files and
// spill files, and the "process running" flag up as a run holds it.
class StoreRunTest : public TempFolderTest {
 protected:
  explicit StoreRunTest(std::string_view prefix) : TempFolderTest(prefix) {}
  void SetUp() override {
    TempFolderTest::SetUp();
    AppCore().SetProcessRunning(1);
  }
  void TearDown() override {
    AppCore().SetProcessRunning(0);
    TempFolderTest::TearDown();
  }
};

}  // namespace testsupport
