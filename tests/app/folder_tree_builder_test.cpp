// The folder tree builder on builder stores loaded by the Standard pipeline:
// names, icons, unnamed folders, counts and bold folders, sibling order, the
// Advanced tree's "Lost & Found", and a cleared busy flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "RecoveryTestSupport.h"
#include "app/FolderTreeBuilder.h"
#include "store/PstClass.h"
#include "tests/fixtures/FolderBuilder.h"
#include "tests/fixtures/ImageFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kImageRole = Qt::UserRole + 1;  // where the tree keeps an item's image

// The image is read from column 0 under kImageRole. It comes back as 0 when no image was set.
int ImageOf(HTREEITEM item) { return item->data(0, kImageRole).toInt(); }

// SetUp builds the store, writes it to disk, and runs the Standard scan synchronously with the
// busy flag set, so each test can call a fill method directly on a loaded store.
class FolderTreeBuilderTest : public FrameTest {
 protected:
  // A store with named, unnamed and search folders, three messages in "inbox"
  // and a folder whose parent is missing.
  void SetUp() override {
    FrameTest::SetUp();
    fixtures::FolderStoreBuilder b({.layout = fixtures::Layout::Unicode, .encryption = fixtures::Encryption::None});
    const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    b.AddMessageStore(key, u"Personal Folders");
    b.AddNameToIdMap({});
    b.AddStandardFolders(u"Top of Personal Folders");
    m_inbox = b.AddFolder(0x8022, u"inbox");
    // The trailing spaces are trimmed in the tree, which shows this folder as "Sent Items".
    b.AddFolder(0x8022, u"Sent Items  ");
    // Two unnamed folders, one here and one under inbox, become "Folder #1" and "Folder #2".
    b.AddFolder(0x8022, u"");
    b.AddFolder(m_inbox, u"");
    b.AddFolder(0x8022, u"Projects");
    // An unnamed search folder is shown by its nid type name and takes no "Folder #" number, which
    // is why the unnamed count is 2.
    b.AddFolder(0x8022, u"", {.nid = b.Store().AllocateNid(fixtures::NidType::SearchFolder)});
    // This parent id matches no folder in the store, so "Stray" is left out of the Standard tree
    // and appears only under the Advanced tree's "Lost & Found".
    b.AddFolder(0x7FFFE2, u"Stray");
    const std::uint8_t data[] = {0, 1, 2, 3};
    // Three message nodes under inbox make it the only counted and bold folder.
    for (int i = 0; i < 3; ++i) {
      b.Store().AddNode({.nid = b.Store().AllocateNid(fixtures::NidType::NormalMessage),
                         .bidData = b.Store().AddDataBlock(data),
                         .nidParent = m_inbox});
    }
    m_path = fs::path(m_tempBase.path().toStdString()) / "folders.ost";
    fixtures::WriteImageFile(m_path, b.Build().image);

    // These app settings are set before the scan so that values left by earlier tests do not carry
    // over.
    theApp.m_nFileType = 2;
    theApp.m_nEncryption = 0;
    theApp.m_bHandleAlignment = 0;
    m_frame->ReplaceStore(std::make_unique<PstClass>());
    m_frame->m_strRunOstPath = CString(m_path.string());
    theApp.SetProcessRunning(1);
    ASSERT_EQ(m_frame->RunStandardScan(m_frame->m_strRunOstPath, m_frame), 1);
    // The scan's counters are zeroed so the unnamed-folder count checked later reflects the fill
    // alone.
    m_frame->m_nVisitedNodes = 0;
    m_frame->m_nUnnamedFolders = 0;
  }
  void TearDown() override {
    theApp.SetProcessRunning(0);
    m_frame->GetTree()->DeleteAllItems();
    m_frame->ReplaceStore(nullptr);
    FrameTest::TearDown();
  }

  PstClass& Store() { return *m_frame->m_pStore; }
  CXHtmlTree& Tree() { return *m_frame->GetTree(); }
  // This is a linear search returning -1 when the nid is absent. Callers index with the result
  // directly, so the nids they pass must be in the store.
  std::int64_t IndexOfNid(std::uint64_t nid) {
    for (std::size_t i = 0; i < Store().m_nodes.size(); ++i) {
      if (Store().m_nodes[i].nid == nid) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  std::vector<std::string> ChildTexts(HTREEITEM parent) {
    std::vector<std::string> texts;
    for (HTREEITEM c = Tree().GetChildItem(parent); c != nullptr; c = Tree().GetNextSiblingItem(c)) {
      texts.push_back(Tree().GetItemText(c).ToUtf8());
    }
    return texts;
  }

  std::uint32_t m_inbox = 0;
  fs::path m_path;
};

TEST_F(FolderTreeBuilderTest, StandardTreeNamesIconsCountsAndBold) {
  m_frame->FillStandardTree();
  HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  // The root shows the file path, has image 0 and no sibling, and its data is the node with nid
  // 0x122.
  EXPECT_EQ(Tree().GetItemText(root).ToUtf8(), m_path.string());
  EXPECT_EQ(ImageOf(root), 0);
  EXPECT_EQ(Tree().GetNextSiblingItem(root), nullptr);
  const NodeEntry* rootEntry = reinterpret_cast<const NodeEntry*>(Tree().GetItemData(root));
  ASSERT_NE(rootEntry, nullptr);
  EXPECT_EQ(rootEntry->nid, 0x122u);

  const std::vector<std::string> top = ChildTexts(root);
  // The top-level names are compared as a set, so their order is not checked here.
  EXPECT_EQ(std::set<std::string>(top.begin(), top.end()),
            (std::set<std::string>{"Top of Personal Folders", "Search Root"}));
  HTREEITEM personal = FindTreeItem(Tree(), "Top of Personal Folders");
  ASSERT_NE(personal, nullptr);
  std::vector<std::string> folders = ChildTexts(personal);
  HTREEITEM inbox = FindTreeItem(Tree(), "inbox");
  ASSERT_NE(inbox, nullptr);
  // Unnamed folders are numbered across the whole tree, in the order visited.
  const std::vector<std::string> inInbox = ChildTexts(inbox);
  ASSERT_EQ(inInbox.size(), 1u);
  folders.push_back(inInbox[0]);
  EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()),
            (std::set<std::string>{"Deleted Items", "inbox", "Sent Items", "Folder #1", "Folder #2", "Projects",
                                   "NID_TYPE_SEARCH_FOLDER"}));
  // A set of seven names from a vector of seven proves no folder is shown twice.
  EXPECT_EQ(folders.size(), 7u);
  EXPECT_EQ(m_frame->m_nUnnamedFolders, 2u);

  struct Icon {
    const char* name;
    int image;
  };
  // Unnamed folders, the search folder and "Projects" all get the fallback image 10.
  for (const Icon& icon : {Icon{"inbox", 3}, Icon{"Sent Items", 7}, Icon{"Deleted Items", 16}, Icon{"Projects", 10},
                           Icon{"NID_TYPE_SEARCH_FOLDER", 10}, Icon{"Folder #1", 10}}) {
    HTREEITEM item = FindTreeItem(Tree(), icon.name);
    ASSERT_NE(item, nullptr) << icon.name;
    EXPECT_EQ(ImageOf(item), icon.image) << icon.name;
  }

  // Only the folder with messages is bold and counted.
  EXPECT_TRUE(Tree().GetItemBold(inbox));
  EXPECT_EQ(Store().m_folderMessageCounts.size(), 1u);
  EXPECT_EQ(Store().m_folderMessageCounts.at(inbox), 3u);
  EXPECT_FALSE(Tree().GetItemBold(personal));
  EXPECT_EQ(reinterpret_cast<const NodeEntry*>(Tree().GetItemData(inbox))->nid, m_inbox);
  // The orphaned folder is not in a Standard tree.
  EXPECT_EQ(FindTreeItem(Tree(), "Stray"), nullptr);
}

TEST_F(FolderTreeBuilderTest, FoldersOfOneParentAppearInReverseOfTheSiblingLinks) {
  m_frame->FillStandardTree();
  HTREEITEM personal = FindTreeItem(Tree(), "Top of Personal Folders");
  ASSERT_NE(personal, nullptr);
  std::vector<std::uint64_t> linked;
  const std::vector<NodeEntry>& nodes = Store().m_nodes;
  // The walk follows the store's firstChild and nextSibling links from the parent's node until
  // kNoLink, keeping only nid types 2 and 3. The tree order must be the exact reverse of that link
  // order.
  for (std::int64_t c = nodes[IndexOfNid(0x8022)].firstChild; c != kNoLink; c = nodes[c].nextSibling) {
    const int type = PstClass::GetNidType(nodes[c].nid);
    if (type == 2 || type == 3) linked.push_back(nodes[c].nid);
  }
  std::vector<std::uint64_t> shown;
  for (HTREEITEM c = Tree().GetChildItem(personal); c != nullptr; c = Tree().GetNextSiblingItem(c)) {
    shown.push_back(reinterpret_cast<const NodeEntry*>(Tree().GetItemData(c))->nid);
  }
  std::reverse(linked.begin(), linked.end());
  EXPECT_EQ(shown, linked);
}

TEST_F(FolderTreeBuilderTest, AdvancedTreePutsLostAndFoundFirstWithTheOrphanedFolders) {
  m_frame->FillAdvancedTree();
  HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  HTREEITEM lost = Tree().GetChildItem(root);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(Tree().GetItemText(lost).ToUtf8(), "Lost & Found");
  EXPECT_EQ(ImageOf(lost), 0);
  // The Lost & Found item's data is the address of the first node entry, not a folder of its own.
  EXPECT_EQ(Tree().GetItemData(lost), reinterpret_cast<DWORD_PTR>(&Store().m_nodes[0]));
  EXPECT_EQ(ChildTexts(lost), std::vector<std::string>{"Stray"});
  EXPECT_NE(FindTreeItem(Tree(), "inbox"), nullptr);
}

TEST_F(FolderTreeBuilderTest, AdvancedTreeWithoutARootWithChildrenHangsEverythingUnderLostAndFound) {
  // Unlinking the root's children and zeroing the first entry's parent leaves no root with
  // children. The tree's root then takes the first node entry, and Lost & Found becomes its only
  // child, with the same data.
  Store().m_nodes[static_cast<std::size_t>(IndexOfNid(0x122))].firstChild = kNoLink;
  Store().m_nodes[0].parentNid = 0;  // the placeholder of a page scan
  m_frame->FillAdvancedTree();
  HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Tree().GetItemData(root), reinterpret_cast<DWORD_PTR>(&Store().m_nodes[0]));
  HTREEITEM lost = Tree().GetChildItem(root);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(Tree().GetItemText(lost).ToUtf8(), "Lost & Found");
  EXPECT_EQ(Tree().GetNextSiblingItem(lost), nullptr);
  EXPECT_EQ(Tree().GetItemData(lost), Tree().GetItemData(root));
  EXPECT_EQ(ChildTexts(lost), std::vector<std::string>{"Stray"});
}

TEST_F(FolderTreeBuilderTest, AClearedBusyFlagStopsTheFill) {
  // With the busy flag cleared, the fill adds no items and records no counts.
  theApp.SetProcessRunning(0);
  m_frame->FillStandardTree();
  EXPECT_EQ(Tree().GetCount(), 0u);
  EXPECT_TRUE(Store().m_folderMessageCounts.empty());
}

TEST(FolderImageTest, WellKnownNamesIgnoringCase) {
  struct Case {
    const char* name;
    int image;
  };
  // Names match whole and ignoring case. "Inbox2" and the empty name fall back to 10, and "Large
  // Mail" and "Search" share image 15.
  for (const Case& c : {Case{"Junk E-mail", 14}, Case{"INBOX", 3}, Case{"outbox", 6}, Case{"RSS Feeds", 17},
                        Case{"Sent Items", 7}, Case{"Drafts", 2}, Case{"Deleted Items", 16}, Case{"Large Mail", 15},
                        Case{"Search", 15}, Case{"calendar", 1}, Case{"Tasks", 8}, Case{"Journal", 4},
                        Case{"Notes", 5}, Case{"Contacts", 11}, Case{"Inbox2", 10}, Case{"", 10}}) {
    EXPECT_EQ(FolderImageForName(CString(c.name)), c.image) << c.name;
  }
}

}  // namespace
