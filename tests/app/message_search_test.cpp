// The message search: the dialog's checks and controls, the criteria of the
// folder search on a builder store (case rules, strict dates, the creation
// time fallback), the hit rows, Stop, the empty result, node-link cycles, the
// Deep search over every record, and a real sample.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <filesystem>
#include <set>

#include "RecoveryTestSupport.h"
#include "app/FolderTreeBuilder.h"
#include "app/controls/ProgressCtrl.h"
#include "app/dialogs/MessageSearchCriteria.h"
#include "app/dialogs/VantrelSearchMessageDlg.h"
#include "store/MessageRecord.h"
#include "store/MessageSummary.h"
#include "store/PstClass.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/ScopedTimeZone.h"
#include "tests/fixtures/MessageBuilder.h"

namespace fs = std::filesystem;

namespace {

// One result row, reduced to subject and folder. operator< lets rows go into a std::set, so
// comparisons ignore row order and identical rows collapse.
struct Hit {
  std::string subject;
  std::string folder;
  bool operator<(const Hit& o) const { return std::tie(subject, folder) < std::tie(o.subject, o.folder); }
  bool operator==(const Hit& o) const { return subject == o.subject && folder == o.folder; }
};

// Messages whose texts, dates and flags the criteria tell apart. Times are
// UTC; the tests run in Europe/Berlin.
fixtures::BuiltStore BuildSearchStore() {
  fixtures::MessageStoreBuilder b({.layout = fixtures::Layout::Unicode});
  // AddFolder returns an id that serves both as a parent for later folders and as the target for
  // messages.
  const std::uint32_t inbox = b.AddFolder(u"Inbox");
  const std::uint32_t sub = b.AddFolder(u"Sub", inbox);
  b.AddFolder(u"Empty");
  struct SearchedMessage {
    const char16_t* subject;
    const char16_t* senderName;
    const char16_t* senderAddress;
    const char16_t* to;
    const char16_t* messageClass;
    std::uint64_t delivery;
    std::uint64_t creation;
    std::uint32_t importance;
    bool attachment;
    std::uint32_t folder;
  };
  // Lunch has a creation time but no delivery time. Undated card has neither, and its empty To
  // text is left out.
  const SearchedMessage messages[] = {
      {u"Quarterly Report", u"Ann Example", u"ann@EXAMPLE.com", u"Bob Smith", u"IPM.Note",
       fixtures::FileTimeUtc(2020, 3, 10, 12, 0, 0), fixtures::FileTimeUtc(2019, 1, 1, 0, 0, 0), 2, true, inbox},
      {u"Lunch", u"\u00C9mile", u"emile@example.org", u"carol", u"IPM.Note", 0,
       fixtures::FileTimeUtc(2021, 6, 1, 8, 0, 0), 1, false, inbox},
      {u"Undated card", u"Zed", u"zed@example.net", u"", u"IPM.Contact", 0, 0, 0, false, inbox},
      {u"Chores", u"Ann Example", u"ann@example.com", u"", u"IPM.Task",
       fixtures::FileTimeUtc(2020, 3, 11, 0, 0, 0), 0, 1, false, inbox},
      {u"Deep inside", u"Ann Example", u"ann@example.com", u"Dora", u"IPM.Note",
       fixtures::FileTimeUtc(2022, 1, 1, 0, 0, 0), 0, 1, false, sub},
  };
  // Five properties are always set. To and the two times are added only when non-empty or
  // non-zero, so their absence is exactly what the date fallback cases see.
  for (const SearchedMessage& s : messages) {
    fixtures::MessageSpec m;
    m.properties = {b.Text(0x0037, s.subject), b.Text(0x001A, s.messageClass), b.Text(0x0042, s.senderName),
                    b.Text(0x0C1F, s.senderAddress), fixtures::Int32Prop(0x0017, s.importance)};
    if (*s.to != 0) m.properties.push_back(b.Text(0x0E04, s.to));
    if (s.delivery != 0) m.properties.push_back(fixtures::TimeProp(0x0E06, s.delivery));
    if (s.creation != 0) m.properties.push_back(fixtures::TimeProp(0x3007, s.creation));
    // Only Quarterly Report has an attachment, which makes it the only attachment hit.
    if (s.attachment) {
      fixtures::AttachmentSpec a;
      a.properties = {fixtures::Int32Prop(0x3705, 1), fixtures::BinaryProp(0x3701, {1, 2, 3}),
                      fixtures::UnicodeProp(0x3707, u"a.txt")};
      m.attachments.push_back(a);
    }
    b.AddMessage(m, s.folder);
  }
  return b.Build();
}

// Writes the built image to a temp .ost file, opens it through the Open command with a scripted
// settings answer, and waits until idle. The dialog is created last because it copies the main
// tree when it is built.
class MessageSearchTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    const fs::path path = fs::path(m_tempBase.path().toStdString()) / "search.ost";
    fixtures::WriteImageFile(path, BuildSearchStore().image);
    MessageBoxRecorder boxes;
    SettingsDialogAnswer answer({.ostPath = path.string(), .encryption = 0});
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_NE(m_frame->m_pStore, nullptr);
    ASSERT_NE(FindTreeItem(*m_frame->GetTree(), "Inbox"), nullptr);
    m_dlg = std::make_unique<CVantrelSearchMessageDlg>();
  }
  // The flag is cleared and both the dialog's search and any worker are waited out before the
  // dialog is destroyed. Recovery mode goes back to 1 because DeepSearchTest sets 3.
  void TearDown() override {
    theApp.SetProcessRunning(0);
    if (m_dlg) {
      EXPECT_TRUE(WaitUntil([&] { return !m_dlg->IsSearching(); }));
    }
    EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
    m_dlg.reset();
    theApp.m_nRecoveryMode = 1;
    m_frame->GetTree()->DeleteAllItems();
    m_frame->ReplaceStore(nullptr);
    FrameTest::TearDown();
  }

  CXHtmlTree& Tree() { return *m_dlg->m_treeFolders; }
  // Checks an item in the dialog's copy of the tree; a later test shows that checking a parent
  // also checks its children.
  void Check(const std::string& text) {
    HTREEITEM item = FindTreeItem(Tree(), text);
    ASSERT_NE(item, nullptr) << text;
    Tree().SetCheck(item, TRUE);
  }
  void SetTexts(const char* from, const char* to, const char* subject) {
    m_dlg->m_editFrom->setText(QString::fromUtf8(from));
    m_dlg->m_editTo->setText(QString::fromUtf8(to));
    m_dlg->m_editSubject->setText(QString::fromUtf8(subject));
  }
  // OnFind starts the search on a worker thread. Find waits until IsSearching turns false, so the
  // rows are complete when it returns.
  void Find() {
    m_dlg->OnFind();
    ASSERT_TRUE(WaitUntil([&] { return !m_dlg->IsSearching(); }));
  }
  std::set<Hit> Hits() {
    std::set<Hit> hits;
    CVantrelSearchListCtrl& list = *m_dlg->m_lstResults;
    for (int i = 0; i < list.GetItemCount(); ++i) {
      hits.insert({list.GetItemText(i, kSearchColumnSubject).ToUtf8(), list.GetItemText(i, kSearchColumnFolder).ToUtf8()});
    }
    return hits;
  }
  std::set<std::string> Subjects() {
    std::set<std::string> subjects;
    for (const Hit& hit : Hits()) subjects.insert(hit.subject);
    return subjects;
  }
  // Returns the first row with that subject, or -1 if none matches.
  int RowOf(const std::string& subject) {
    for (int i = 0; i < m_dlg->m_lstResults->GetItemCount(); ++i) {
      if (m_dlg->m_lstResults->GetItemText(i, kSearchColumnSubject).ToUtf8() == subject) return i;
    }
    return -1;
  }
  std::string Status() const { return m_dlg->m_staticStatus->text().toStdString(); }

  std::unique_ptr<CVantrelSearchMessageDlg> m_dlg;
};

// The copy has the same lines in the same order, the same item data and images, every item
// unchecked and every parent expanded. Find starts enabled, Stop disabled, and the status is
// empty.
TEST_F(MessageSearchTest, TheDialogCopiesTheMainTreeUncheckedWithItsDataAndLooks) {
  std::vector<std::string> copied;
  TreeLines(Tree(), Tree().GetRootItem(), 0, copied);
  EXPECT_EQ(copied, TreeLines(*m_frame));
  CXHtmlTree& main = *m_frame->GetTree();
  for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextItemInOrder(item)) {
    HTREEITEM original = FindTreeItem(main, Tree().GetItemText(item).ToUtf8());
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(Tree().GetItemData(item), main.GetItemData(original));
    int image = 0, selected = 0, mainImage = 0, mainSelected = 0;
    Tree().GetItemImage(item, image, selected);
    main.GetItemImage(original, mainImage, mainSelected);
    EXPECT_EQ(image, mainImage);
    EXPECT_EQ(selected, mainSelected);
    EXPECT_FALSE(Tree().GetCheck(item));
    EXPECT_TRUE(Tree().GetChildItem(item) == nullptr || item->isExpanded());
  }
  EXPECT_TRUE(m_dlg->m_btnFind->isEnabled());
  EXPECT_FALSE(m_dlg->m_btnStop->isEnabled());
  EXPECT_TRUE(Status().empty());
}

// From matches within "name <address>", so "EXAMPLE.COM>" reaches into the address. Only ASCII
// letters fold: "MILE" matches "mile", but a lowercase é does not match É. Every non-empty field
// must hold.
TEST_F(MessageSearchTest, TextCriteriaIgnoreTheCaseOfAsciiLettersOnlyAndAllMustHold) {
  Check("Inbox");
  struct Case {
    const char* from;
    const char* to;
    const char* subject;
    std::set<std::string> found;
  };
  const Case cases[] = {
      {"ann", "", "", {"Quarterly Report", "Chores", "Deep inside"}},
      {"EXAMPLE.COM>", "", "", {"Quarterly Report", "Chores", "Deep inside"}},  // inside the address part
      {"Ann Example <ann@example.com>", "", "", {"Quarterly Report", "Chores", "Deep inside"}},
      {"\xC3\xA9mile", "", "", {}},  // a non-ASCII letter keeps its case
      {"\xC3\x89MILE", "", "", {"Lunch"}},
      {"", "CAROL", "", {"Lunch"}},
      {"", "", "rEpOrT", {"Quarterly Report"}},
      {"ann", "", "report", {"Quarterly Report"}},
      {"zed", "", "report", {}},
      {"", "bob", "lunch", {}},
  };
  for (const Case& c : cases) {
    SetTexts(c.from, c.to, c.subject);
    Find();
    EXPECT_EQ(Subjects(), c.found) << c.from << "|" << c.to << "|" << c.subject;
    // Each message appears once, so the count in the status equals the number of subjects found.
    EXPECT_EQ(Status(), "Total number of items found: " + std::to_string(c.found.size()));
  }
}

// Both bounds are strict. A before bound equal to 13:00 leaves Quarterly Report out, and one
// second later takes it in. The zero date passes every before bound here but lies below the
// earliest after bound, so Undated card never passes an after test. Lunch is judged by its 10:00
// creation time.
TEST_F(MessageSearchTest, DatesCompareStrictlyAsFullDateAndTimeWithTheCreationTimeAsFallback) {
  Check("Inbox");
  // Quarterly Report: 13:00 local on 10 March 2020; Lunch: created 10:00 local
  // on 1 June 2021; Undated card: the zero date; Chores: 01:00 on 11 March 2020.
  struct Case {
    const char* label;
    bool before;
    QDateTime beforeDate;
    bool after;
    QDateTime afterDate;
    std::set<std::string> found;
  };
  const QDate march10(2020, 3, 10);
  const Case cases[] = {
      {"before, equal", true, QDateTime(march10, QTime(13, 0, 0)), false, {}, {"Undated card"}},
      {"before, a second later", true, QDateTime(march10, QTime(13, 0, 1)), false, {},
       {"Undated card", "Quarterly Report"}},
      {"after, equal", false, {}, true, QDateTime(march10, QTime(13, 0, 0)), {"Chores", "Lunch", "Deep inside"}},
      {"after, a second earlier", false, {}, true, QDateTime(march10, QTime(12, 59, 59)),
       {"Quarterly Report", "Chores", "Lunch", "Deep inside"}},
      {"after the creation time", false, {}, true, QDateTime(QDate(2021, 6, 1), QTime(9, 59, 59)),
       {"Lunch", "Deep inside"}},
      {"at the creation time", false, {}, true, QDateTime(QDate(2021, 6, 1), QTime(10, 0)), {"Deep inside"}},
      {"after 1900", false, {}, true, QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
       {"Quarterly Report", "Chores", "Lunch", "Deep inside"}},
      {"after later than before", true, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), true,
       QDateTime(QDate(2022, 1, 1), QTime(0, 0)), {}},
      {"a window", true, QDateTime(QDate(2021, 1, 1), QTime(0, 0)), true, QDateTime(QDate(2020, 3, 10), QTime(0, 0)),
       {"Quarterly Report", "Chores"}},
  };
  for (const Case& c : cases) {
    // Both boxes are set in every case, so an unticked box clears the criterion left by an earlier
    // case. The date edits keep their last value.
    m_dlg->m_chkBefore->setChecked(c.before);
    m_dlg->m_chkAfter->setChecked(c.after);
    if (c.before) m_dlg->m_dateBefore->setDateTime(c.beforeDate);
    if (c.after) m_dlg->m_dateAfter->setDateTime(c.afterDate);
    Find();
    EXPECT_EQ(Subjects(), c.found) << c.label;
  }
}

// A ticked attachment box alone counts as a criterion, so no "enter criteria" box appears.
TEST_F(MessageSearchTest, OnlyTheAttachmentBoxTickedStartsASearchAndRowsCarryTheirImagesAndData) {
  MessageBoxRecorder boxes;
  Check("Inbox");
  m_dlg->m_chkAttachments->setChecked(true);
  Find();
  EXPECT_TRUE(boxes.Texts().empty());
  ASSERT_EQ(Subjects(), std::set<std::string>{"Quarterly Report"});
  CVantrelSearchListCtrl& list = *m_dlg->m_lstResults;
  EXPECT_EQ(list.GetItemImage(0, kSearchColumnImportance), 53);
  EXPECT_EQ(list.GetItemImage(0, kSearchColumnItemType), 38);
  EXPECT_EQ(list.GetItemImage(0, kSearchColumnAttachment), 56);
  // The From column keeps the address's original case, even though matching ignores it.
  EXPECT_EQ(list.GetItemText(0, kSearchColumnFrom).ToUtf8(), "Ann Example <ann@EXAMPLE.com>");
  // 12:00 UTC shows as 13:00, the local time of the zone the tests run in.
  EXPECT_EQ(list.GetItemText(0, kSearchColumnDate).ToUtf8(), "2020-03-10 T 13:00:00");
  EXPECT_EQ(list.GetItemText(0, kSearchColumnFolder).ToUtf8(), "Inbox");
  const PstClass& store = *m_frame->m_pStore;
  // The row's item data is an index into m_nodes, and the node found there reads back as the same
  // message.
  ASSERT_LT(list.GetItemData(0), store.m_nodes.size());
  const NodeEntry& node = store.m_nodes[list.GetItemData(0)];
  EXPECT_EQ(PstClass::GetNidType(node.nid), 4);
  EXPECT_EQ(m_frame->m_pStore->ReadItemSummary(node.nid)->subject.ToUtf8(), "Quarterly Report");

  // Importance and type images of the other rows.
  m_dlg->m_chkAttachments->setChecked(false);
  // "e" occurs in every sender's text, so all rows are present and each can be looked up by
  // subject; -1 means no image.
  SetTexts("e", "", "");
  Find();
  struct Case {
    const char* subject;
    int importance;
    int type;
  };
  for (const Case& c : {Case{"Chores", 54, 1}, Case{"Undated card", -1, 10}, Case{"Lunch", 54, 38}}) {
    const int row = RowOf(c.subject);
    ASSERT_GE(row, 0) << c.subject;
    EXPECT_EQ(list.GetItemImage(row, kSearchColumnImportance), c.importance) << c.subject;
    EXPECT_EQ(list.GetItemImage(row, kSearchColumnItemType), c.type) << c.subject;
    EXPECT_EQ(list.GetItemImage(row, kSearchColumnAttachment), -1) << c.subject;
  }
}

// Checking Inbox also checks Sub. "ins" occurs only in "Deep inside", which is listed under Sub,
// the folder that holds it, and not under Inbox.
TEST_F(MessageSearchTest, ACheckedParentChecksItsFoldersAndEachIsSearchedForItsOwnItems) {
  Check("Inbox");
  EXPECT_TRUE(Tree().GetCheck(FindTreeItem(Tree(), "Sub")));
  SetTexts("", "", "ins");
  Find();
  EXPECT_EQ(Hits(), (std::set<Hit>{{"Deep inside", "Sub"}}));

  // The whole tree: the root and "Empty" hold no messages of their own.
  Tree().SetCheck(Tree().GetRootItem(), TRUE);
  // Checking the root covers every folder, yet each message still appears once, under its own
  // folder.
  SetTexts("e", "", "");
  Find();
  EXPECT_EQ(Hits(), (std::set<Hit>{{"Quarterly Report", "Inbox"},
                                   {"Lunch", "Inbox"},
                                   {"Undated card", "Inbox"},
                                   {"Chores", "Inbox"},
                                   {"Deep inside", "Sub"}}));
}

// A search with no result still ends properly: a zero count, the flag cleared, Find and the tree
// re-enabled, Stop disabled and the progress bar hidden.
TEST_F(MessageSearchTest, ASearchThatFindsNothingSaysZeroAndReturnsToIdle) {
  Check("Empty");
  SetTexts("nobody", "", "");
  Find();
  EXPECT_EQ(m_dlg->m_lstResults->GetItemCount(), 0);
  EXPECT_EQ(Status(), "Total number of items found: 0");
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_TRUE(m_dlg->m_btnFind->isEnabled());
  EXPECT_TRUE(m_dlg->m_treeFolders->isEnabled());
  EXPECT_FALSE(m_dlg->m_btnStop->isEnabled());
  EXPECT_FALSE(m_dlg->m_ctrlProgress->isVisibleTo(m_dlg.get()));
}

TEST_F(MessageSearchTest, StopKeepsTheRowsFoundSoFarAndWhileSearchingOnlyStopIsEnabled) {
  MessageBoxRecorder boxes;
  Check("Inbox");
  SetTexts("", "", "e");
  struct Seen {
    bool find, clear, tree, stop, progress;
  } seen{};
  // Stop at the first hit, while the thread waits for its row to be added.
  QObject::connect(m_dlg->m_lstResults->model(), &QAbstractItemModel::rowsInserted, m_dlg.get(), [&] {
    // The slot reacts only to the first inserted row. It records which controls are enabled, then
    // tries Close, which is refused with a box, and then Stop, whose question the recorder
    // answers.
    if (m_dlg->m_lstResults->GetItemCount() != 1) return;
    seen = {m_dlg->m_btnFind->isEnabled(), m_dlg->m_btnClear->isEnabled(), m_dlg->m_treeFolders->isEnabled(),
            m_dlg->m_btnStop->isEnabled(), m_dlg->m_ctrlProgress->isVisibleTo(m_dlg.get())};
    m_dlg->OnClose();  // refused while the search runs
    m_dlg->OnStop();
  });
  Find();
  EXPECT_FALSE(seen.find);
  EXPECT_FALSE(seen.clear);
  EXPECT_FALSE(seen.tree);
  EXPECT_TRUE(seen.stop);
  EXPECT_TRUE(seen.progress);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please stop the running process to close the search dialog.",
                                                     "Are you sure to stop the search process?"}));
  // The dialog was never closed, so result() is still 0.
  EXPECT_EQ(m_dlg->result(), 0);
  EXPECT_EQ(m_dlg->m_lstResults->GetItemCount(), 1);
  EXPECT_EQ(Status(), "Total number of items found: 1");
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_TRUE(m_dlg->m_btnFind->isEnabled());
  EXPECT_FALSE(m_dlg->m_btnStop->isEnabled());

  // Idle again: Stop does nothing, Close closes.
  boxes.Clear();
  // Once idle, Stop asks nothing and Close ends the dialog with IDCANCEL.
  m_dlg->OnStop();
  m_dlg->OnClose();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(m_dlg->result(), IDCANCEL);
}

// With no folder checked, the folder message comes first even though a date is ticked. With a
// folder checked but nothing ticked or typed, the criteria message appears. Neither case starts a
// worker.
TEST_F(MessageSearchTest, FindChecksFoldersFirstThenCriteria) {
  MessageBoxRecorder boxes;
  m_dlg->m_chkBefore->setChecked(true);
  m_dlg->OnFind();
  m_dlg->m_chkBefore->setChecked(false);
  Check("Sub");
  m_dlg->OnFind();
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please check folders in tree to search the items.",
                                                     "Please enter search criteria to find messages."}));
  EXPECT_FALSE(m_dlg->IsSearching());
  EXPECT_EQ(RunningWorkerCount(), 0);
}

TEST_F(MessageSearchTest, EnterAndEscapeNeitherCloseTheDialogNorFind) {
  MessageBoxRecorder boxes;
  Check("Inbox");
  SetTexts("ann", "", "");
  m_dlg->show();
  // Return, Enter and Escape are sent to an edit, both buttons and the dialog itself; none of them
  // finds, closes or clears the text.
  for (QWidget* target : {static_cast<QWidget*>(m_dlg->m_editFrom), static_cast<QWidget*>(m_dlg->m_btnFind),
                          static_cast<QWidget*>(m_dlg->m_btnClear), static_cast<QWidget*>(m_dlg.get())}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(target, key);
  }
  EXPECT_TRUE(m_dlg->isVisible());
  EXPECT_EQ(m_dlg->result(), 0);
  EXPECT_FALSE(m_dlg->IsSearching());
  EXPECT_EQ(m_dlg->m_editFrom->text().toStdString(), "ann");
  EXPECT_TRUE(boxes.Texts().empty());
  // The close box closes an idle dialog.
  m_dlg->close();
  EXPECT_FALSE(m_dlg->isVisible());
  EXPECT_EQ(m_dlg->result(), IDCANCEL);
}

// A second OnFind while the first search is pending starts no thread. The result holds three rows,
// not duplicates.
TEST_F(MessageSearchTest, ASecondFindBeforeTheThreadRunsStartsNoSecondThread) {
  Check("Inbox");
  SetTexts("ann", "", "");
  // The thread cannot pass its first step until the event loop runs again.
  m_dlg->OnFind();
  m_dlg->OnFind();
  EXPECT_EQ(RunningWorkerCount(), 1);
  ASSERT_TRUE(WaitUntil([&] { return !m_dlg->IsSearching(); }));
  EXPECT_EQ(Subjects(), (std::set<std::string>{"Quarterly Report", "Chores", "Deep inside"}));
  EXPECT_EQ(m_dlg->m_lstResults->GetItemCount(), 3);
}

// Clear empties the three edits, the After tick, the rows and the status, but keeps the date value
// and the folder checks.
TEST_F(MessageSearchTest, ClearEmptiesCriteriaAndResultsButKeepsChecksAndDates) {
  Check("Inbox");
  SetTexts("ann", "bob", "report");
  m_dlg->m_chkAfter->setChecked(true);
  const QDateTime after(QDate(2001, 2, 3), QTime(4, 5, 6));
  m_dlg->m_dateAfter->setDateTime(after);
  Find();
  ASSERT_EQ(m_dlg->m_lstResults->GetItemCount(), 1);
  m_dlg->OnClear();
  EXPECT_TRUE(m_dlg->m_editFrom->text().isEmpty());
  EXPECT_TRUE(m_dlg->m_editTo->text().isEmpty());
  EXPECT_TRUE(m_dlg->m_editSubject->text().isEmpty());
  EXPECT_FALSE(m_dlg->m_chkAfter->isChecked());
  EXPECT_EQ(m_dlg->m_lstResults->GetItemCount(), 0);
  EXPECT_TRUE(Status().empty());
  EXPECT_EQ(m_dlg->m_dateAfter->dateTime(), after);
  EXPECT_TRUE(Tree().GetCheck(FindTreeItem(Tree(), "Inbox")));
}

TEST_F(MessageSearchTest, ChildLinksThatCloseIntoACycleListEachMessageOnce) {
  // A snapshot may carry any links: the last child of Inbox leads back to
  // the first, and Sub's only child links to itself.
  std::vector<NodeEntry>& nodes = m_frame->m_pStore->m_nodes;
  // Maps a folder of the dialog's tree to its node index through the item data.
  const auto indexOf = [&](const std::string& folder) {
    return NodeIndexOfItemData(m_frame->m_pStore, Tree().GetItemData(FindTreeItem(Tree(), folder)));
  };
  const std::int64_t inbox = indexOf("Inbox");
  const std::int64_t sub = indexOf("Sub");
  ASSERT_GE(inbox, 0);
  ASSERT_GE(sub, 0);
  // Walks Inbox's children by nextSibling while IsLink accepts the value, to reach the last child.
  std::int64_t last = nodes[inbox].firstChild;
  while (IsLink(nodes[last].nextSibling, nodes.size())) last = nodes[last].nextSibling;
  // Pointing the last child back at the first closes a loop. Sub's only child gets a self-link.
  nodes[last].nextSibling = nodes[inbox].firstChild;
  const std::int64_t subChild = nodes[sub].firstChild;
  nodes[subChild].nextSibling = subChild;

  Check("Inbox");
  SetTexts("e", "", "");
  Find();
  // Despite both loops, the search ends and lists the five messages once each.
  EXPECT_EQ(m_dlg->m_lstResults->GetItemCount(), 5);
  EXPECT_EQ(Subjects(), (std::set<std::string>{"Quarterly Report", "Lunch", "Undated card", "Chores", "Deep inside"}));
}

// The handler never shows the dialog. For a search dialog it counts the run, copies the tree
// lines, checks the frame pointer and returns cancel.
TEST_F(MessageSearchTest, TheSearchCommandRefusesWhileBusyOrWithoutATreeAndElseRunsTheDialog) {
  MessageBoxRecorder boxes;
  std::vector<std::string> copied;
  int runs = 0;
  const ModalDialogHandler previous = SetModalDialogHandler([&](QDialog& dialog) {
    auto* search = dynamic_cast<CVantrelSearchMessageDlg*>(&dialog);
    if (search == nullptr) return IDCANCEL;
    ++runs;
    TreeLines(*search->m_treeFolders, search->m_treeFolders->GetRootItem(), 0, copied);
    EXPECT_EQ(search->m_pMainFrame, m_frame);
    return IDCANCEL;
  });
  m_frame->OnCommand(ID_SEARCH);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(copied, TreeLines(*m_frame));

  theApp.SetProcessRunning(1);
  // A busy flag and an empty tree each refuse without running the dialog, so runs stays at 1.
  m_frame->OnCommand(ID_SEARCH);
  theApp.SetProcessRunning(0);
  m_frame->GetTree()->DeleteAllItems();
  m_frame->OnCommand(ID_SEARCH);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please stop the running process to continue the process.",
                                                     "Please select OST file to recover data."}));
  SetModalDialogHandler(previous);
}

// ------------------------------------------------------------------ Deep

// A Deep scan's result as the frame keeps it: the records, and a tree of the
// root with "Lost & Found" and its count below it.
class DeepSearchTest : public MessageSearchTest {
 protected:
  void SetUp() override {
    MessageSearchTest::SetUp();
    PstClass& store = *m_frame->m_pStore;
    theApp.SetProcessRunning(1);  // the byte scan goes on while the flag is set
    // The scan keeps at least the five built messages as records.
    store.m_deepScanRecords = store.DeepScanForItems(0);
    theApp.SetProcessRunning(0);
    ASSERT_GE(store.m_deepScanRecords.size(), 5u);
    // Mode 3 together with this tree makes the dialog search the scan records rather than the
    // folders.
    theApp.m_nRecoveryMode = 3;
    CXHtmlTree& main = *m_frame->GetTree();
    main.DeleteAllItems();
    HTREEITEM root = main.InsertItem(CString("search.ost"), 0, 0);
    CString lost;
    // The folder text is the Lost & Found text followed by the count in brackets, giving "Lost &
    // Found[5]".
    lost.Format("%s[%d]", CString(kLostAndFoundText), 5);
    main.InsertItem(lost, 0, 0, root);
    // The dialog is rebuilt so that it copies this replaced tree.
    m_dlg = std::make_unique<CVantrelSearchMessageDlg>();
  }
};

TEST_F(DeepSearchTest, CheckingLostAndFoundSearchesEveryRecordAndNamesThatFolder) {
  Check("Lost & Found[5]");
  // Checking the only child also marks the root as checked.
  EXPECT_TRUE(Tree().GetCheck(Tree().GetRootItem()));
  SetTexts("e", "", "");
  Find();
  // The folder column shows "Lost & Found" without the bracketed count.
  EXPECT_EQ(Hits(), (std::set<Hit>{{"Quarterly Report", "Lost & Found"},
                                   {"Lunch", "Lost & Found"},
                                   {"Undated card", "Lost & Found"},
                                   {"Chores", "Lost & Found"},
                                   {"Deep inside", "Lost & Found"}}));
  const PstClass& store = *m_frame->m_pStore;
  for (int i = 0; i < m_dlg->m_lstResults->GetItemCount(); ++i) {
    // Here the item data is an index into m_deepScanRecords, and the summary read at that record's
    // offset has the row's subject.
    const DWORD_PTR index = m_dlg->m_lstResults->GetItemData(i);
    ASSERT_LT(index, store.m_deepScanRecords.size());
    const DeepScanRecord record = store.m_deepScanRecords[index];
    EXPECT_EQ(m_frame->m_pStore->ReadSummaryAtOffset(record.heapOffset, record.heapLength)->subject,
              m_dlg->m_lstResults->GetItemText(i, kSearchColumnSubject));
  }

  // The date of a Deep item comes from its record too.
  SetTexts("", "", "");
  m_dlg->m_chkAfter->setChecked(true);
  m_dlg->m_dateAfter->setDateTime(QDateTime(QDate(2021, 6, 1), QTime(9, 59)));
  Find();
  // Lunch is found through its creation time, which lies one minute after the bound.
  EXPECT_EQ(Subjects(), (std::set<std::string>{"Lunch", "Deep inside"}));
}

TEST_F(DeepSearchTest, WithoutTheRootCountingAsCheckedNothingIsSearched) {
  CXHtmlTree& main = *m_frame->GetTree();
  // A second child, "Other", means that checking only that child leaves the root unchecked, so no
  // record is searched and the count is zero.
  main.InsertItem(CString("Other"), 0, 0, main.GetRootItem());
  m_dlg = std::make_unique<CVantrelSearchMessageDlg>();
  Check("Other");
  SetTexts("", "", "e");
  Find();
  EXPECT_EQ(m_dlg->m_lstResults->GetItemCount(), 0);
  EXPECT_EQ(Status(), "Total number of items found: 0");
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

// ------------------------------------------------------------------ a real sample

TEST_F(FrameTest, SearchOfARealSampleFindsItsDatedMessagesInEveryFolder) {
  MessageBoxRecorder boxes;
  RunSettings settings;
  settings.ostPath = SamplePath("pst_to_eml/threeItems.pst");
  {
    // The scoped answer feeds the settings dialog only for this Open.
    SettingsDialogAnswer answer(settings);
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
  }
  ASSERT_NE(m_frame->m_pStore, nullptr);
  boxes.Clear();
  {
    CVantrelSearchMessageDlg dlg;
    // The after bound lies before every dated message, so each dated item in every folder
    // qualifies.
    dlg.m_treeFolders->SetCheck(dlg.m_treeFolders->GetRootItem(), TRUE);
    dlg.m_chkAfter->setChecked(true);
    dlg.m_dateAfter->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    dlg.OnFind();
    ASSERT_TRUE(WaitUntil([&] { return !dlg.IsSearching(); }));
    const int rows = dlg.m_lstResults->GetItemCount();
    EXPECT_GE(rows, 2);
    std::set<std::string> folders;
    for (int i = 0; i < rows; ++i) {
      folders.insert(dlg.m_lstResults->GetItemText(i, kSearchColumnFolder).ToUtf8());
      const DWORD_PTR index = dlg.m_lstResults->GetItemData(i);
      ASSERT_LT(index, m_frame->m_pStore->m_nodes.size());
      EXPECT_EQ(PstClass::GetNidType(m_frame->m_pStore->m_nodes[index].nid), 4);
    }
    EXPECT_TRUE(folders.count("first"));
    EXPECT_TRUE(folders.count("second"));
    EXPECT_EQ(dlg.m_staticStatus->text().toStdString(), "Total number of items found: " + std::to_string(rows));
    EXPECT_TRUE(boxes.Texts().empty());
  }
  m_frame->GetTree()->DeleteAllItems();
  m_frame->ReplaceStore(nullptr);
}

}  // namespace

namespace {

// Splits a FILETIME value into 8 bytes, lowest first, so 0x0102 becomes 02 01 00 00 00 00 00 00.
std::array<std::uint8_t, 8> TimeBytes(std::uint64_t fileTime) {
  std::array<std::uint8_t, 8> bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(fileTime >> (8 * i));
  return bytes;
}

TEST(MessageSearchDateTest, DeliveryTimeElseCreationTimeElseTheZeroDateAndOutOfRangeTimesAreInvalid) {
  // With UTC as the local zone, each expected time equals its UTC input.
  ScopedTimeZone zone("UTC");
  auto delivery = TimeBytes(fixtures::FileTimeUtc(2020, 3, 10, 12, 0, 0));
  auto creation = TimeBytes(fixtures::FileTimeUtc(2019, 1, 2, 6, 0, 0));
  auto farFuture = TimeBytes(fixtures::FileTimeUtc(30000, 1, 1, 0, 0, 0));
  auto highBit = TimeBytes(0x8000000000000000ULL);
  MessageEnvelope envelope;
  MessageRecord record;
  struct Case {
    const char* label;
    MessageEnvelope* envelope;
    std::uint8_t* delivery;
    std::uint8_t* creation;
    QDateTime expected;  // invalid: an invalid date
  };
  const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
  // Delivery time wins. Without it, or without the mail part, the creation time is used; with
  // neither, the zero date. A year past 9999 and the high bit set both give an invalid date.
  const Case cases[] = {
      {"delivery", &envelope, delivery.data(), creation.data(), QDateTime(QDate(2020, 3, 10), QTime(12, 0))},
      {"creation without delivery", &envelope, nullptr, creation.data(), QDateTime(QDate(2019, 1, 2), QTime(6, 0))},
      {"creation without mail part", nullptr, nullptr, creation.data(), QDateTime(QDate(2019, 1, 2), QTime(6, 0))},
      {"neither", &envelope, nullptr, nullptr, zero},
      {"after the year 9999", &envelope, farFuture.data(), creation.data(), QDateTime()},
      {"beyond a calendar date", &envelope, highBit.data(), creation.data(), QDateTime()},
  };
  for (const Case& c : cases) {
    envelope.deliveryTime = c.delivery;
    record.envelope = c.envelope;
    record.creationTime = c.creation;
    const OleDateTime date = SearchItemDate(&record);
    if (c.expected.isValid()) {
      EXPECT_EQ(date.m_status, OleDateTime::valid) << c.label;
      EXPECT_EQ(date.ToQDateTime(), c.expected) << c.label;
    } else {
      EXPECT_EQ(date.m_status, OleDateTime::invalid) << c.label;
    }
  }
  // A null record gives the zero date too.
  EXPECT_EQ(SearchItemDate(nullptr).ToQDateTime(), zero);
  // The parts release what their fields hold: hand the borrowed bytes back first.
  record.envelope = nullptr;
  record.creationTime = nullptr;
  envelope.deliveryTime = nullptr;

  // An invalid date fails both date tests and nothing else.
  OleDateTime invalid;
  invalid.m_status = OleDateTime::invalid;
  MessageSummary summary;
  MessageSearchCriteria criteria;
  // With no criterion set, even an invalid date matches.
  EXPECT_TRUE(MatchesSearchCriteria(summary, invalid, criteria));
  criteria.receivedBefore = true;
  criteria.beforeDate = OleDateTime::FromQDateTime(QDateTime(QDate(9999, 1, 1), QTime(0, 0)));
  // The zero date lies between both bounds, so it passes the before and after tests that the
  // invalid date fails.
  EXPECT_FALSE(MatchesSearchCriteria(summary, invalid, criteria));
  EXPECT_TRUE(MatchesSearchCriteria(summary, MessageSearchCriteria::ZeroSearchDate(), criteria));
  criteria.receivedBefore = false;
  criteria.receivedAfter = true;
  criteria.afterDate = OleDateTime::FromQDateTime(QDateTime(QDate(1601, 1, 1), QTime(0, 0)));
  EXPECT_FALSE(MatchesSearchCriteria(summary, invalid, criteria));
  EXPECT_TRUE(MatchesSearchCriteria(summary, MessageSearchCriteria::ZeroSearchDate(), criteria));
}

// The subject text alone never marks a summary unread: only readFailed or an empty message class
// does.
TEST(MessageSearchCriteriaTest, OnlyAFailedReadOrAMissingClassPassesAChildOver) {
  MessageSummary summary;
  summary.subject = CString("unknown");
  summary.messageClass = CString("IPM.Note");
  EXPECT_FALSE(IsUnreadSummary(summary));  // a real message may carry that subject
  summary.readFailed = true;
  EXPECT_TRUE(IsUnreadSummary(summary));
  summary.readFailed = false;
  summary.messageClass.Empty();
  EXPECT_TRUE(IsUnreadSummary(summary));
}

}  // namespace
