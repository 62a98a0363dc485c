// The Export command's HTML report of the item grid and the Log command's
// text file of the log list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/AppMessages.h"
#include "app/CommandIds.h"
#include "app/FileDialogs.h"
#include "app/ItemReport.h"
#include "app/SaveFileChooser.h"
#include "app/controls/TabWnd.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/VantrelListCtrl.h"
#include "app/controls/XHtmlTree.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. A file that does not exist gives an empty string, because the
// stream never delivers a byte.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Widens each character to UTF-16LE by appending a zero high byte, so "Hi" becomes 'H', 0, 'i', 0.
// This is right only for 7-bit input, which is all the callers pass.
std::string Utf16Le(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

// Replaces the file dialog with a scripted answerer and keeps every request it receives. It also
// empties the log list, so each test counts only the lines its own commands add.
class ReportAndLogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_out.isValid());
    // The handler hands out queued names first, one per dialog and in order, then falls back to
    // m_answer for every later dialog. The earlier handler is kept so TearDown can put it back.
    m_previousDialog = SetFileDialogHandler([this](QWidget*, const FileDialogRequest& request) {
      m_requests.push_back(request);
      if (m_queued.empty()) return m_answer;
      const QString next = m_queued.front();
      m_queued.erase(m_queued.begin());
      return next;
    });
    m_frame->m_pLogList->DeleteAllItems();
  }
  void TearDown() override {
    // The handler goes back before the base teardown, so no later test calls a lambda that
    // captures this destroyed fixture.
    SetFileDialogHandler(m_previousDialog);
    FrameTest::TearDown();
  }

  // The row is created with the grid's full column count, and only the first cells.size() columns
  // are filled from the left.
  void AddGridRow(const std::vector<std::string>& cells) {
    CGridRow row = m_frame->m_pGrid->CreateRow(kGridColumnCount);
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) row.SetValue(c, CString(cells[static_cast<std::size_t>(c)]));
    m_frame->m_pGrid->AddRow(row);
  }
  // Joins a name to the temporary output folder, which QTemporaryDir removes when the fixture is
  // destroyed.
  std::string Out(const std::string& name) const { return (fs::path(m_out.path().toStdString()) / name).string(); }
  // A name in the output folder that leads to a device whose writes fail.
  QString FullDiskFile(const std::string& name) const {
    // create_symlink throws if the name already exists, so each name can be used once per test.
    // Opening the link succeeds, but writes to /dev/full fail with ENOSPC.
    fs::create_symlink("/dev/full", Out(name));
    return QString::fromStdString(Out(name));
  }

  QTemporaryDir m_out;
  QString m_answer;
  std::vector<QString> m_queued;  // answered first, one per dialog, before m_answer
  std::vector<FileDialogRequest> m_requests;
  FileDialogHandler m_previousDialog;
  MessageBoxRecorder m_boxes;
  PageOpenerRecorder m_pages;
};

// The header row both expected reports start with: one bordered table and one heading for each
// grid column.
const char kHeaderRow[] =
    "<TABLE BORDER=1><TR><TH>S.No.</TH><TH>Item Type</TH><TH>Attachment</TH><TH>From</TH><TH>Subject</TH>"
    "<TH>Date/Time</TH></TR>";

// Ampersand, angle brackets and both quote kinds become entities, and an empty cell becomes
// &nbsp;.
TEST_F(ReportAndLogTest, ReportCellsAreEscapedAndEmptyCellsHoldASpace) {
  // The empty Item Type and Attachment cells are the ones expected as &nbsp;.
  AddGridRow({"1", "", "", "Ann <ann@example.com>", "Q&A \"<script>alert('x')</script>\"", "5/21/2018"});
  EXPECT_EQ(BuildGridHtmlTable(*m_frame->m_pGrid).ToUtf8(),
            std::string(kHeaderRow) +
                "<TR><TD>1</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>Ann &lt;ann@example.com&gt;</TD>"
                "<TD>Q&amp;A &quot;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot;</TD><TD>5/21/2018</TD></TR>"
                "</TABLE>");
}

TEST_F(ReportAndLogTest, ExportWritesTheReportBehindAByteOrderMarkAndOpensIt) {
  AddGridRow({"1", "", "", "Ann", "Hello", "5/21/2018"});
  AddGridRow({"2", "", "", "Bob", "Übersicht", "5/22/2018"});
  // The filter hides Ann's row, but the checks after the loop show that the report still includes
  // it.
  m_frame->m_pGrid->SetColumnFilter(kGridColumnFrom, CString("Bob"));
  struct Case {
    std::string typed;
    std::string written;
  };
  // Each case pairs the typed name with the file that is written. "report" has no extension, so
  // ".HTML" is added; names already ending in .htm or .html are kept as typed.
  for (const Case& c : {Case{"report", "report.HTML"}, Case{"list.htm", "list.htm"}, Case{"old.html", "old.html"}}) {
    m_boxes.Clear();
    m_answer = QString::fromStdString(Out(c.typed));
    m_frame->OnCommand(ID_EXPORT_LIST);
    // The file is FF FE followed by UTF-16LE text. The next lines skip those two bytes and halve
    // the rest to get the code unit count, so 42 bytes hold 20 units.
    const std::string bytes = ReadBytes(Out(c.written));
    ASSERT_GE(bytes.size(), 2u) << c.written;
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const CString text(std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2));
    EXPECT_EQ(text, BuildItemReportHtml(*m_frame->m_pGrid));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Saving completed, list data is saved in HTML file."});
    // After each save, the page opener receives the written path as a file URL.
    EXPECT_EQ(m_pages.Urls().back(), "file://" + Out(c.written));
  }
  const std::string first = BuildItemReportHtml(*m_frame->m_pGrid).ToUtf8();
  // rfind starting at position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(first.rfind("<html><head><title>Tamrex OST Recovery Report</title></head><body><TABLE BORDER=1>", 0), 0u);
  EXPECT_NE(first.find("<TD>Ann</TD>"), std::string::npos);  // rows the filter hides are reported too
  EXPECT_NE(first.find("<TD>Übersicht</TD>"), std::string::npos);
  // 22 is the length of "</TABLE></body></html>": 8 + 7 + 7 characters.
  EXPECT_EQ(first.substr(first.size() - 22), "</TABLE></body></html>");
  EXPECT_EQ(m_requests.back().kind, FileDialogRequest::SaveFile);
  EXPECT_EQ(m_requests.back().filter, ".HTML Files (*.html) (*html)");
  // Export leaves the output tabs on index 0 and the busy flag cleared.
  EXPECT_EQ(m_frame->GetOutputTabs()->currentIndex(), 0);
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

// Four refusals in order: an empty grid, a cancelled dialog, a folder that does not exist, and a
// file whose writes fail. Each shows exactly one box, and none of them opens a page.
TEST_F(ReportAndLogTest, ExportRefusalsAndFailuresWriteNothingAndOpenNothing) {
  m_answer = QString::fromStdString(Out("never.html"));
  // The grid is still empty, so the command refuses before it asks for a name, and never.html is
  // not created.
  m_frame->OnCommand(ID_EXPORT_LIST);
  AddGridRow({"1", "", "", "Ann", "Hello", "5/21/2018"});
  // An empty answer stands for a cancelled dialog.
  m_answer.clear();
  m_frame->OnCommand(ID_EXPORT_LIST);
  m_answer = QString::fromStdString(Out("missing/folder/report.html"));
  m_frame->OnCommand(ID_EXPORT_LIST);
  // A failed write shows the same text as a failed open, so the last two boxes are identical.
  m_answer = FullDiskFile("full.html");  // opens, but every write fails
  m_frame->OnCommand(ID_EXPORT_LIST);
  EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"No item is present in the list to save the data as HTML.",
                                                       "Please select valid HTML path to save the data.",
                                                       "Failed to create HTML file for recovered list data.",
                                                       "Failed to create HTML file for recovered list data."}));
  EXPECT_FALSE(fs::exists(Out("never.html")));
  EXPECT_TRUE(m_pages.Urls().empty());
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

// The log file is UTF-16LE with CRLF line ends: a header line, an empty line, then one line for
// each entry in the log list.
TEST_F(ReportAndLogTest, LogOfOneEntryIsTheHeaderAnEmptyLineAndTheEntry) {
  // Without a tree item, the Log command refuses with the "select OST file" text, as the refusal
  // test shows.
  m_frame->m_pTree->InsertItem(CString("Root"), 0, 0);
  m_frame->AddLogLine(CString("Scanning started at May-21-2018(03-04-05-PM)"));
  // "run" has no extension, so ".txt" is appended and run.txt is what gets written.
  m_answer = QString::fromStdString(Out("run"));
  m_frame->OnCommand(ID_SAVE_LOG);
  EXPECT_EQ(ReadBytes(Out("run.txt")), Utf16Le("File generated by Tamrex OST Recovery software.\r\n\r\n"
                                                "Scanning started at May-21-2018(03-04-05-PM)\r\n"));
  EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Log for OST recovery process has been saved."});
  // A successful save appends its own message to the log list, giving two entries.
  ASSERT_EQ(m_frame->m_pLogList->GetItemCount(), 2);
  EXPECT_EQ(m_frame->m_pLogList->GetItemText(1, 0), "Log for OST recovery process has been saved.");
  EXPECT_EQ(m_requests.back().filter, "Text Files (*.TXT) (*.txt)");
  EXPECT_EQ(theApp.GetProcessRunning(), 0);

  // Saving again writes the line the first save logged, too.
  m_answer = QString::fromStdString(Out("again.log"));
  // "again.log" already has an extension, so it is written as typed and ".txt" is not added.
  m_frame->OnCommand(ID_SAVE_LOG);
  EXPECT_NE(ReadBytes(Out("again.log")).find(Utf16Le("has been saved.\r\n")), std::string::npos);
}

// With no log lines, the file is created but stays empty, without even the header, and no success
// box appears.
TEST_F(ReportAndLogTest, AnEmptyLogGivesAnEmptyFileAndNoMessage) {
  m_frame->m_pTree->InsertItem(CString("Root"), 0, 0);
  m_answer = QString::fromStdString(Out("empty.txt"));
  m_frame->OnCommand(ID_SAVE_LOG);
  ASSERT_TRUE(fs::exists(Out("empty.txt")));
  EXPECT_EQ(fs::file_size(Out("empty.txt")), 0u);
  EXPECT_TRUE(m_boxes.Texts().empty());
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

// Unlike Export's fixed texts, Log failures show the system error text: ENOENT when the empty name
// reaches the open, and ENOSPC when writing to /dev/full.
TEST_F(ReportAndLogTest, LogRefusalsAndFailuresShowTheirTexts) {
  m_frame->OnCommand(ID_SAVE_LOG);  // no folder tree yet
  m_frame->m_pTree->InsertItem(CString("Root"), 0, 0);
  m_frame->AddLogLine(CString("Entry"));
  m_answer.clear();  // cancelled: the empty name cannot be opened
  m_frame->OnCommand(ID_SAVE_LOG);
  m_answer = FullDiskFile("full.txt");
  m_frame->OnCommand(ID_SAVE_LOG);
  EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"Please select OST file to recover data.", std::strerror(ENOENT),
                                                       std::strerror(ENOSPC)}));
  // Only the entry added above remains, because no save succeeded and so none appended its
  // message.
  EXPECT_EQ(m_frame->m_pLogList->GetItemCount(), 1);  // nothing claimed a save
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

// A name typed without the extension names the file with it: the report or
// log replaces that file only when the user says so; "No" brings the dialog back.
TEST_F(ReportAndLogTest, ANameWithoutTheExtensionAsksBeforeReplacingTheFileWithIt) {
  m_frame->m_pTree->InsertItem(CString("Root"), 0, 0);
  m_frame->AddLogLine(CString("Entry"));
  AddGridRow({"1", "", "", "Ann", "Hello", "5/21/2018"});
  struct Case {
    UINT command;
    const char* typed;
    const char* existing;
    std::string cancelled;  // what the command shows when the dialog is cancelled
  };
  // Export's cancel shows its fixed path text. Log's cancel shows ENOENT, because the empty name
  // still reaches the open.
  for (const Case& c : {Case{ID_EXPORT_LIST, "report", "report.HTML", "Please select valid HTML path to save the data."},
                        Case{ID_SAVE_LOG, "run", "run.txt", std::strerror(ENOENT)}}) {
    SCOPED_TRACE(c.existing);
    {
      // The inner scope closes the stream, so "old" is on disk before the command checks for the
      // file.
      std::ofstream(Out(c.existing)) << "old";
    }
    const std::string question = std::string(c.existing) + " already exists.\nDo you want to replace it?";
    {
      // After No, the dialog comes back. The queue is empty by then, so the empty m_answer acts as
      // a cancel. That gives two dialog requests and the cancel text as the second box.
      MessageBoxRecorder boxes(IDNO);
      m_answer.clear();
      m_queued = {QString::fromStdString(Out(c.typed))};
      const std::size_t before = m_requests.size();
      m_frame->OnCommand(c.command);
      EXPECT_EQ(m_requests.size() - before, 2u);
      // The default suffix is the existing file's extension without its dot: "HTML" or "txt".
      EXPECT_EQ(m_requests.back().defaultSuffix.toStdString(), fs::path(c.existing).extension().string().substr(1));
      ASSERT_EQ(boxes.Texts(), (std::vector<std::string>{question, c.cancelled}));
      EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONWARNING);
      EXPECT_EQ(ReadBytes(Out(c.existing)), "old");
    }
    {
      // After Yes, the first box is the same question, and the file no longer holds "old".
      MessageBoxRecorder boxes;  // answers yes
      m_queued = {QString::fromStdString(Out(c.typed))};
      m_frame->OnCommand(c.command);
      ASSERT_FALSE(boxes.Texts().empty());
      EXPECT_EQ(boxes.Texts()[0], question);
      EXPECT_NE(ReadBytes(Out(c.existing)), "old");
    }
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
  }
}

// ".txt" is added only when the last path component has no dot. A dot in a folder name, as in
// "/a.b/log", does not count. An existing extension of any case is kept, and an empty path stays
// empty.
TEST(SaveFileChooserTest, DefaultExtensionOnlyWhenTheNameHasNone) {
  struct Case {
    const char* path;
    const char* expected;
  };
  for (const Case& c : {Case{"/a/log", "/a/log.txt"}, Case{"/a/log.TXT", "/a/log.TXT"}, Case{"/a.b/log", "/a.b/log.txt"},
                        Case{"/a/log.old", "/a/log.old"}, Case{"", ""}}) {
    EXPECT_EQ(SaveFileChooser::WithDefaultExtension(CString(c.path), CString("txt")), c.expected) << c.path;
  }
  // The double-null-ended list of description and pattern pairs becomes Qt filter lines: each pair
  // becomes "description (pattern)", and the lines are joined by a newline. A null list gives an
  // empty filter.
  EXPECT_EQ(SaveFileChooser::ToDialogFilter(u"Text Files (*.TXT)\0*.txt\0All\0*\0"), "Text Files (*.TXT) (*.txt)\nAll (*)");
  EXPECT_TRUE(SaveFileChooser::ToDialogFilter(nullptr).IsEmpty());
}

// The system's save dialog itself appends the extension, so when both "name"
// and "name.ext" exist the user is asked once, about the file that is written.
TEST(SaveFileChooserTest, TheDialogAsksOnceAboutTheNameWithTheExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string base = dir.path().toStdString();
  // Both the bare name and the name with the extension exist; only the one with the extension may
  // be asked about.
  std::ofstream(base + "/snap") << "plain";
  std::ofstream(base + "/snap.OSTRECQORDAX") << "old";

  // Types the name into the dialog, then answers whatever asks next with Yes.
  std::vector<std::string> asked;
  int ticks = 0;
  QTimer driver;
  // Every 10 ms the timer inspects the active modal widget. It records a message box's text and
  // answers Yes, types the name into a visible file dialog, or, after 500 ticks with any other
  // modal open, closes it.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      asked.push_back(box->text().toStdString());
      box->button(QMessageBox::Yes)->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && dialog->isVisible()) {
      dialog->selectFile(QString::fromStdString(base + "/snap"));
      // A protected slot, as the OK button calls it; queued, since it may open
      // a question of its own that this timer must still answer.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (modal != nullptr && ++ticks > 500) {
      modal->close();  // never hang the suite on an unexpected window
    }
  });
  driver.start(10);
  // The recorder stays empty because the replace question comes from a QMessageBox that the timer
  // finds, not through the application's message box handler.
  MessageBoxRecorder boxes;
  const CString chosen = SaveFileChooser::ChooseSavePath(
      nullptr, {FileDialogRequest::SaveFile, QString(), QString::fromStdString(base), QStringLiteral("Snapshots (*OSTRECQORDAX)")},
      CString("OSTRECQORDAX"));
  driver.stop();
  // The dialog's default suffix turns the typed "snap" into the name with the extension.
  EXPECT_EQ(chosen.ToUtf8(), base + "/snap.OSTRECQORDAX");
  EXPECT_EQ(asked, std::vector<std::string>{"snap.OSTRECQORDAX already exists.\nDo you want to replace it?"});
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
