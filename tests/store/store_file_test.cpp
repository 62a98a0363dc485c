// Opening a store, reading its header, finding its base offset and telling the
// layouts apart, on hand-made images and on every real sample store.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "platform/AppCore.h"
#include "store/Pst32Class.h"
#include "tests/fixtures/Header.h"
#include "tests/support/StoreOpening.h"

namespace fs = std::filesystem;

namespace {

// Just enough of a store for these steps: the header's magic, version and
// encryption bytes, and the page signature words at chosen places.
struct Image {
  std::vector<std::uint8_t> bytes;

  Image(std::size_t size, std::uint16_t version, std::uint8_t crypt, std::size_t at = 0) : bytes(size, 0) {
    const bool ansi = version == 14 || version == 15;
    Put32(at, 0x4E444221);
    Put16(at + 10, version);
    const std::size_t cryptAt = at + (ansi ? 461 : 513);
    if (cryptAt < bytes.size()) bytes[cryptAt] = crypt;  // a cut header has none
  }
  void Put16(std::size_t pos, std::uint16_t v) {
    bytes.at(pos) = static_cast<std::uint8_t>(v);
    bytes.at(pos + 1) = static_cast<std::uint8_t>(v >> 8);
  }
  void Put32(std::size_t pos, std::uint32_t v) {
    Put16(pos, static_cast<std::uint16_t>(v));
    Put16(pos + 2, static_cast<std::uint16_t>(v >> 16));
  }
  // Gives the header at `at` its CRCs, making it sound.
  void SealHeader(std::size_t at, bool ansi) {
    fixtures::ResealHeaderCrcs(std::span<std::uint8_t>(bytes).subspan(at, ansi ? 512 : 564),
                               ansi ? fixtures::Layout::Ansi : fixtures::Layout::Unicode);
  }
  // The allocation-map, page-map and B-tree page words of the 512-byte layouts.
  void SmallPageWords(std::size_t first, std::uint16_t third = 0x8181) {
    Put16(first, 0x8484);
    Put16(first + 0x200, 0x8383);
    Put16(first + 0x400, third);
  }
  void LargePageWords(std::size_t first) {
    Put16(first, 0x8686);
    Put16(first + 0x1000, 0x8484);
  }
};

class StoreFileTest : public testsupport::StoreRunTest {
 protected:
  StoreFileTest() : StoreRunTest("store_file") {}
  std::string Write(const Image& image, const char* name = "store.ost") {
    const auto path = (m_dir / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    return path;
  }
};

constexpr std::size_t kSmall = 0x10000;
constexpr std::size_t kLarge = 0x500000 + 0x1000;

}  // namespace

TEST_F(StoreFileTest, UnicodeBaseOffsetSearch) {
  struct Case {
    const char* what;
    std::size_t fileSize;
    std::size_t storeStart;      // where the header sits
    std::size_t firstWord;       // where the allocation-map word sits
    std::int64_t expectedBase;
  };
  const Case cases[] = {
      {"in place", kSmall, 0, 0x45F0, 0},
      {"0x200 bytes before the store", kSmall, 0x200, 0x47F0, 0x200},
      {"first 0x100 bytes lost", kSmall, 0, 0x44F0, -0x100},
      {"large file, word at 0x1000", kLarge, 0, 0x1000, -0x35F0},
      {"large file, shifted store", kLarge, 0x400, 0x49F0, 0x400},
  };
  for (const auto& c : cases) {
    Image image(c.fileSize, 23, 1, c.storeStart);
    image.SmallPageWords(c.firstWord);
    PstClass store;
    ASSERT_TRUE(store.OpenStoreFile(Write(image)));
    EXPECT_EQ(store.FindAdjustmentFactor(), c.expectedBase) << c.what;
    EXPECT_EQ(store.m_baseOffset, c.expectedBase) << c.what;
    EXPECT_EQ(store.AdjustOffset(0), static_cast<std::uint64_t>(c.expectedBase)) << c.what;
    EXPECT_EQ(store.GetBaseOffsetSearch(),
              c.expectedBase == 0 && c.firstWord == 0x45F0 ? BaseOffsetSearch::AtExpectedPlace : BaseOffsetSearch::Found)
        << c.what;
  }
}

TEST_F(StoreFileTest, IntactStoreIsNotMistakenForOneStartingAtALaterAllocationMap) {
  // A data block stands where the third page word is looked for; the next
  // allocation map with a page map and a B-tree page after it lies much later.
  Image image(0x200000 + 0x5000, 23, 1);
  image.Put16(0x45F0, 0x8484);
  image.Put16(0x47F0, 0x8383);
  image.SmallPageWords(0x45F0 + 0x1F0000);
  PstClass store;
  ASSERT_TRUE(store.OpenStoreFile(Write(image)));
  EXPECT_EQ(store.FindAdjustmentFactor(), 0);
  EXPECT_EQ(store.GetBaseOffsetSearch(), BaseOffsetSearch::AtExpectedPlace);
}

// Real writers put a data block 0x400 bytes after the first allocation map, so
// the first place where the three page words stand is a later allocation map
// (with a page map after every eighth). A sound header decides first; without
// one, the allocation maps before that match lead back to the first.
TEST_F(StoreFileTest, BaseOfAStoreWhoseFirstAllocationMapIsFollowedByADataBlock) {
  struct Case {
    const char* what;
    std::uint16_t version;
    std::size_t storeStart;
    bool soundHeader;
    bool firstMapZeroed;
    std::int64_t expectedBase;
    BaseOffsetSearch outcome;
  };
  const Case cases[] = {
      {"Unicode, sound header after stray bytes", 23, 0x1000, true, false, 0x1000, BaseOffsetSearch::Found},
      {"Unicode, broken header after stray bytes", 23, 0x1000, false, false, 0x1000, BaseOffsetSearch::Found},
      {"ANSI, sound header after stray bytes", 14, 0x3000, true, false, 0x3000, BaseOffsetSearch::Found},
      {"ANSI, broken header after stray bytes", 14, 0x3000, false, false, 0x3000, BaseOffsetSearch::Found},
      {"Unicode, first map zeroed, sound header in place", 23, 0, true, true, 0, BaseOffsetSearch::AtExpectedPlace},
      {"ANSI, first map zeroed, sound header in place", 15, 0, true, true, 0, BaseOffsetSearch::AtExpectedPlace},
      {"Unicode, first map zeroed, sound header after stray bytes", 23, 0x200, true, true, 0x200,
       BaseOffsetSearch::Found},
  };
  for (const auto& c : cases) {
    const bool ansi = c.version == 14 || c.version == 15;
    const std::size_t first = c.storeStart + (ansi ? 0x45F4 : 0x45F0);
    Image image(c.storeStart + 0x200000 + 0x5000, c.version, 1, c.storeStart);
    for (std::size_t map = 1; map <= 8; ++map) image.Put16(first + map * 0x3E000, 0x8484);
    image.SmallPageWords(first + 8 * 0x3E000);  // the ninth map, a page map and a B-tree page
    if (!c.firstMapZeroed) {
      image.Put16(first, 0x8484);
      image.Put16(first + 0x200, 0x8383);  // and a data block after them
    }
    if (c.soundHeader) image.SealHeader(c.storeStart, ansi);
    std::unique_ptr<PstClass> store(ansi ? new Pst32Class : new PstClass);
    ASSERT_TRUE(store->OpenStoreFile(Write(image)));
    EXPECT_EQ(store->FindAdjustmentFactor(), c.expectedBase) << c.what;
    EXPECT_EQ(store->GetBaseOffsetSearch(), c.outcome) << c.what;
  }
}

// Only a header of the store's own kind with right CRCs counts: a magic with a
// broken CRC earlier in the file, and a header of the other kind, are passed over.
TEST_F(StoreFileTest, OnlyASoundHeaderOfTheStoresKindGivesTheBase) {
  Image image(kSmall + 0x3000, 23, 1, 0x1000);
  image.SealHeader(0x1000, false);
  image.Put32(0x200, 0x4E444221);  // a magic whose CRCs are wrong
  image.Put16(0x200 + 10, 23);
  {
    PstClass store;
    ASSERT_TRUE(store.OpenStoreFile(Write(image)));
    EXPECT_EQ(store.FindAdjustmentFactor(), 0x1000);
    EXPECT_EQ(store.GetBaseOffsetSearch(), BaseOffsetSearch::Found);
  }
  Pst32Class ansi;  // an ANSI store object does not take a Unicode header
  ASSERT_TRUE(ansi.OpenStoreFile(Write(image, "other.ost")));
  EXPECT_EQ(ansi.FindAdjustmentFactor(), 0);
  EXPECT_EQ(ansi.GetBaseOffsetSearch(), BaseOffsetSearch::NotFound);
}

TEST_F(StoreFileTest, NegativeBaseReadsTheHeaderAtFileStart) {
  Image image(kSmall, 23, 2);
  image.SmallPageWords(0x44F0);
  PstClass store;
  ASSERT_TRUE(store.OpenStoreFile(Write(image)));
  EXPECT_EQ(store.FindAdjustmentFactor(), -0x100);
  EXPECT_EQ(store.ReadHeader(1), 1);
  EXPECT_EQ(store.m_nCryptMethod, 1);  // the user's choice replaces the header's byte
  EXPECT_EQ(store.m_header[513], 1);
}

TEST_F(StoreFileTest, LargePageSearchOnlyForTheLargePageChoice) {
  Image image(0x30000, 36, 1);
  image.LargePageWords(0x21FE8);
  image.SmallPageWords(0x45F0 + 0x300);  // a 512-byte pattern elsewhere
  {
    PstClass store;
    store.m_nEncryption = 3;
    ASSERT_TRUE(store.OpenStoreFile(Write(image)));
    EXPECT_EQ(store.FindAdjustmentFactor(), 0);
    EXPECT_EQ(store.GetBaseOffsetSearch(), BaseOffsetSearch::AtExpectedPlace);
  }
  {
    PstClass store;
    store.m_nEncryption = 1;
    ASSERT_TRUE(store.OpenStoreFile(Write(image)));
    EXPECT_EQ(store.FindAdjustmentFactor(), 0x300);
  }
  Image shifted(0x30000, 36, 1);
  shifted.LargePageWords(0x21FE8 + 0x1000);
  PstClass store;
  store.m_nEncryption = 3;
  ASSERT_TRUE(store.OpenStoreFile(Write(shifted)));
  EXPECT_EQ(store.FindAdjustmentFactor(), 0x1000);
}

TEST_F(StoreFileTest, SearchNeverReadsPastItsWindowOrTheFile) {
  // The pattern's last word straddles the end of the in-memory window: no match.
  Image image(kLarge, 23, 1);
  const std::size_t p = 0x4FFBFF;
  image.SmallPageWords(p, 0x8080);
  PstClass store;
  ASSERT_TRUE(store.OpenStoreFile(Write(image)));
  EXPECT_EQ(store.FindAdjustmentFactor(), 0);
  EXPECT_EQ(store.GetBaseOffsetSearch(), BaseOffsetSearch::NotFound);

  // The same at the end of a small file.
  Image tail(0x8000, 23, 1);
  tail.Put16(0x8000 - 0x402, 0x8484);
  tail.Put16(0x8000 - 0x202, 0x8383);
  tail.bytes[0x8000 - 2] = 0x81;
  tail.bytes[0x8000 - 1] = 0x81;
  tail.bytes.pop_back();  // the last word is cut by the end of the file
  PstClass small;
  ASSERT_TRUE(small.OpenStoreFile(Write(tail, "tail.ost")));
  EXPECT_EQ(small.FindAdjustmentFactor(), 0);
  EXPECT_EQ(small.GetBaseOffsetSearch(), BaseOffsetSearch::NotFound);
}

TEST_F(StoreFileTest, AnsiSearchUsesItsOwnPositionsAndStopsWhenAsked) {
  Image image(kSmall, 14, 1, 0x40);
  image.SmallPageWords(0x45F4 + 0x40);
  {
    Pst32Class store;
    ASSERT_TRUE(store.OpenStoreFile(Write(image)));
    EXPECT_EQ(store.FindAdjustmentFactor(), 0x40);
    EXPECT_EQ(store.ReadHeader(2), 1);
    EXPECT_EQ(store.m_ansiHeader[461], 1);  // the ANSI header keeps its own byte
    EXPECT_EQ(store.m_nCryptMethod, 2);
    EXPECT_EQ(store.m_header[513], 2);
  }
  Pst32Class store;
  store.m_baseOffset = 0x77;
  ASSERT_TRUE(store.OpenStoreFile(Write(image)));
  AppCore().SetProcessRunning(0);
  EXPECT_EQ(store.FindAdjustmentFactor(), 0x77);
  EXPECT_EQ(store.GetBaseOffsetSearch(), BaseOffsetSearch::Stopped);
}

TEST_F(StoreFileTest, FailedSearchIsToldApartFromAnOffsetOfZero) {
  PstClass store;  // no file open: every read fails
  EXPECT_EQ(store.FindAdjustmentFactor(), 0);
  EXPECT_EQ(store.GetBaseOffsetSearch(), BaseOffsetSearch::Failed);
  Pst32Class ansi;
  ansi.m_baseOffset = 0x200;
  EXPECT_EQ(ansi.FindAdjustmentFactor(), 0x200);
  EXPECT_EQ(ansi.GetBaseOffsetSearch(), BaseOffsetSearch::Failed);
}

TEST_F(StoreFileTest, ReadHeaderSetsTheLayoutFlag) {
  struct Case { std::uint16_t version; std::uint8_t choice; std::uint8_t before; std::uint8_t after; };
  const Case cases[] = {
      {23, 1, 0, 0}, {23, 3, 0, 1}, {36, 0, 0, 1}, {21, 2, 1, 0}, {14, 1, 1, 1}, {14, 1, 0, 0},
  };
  for (const auto& c : cases) {
    Image image(kSmall, c.version, 0);
    PstClass store;
    store.m_b4KPages = c.before;
    ASSERT_TRUE(store.OpenStoreFile(Write(image)));
    EXPECT_EQ(store.ReadHeader(c.choice), 1);
    EXPECT_EQ(store.m_b4KPages, c.after) << c.version << "/" << int(c.choice);
  }
  Image bad(kSmall, 23, 0);
  bad.bytes[0] = 'X';
  PstClass store;
  ASSERT_TRUE(store.OpenStoreFile(Write(bad)));
  EXPECT_EQ(store.ReadHeader(1), 0);
  EXPECT_EQ(store.IsValidHeader(), 0);
}

TEST_F(StoreFileTest, ShortFileGivesAZeroFilledHeader) {
  Image image(16, 23, 0);
  PstClass store;
  std::memset(store.m_header, 0xAA, sizeof store.m_header);
  ASSERT_TRUE(store.OpenStoreFile(Write(image)));
  EXPECT_EQ(store.IsValidHeader(), 1);
  EXPECT_EQ(store.m_header[513], 0);
  EXPECT_EQ(store.m_header[563], 0);
  EXPECT_EQ(store.DetectFileVersion(), 1);  // version 23, no pages: Unicode by its version
}

TEST_F(StoreFileTest, DetectFileVersion) {
  struct Case {
    const char* what;
    std::uint16_t version;
    std::size_t firstWord;  // 0: no signature words
    int expected;
    std::int64_t base;
  };
  const Case cases[] = {
      {"ANSI 14 in place", 14, 0x45F4, 0, 0},
      {"ANSI 15 in place", 15, 0x45F4, 0, 0},
      {"Unicode in place", 23, 0x45F0, 1, 0},
      {"Unicode header, ANSI positions", 23, 0x45F4, 0, 0},
      {"ANSI lost 0x10 bytes", 14, 0x45E4, 0, -0x10},
      {"Unicode lost 0x10 bytes", 23, 0x45E0, 1, -0x10},
      {"shifted by 0x200", 23, 0x47F0, -1, 0x200},
      {"4 KB layout", 36, 0, 1, 0},
      {"ANSI without pages", 14, 0, 0, 0},
      {"unknown version without pages", 9, 0, -1, 0},
  };
  for (const auto& c : cases) {
    Image image(kSmall, c.version, 1);
    if (c.firstWord) image.SmallPageWords(c.firstWord);
    PstClass store;
    ASSERT_TRUE(store.OpenStoreFile(Write(image)));
    EXPECT_EQ(store.DetectFileVersion(), c.expected) << c.what;
    EXPECT_EQ(store.m_baseOffset, c.base) << c.what;
  }
  Image image(kSmall, 23, 1);
  PstClass store;
  store.m_baseOffset = 5;
  ASSERT_TRUE(store.OpenStoreFile(Write(image)));
  EXPECT_EQ(store.DetectFileVersion(), -1);  // a known base is not searched again
}

TEST_F(StoreFileTest, EncryptionType) {
  Image unicode(kSmall, 23, 2);
  Image large(kSmall, 36, 1);
  Image ansi(kSmall, 14, 1);
  PstClass store;
  ASSERT_TRUE(store.OpenStoreFile(Write(unicode, "u.ost")));
  EXPECT_EQ(store.GetEncryptionType(1), 2);
  EXPECT_EQ(store.GetEncryptionType(2), 4);
  EXPECT_EQ(store.GetEncryptionType(-1), 4);
  ASSERT_TRUE(store.OpenStoreFile(Write(large, "l.ost")));
  EXPECT_EQ(store.GetEncryptionType(1), 3);
  ASSERT_TRUE(store.OpenStoreFile(Write(ansi, "a.ost")));
  EXPECT_EQ(store.GetEncryptionType(0), 1);
  EXPECT_EQ(store.m_nCryptMethod, 1);
  store.CloseStoreFile();
  EXPECT_EQ(store.GetEncryptionType(1), 4);  // a failed read is "undetermined", not an exception
  EXPECT_EQ(store.CloseStoreFile(), 1);
}

TEST_F(StoreFileTest, OpenFailsForAMissingFile) {
  PstClass store;
  EXPECT_FALSE(store.OpenStoreFile((m_dir / "missing.ost").string()));
  EXPECT_FALSE(store.m_storeFile.IsOpen());
}

// Every whole sample store opens at base 0 with a valid header, and detection
// gives the layout its inventory lists.
TEST(RealStoreFileTest, EverySampleIsDetectedAsItsInventorySays) {
  const fs::path root(OSTREC_TESTDATA_DIR);
  std::ifstream inventory(root / "INVENTORY.md");
  ASSERT_TRUE(inventory) << "no inventory at " << root;
  const std::regex row(R"(^\| `([^`]+\.(pst|ost))` \|.*\| (ANSI|Unicode) \(client)");
  AppCore().SetProcessRunning(1);
  int checked = 0;
  for (std::string line; std::getline(inventory, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    const bool ansi = m[3] == "ANSI";
    const std::string path = (root / m[1].str()).string();
    SCOPED_TRACE(path);
    PstClass probe;
    ASSERT_TRUE(probe.OpenStoreFile(path));
    EXPECT_EQ(probe.IsValidHeader(), 1);
    const int version = probe.DetectFileVersion();
    EXPECT_EQ(version, ansi ? 0 : 1);
    EXPECT_EQ(probe.m_baseOffset, 0);
    EXPECT_EQ(probe.GetEncryptionType(version), 1);  // every sample is permutation-encoded

    std::unique_ptr<PstClass> store(ansi ? new Pst32Class : new PstClass);
    ASSERT_TRUE(store->OpenStoreFile(path));
    EXPECT_EQ(store->FindAdjustmentFactor(), 0);
    EXPECT_EQ(store->GetBaseOffsetSearch(), BaseOffsetSearch::AtExpectedPlace);
    EXPECT_EQ(store->ReadHeader(1), 1);
    EXPECT_EQ(store->m_b4KPages, 0);
    ++checked;
  }
  AppCore().SetProcessRunning(0);
  EXPECT_GT(checked, 0);
}
