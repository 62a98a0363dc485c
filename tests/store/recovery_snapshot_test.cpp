// The recovery snapshot file: its exact bytes, what the reader restores, and
// what it refuses: every cut, every count that promises more than follows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ScanTestSupport.h"
#include "platform/CodePage.h"
#include "store/ByteOrder.h"
#include "store/RecoverySnapshot.h"

namespace {

using namespace scantest;

// Reads the whole file in binary mode, so the bytes compared below are exactly those on disk.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a short image written after a longer one at the same path leaves no old tail
// bytes behind; the cut loop depends on this because every Read reuses one file name.
void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian expected bytes, field by field.
struct Bytes {
  std::vector<std::uint8_t> v;
  Bytes& u8(std::uint8_t x) {
    v.push_back(x);
    return *this;
  }
  Bytes& u32(std::uint32_t x) {
    // Least significant byte first: u32(0x200) appends 00 02 00 00.
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    return *this;
  }
  Bytes& u64(std::uint64_t x) {
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    return *this;
  }
  // A 4-byte length, then the characters with no terminator: text("a.ost") appends 05 00 00 00 and
  // five bytes, nine in all.
  Bytes& text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& raw(const std::vector<std::uint8_t>& r) {
    v.insert(v.end(), r.begin(), r.end());
    return *this;
  }
};

// The six values appear in the written head in brace order; the fourth is recoveryMode, where 1
// selects the index part and 3 the deep part, and the last is mailBodyOption, 3 here.
const SnapshotSettings kSettings{2, 1, 0, 1, 1, 3};

class RecoverySnapshotTest : public ScanTest {
 protected:
  // Writes the head and, with a store, its part; the file's bytes.
  std::vector<std::uint8_t> Write(const std::string& ostPath, const SnapshotSettings& settings, PstClass* store) {
    // Each call overwrites the same file, and the bytes are read back only after Close, so
    // everything written is on disk.
    const fs::path path = m_dir / "s.OSTRECQORDAX";
    CFile file;
    EXPECT_TRUE(file.Open(path.string(), CFile::modeCreate | CFile::modeReadWrite));
    WriteSnapshotHead(file, ostPath, settings);
    if (store) {
      EXPECT_TRUE(WriteSnapshotStorePart(file, *store, settings.recoveryMode));
    }
    file.Close();
    return ReadAll(path);
  }
  SnapshotReadResult Read(const std::vector<std::uint8_t>& bytes, RecoverySnapshot& out) {
    // Writes to a different name than Write does, so reading never clobbers the writer's output;
    // later code reopens this file to copy the spill image out of it.
    const fs::path path = m_dir / "r.OSTRECQORDAX";
    WriteAll(path, bytes);
    CFile file;
    EXPECT_TRUE(file.Open(path.string(), CFile::modeRead));
    return ReadRecoverySnapshot(file, out);
  }
  // An index store: two spill records (one still pending), three nodes, map
  // pairs inserted out of key order.
  std::unique_ptr<PstClass> IndexStore() {
    auto store = std::make_unique<PstClass>();
    EXPECT_TRUE(store->m_spillFile.Open((m_dir / "stdTmp.txt").string(), CFile::modeCreate | CFile::modeReadWrite));
    // Inserted before 0x24, so the map pairs are out of key order; the expected image lists 0x24
    // first.
    store->AddBlockLeafEntry({0x40, 0x1000, 0x30, 2, {1, 2, 3, 4}});
    store->FlushSpillRecords();
    // The writer still puts this record into the snapshot's spill image, so the spill grows to two
    // records: 48 bytes, 24 each.
    store->AddBlockLeafEntry({0x24, 0x2000, 0x40, 1, {0, 0, 0, 0}});  // left pending
    store->m_fileLength = 0x123456789;
    store->m_baseOffset = 0x200;
    store->m_nCryptMethod = 1;
    // Each node packs to 52 bytes in the snapshot, which is why the pair count sits 3 × 52 bytes
    // after the node count.
    store->m_nodes = {NodeEntry{0, 0, 0, 0, 1, kNoLink, kNoLink}, NodeEntry{0x122, 0x40, 0, 0x122, 2, 0, kNoLink},
                      NodeEntry{0x8022, 0x24, 0x60, 0x122, kNoLink, 1, kNoLink}};
    return store;
  }
};

TEST_F(RecoverySnapshotTest, WithoutAStoreTheFileIsThePathAndTheSettings) {
  const std::vector<std::uint8_t> bytes = Write("C:/mail/a.ost", kSettings, nullptr);
  EXPECT_EQ(bytes, Bytes().text("C:/mail/a.ost").u32(2).u32(1).u32(0).u32(1).u32(1).u32(3).v);
  // 28 is the 4-byte path length plus six 4-byte settings; 13 is the length of "C:/mail/a.ost".
  EXPECT_EQ(bytes.size(), 28u + 13u);
  // An empty path is a zero length and nothing more.
  EXPECT_EQ(Write("", kSettings, nullptr).size(), 28u);
}

TEST_F(RecoverySnapshotTest, DeepPartHoldsBaseEncryptionAndTwelveByteRecords) {
  PstClass store;
  store.m_fileLength = 0x1122334455;
  store.m_baseOffset = 7;
  store.m_nCryptMethod = 1;
  store.m_deepScanRecords = {{0x10, 0x200}, {0xAABBCCDD0011, 0x1FFF}};
  SnapshotSettings deep = kSettings;
  deep.recoveryMode = 3;
  const std::vector<std::uint8_t> bytes = Write("x.ost", deep, &store);
  const Bytes expected = Bytes()
                             .text("x.ost")
                             .u32(2).u32(1).u32(0).u32(3).u32(1).u32(3)
                             .u64(0x1122334455)
                             .u64(7)
                             .u8(1)
                             .u64(2)
                             .u64(0x10).u32(0x200)
                             .u64(0xAABBCCDD0011).u32(0x1FFF);
  EXPECT_EQ(bytes, expected.v);

  // No records: the file ends at 53 + L.
  store.m_deepScanRecords.clear();
  // 53 is 4 (path length) + 24 (settings) + 8 (file length) + 8 (base) + 1 (crypt) + 8 (record
  // count), plus 5 for "x.ost".
  EXPECT_EQ(Write("x.ost", deep, &store).size(), 53u + 5u);
}

TEST_F(RecoverySnapshotTest, IndexPartHoldsTheSpillImageNodesAndPairsInKeyOrder) {
  std::unique_ptr<PstClass> store = IndexStore();
  const std::vector<std::uint8_t> bytes = Write("a.ost", kSettings, store.get());

  std::vector<std::uint8_t> spill;
  for (const BlockRecord& r : {BlockRecord{0x40, 0x1000, 0x30, 2, {1, 2, 3, 4}}, BlockRecord{0x24, 0x2000, 0x40, 1, {}}}) {
    std::uint8_t raw[BlockRecord::kRecordSize];
    r.Store(raw);
    spill.insert(spill.end(), raw, raw + sizeof raw);
  }
  std::vector<std::uint8_t> nodes;
  for (const NodeEntry& n : store->m_nodes) {
    std::uint8_t raw[NodeEntry::kRecordSize];
    n.Store(raw);
    nodes.insert(nodes.end(), raw, raw + sizeof raw);
  }
  // The spill file's path is stored as its ANSI form, taken from the UTF-8 path, not as UTF-8.
  const std::string spillPath = CStringToAnsi(CString::FromUtf8((m_dir / "stdTmp.txt").string()));
  // Index part order: file length, spill path, spill length and image, base, crypt byte, node
  // count and nodes, then pair count and (key, record number) pairs sorted by key.
  const Bytes expected = Bytes()
                             .text("a.ost")
                             .u32(2).u32(1).u32(0).u32(1).u32(1).u32(3)
                             .u64(0x123456789)
                             .text(spillPath)
                             .u64(48)
                             .raw(spill)
                             .u64(0x200)
                             .u8(1)
                             .u64(3)
                             .raw(nodes)
                             .u64(2)
                             .u64(0x24).u64(2)
                             .u64(0x40).u64(1);
  EXPECT_EQ(bytes, expected.v);
  // The spill file itself is unchanged and positioned at its end.
  EXPECT_EQ(store->m_spillFile.GetLength(), 48u);
  // Left at its end, so records added after the snapshot append rather than overwrite.
  EXPECT_EQ(store->m_spillFile.GetPosition(), 48u);
}

TEST_F(RecoverySnapshotTest, ReaderRestoresWhatTheWriterSaved) {
  std::unique_ptr<PstClass> saved = IndexStore();
  const std::vector<std::uint8_t> bytes = Write("a.ost", kSettings, saved.get());
  RecoverySnapshot contents;
  ASSERT_EQ(Read(bytes, contents), SnapshotReadResult::Ok);
  EXPECT_EQ(contents.ostPath, "a.ost");
  EXPECT_EQ(contents.settings.mailBodyOption, 3u);
  EXPECT_EQ(contents.spillImageLength, 48u);

  PstClass restored;
  ASSERT_TRUE(restored.m_spillFile.Open((m_dir / "copy.txt").string(), CFile::modeCreate | CFile::modeReadWrite));
  CFile file;
  ASSERT_TRUE(file.Open((m_dir / "r.OSTRECQORDAX").string(), CFile::modeRead));
  // Copies spillImageLength bytes (48 here) from the snapshot into the new spill file before the
  // state is restored.
  ASSERT_TRUE(CopySpillImage(file, contents, restored.m_spillFile));
  RestoreStoreState(restored, contents);
  EXPECT_EQ(restored.m_fileLength, saved->m_fileLength);
  EXPECT_EQ(restored.m_baseOffset, saved->m_baseOffset);
  EXPECT_EQ(restored.m_nCryptMethod, 1);
  EXPECT_EQ(restored.m_blockMap, saved->m_blockMap);
  ASSERT_EQ(restored.m_nodes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(restored.m_nodes[i].nid, saved->m_nodes[i].nid);
    EXPECT_EQ(restored.m_nodes[i].firstChild, saved->m_nodes[i].firstChild);
    EXPECT_EQ(restored.m_nodes[i].nextSibling, saved->m_nodes[i].nextSibling);
  }
  // Record 2 is the one that was still pending when the snapshot was written; its offset 0x2000
  // proves it reached the image.
  EXPECT_EQ(restored.ReadBlockRecord(2).offset, 0x2000u);
  EXPECT_EQ(ReadAll(m_dir / "copy.txt"), ReadAll(m_dir / "stdTmp.txt"));
}

TEST_F(RecoverySnapshotTest, RepeatedKeysKeepTheirFirstValue) {
  // recoveryMode 2 reads the index part: an empty spill path "s", zero lengths and counts, then
  // three pairs (8,1), (4,2), (8,3) with key 8 twice.
  std::vector<std::uint8_t> bytes = Bytes()
                                        .text("a.ost")
                                        .u32(2).u32(0).u32(0).u32(2).u32(0).u32(0)
                                        .u64(0).text("s").u64(0).u64(0).u8(0).u64(0)
                                        .u64(3).u64(8).u64(1).u64(4).u64(2).u64(8).u64(3)
                                        .v;
  RecoverySnapshot contents;
  ASSERT_EQ(Read(bytes, contents), SnapshotReadResult::Ok);
  PstClass store;
  RestoreStoreState(store, contents);
  // The second pair for key 8 is dropped, so 8 keeps record 1, and 4 maps to 2.
  EXPECT_EQ(store.m_blockMap.ToMap(), (std::map<std::uint64_t, std::uint64_t>{{4, 2}, {8, 1}}));
}

// Every cut short of the whole file is refused; so is a count or length that
// promises more than the rest of the file holds, whatever its size.
TEST_F(RecoverySnapshotTest, EveryCutAndEveryOverlongCountIsRefused) {
  std::unique_ptr<PstClass> store = IndexStore();
  const std::vector<std::uint8_t> index = Write("a.ost", kSettings, store.get());
  store->m_deepScanRecords = {{0x10, 0x20}, {0x30, 0x40}};
  SnapshotSettings deep = kSettings;
  deep.recoveryMode = 3;
  const std::vector<std::uint8_t> deepBytes = Write("a.ost", deep, store.get());

  for (const std::vector<std::uint8_t>* whole : {&index, &deepBytes}) {
    for (std::size_t cut = 0; cut < whole->size(); ++cut) {
      RecoverySnapshot contents;
      const SnapshotReadResult result =
          Read(std::vector<std::uint8_t>(whole->begin(), whole->begin() + static_cast<std::ptrdiff_t>(cut)), contents);
      // Cut 33 is 4 + 5 + 24 bytes: the head is whole and nothing follows, which reads as a
      // missing store part. Every other cut, including zero bytes, is truncated.
      const SnapshotReadResult expected = cut == 33 ? SnapshotReadResult::NoStorePart : SnapshotReadResult::Truncated;
      EXPECT_EQ(result, expected) << "cut at " << cut << " of " << whole->size();
    }
  }

  // Offsets of the index snapshot's lengths and counts; each is made huge.
  const std::size_t spillPathLength = 4 + 5 + 24 + 8;
  const std::size_t spillPath = spillPathLength + 4;
  // The spill length follows the spill path's characters, whose count is read back from the image.
  const std::size_t spillLength = spillPath + GetLe32(index.data() + spillPathLength);
  // Past the spill length (8), the 48-byte image, the base (8) and the crypt byte (1).
  const std::size_t nodeCount = spillLength + 8 + 48 + 8 + 1;
  // Past the node count (8) and three 52-byte nodes.
  const std::size_t pairCount = nodeCount + 8 + 3 * 52;
  struct Field {
    const char* name;
    std::size_t offset;
    int width;
  };
  const Field fields[] = {{"path length", 0, 4},
                          {"spill path length", spillPathLength, 4},
                          {"spill length", spillLength, 8},
                          {"node count", nodeCount, 8},
                          {"pair count", pairCount, 8}};
  for (const Field& field : fields) {
    // The last value, the file's own size, still promises more than remains after the field, since
    // part of the file lies before it.
    for (const std::uint64_t huge : {std::uint64_t{0xFFFFFFFF}, std::uint64_t{1} << 60, ~std::uint64_t{0},
                                     std::uint64_t{index.size()}}) {
      // A 4-byte field cannot hold these values, so they are skipped.
      if (field.width == 4 && huge > 0xFFFFFFFF) continue;
      std::vector<std::uint8_t> bad = index;
      if (field.width == 4) {
        PutLe32(bad.data() + field.offset, static_cast<std::uint32_t>(huge));
      } else {
        PutLe64(bad.data() + field.offset, huge);
      }
      RecoverySnapshot contents;
      EXPECT_EQ(Read(bad, contents), SnapshotReadResult::Truncated) << field.name << " " << huge;
    }
  }
  std::vector<std::uint8_t> bad = deepBytes;
  // 50 is the deep record count's offset: head 33 + file length 8 + base 8 + crypt 1. 2^62 records
  // of 12 bytes would exceed 2^64 bytes, yet the read must still report truncation.
  PutLe64(bad.data() + 4 + 5 + 24 + 8 + 8 + 1, std::uint64_t{1} << 62);
  RecoverySnapshot contents;
  EXPECT_EQ(Read(bad, contents), SnapshotReadResult::Truncated);
}

TEST_F(RecoverySnapshotTest, OnlyAnsiAndUnicodeFileTypesAreAccepted) {
  for (const std::uint32_t type : {0u, 3u, 7u, 0xFFFFFFFFu}) {
    SnapshotSettings s = kSettings;
    s.fileType = type;
    RecoverySnapshot contents;
    // Written without a store part, so the refusal comes from the head alone.
    EXPECT_EQ(Read(Write("a.ost", s, nullptr), contents), SnapshotReadResult::UnknownFileType) << type;
  }
  // A recovery mode outside 1 to 3 reads the index part.
  std::unique_ptr<PstClass> store = IndexStore();
  SnapshotSettings odd = kSettings;
  odd.recoveryMode = 9;
  RecoverySnapshot contents;
  // Mode 9 is neither 1 nor 3, and the three nodes read back show the index part was parsed.
  ASSERT_EQ(Read(Write("a.ost", odd, store.get()), contents), SnapshotReadResult::Ok);
  EXPECT_EQ(contents.nodes.size(), 3u);
}

}  // namespace
