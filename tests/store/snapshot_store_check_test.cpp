// Whether the file a restored snapshot state reads is still the store it was
// taken of: a folder heap that reads for Standard and Advanced runs (with a
// header of the recorded kind for Standard ones), a heap at a Deep record's
// offset. Damage the run itself read around must not refuse the state.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "MessageTestSupport.h"
#include "store/SnapshotStoreCheck.h"
#include "tests/fixtures/Damage.h"
#include "tests/fixtures/FaultyByteSource.h"
#include "tests/fixtures/FolderBuilder.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Inbox with a sub-folder and a note in each.
fixtures::BuiltStore BuildFolders(fixtures::Layout layout, fixtures::Encryption encryption) {
  fixtures::MessageStoreBuilder b({.layout = layout, .encryption = encryption});
  const std::uint32_t inbox = b.AddFolder(u"Inbox");
  const std::uint32_t work = b.AddFolder(u"Work", inbox);
  for (const std::uint32_t folder : {inbox, work}) {
    fixtures::MessageSpec m;
    m.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Hello")};
    b.AddMessage(m, folder);
  }
  return b.Build();
}

class SnapshotStoreCheckTest : public msgtest::MessageStoreTest {
 protected:
  // The state stays; the store now reads `image` (written to a file of its own).
  void ReadFrom(PstClass& store, const std::vector<std::uint8_t>& image) {
    const std::string path = WriteImage(image, "other" + std::to_string(m_others++) + ".ost");
    ASSERT_TRUE(store.OpenStoreFile(CString(path)));
  }
  // The store's image with the data blocks of the named nodes zeroed.
  static std::vector<std::uint8_t> WithoutBlocksOf(const fixtures::BuiltStore& built,
                                                   const std::vector<std::uint32_t>& nids) {
    std::vector<std::uint8_t> image = built.image;
    for (const std::uint32_t nid : nids) {
      const fixtures::NbtEntry* node = built.FindNode(nid);
      const fixtures::BbtEntry* block = node ? built.FindBlock(node->bidData) : nullptr;
      EXPECT_NE(block, nullptr) << nid;
      if (block) fixtures::FillBytes(image, built.FileOffset(block->ib), block->cb, 0);
    }
    return image;
  }
  static std::vector<std::uint32_t> FolderNids(const PstClass& store) {
    std::vector<std::uint32_t> out;
    for (const NodeEntry& n : store.m_nodes) {
      if (n.nid != 0 && PstClass::GetNidType(n.nid) == 2) out.push_back(static_cast<std::uint32_t>(n.nid));
    }
    return out;
  }
  static std::uint32_t NidNamed(PstClass& store, const char* name) {
    for (const NodeEntry& n : store.m_nodes) {
      if (store.GetFolderName(n.nid) == name) return static_cast<std::uint32_t>(n.nid);
    }
    return 0;
  }

  int m_others = 0;
};

const std::string kText39 = "Not a mail store, just 39 bytes of text";

TEST_F(SnapshotStoreCheckTest, TheIndexStateReadsOnlyInTheStoreItWasTakenOf) {
  using fixtures::Encryption;
  using fixtures::Layout;
  struct Case {
    Layout layout;
    Encryption encryption;
    Layout otherLayout;  // another store, whose blocks the state does not lead to
    Encryption otherEncryption;
  };
  for (const Case& c : {Case{Layout::Unicode, Encryption::None, Layout::Unicode, Encryption::Permute},
                        Case{Layout::Unicode, Encryption::Permute, Layout::Unicode4K, Encryption::None},
                        Case{Layout::Ansi, Encryption::Permute, Layout::Ansi, Encryption::None},
                        Case{Layout::Unicode4K, Encryption::None, Layout::Unicode, Encryption::None}}) {
    SCOPED_TRACE(std::string(fixtures::LayoutName(c.layout)) + " " + std::to_string(static_cast<int>(c.encryption)));
    const fixtures::BuiltStore built = BuildFolders(c.layout, c.encryption);
    std::unique_ptr<PstClass> store = OpenBuilt(built);
    for (const std::uint32_t mode : {1u, 2u}) EXPECT_TRUE(IndexStateMatchesStore(*store, mode)) << mode;

    const std::vector<std::uint8_t> text(kText39.begin(), kText39.end());
    ASSERT_EQ(text.size(), 39u);
    const std::vector<std::vector<std::uint8_t>> others = {
        text, std::vector<std::uint8_t>(built.image.size(), 0),
        BuildFolders(c.otherLayout, c.otherEncryption).image};
    for (std::size_t i = 0; i < others.size(); ++i) {
      ReadFrom(*store, others[i]);
      for (const std::uint32_t mode : {1u, 2u}) EXPECT_FALSE(IndexStateMatchesStore(*store, mode)) << i << " " << mode;
      // A mode that builds no tree is not checked.
      EXPECT_TRUE(IndexStateMatchesStore(*store, 9)) << i;
    }
  }
}

TEST_F(SnapshotStoreCheckTest, RealSamplesMatchThemselvesOnly) {
  for (const auto& [sample, ansi, other] :
       {std::tuple{"pstsdk/test_unicode.pst", false, "pstsdk/sample1.pst"},
        std::tuple{"pstsdk/sample2.pst", true, "pstsdk/test_ansi.pst"},
        std::tuple{"aspose-email-dotnet/Outlook_SampleOstFile.ost", false, "libyal-testdata/outlook.pst"}}) {
    SCOPED_TRACE(sample);
    std::unique_ptr<PstClass> store = OpenSample(sample, ansi);
    for (const std::uint32_t mode : {1u, 2u}) EXPECT_TRUE(IndexStateMatchesStore(*store, mode)) << mode;
    ReadFrom(*store, ReadAll(indextest::TestDataPath(other)));
    for (const std::uint32_t mode : {1u, 2u}) EXPECT_FALSE(IndexStateMatchesStore(*store, mode)) << mode;
  }
}

// What a run read around: a header whose CRCs are broken or whose version
// word is damaged, a root folder or some folders whose heaps are gone. Only a
// Standard run reads the header, and looks at its magic alone.
TEST_F(SnapshotStoreCheckTest, DamageTheRunReadAroundKeepsTheStateUsable) {
  fixtures::BuiltStore built = BuildFolders(fixtures::Layout::Unicode, fixtures::Encryption::None);
  std::unique_ptr<PstClass> store = OpenBuilt(built);
  const std::uint32_t root = 0x122;
  const std::uint32_t inbox = NidNamed(*store, "Inbox");
  ASSERT_NE(inbox, 0u);

  fixtures::BuiltStore crc = built;
  fixtures::BreakHeaderCrc(crc, fixtures::HeaderCrc::Partial);
  fixtures::BreakHeaderCrc(crc, fixtures::HeaderCrc::Full);
  std::vector<std::uint8_t> noMagic = built.image;
  fixtures::FillBytes(noMagic, built.storeOffset, 4, 0);
  auto withVersion = [&](std::uint16_t version) {
    std::vector<std::uint8_t> image = built.image;
    PutLe16(image.data() + built.storeOffset + 10, version);
    return image;
  };

  struct Case {
    const char* name;
    std::vector<std::uint8_t> image;
    bool standard;
    bool advanced;
  };
  const Case cases[] = {
      {"header CRCs broken", crc.image, true, true},
      {"no magic", noMagic, false, true},
      {"version of an ANSI store", withVersion(14), true, true},
      {"version 0", withVersion(0), true, true},
      {"version 20", withVersion(20), true, true},
      {"root folder's heap gone", WithoutBlocksOf(built, {root}), true, true},
      {"root and top folder gone, a folder below reads", WithoutBlocksOf(built, {root, inbox}), true, true},
      {"every folder's heap gone", WithoutBlocksOf(built, FolderNids(*store)), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadFrom(*store, c.image);
    EXPECT_EQ(IndexStateMatchesStore(*store, 1), c.standard);
    EXPECT_EQ(IndexStateMatchesStore(*store, 2), c.advanced);
  }
}

// An Advanced state without a root folder hangs everything under "Lost &
// Found": the folders there are what is read. Nodes naming no folder to read
// give nothing to check, and nothing the tree would show.
TEST_F(SnapshotStoreCheckTest, WithoutARootTheFoldersBelowLostAndFoundAreRead) {
  const fixtures::BuiltStore built = BuildFolders(fixtures::Layout::Unicode, fixtures::Encryption::None);
  std::unique_ptr<PstClass> store = OpenBuilt(built);
  const std::int64_t root = testsupport::NodeIndexOf(*store, 0x122);
  ASSERT_GT(root, 0);
  // The root folder no longer its own parent: its children are orphans under
  // the placeholder (its own parent in an Advanced run), which the tree then
  // starts from.
  std::vector<NodeEntry>& nodes = store->m_nodes;
  nodes[0].parentNid = 0;
  nodes[static_cast<std::size_t>(root)].parentNid = 0x1;
  nodes[0].firstChild = nodes[static_cast<std::size_t>(root)].firstChild;
  nodes[static_cast<std::size_t>(root)].firstChild = kNoLink;
  EXPECT_TRUE(IndexStateMatchesStore(*store, 2));
  ReadFrom(*store, WithoutBlocksOf(built, {0x122}));
  EXPECT_TRUE(IndexStateMatchesStore(*store, 2));
  ReadFrom(*store, std::vector<std::uint8_t>(built.image.size(), 0));
  EXPECT_FALSE(IndexStateMatchesStore(*store, 2));

  // No node is its own parent: there is no tree to fill.
  ReadFrom(*store, built.image);
  for (NodeEntry& n : nodes) n.parentNid = static_cast<std::uint32_t>(n.nid) + 1;
  EXPECT_TRUE(IndexStateMatchesStore(*store, 1));
  EXPECT_TRUE(IndexStateMatchesStore(*store, 2));
}

// A folder whose context is spread over a data tree reads from its XBLOCK.
TEST_F(SnapshotStoreCheckTest, AFolderContextOverADataTreeReads) {
  fixtures::FolderStoreBuilder b({.layout = fixtures::Layout::Unicode, .encryption = fixtures::Encryption::Permute});
  b.AddMessageStore(fixtures::Bytes(16, 0x11), u"Personal Folders");
  b.AddStandardFolders();
  const std::uint32_t wide = b.AddFolder(0x8022, u"Far Folder", {.spread = true});
  const fixtures::BuiltStore built = b.Build();
  std::unique_ptr<PstClass> store = OpenBuilt(built);
  std::vector<std::uint32_t> others;
  for (const std::uint32_t nid : FolderNids(*store)) {
    if (nid != wide) others.push_back(nid);
  }
  ASSERT_GE(others.size(), 4u);
  ReadFrom(*store, WithoutBlocksOf(built, others));
  EXPECT_TRUE(IndexStateMatchesStore(*store, 1));
  others.push_back(wide);
  ReadFrom(*store, WithoutBlocksOf(built, others));
  EXPECT_FALSE(IndexStateMatchesStore(*store, 1));
}

// A folder's context in one block is read once, as the item reader reads it.
TEST_F(SnapshotStoreCheckTest, AOneBlockFolderContextIsReadOnce) {
  const fixtures::BuiltStore built = BuildFolders(fixtures::Layout::Unicode, fixtures::Encryption::Permute);
  std::unique_ptr<PstClass> store = OpenBuilt(built);
  const std::optional<BlockInfo> root = store->GetNodeDataBlock(0x122);
  ASSERT_TRUE(root.has_value());
  std::vector<fixtures::ReadCall> reads;
  store->OpenStoreSource(
      fixtures::RecordingByteSource(std::make_shared<const std::vector<std::uint8_t>>(built.image), &reads));
  EXPECT_TRUE(IndexStateMatchesStore(*store, 2));
  const std::uint64_t at = store->AdjustOffset(root->offset);
  EXPECT_EQ(std::count_if(reads.begin(), reads.end(), [&](const fixtures::ReadCall& r) { return r.offset == at; }), 1);
}

TEST_F(SnapshotStoreCheckTest, ADeepRecordHoldsAHeapWhereTheScanFoundIt) {
  for (const fixtures::Encryption encryption : {fixtures::Encryption::None, fixtures::Encryption::Permute}) {
    SCOPED_TRACE(static_cast<int>(encryption));
    const fixtures::BuiltStore built = BuildFolders(fixtures::Layout::Unicode, encryption);
    const std::uint8_t choice = static_cast<std::uint8_t>(encryption);
    const std::string path = WriteImage(built.image, "deep" + std::to_string(choice) + ".ost");
    std::unique_ptr<PstClass> store = testsupport::OpenStoreOn(path, false, choice);
    const std::vector<DeepScanRecord> records = store->DeepScanForItems(choice);
    ASSERT_GE(records.size(), 3u);
    const std::uint64_t length = built.image.size();
    for (const DeepScanRecord& r : records) {
      EXPECT_TRUE(DeepRecordHoldsHeap(*store, r)) << r.heapOffset;
      EXPECT_FALSE(DeepRecordHoldsHeap(*store, {r.heapOffset + 1, r.heapLength})) << r.heapOffset;
    }
    for (const std::uint64_t offset : {length - 3, length, length + 1, ~std::uint64_t{0}}) {
      EXPECT_FALSE(DeepRecordHoldsHeap(*store, {offset, 4})) << offset;
    }
    ReadFrom(*store, std::vector<std::uint8_t>(built.image.size(), 0));
    EXPECT_FALSE(DeepRecordHoldsHeap(*store, records.front()));
  }
}

}  // namespace
