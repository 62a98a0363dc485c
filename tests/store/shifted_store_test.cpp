// Every sample store behind stray bytes, found with the base-offset search and
// read in Standard mode: the indexes and the folder names are those of the
// intact store. The shifted copies live in the test's temporary folder.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/store/IndexTestSupport.h"

using namespace indextest;

namespace {

struct SampleStore {
  std::string path;
  bool ansi = false;
  std::uint8_t choice = 0;
};

// Whole stores only: fragments lack the magic and a known version.
std::vector<SampleStore> WholeSampleStores() {
  std::vector<SampleStore> stores;
  for (const auto& entry : fs::recursive_directory_iterator(OSTREC_TESTDATA_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::uint8_t header[564] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() < static_cast<std::streamsize>(sizeof header) || std::memcmp(header, "!BDN", 4) != 0) continue;
    const std::uint8_t version = header[10];
    const bool ansi = version == 14 || version == 15;
    if (!ansi && version < 23) continue;
    stores.push_back({entry.path().string(), ansi, version >= 36 ? std::uint8_t{3} : header[ansi ? 461 : 513]});
  }
  std::sort(stores.begin(), stores.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return stores;
}

// Stray bytes that look like nothing in particular.
std::vector<std::uint8_t> StrayBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = 0x2545F491;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

// What a Standard run shows of a store: its indexes and its folder names.
struct StandardView {
  std::int64_t base = 0;
  int nodeResult = -2;
  int blockResult = -2;
  std::vector<std::uint64_t> nodes;  // nid, data bid, subnode bid, parent of each
  std::vector<std::uint64_t> blocks; // bid, store-relative offset, size of each record
  std::vector<std::string> names;
};

class ShiftedStoreTest : public IndexTest {
 protected:
  StandardView ReadStandard(const std::string& path, const SampleStore& sample) {
    StandardView view;
    std::unique_ptr<PstClass> store = sample.ansi ? std::unique_ptr<PstClass>(new Pst32Class) : std::make_unique<PstClass>();
    store->m_nFileType = sample.ansi ? 1 : 2;
    store->m_nEncryption = sample.choice;
    EXPECT_TRUE(store->OpenStoreFile(CString(path)));
    view.base = store->FindAdjustmentFactor();  // "Handle alignment errors" ticked
    EXPECT_EQ(store->ReadHeader(sample.choice), 1);
    const fs::path spillPath = m_dir / ("stdTmp" + std::to_string(m_spillCount++) + ".txt");
    EXPECT_TRUE(store->m_spillFile.Open(spillPath.string(), CFile::modeCreate | CFile::modeReadWrite));
    view.nodeResult = store->LoadNodeBTree();
    view.blockResult = store->LoadBlockBTree();
    for (const NodeEntry& node : store->m_nodes) {
      view.nodes.insert(view.nodes.end(), {node.nid, node.dataBid, node.subnodeBid, node.parentNid});
    }
    for (std::uint64_t n = 1; n < store->m_nextBlockRecord; ++n) {
      const BlockRecord record = store->ReadBlockRecord(n);
      view.blocks.insert(view.blocks.end(), {record.bid, record.offset, record.size});
    }
    for (const NodeEntry& node : store->m_nodes) {
      const int type = PstClass::GetNidType(node.nid);
      if (type == 2 || type == 3) view.names.push_back(store->GetFolderName(node.nid).ToUtf8());
    }
    return view;
  }
};

}  // namespace

// 512 bytes, 4 KB, 1 MiB and 3 MiB of stray bytes, each inside the search window.
TEST_F(ShiftedStoreTest, EverySampleStoreBehindStrayBytesReadsAsTheIntactOne) {
  const std::vector<SampleStore> samples = WholeSampleStores();
  ASSERT_GE(samples.size(), 60u);
  const std::size_t prefixes[] = {0x200, 0x1000, 0x100000, 0x300000};
  const std::vector<std::uint8_t> stray = StrayBytes(prefixes[std::size(prefixes) - 1]);
  const fs::path shiftedPath = m_dir / "shifted.ost";
  for (const SampleStore& sample : samples) {
    SCOPED_TRACE(sample.path);
    const StandardView intact = ReadStandard(sample.path, sample);
    ASSERT_EQ(intact.base, 0);
    ASSERT_EQ(intact.nodeResult, 1);
    ASSERT_EQ(intact.blockResult, 1);

    std::ifstream in(sample.path, std::ios::binary);
    const std::vector<std::uint8_t> storeBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const std::size_t prefix : prefixes) {
      SCOPED_TRACE(prefix);
      std::vector<std::uint8_t> image(stray.begin(), stray.begin() + static_cast<std::ptrdiff_t>(prefix));
      image.insert(image.end(), storeBytes.begin(), storeBytes.end());
      fixtures::WriteImageFile(shiftedPath, image);
      const StandardView shifted = ReadStandard(shiftedPath.string(), sample);
      EXPECT_EQ(shifted.base, static_cast<std::int64_t>(prefix));
      EXPECT_EQ(shifted.nodeResult, 1);
      EXPECT_EQ(shifted.blockResult, 1);
      EXPECT_EQ(shifted.nodes, intact.nodes);
      EXPECT_EQ(shifted.blocks, intact.blocks);
      EXPECT_EQ(shifted.names, intact.names);
    }
  }
  EXPECT_TRUE(m_messages.empty());
}
