// The 4 KB-page flag a snapshot load sets is the one the scan of its run left
// on a new store object: the Standard scan by the header's version and the
// setting, the Advanced page scan by the setting, the Unicode class only; the
// Deep scan never sets it.
#include <gtest/gtest.h>

#include <optional>

#include "store/ByteOrder.h"
#include "tests/fixtures/MessageBuilder.h"
#include "tests/store/IndexTestSupport.h"

namespace {

using fixtures::Layout;

// Inbox with one note.
fixtures::BuiltStore BuildStore(Layout layout, std::uint16_t version, std::vector<std::uint8_t> prefix = {}) {
  fixtures::MessageStoreBuilder b({.layout = layout, .version = version, .prefix = std::move(prefix)});
  fixtures::MessageSpec m;
  m.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Hello")};
  b.AddMessage(m, b.AddFolder(u"Inbox"));
  return b.Build();
}

class PageLayoutFlagTest : public indextest::IndexTest {
 protected:
  // The flag the run's scan leaves on a new store object over the file.
  std::uint8_t ScannedFlag(const std::string& path, bool ansi, std::uint32_t mode, std::uint8_t choice) {
    std::unique_ptr<PstClass> store = testsupport::OpenStoreOn(path, ansi, choice);
    if (mode == 1) {
      EXPECT_EQ(store->ReadHeader(choice), 1);
    }
    if (mode == 2) {
      testsupport::OpenSpill(*store, m_dir / ("AdvTmp" + std::to_string(m_spillCount++) + ".txt"));
      store->ScanPagesForIndexes(choice);
    }
    if (mode == 3) store->DeepScanForItems(choice);
    return store->m_b4KPages;
  }
  // The flag a load of the run's snapshot sets on a new store object.
  static std::uint8_t LoadedFlag(const std::string& path, bool ansi, std::uint32_t mode, std::uint8_t choice,
                                 std::int64_t baseOffset = 0) {
    std::unique_ptr<PstClass> store = testsupport::OpenStoreOn(path, ansi, choice);
    store->m_baseOffset = baseOffset;
    store->SetPageFlagAsScanned(mode, choice);
    return store->m_b4KPages;
  }
};

// What a load sets: the header's version only where a Standard scan read it.
TEST_F(PageLayoutFlagTest, TheLoadSetsTheFlagAsTheRunsScanDid) {
  struct Case {
    const char* name;
    Layout layout;
    std::uint16_t version;  // 0: the layout's own
    std::uint32_t mode;
    std::uint8_t choice;
    std::uint8_t flag;
  };
  const Case cases[] = {
      {"4 KB pages, Standard, setting 0", Layout::Unicode4K, 0, 1, 0, 1},
      {"4 KB pages, Standard, setting 1", Layout::Unicode4K, 0, 1, 1, 1},
      {"4 KB pages, Advanced, setting 0", Layout::Unicode4K, 0, 2, 0, 0},
      {"4 KB pages, Advanced, setting 3", Layout::Unicode4K, 0, 2, 3, 1},
      {"4 KB pages saying version 23, Standard, setting 0", Layout::Unicode4K, 23, 1, 0, 0},
      {"4 KB pages saying version 23, Standard, setting 3", Layout::Unicode4K, 23, 1, 3, 1},
      {"Unicode, Standard, setting 3", Layout::Unicode, 0, 1, 3, 1},
      {"Unicode, Standard, setting 1", Layout::Unicode, 0, 1, 1, 0},
      {"Unicode, Deep, setting 3", Layout::Unicode, 0, 3, 3, 0},
      {"Unicode, unknown mode, setting 3", Layout::Unicode, 0, 9, 3, 1},
      {"ANSI, Standard, setting 3", Layout::Ansi, 0, 1, 3, 0},
      {"ANSI, Advanced, setting 3", Layout::Ansi, 0, 2, 3, 0},
      {"ANSI saying version 36, Standard, setting 0", Layout::Ansi, 36, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteImage(BuildStore(c.layout, c.version).image, "flag.ost");
    EXPECT_EQ(LoadedFlag(path, c.layout == Layout::Ansi, c.mode, c.choice), c.flag);
  }
}

// Every class, header version, mode and setting: the load and the scan agree.
TEST_F(PageLayoutFlagTest, TheLoadAgreesWithEveryScan) {
  for (const Layout layout : {Layout::Ansi, Layout::Unicode, Layout::Unicode4K}) {
    for (const std::optional<std::uint16_t> version :
         {std::optional<std::uint16_t>(), std::optional<std::uint16_t>(0), std::optional<std::uint16_t>(20),
          std::optional<std::uint16_t>(23), std::optional<std::uint16_t>(36)}) {
      fixtures::BuiltStore built = BuildStore(layout, 0);
      if (version) PutLe16(built.image.data() + built.storeOffset + storelayout::kVersionOffset, *version);
      const std::string path = WriteImage(built.image, "agree.ost");
      for (const std::uint32_t mode : {1u, 2u, 3u}) {
        for (const std::uint8_t choice : {0, 1, 2, 3}) {
          SCOPED_TRACE(std::string(fixtures::LayoutName(layout)) + " version " +
                       (version ? std::to_string(*version) : "own") + " mode " + std::to_string(mode) + " setting " +
                       std::to_string(choice));
          const bool ansi = layout == Layout::Ansi;
          EXPECT_EQ(LoadedFlag(path, ansi, mode, choice), ScannedFlag(path, ansi, mode, choice));
        }
      }
    }
  }
}

// The header is read at the recorded base offset; where none with the magic
// stands there, the setting is all there is to go by.
TEST_F(PageLayoutFlagTest, TheHeaderIsReadAtTheRecordedBaseOffset) {
  const fixtures::BuiltStore shifted = BuildStore(Layout::Unicode4K, 0, std::vector<std::uint8_t>(0x200, 0x5A));
  const std::string path = WriteImage(shifted.image, "shifted.ost");
  EXPECT_EQ(LoadedFlag(path, false, 1, 0, 0x200), 1);
  EXPECT_EQ(LoadedFlag(path, false, 1, 0, 0), 0);
  EXPECT_EQ(LoadedFlag(path, false, 1, 3, 0), 1);
  // A base below 0 reads the header at the file's start, as the scan does.
  const std::string plain = WriteImage(BuildStore(Layout::Unicode4K, 0).image, "plain.ost");
  EXPECT_EQ(LoadedFlag(plain, false, 1, 0, -0x100), 1);
}

}  // namespace
