// What the index, block and subnode tests share: a temporary folder, a store
// opened on a file image with both indexes loaded, and a recorder of the
// message boxes the loaders show.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "store/Pst32Class.h"
#include "tests/fixtures/BuiltStore.h"
#include "tests/fixtures/ByteOrder.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/fixtures/StoreBuilder.h"
#include "tests/support/Noise.h"
#include "tests/support/SampleStores.h"
#include "tests/support/StoreOpening.h"

namespace indextest {

namespace fs = std::filesystem;

inline std::string TestDataPath(const std::string& relative) { return testsupport::SamplePath(relative); }

// A store object over one file; the spill file lives beside it.
struct OpenedStore {
  std::unique_ptr<PstClass> store;
  int nodeResult = -2;
  int blockResult = -2;
};

class IndexTest : public testsupport::StoreRunTest {
 protected:
  IndexTest() : StoreRunTest("index") {}
  void SetUp() override {
    StoreRunTest::SetUp();
    m_previousHandler = SetMessageBoxHandler([this](const CString& text, const CString&, UINT) {
      m_messages.push_back(text.ToUtf8());
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(m_previousHandler);
    StoreRunTest::TearDown();
  }

  std::string WriteImage(const std::vector<std::uint8_t>& image, const std::string& name = "store.ost") {
    const fs::path path = m_dir / name;
    fixtures::WriteImageFile(path, image);
    return path.string();
  }

  // Opens a store of the class for the layout, reads its header with the given
  // encryption choice and opens a fresh spill file; no index is loaded.
  std::unique_ptr<PstClass> Open(const std::string& path, bool ansi, std::uint8_t choice, int spill = 0) {
    std::unique_ptr<PstClass> store = testsupport::OpenStoreOn(path, ansi, choice);
    EXPECT_EQ(store->ReadHeader(choice), 1);
    testsupport::OpenSpill(*store, m_dir / ("stdTmp" + std::to_string(spill) + ".txt"));
    return store;
  }

  OpenedStore Load(const std::string& path, bool ansi, std::uint8_t choice) {
    OpenedStore opened;
    opened.store = Open(path, ansi, choice, m_spillCount++);
    opened.nodeResult = opened.store->LoadNodeBTree();
    opened.blockResult = opened.store->LoadBlockBTree();
    return opened;
  }

  // A builder store written to disk and loaded.
  OpenedStore LoadBuilt(const fixtures::BuiltStore& built) {
    return Load(WriteImage(built.image, "built" + std::to_string(m_spillCount) + ".ost"),
                built.layout == fixtures::Layout::Ansi, ChoiceFor(built));
  }

  static std::uint8_t ChoiceFor(const fixtures::BuiltStore& built) {
    if (built.layout == fixtures::Layout::Unicode4K) return 3;
    // The header's own encryption byte: 461 (ANSI) or 513 (Unicode).
    const std::size_t at = built.storeOffset + (built.layout == fixtures::Layout::Ansi ? 461 : 513);
    return built.image.at(at);
  }

  std::vector<std::string> m_messages;
  int m_spillCount = 0;

 private:
  MessageBoxHandler m_previousHandler;
};

inline std::vector<std::uint8_t> Bytes(std::size_t size, std::uint32_t seed) { return testsupport::Noise(size, seed); }

inline const char* LayoutLabel(fixtures::Layout layout) { return fixtures::LayoutName(layout); }

// Where the fields of a B-tree page stand, per layout, for editing built images.
struct PageFields {
  std::size_t count, level, type, branchEntry, childInEntry, childWidth;
  bool wideCount;
};

inline PageFields FieldsOf(fixtures::Layout layout) {
  switch (layout) {
    case fixtures::Layout::Ansi:
      return {496, 499, 500, 12, 8, 4, false};
    case fixtures::Layout::Unicode:
      return {488, 491, 496, 24, 16, 8, false};
    case fixtures::Layout::Unicode4K:
      break;
  }
  return {4056, 4061, 4072, 24, 16, 8, true};
}

inline void PutLe(std::vector<std::uint8_t>& image, std::uint64_t at, std::uint64_t value, std::size_t width) {
  fixtures::PutLeWidth(image, at, value, width);
}

inline void SetPageCount(fixtures::BuiltStore& built, std::uint64_t ib, std::uint32_t count) {
  const PageFields f = FieldsOf(built.layout);
  PutLe(built.image, built.FileOffset(ib) + f.count, count, f.wideCount ? 2 : 1);
}

inline void SetPageType(fixtures::BuiltStore& built, std::uint64_t ib, std::uint8_t type) {
  built.image.at(built.FileOffset(ib) + FieldsOf(built.layout).type) = type;
}

// Points entry `index` of a branch page at another page (store-relative).
inline void SetBranchChild(fixtures::BuiltStore& built, std::uint64_t ib, std::size_t index, std::uint64_t child) {
  const PageFields f = FieldsOf(built.layout);
  PutLe(built.image, built.FileOffset(ib) + index * f.branchEntry + f.childInEntry, child, f.childWidth);
}

inline std::uint64_t BranchChild(const fixtures::BuiltStore& built, std::uint64_t ib, std::size_t index) {
  const PageFields f = FieldsOf(built.layout);
  return fixtures::GetLeWidth(built.image, built.FileOffset(ib) + index * f.branchEntry + f.childInEntry, f.childWidth);
}

// A builder with `nodes` message nodes, each with a data block of its own.
inline fixtures::BuiltStore BuildWithNodes(fixtures::StoreOptions options, std::size_t nodes) {
  fixtures::StoreBuilder builder(options);
  for (std::size_t i = 0; i < nodes; ++i) {
    const auto data = Bytes(40 + i % 50, static_cast<std::uint32_t>(i));
    const std::uint64_t bid = builder.AddDataBlock(data);
    builder.AddNode({.nid = fixtures::MakeNid(fixtures::NidType::NormalMessage, static_cast<std::uint32_t>(i + 1)),
                     .bidData = bid,
                     .nidParent = fixtures::kNidRootFolder});
  }
  return builder.Build();
}

inline const fixtures::Layout kAllLayouts[] = {fixtures::Layout::Ansi, fixtures::Layout::Unicode,
                                               fixtures::Layout::Unicode4K};

}  // namespace indextest
