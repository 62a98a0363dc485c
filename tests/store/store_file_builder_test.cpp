// Base offset, header and detection on whole stores from the store builder:
// every layout, every encryption, with and without bytes before the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/AppCore.h"
#include "store/Pst32Class.h"
#include "tests/support/StoreOpening.h"
#include "tests/fixtures/Damage.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;
using fixtures::Encryption;
using fixtures::Layout;

namespace {

// Builds small stores with the store builder and checks how the store reader finds their base
// offset, reads their header and detects layout and encryption. Each case names a layout, a header
// version, an encryption and how many stray bytes stand before the store. WriteStore turns a case
// into an image holding one node (nid 0x21) with one data block and writes it to a file in the
// test directory. The tests then open that file with the reader class fitting the layout
// (Pst32Class for ANSI, PstClass otherwise) and compare what the reader finds with what the case
// put there.
struct Case {
  Layout layout;
  std::uint16_t version;
  Encryption encryption;
  std::size_t prefix;
};

// Goes into each SCOPED_TRACE, so a failure names the case, for example "v23 enc 1 prefix 512"
// after the layout's name.
std::string Describe(const Case& c) {
  return std::string(fixtures::LayoutName(c.layout)) + " v" + std::to_string(c.version) + " enc " +
         std::to_string(static_cast<int>(c.encryption)) + " prefix " + std::to_string(c.prefix);
}

class StoreFileBuilderTest : public testsupport::StoreRunTest {
 protected:
  StoreFileBuilderTest() : StoreRunTest("store_file_builder") {}
  // When imageOut is given, it receives the built bytes as well, so a caller can change the image
  // and write it again under another name.
  std::string WriteStore(const Case& c, std::vector<std::uint8_t>* imageOut = nullptr) {
    fixtures::StoreOptions options;
    options.layout = c.layout;
    options.version = c.version;
    options.encryption = c.encryption;
    options.prefix.assign(c.prefix, 0x5A);
    fixtures::StoreBuilder builder(options);
    const auto bid = builder.AddDataBlock(fixtures::AsBytes("a block of data"));
    builder.AddNode({.nid = 0x21, .bidData = bid});
    auto image = builder.BuildImage();
    if (imageOut) *imageOut = image;
    // Every call writes to the same store.ost, so the path is only good until the next WriteStore.
    const auto path = m_dir / "store.ost";
    fixtures::WriteImageFile(path, image);
    return path.string();
  }
};

// Prefixes of 0, 0x200 and odd sizes such as 0x1234 and 0x4321 show that the base search is not
// tied to page-sized steps.
const Case kCases[] = {
    {Layout::Ansi, 14, Encryption::None, 0},      {Layout::Ansi, 14, Encryption::Permute, 0x200},
    {Layout::Ansi, 15, Encryption::Cyclic, 0},    {Layout::Ansi, 15, Encryption::Permute, 0x1234},
    {Layout::Unicode, 23, Encryption::None, 0},   {Layout::Unicode, 23, Encryption::Cyclic, 0x200},
    {Layout::Unicode, 23, Encryption::Permute, 0x4321},
    {Layout::Unicode4K, 36, Encryption::None, 0}, {Layout::Unicode4K, 36, Encryption::None, 0x200},
};

}  // namespace

TEST_F(StoreFileBuilderTest, BaseOffsetIsTheBytesBeforeTheStore) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(Describe(c));
    const auto path = WriteStore(c);
    const bool ansi = c.layout == Layout::Ansi;
    std::unique_ptr<PstClass> store(ansi ? new Pst32Class : new PstClass);
    // The 4K layout is opened with choice 3 in place of its case's encryption, and the same value
    // is expected back from detection below.
    store->m_nEncryption = c.layout == Layout::Unicode4K ? 3 : static_cast<int>(c.encryption);
    ASSERT_TRUE(store->OpenStoreFile(path));
    EXPECT_EQ(store->FindAdjustmentFactor(), static_cast<std::int64_t>(c.prefix));
    EXPECT_EQ(store->ReadHeader(static_cast<std::uint8_t>(store->m_nEncryption)), 1);
    EXPECT_EQ(store->m_b4KPages, c.layout == Layout::Unicode4K ? 1 : 0);
    // The base is added to every store offset: with a 0x200 prefix, 0x4400 maps to 0x4600.
    EXPECT_EQ(store->AdjustOffset(0x4400), 0x4400 + c.prefix);
  }
}

TEST_F(StoreFileBuilderTest, DetectionGivesLayoutAndEncryption) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(Describe(c));
    const auto path = WriteStore(c);
    PstClass probe;
    ASSERT_TRUE(probe.OpenStoreFile(path));
    // With a prefix the magic is no longer at file offset 0, so only unshifted stores can be
    // detected in place.
    if (c.prefix == 0) {
      EXPECT_EQ(probe.IsValidHeader(), 1);
      const int version = probe.DetectFileVersion();
      EXPECT_EQ(version, c.layout == Layout::Ansi ? 0 : 1);
      EXPECT_EQ(probe.m_baseOffset, 0);
      // For the 4K layout, 3 is expected whatever encryption the builder was given.
      const std::uint8_t expected = c.layout == Layout::Unicode4K ? 3 : static_cast<std::uint8_t>(c.encryption);
      EXPECT_EQ(probe.GetEncryptionType(version), expected);
    } else {
      // No magic at the file's start: undetermined, and the file is not searched.
      EXPECT_EQ(probe.IsValidHeader(), 0);
      EXPECT_EQ(probe.DetectFileVersion(), -1);
    }
  }
}

TEST_F(StoreFileBuilderTest, StoreThatLostItsFirstBytes) {
  for (Layout layout : {Layout::Ansi, Layout::Unicode}) {
    SCOPED_TRACE(fixtures::LayoutName(layout));
    std::vector<std::uint8_t> image;
    WriteStore({layout, 0, Encryption::Permute, 0}, &image);
    // Cutting 0x100 bytes off the front moves every page 0x100 bytes earlier, so the base comes
    // out negative, -0x100.
    fixtures::DropFront(image, 0x100);
    const auto path = m_dir / "cut.ost";
    fixtures::WriteImageFile(path, image);
    std::unique_ptr<PstClass> store(layout == Layout::Ansi ? new Pst32Class : new PstClass);
    ASSERT_TRUE(store->OpenStoreFile(path.string()));
    EXPECT_EQ(store->FindAdjustmentFactor(), -0x100);
    EXPECT_EQ(store->ReadHeader(1), 0);  // the header itself is gone
  }
}

// A header whose CRCs are broken still has its magic and version, and these alone are enough to
// accept it and tell ANSI (0) from the other layouts (1).
TEST_F(StoreFileBuilderTest, BrokenHeaderCrcDoesNotHideTheStore) {
  for (Layout layout : {Layout::Ansi, Layout::Unicode, Layout::Unicode4K}) {
    SCOPED_TRACE(fixtures::LayoutName(layout));
    fixtures::StoreOptions options;
    options.layout = layout;
    fixtures::StoreBuilder builder(options);
    auto built = builder.Build();
    fixtures::BreakHeaderCrc(built);
    const auto path = m_dir / "crc.ost";
    fixtures::WriteImageFile(path, built.image);
    PstClass probe;
    ASSERT_TRUE(probe.OpenStoreFile(path.string()));
    EXPECT_EQ(probe.IsValidHeader(), 1);
    EXPECT_EQ(probe.DetectFileVersion(), layout == Layout::Ansi ? 0 : 1);
  }
}

// A zeroed first allocation map leaves the page words nowhere near their
// places; the sound header still tells where the store begins, in place or
// behind stray bytes, and its indexes load from there.
TEST_F(StoreFileBuilderTest, ZeroedFirstAllocationMapDoesNotMoveTheBase) {
  // These cases mix in-place stores with ones behind 0x3000 and 0x100000 stray bytes, so a sound
  // header has to win over the zeroed map in both positions.
  for (const Case& c : {Case{Layout::Ansi, 14, Encryption::Permute, 0}, Case{Layout::Ansi, 14, Encryption::None, 0x3000},
                        Case{Layout::Unicode, 23, Encryption::Permute, 0},
                        Case{Layout::Unicode, 23, Encryption::Cyclic, 0x100000}}) {
    SCOPED_TRACE(Describe(c));
    fixtures::StoreOptions options;
    options.layout = c.layout;
    options.encryption = c.encryption;
    options.prefix.assign(c.prefix, 0x84);  // stray bytes full of allocation-map type bytes
    fixtures::StoreBuilder builder(options);
    // Nids run 0x40, 0x60, up to 0x520, forty nodes, each with its own data block, which is enough
    // for the builder to record at least one allocation map.
    for (std::uint32_t i = 1; i <= 40; ++i) {
      builder.AddNode({.nid = 0x20 + 0x20 * i, .bidData = builder.AddDataBlock(fixtures::AsBytes("block data"))});
    }
    fixtures::BuiltStore built = builder.Build();
    ASSERT_FALSE(built.amapOffsets.empty());
    fixtures::ZeroPage(built, built.amapOffsets.front());
    const auto path = m_dir / "zeroed.ost";
    fixtures::WriteImageFile(path, built.image);

    const bool ansi = c.layout == Layout::Ansi;
    std::unique_ptr<PstClass> store(ansi ? new Pst32Class : new PstClass);
    // The encryption is set before opening, and the same value is passed to ReadHeader.
    store->m_nEncryption = static_cast<int>(c.encryption);
    ASSERT_TRUE(store->OpenStoreFile(path.string()));
    EXPECT_EQ(store->FindAdjustmentFactor(), static_cast<std::int64_t>(c.prefix));
    ASSERT_EQ(store->ReadHeader(static_cast<std::uint8_t>(c.encryption)), 1);
    // The B-tree loads below run with a spill file open in the test directory.
    ASSERT_TRUE(store->m_spillFile.Open((m_dir / "spill.txt").string(), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(store->LoadNodeBTree(), 1);
    EXPECT_EQ(store->LoadBlockBTree(), 1);
    // Each loaded table holds one entry more than the builder's own list.
    EXPECT_EQ(store->m_nodes.size(), built.nodes.size() + 1);
    EXPECT_EQ(store->m_blockMap.size(), built.blocks.size() + 1);
  }
}
