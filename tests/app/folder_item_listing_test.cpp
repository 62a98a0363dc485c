// Folder clicks after a Standard run on a real sample: the rows, caption and
// log of a listing, the preview of the first row, refusals, Deep mode, and
// item data that is not a folder of the store; the message class table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "RecoveryTestSupport.h"
#include "app/AppMessages.h"
#include "app/CaptionBar.h"
#include "app/controls/TabWnd.h"
#include "app/controls/VantrelStaticViewer.h"
#include "app/MessageClassTable.h"
#include "app/controls/ProgressCtrl.h"
#include "store/MessageSummary.h"
#include "store/PstClass.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/fixtures/MessageBuilder.h"

namespace fs = std::filesystem;

namespace {

// Each test in this fixture starts from the sample store already loaded. The Open File command
// runs with the settings dialog answered with the sample's path, and SetUp waits for the run to
// end and asserts that a store is held before any click is made.
class FolderItemListingTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    MessageBoxRecorder boxes;
    RunSettings settings;
    settings.ostPath = SamplePath("pst_to_eml/threeItems.pst");
    SettingsDialogAnswer answer(settings);
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_NE(m_frame->m_pStore, nullptr);
  }
  // The order matters. The busy flag is cleared and the workers are awaited before anything is
  // torn down. The tree items are deleted before the store is dropped, because their item data
  // point at the store's node entries. The recovery mode is put back to 1 because theApp is shared
  // and the Deep mode test sets it to 3.
  void TearDown() override {
    theApp.SetProcessRunning(0);
    EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
    theApp.m_nRecoveryMode = 1;
    m_frame->GetTree()->DeleteAllItems();
    m_frame->ReplaceStore(nullptr);
    FrameTest::TearDown();
  }

  HTREEITEM Item(const std::string& text) { return FindTreeItem(*m_frame->GetTree(), text); }
  // The message is sent, not posted, so the return value is the handler's answer. In these tests
  // it is 1 when a listing starts and 0 when the click is refused or only recorded. The builder
  // test below sends 0 as the hit code and still gets a listing.
  LRESULT Click(HTREEITEM item) {
    return SendMessageW(m_frame, WM_TREE_ITEM_CLICKED, TVHT_ONITEMLABEL, reinterpret_cast<LPARAM>(item));
  }
  CVantrelGridCtrl& Grid() { return *m_frame->GetGrid(); }

  // Empty when nothing has been previewed. Several tests rely on this to prove that no row was
  // shown.
  CString PreviewSubject() { return m_frame->GetViewer()->GetHeaderText(CVantrelStaticViewer::SubjectLine); }
  // The names of the files in the temporary folder.
  std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    // Only the top level of the folder is read. The names are sorted so that callers get a stable
    // order.
    for (const auto& entry : fs::directory_iterator(theApp.GetTempFolderPath().ToUtf8())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FolderItemListingTest, AClickListsTheFolderAndPreviewsTheFirstRow) {
  MessageBoxRecorder boxes;
  // A stale preview file is planted first, so the test can show that listing a folder clears
  // earlier preview files before writing the new one.
  const fs::path oldPreview = fs::path(theApp.GetTempFolderPath().ToUtf8()) / "Tmp1.mht";
  std::ofstream(oldPreview) << "old preview";
  HTREEITEM first = Item("first");
  ASSERT_NE(first, nullptr);
  // The click returns as soon as the listing starts. WaitForIdle is what waits for the rows and
  // the preview to be produced.
  EXPECT_EQ(Click(first), 1);
  ASSERT_TRUE(WaitForIdle());

  ASSERT_EQ(Grid().GetRowCount(), 1);
  // Grid ids are the row count before each addition, so id 0 is the first row listed.
  const CGridRow row = *Grid().FindRowByID(0);
  EXPECT_EQ(row.GetValue(kGridColumnNumber).ToUtf8(), "1");
  EXPECT_EQ(row.GetValue(kGridColumnItemType).ToUtf8(), "Email");
  // 38 is also the image LookupMessageClass gives for "IPM.Note" and for the empty class.
  EXPECT_EQ(row.GetImage(kGridColumnItemType), 38);
  const PstClass& store = *m_frame->m_pStore;
  // Row data is an index into store.m_nodes, unlike tree item data, which is a NodeEntry pointer.
  // The bound is asserted before indexing.
  ASSERT_LT(row.GetData(), store.m_nodes.size());
  const NodeEntry& message = store.m_nodes[row.GetData()];
  EXPECT_EQ(PstClass::GetNidType(message.nid), 4);
  // The listed message's parent nid must be the nid of the node behind the clicked tree item.
  EXPECT_EQ(message.parentNid, reinterpret_cast<const NodeEntry*>(m_frame->GetTree()->GetItemData(first))->nid);
  EXPECT_FALSE(row.GetValue(kGridColumnSubject).IsEmpty());

  // The caption is the folder's text followed by the number of rows in brackets.
  EXPECT_EQ(m_frame->GetCaptionBar()->GetText().ToUtf8(), "first [1]");
  const std::vector<std::string> lines = LogLines(*m_frame);
  ASSERT_GE(lines.size(), 2u);
  // The scanning line, which names the folder, is second to last, because the preview hint is
  // logged after it.
  EXPECT_EQ(lines[lines.size() - 2], "Please wait while first folder is scanning....");
  EXPECT_EQ(lines.back(), "Click on emails items to see preview.");
  // The first row is previewed: its subject heads the viewer, and the folder
  // holds that preview's files, not the earlier one.
  EXPECT_EQ(PreviewSubject(), row.GetValue(kGridColumnSubject));
  EXPECT_EQ(m_frame->GetOutputTabs()->currentIndex(), 1);
  EXPECT_FALSE(fs::exists(oldPreview));
  int mht = 0;
  // Exactly one .mht file means the planted file is gone and a single new preview was written.
  for (const std::string& name : TempFiles()) mht += name.ends_with(".mht") ? 1 : 0;
  EXPECT_EQ(mht, 1);
  EXPECT_EQ(m_frame->m_hSelectedFolder, first);
  EXPECT_FALSE(m_frame->GetProgressCtrl()->isVisible());
  EXPECT_TRUE(boxes.Boxes().empty());

  // A second folder replaces the rows.
  ASSERT_EQ(Click(Item("second")), 1);
  ASSERT_TRUE(WaitForIdle());
  // The second folder's rows replace the first's rather than being added to them, so the count
  // stays at 1.
  EXPECT_EQ(Grid().GetRowCount(), 1);
  EXPECT_EQ(m_frame->GetCaptionBar()->GetText().ToUtf8(), "second [1]");
}

TEST_F(FolderItemListingTest, AFolderOfOnlySubfoldersListsNothing) {
  // The root item has only subfolders as children, so it yields no rows, no caption and no
  // preview.
  HTREEITEM root = m_frame->GetTree()->GetRootItem();
  ASSERT_EQ(Click(root), 1);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(Grid().GetRowCount(), 0);
  EXPECT_EQ(LogLines(*m_frame).back(), "Select another folder to recover items.");
  EXPECT_TRUE(m_frame->GetCaptionBar()->GetText().IsEmpty());
  EXPECT_TRUE(PreviewSubject().IsEmpty());  // no row to preview
}

// With the busy flag set, a click returns 0, raises exactly one message box, and leaves both the
// recorded folder and the tree selection on the earlier folder.
TEST_F(FolderItemListingTest, ClicksWhileBusyAreRefusedAndTheSelectionStays) {
  MessageBoxRecorder boxes;
  HTREEITEM first = Item("first");
  HTREEITEM second = Item("second");
  ASSERT_EQ(Click(first), 1);
  ASSERT_TRUE(WaitForIdle());
  theApp.SetProcessRunning(1);
  EXPECT_EQ(Click(second), 0);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please stop the running process to continue the process."});
  EXPECT_EQ(m_frame->m_hSelectedFolder, first);
  EXPECT_EQ(m_frame->GetTree()->GetSelectedItem(), first);
  // The flag is cleared here as well as in TearDown, so nothing after this point sees a running
  // process.
  theApp.SetProcessRunning(0);
}

TEST_F(FolderItemListingTest, DeepModeOnlyRecordsTheFolder) {
  MessageBoxRecorder boxes;
  // A row is put in the grid beforehand to show that a Deep mode click leaves the existing rows
  // untouched.
  CGridRow row = Grid().CreateRow(kGridColumnCount);
  row.SetValue(kGridColumnSubject, CString("deep row"));
  Grid().AddRow(row);
  // Recovery mode 3 makes a click only record the folder. It returns 0, starts no work and shows
  // no box, and this holds for a second folder too.
  theApp.m_nRecoveryMode = 3;
  HTREEITEM first = Item("first");
  EXPECT_EQ(Click(first), 0);
  EXPECT_EQ(m_frame->m_hSelectedFolder, first);
  EXPECT_EQ(Grid().GetRowCount(), 1);
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_EQ(Click(Item("second")), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderItemListingTest, ItemDataOutsideTheNodeVectorEndsTheListingQuietly) {
  // A Deep tree's item carries the vector of heaps found, not a node.
  std::vector<std::uint64_t> heaps(6);
  HTREEITEM item = m_frame->GetTree()->InsertItem(CString("Lost & Found"), 0, 0);
  m_frame->GetTree()->SetItemData(item, reinterpret_cast<DWORD_PTR>(&heaps));
  HTREEITEM none = m_frame->GetTree()->InsertItem(CString("no data"), 0, 0);
  for (HTREEITEM target : {item, none}) {
    ASSERT_EQ(Click(target), 1);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Grid().GetRowCount(), 0);
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
    EXPECT_TRUE(PreviewSubject().IsEmpty());
  }
}

// A builder store whose folder holds listed, skipped and passed-over children.
TEST(FolderItemListingBuilderTest, OnlyMessagesWithASummaryBecomeRowsNumberedInOrder) {
  // This test makes its own frame rather than using the fixture. The temp base is pointed at a
  // fresh folder so that preview files land there.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  theApp.m_strTempBase = CString(dir.path().toStdString());
  fixtures::MessageStoreBuilder b({.layout = fixtures::Layout::Unicode});
  const std::uint32_t inbox = b.AddFolder(u"Inbox");
  b.AddFolder(u"Sub", inbox);
  // The lambda's class, subject and importance each become one message property, and the class is
  // left out entirely when null. A message with an attachment gets a single attachment carrying
  // three properties.
  auto add = [&](const char16_t* messageClass, const char16_t* subject, std::uint32_t importance, bool attachment) {
    fixtures::MessageSpec m;
    if (messageClass != nullptr) m.properties.push_back(b.Text(0x001A, messageClass));
    m.properties.push_back(b.Text(0x0037, subject));
    m.properties.push_back(fixtures::Int32Prop(0x0017, importance));
    if (attachment) {
      fixtures::AttachmentSpec a;
      a.properties = {fixtures::Int32Prop(0x3705, 1), fixtures::BinaryProp(0x3701, {1, 2, 3}),
                      fixtures::UnicodeProp(0x3707, u"a.txt")};
      m.attachments.push_back(a);
    }
    b.AddMessage(m, inbox);
  };
  add(u"IPM.Note", u"One", 2, true);
  add(u"IPM.Appointment", u"Two", 1, false);
  add(u"IPM.Note", u"unknown", 1, false);  // a real subject, not the unreadable-summary fill
  // A message with no class property at all is counted in the folder but never becomes a row.
  add(nullptr, u"No class", 1, false);
  // The class is written in lower case to show that the lookup ignores case; it still becomes
  // "Contact".
  add(u"ipm.contact", u"Three", 0, false);
  // A message node whose data block the index does not know: its summary fails.
  b.Store().AddNode({.nid = fixtures::MakeNid(fixtures::NidType::NormalMessage, 0x777),
                     .bidData = 0x7F7F4,
                     .nidParent = inbox});
  const fs::path path = fs::path(dir.path().toStdString()) / "items.ost";
  fixtures::WriteImageFile(path, b.Build().image);

  // The frame is registered as theApp's main window because handlers and the grid address
  // theApp.m_hMainWnd. The end of the test undoes this in the same order as the fixture's
  // TearDown.
  auto* frame = new CMainFrame();
  ASSERT_TRUE(frame->Create());
  theApp.m_pMainWnd = frame;
  theApp.m_hMainWnd = frame;
  {
    MessageBoxRecorder boxes;
    SettingsDialogAnswer answer({.ostPath = path.string(), .encryption = 0});
    frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
    HTREEITEM folder = FindTreeItem(*frame->GetTree(), "Inbox");
    ASSERT_NE(folder, nullptr);
    // The count covers all six message children: the five added and the node whose summary fails.
    // The subfolder "Sub" is not counted.
    EXPECT_EQ(frame->m_pStore->m_folderMessageCounts.at(folder), 6u);
    EXPECT_EQ(SendMessageW(frame, WM_TREE_ITEM_CLICKED, 0, reinterpret_cast<LPARAM>(folder)), 1);
    ASSERT_TRUE(WaitForIdle());
  }
  CVantrelGridCtrl& grid = *frame->GetGrid();
  // Six messages give four rows. The failing summary and the message without a class are passed
  // over.
  ASSERT_EQ(grid.GetRowCount(), 4);
  std::map<std::string, CGridRow> bySubject;
  // The rows are numbered 1 to 4 by id, so the children that were passed over leave no gaps in the
  // numbering.
  for (int id = 0; id < 4; ++id) {
    const CGridRow row = *grid.FindRowByID(id);
    EXPECT_EQ(row.GetValue(kGridColumnNumber).ToUtf8(), std::to_string(id + 1));
    bySubject[row.GetValue(kGridColumnSubject).ToUtf8()] = row;
  }
  ASSERT_EQ(bySubject.size(), 4u);
  EXPECT_EQ(bySubject["unknown"].GetValue(kGridColumnItemType).ToUtf8(), "Email");
  // The importance values 2, 1 and 0 give images 53, 54 and 58, the same images that "HIGH",
  // "normal" and "LOW" give in BuildItemRow.
  EXPECT_EQ(bySubject["One"].GetImage(kGridColumnNumber), 53);
  EXPECT_EQ(bySubject["One"].GetValue(kGridColumnAttachment).ToUtf8(), "Yes");
  EXPECT_EQ(bySubject["One"].GetValue(kGridColumnItemType).ToUtf8(), "Email");
  EXPECT_EQ(bySubject["Two"].GetImage(kGridColumnNumber), 54);
  EXPECT_EQ(bySubject["Two"].GetValue(kGridColumnItemType).ToUtf8(), "Calendar");
  EXPECT_TRUE(bySubject["Two"].GetValue(kGridColumnAttachment).IsEmpty());
  EXPECT_EQ(bySubject["Three"].GetImage(kGridColumnNumber), 58);
  EXPECT_EQ(bySubject["Three"].GetValue(kGridColumnItemType).ToUtf8(), "Contact");
  // The bracketed count is the number of rows (4), not the folder's message count (6).
  EXPECT_EQ(frame->GetCaptionBar()->GetText().ToUtf8(), "Inbox [4]");
  EXPECT_EQ(LogLines(*frame).back(), "Click on emails items to see preview.");

  theApp.SetProcessRunning(0);
  EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
  frame->GetTree()->DeleteAllItems();
  frame->ReplaceStore(nullptr);
  delete frame;
  theApp.m_pMainWnd = nullptr;
  theApp.m_hMainWnd = nullptr;
  theApp.m_strTempBase.Empty();
}

// The lookup matches whole classes only, ignoring case. A class that merely starts with a table
// entry, carries a trailing space, or fits a pattern like "REPORT.IPM.*" finds nothing; such
// patterns are themselves ordinary keys. The empty class maps to Email with image 38.
TEST(MessageClassTableTest, WholeClassesIgnoringCaseWithoutWildcards) {
  struct Case {
    const char* messageClass;
    const char* text;
    int image;
  };
  for (const Case& c : {Case{"IPM.Note", "Email", 38}, Case{"ipm.note", "Email", 38}, Case{"", "Email", 38},
                        Case{"IPM.Contact", "Contact", 10}, Case{"IPM.Appointment", "Calendar", 20},
                        Case{"IPM.TaskRequest.*", "Task", 5}, Case{"REPORT.IPM.*", "Email", 48},
                        Case{"IPM.Post.Rss", "Email", 49}, Case{"IPM.StickyNote", "Email", 7},
                        Case{"IPM.Activity", "Journal", 8}}) {
    const auto entry = LookupMessageClass(CString(c.messageClass));
    ASSERT_TRUE(entry.has_value()) << c.messageClass;
    EXPECT_STREQ(entry->typeText, c.text);
    EXPECT_EQ(entry->image, c.image);
  }
  for (const char* missing : {"IPM.Note.Extra", "IPM.Schedule.Meeting.Resp.Other", "REPORT.IPM.Note", "IPM.Note "}) {
    EXPECT_FALSE(LookupMessageClass(CString(missing)).has_value()) << missing;
  }
}

TEST(MessageClassTableTest, ARowCarriesImportanceTypeAttachmentAndTexts) {
  MessageSummary summary;
  summary.sender = CString("Ann <ann@example.com>");
  summary.subject = CString("Hello");
  // This class is not in the table, so the row gets an empty type with image -1 instead of an
  // Email fallback.
  summary.messageClass = CString("IPM.Note.Unknown");
  summary.deliveryTime = CString("2018-05-21 T 15:04:05");
  summary.hasAttachment = 1;
  struct Case {
    const char* importance;
    int image;
  };
  // Importance is compared ignoring case. "HIGH" gives 53 and "normal" gives 54, while "LOW" and
  // the empty string both give 58.
  for (const Case& c : {Case{"HIGH", 53}, Case{"normal", 54}, Case{"LOW", 58}, Case{"", 58}}) {
    summary.importance = CString(c.importance);
    // The second argument becomes the number text ("7") and the third becomes the row data (42).
    const CGridRow row = BuildItemRow(summary, 7, 42);
    EXPECT_EQ(row.GetImage(kGridColumnNumber), c.image) << c.importance;
  }
  const CGridRow row = BuildItemRow(summary, 7, 42);
  EXPECT_EQ(row.GetCellCount(), 6);
  EXPECT_EQ(row.GetValue(kGridColumnNumber).ToUtf8(), "7");
  EXPECT_TRUE(row.GetValue(kGridColumnItemType).IsEmpty());
  EXPECT_EQ(row.GetImage(kGridColumnItemType), -1);
  EXPECT_EQ(row.GetValue(kGridColumnAttachment).ToUtf8(), "Yes");
  // hasAttachment set to 1 gives "Yes" with image 56. Set to 0, it gives an empty cell with image
  // -1.
  EXPECT_EQ(row.GetImage(kGridColumnAttachment), 56);
  EXPECT_EQ(row.GetValue(kGridColumnFrom).ToUtf8(), "Ann <ann@example.com>");
  EXPECT_EQ(row.GetValue(kGridColumnSubject).ToUtf8(), "Hello");
  EXPECT_EQ(row.GetValue(kGridColumnDate).ToUtf8(), "2018-05-21 T 15:04:05");
  EXPECT_EQ(row.GetData(), 42u);
  summary.hasAttachment = 0;
  EXPECT_TRUE(BuildItemRow(summary, 1, 0).GetValue(kGridColumnAttachment).IsEmpty());
  EXPECT_EQ(BuildItemRow(summary, 1, 0).GetImage(kGridColumnAttachment), -1);
}

TEST(MessageClassTableTest, DeepItemsSkipEmptySummariesAndBookkeepingSubjects) {
  struct Case {
    const char* to;
    const char* from;
    const char* subject;
    const char* messageClass;
    bool skipped;
  };
  // An item is skipped when to, from, subject and class are all empty. It is also skipped when the
  // subject is exactly "Messages" (case counts: "MESSAGES" is kept), or one of the listed
  // bookkeeping subjects, where the RSS rule is skipped only with its two 0x01 prefix bytes. Any
  // single other non-empty field keeps the item.
  for (const Case& c : {Case{"", "", "", "", true}, Case{"", "", "Messages", "IPM.Note", true},
                        Case{"", "", "MESSAGES", "IPM.Note", false},
                        Case{"", "", "\x01\x01IPM.Configuration.RssRule", "", true},
                        Case{"", "", "IPM.Configuration.RssRule", "", false},
                        Case{"", "", "IPM.Microsoft.PendingChange.MigrateLabels", "", true},
                        Case{"", "", "IPM.Microsoft.MigrationStatus", "", true},
                        Case{"a@example.com", "", "", "", false}, Case{"", "b", "", "", false},
                        Case{"", "", "", "IPM.Note", false}, Case{"", "", "Hello", "", false}}) {
    MessageSummary summary;
    summary.displayTo = CString(c.to);
    summary.sender = CString(c.from);
    summary.subject = CString(c.subject);
    summary.messageClass = CString(c.messageClass);
    EXPECT_EQ(IsSkippedDeepItem(summary), c.skipped) << c.subject << "|" << c.messageClass;
  }
}

}  // namespace
