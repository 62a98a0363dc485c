// Folder trees, folder names and named-property maps of the real sample stores.
#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/CodePage.h"
#include "tests/store/FolderTestSupport.h"
#include "tests/support/ScopedCodePage.h"

using namespace foldertest;

namespace {

// The Japanese names of the ANSI samples are stored in code page 932.
class CodePage932 : public testsupport::ScopedCodePage {
 public:
  CodePage932() : ScopedCodePage(932) {}
};

std::vector<std::string> WholeStores() {
  std::vector<std::string> stores;
  for (const std::string& path : testsupport::SampleStores()) stores.push_back(fs::relative(path, OSTREC_TESTDATA_DIR).string());
  return stores;
}

}  // namespace

TEST_F(FolderTest, ExportedFolderPathsOfThePstToEmlStores) {
  const CodePage932 cp;
  const std::pair<const char*, const char*> stores[] = {
      {"pst_to_eml/Hello_CJK.pst", "Hello CJK.pst.export"},
      {"pst_to_eml/contacts.pst", "contacts.pst.export"},
      {"pst_to_eml/contacts97-2002.pst", "contacts97-2002.pst.export"},
      {"pst_to_eml/msgInMsgInMsg.pst", "msgInMsgInMsg.pst.export"},
      {"pst_to_eml/threeItems.pst", "threeItems.pst.export"},
  };
  for (const auto& [store, exported] : stores) {
    SCOPED_TRACE(store);
    LoadedStore loaded = LoadSample(store);
    ASSERT_EQ(loaded.nodeResult, 1);
    ASSERT_EQ(loaded.blockResult, 1);
    const std::vector<std::string> paths = FolderPaths(*loaded.store);
    const std::set<std::string> ours(paths.begin(), paths.end());
    const fs::path root = fs::path(SamplePath("pst_to_eml/expected-exports")) / exported;
    std::size_t expected = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_directory()) continue;
      ++expected;
      const std::string path = fs::relative(entry.path(), root).string();
      EXPECT_TRUE(ours.count(path)) << path;
    }
    EXPECT_GT(expected, 0u);
    EXPECT_TRUE(ours.count("Outlook データ ファイルのトップ"));
  }
}

TEST_F(FolderTest, ThreeItemsNesting) {
  LoadedStore loaded = LoadSample("pst_to_eml/threeItems.pst");
  const std::vector<std::string> paths = FolderPaths(*loaded.store);
  for (const char* name : {"first", "second", "third"}) {
    EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string("Outlook データ ファイルのトップ/") + name), 1) << name;
  }
}

TEST_F(FolderTest, NamedPropertyMapOfSample1) {
  LoadedStore loaded = LoadSample("pstsdk/sample1.pst");
  ASSERT_EQ(loaded.mapResult, 1);
  std::size_t entries = 0;
  std::map<std::uint32_t, std::string> strings;
  for (const NamedPropertyEntry* e = loaded.store->m_namedProperties->head; e; e = e->next) {
    ++entries;
    if (e->kind == NamedPropertyEntry::kString) {
      ASSERT_NE(e->StringName(), nullptr) << std::hex << e->propertyId;
      strings[e->propertyId] = e->StringName();
    }
    if (e->next) {
      EXPECT_LE(e->propertyId, e->next->propertyId);
    }
  }
  EXPECT_EQ(entries, 172u);
  EXPECT_EQ(strings[0x8012], "Keywords");
  EXPECT_EQ(strings[0x807F], "content-type");

  // Parsed messages carry the names of their string-named properties.
  PstClass& store = *loaded.store;
  std::set<std::string> seen;
  for (const NodeEntry& node : store.m_nodes) {
    if ((node.nid & 0x1F) != 0x04) continue;
    PropertyRow* rows = store.ReadPropertyContext(store.m_namedProperties.get(), node.dataBid, nullptr);
    for (PropertyRow* r = rows; r; r = r->next) {
      for (std::int32_t i = 0; i < r->valueCount; ++i) {
        if (r->values[i]->id == 0xFFFFFFFF && r->values[i]->name) seen.insert(r->values[i]->name);
      }
    }
    PstClass::FreePropertyRows(rows);
  }
  EXPECT_FALSE(seen.empty());
  for (const std::string& name : seen) {
    EXPECT_TRUE(std::any_of(strings.begin(), strings.end(), [&](const auto& s) { return s.second == name; })) << name;
  }
}

TEST_F(FolderTest, EveryWholeStoreNamesEveryFolder) {
  const CodePage932 cp;
  const std::vector<std::string> stores = WholeStores();
  ASSERT_GT(stores.size(), 50u);
  for (const std::string& relative : stores) {
    SCOPED_TRACE(relative);
    LoadedStore loaded = LoadSample(relative);
    ASSERT_EQ(loaded.nodeResult, 1);
    ASSERT_EQ(loaded.blockResult, 1);
    EXPECT_EQ(loaded.mapResult, 1);
    PstClass& store = *loaded.store;
    EXPECT_NE(store.m_storeRecordKey.bytes, nullptr);
    EXPECT_EQ(store.m_storeRecordKey.length, 16);

    // Every node is met exactly once from the root folder or the placeholder.
    std::size_t met = 0;
    std::size_t folders = 0;
    const std::int64_t root = IndexOf(store, 0x122);
    ASSERT_GT(root, 0);
    for (std::int64_t start : {root, std::int64_t{0}}) {
      WalkTree(store, start, [&](std::int64_t i, int) {
        ++met;
        const NodeEntry& node = store.m_nodes[static_cast<std::size_t>(i)];
        if (!IsFolderNid(node.nid)) return;
        ++folders;
        const CString name = store.GetFolderName(node.nid);
        EXPECT_FALSE(name.IsEmpty()) << std::hex << node.nid;
        // Only the root folder has no display name of its own.
        if (node.nid != 0x122) {
          EXPECT_NE(name, PstClass::GetNidTypeName(node.nid)) << std::hex << node.nid;
        }
      });
    }
    EXPECT_EQ(met, store.m_nodes.size());
    EXPECT_GE(folders, 4u);
  }
}
