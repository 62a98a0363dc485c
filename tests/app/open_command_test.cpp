// The Open command and the Standard scan thread on real samples and builder
// stores: refusals, clearing, the pipeline's log, its failure end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <fstream>

#include "RecoveryTestSupport.h"
#include "app/CaptionBar.h"
#include "app/LogTimeStamp.h"
#include "app/QtMessageBox.h"
#include "app/ScanThreads.h"
#include "app/controls/ProgressCtrl.h"
#include "store/PstClass.h"
#include "tests/fixtures/Damage.h"
#include "tests/fixtures/FolderBuilder.h"
#include "tests/fixtures/ImageFile.h"

namespace fs = std::filesystem;

namespace {

const char kBusyRefusal[] = "Please stop the running process to continue the process.";

class OpenCommandTest : public RecoveryRunTest {
 protected:
  fs::path TempFolder() { return fs::path(theApp.GetTempFolderPath().ToUtf8()); }
};

TEST_F(OpenCommandTest, StandardRunOnARealSampleLogsEveryStepAndFillsTheTree) {
  MessageBoxRecorder boxes;
  RunSettings settings;
  settings.ostPath = SamplePath("pst_to_eml/threeItems.pst");
  settings.nonEnglish = 0;
  RunOpen(settings);

  const std::vector<std::string> lines = LogLines(*m_frame);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], settings.ostPath + " File is selected for recovery....");
  EXPECT_EQ(lines[1].rfind("Tamrex OST file Recovery process starts.  ", 0), 0u) << lines[1];
  EXPECT_EQ(StepLines(), (std::vector<std::string>{
                             "OST file recovery starts in Standard mode.",
                             "Checking OST file integrity....",
                             "Reading OST file header....",
                             "Creating folder structure for OST file....",
                             "Parsing file....",
                             "Loading file attributes....",
                             "Generating folder structure for corrupt OST file.....",
                             "Displaying folder structure in tree control....",
                             "Scanning process completed for selected OST file, click on folder to see recovered "
                             "email items.",
                         }));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Scanning process completed for selected OST file, click on "
                                                    "folder to see recovered email items."});

  EXPECT_EQ(TreeLines(*m_frame), (std::vector<std::string>{
                                     settings.ostPath,
                                     "  SPAM Search Folder 2",
                                     "  Outlook データ ファイルのトップ *",
                                     "    削除済みアイテム",
                                     "    first *",
                                     "    second *",
                                     "    third *",
                                     "  検索ルート",
                                     "  IPM_COMMON_VIEWS",
                                 }));
  PstClass* store = m_frame->m_pStore;
  ASSERT_NE(store, nullptr);
  for (const char* folder : {"first", "second", "third", "Outlook データ ファイルのトップ"}) {
    HTREEITEM item = FindTreeItem(*m_frame->GetTree(), folder);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(store->m_folderMessageCounts.at(item), 1u) << folder;
  }
  EXPECT_EQ(store->m_hProgressWnd, static_cast<HWND>(m_frame));
  EXPECT_EQ(store->m_nFileType, 2);
  EXPECT_EQ(store->m_nEncryption, 1);
  EXPECT_EQ(store->m_bNonEnglish, 0);
  EXPECT_EQ(store->m_baseOffset, 0);
  EXPECT_TRUE(fs::exists(TempFolder() / "stdTmp.txt"));
  EXPECT_EQ(m_frame->GetCaptionBar()->GetText().ToUtf8(), "Click on folder to see recovered emails.");
  EXPECT_EQ(m_frame->m_strRunOstPath.ToUtf8(), settings.ostPath);
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_FALSE(m_frame->IsProgressTimerRunning());
  EXPECT_FALSE(m_frame->GetProgressCtrl()->isVisible());
}

TEST_F(OpenCommandTest, AlignmentHandlingAddsTheBaseOffsetStep) {
  MessageBoxRecorder boxes;
  RunSettings settings;
  settings.ostPath = SamplePath("go-pst/32-bit.pst");
  settings.fileType = 1;
  settings.alignment = 1;
  RunOpen(settings);
  const std::vector<std::string> lines = StepLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "Checking OST file integrity....");
  EXPECT_EQ(lines[2], "Checking adjustment factor in OST file....");
  EXPECT_EQ(lines[3], "Reading OST file header....");
  ASSERT_NE(m_frame->m_pStore, nullptr);
  EXPECT_EQ(m_frame->m_pStore->m_baseOffset, 0);
  EXPECT_NE(FindTreeItem(*m_frame->GetTree(), "Deleted Items"), nullptr);
}

TEST_F(OpenCommandTest, RefusalsLeaveTheLastRunUntouched) {
  MessageBoxRecorder boxes;
  m_frame->AddLogLine(CString("earlier line"));
  m_frame->GetTree()->InsertItem(CString("earlier run"), 0, 0);
  auto owned = std::make_unique<PstClass>();
  PstClass* earlier = owned.get();
  m_frame->ReplaceStore(std::move(owned));
  struct Case {
    RunSettings settings;
    bool ok;
    const char* message;
  };
  const std::string sample = SamplePath("pst_to_eml/threeItems.pst");
  const Case cases[] = {
      {{.ostPath = sample}, false, nullptr},
      {{.ostPath = sample + ".vanished.ost"}, true, "Please select valid OST file path to start recovery process."},
      {{.ostPath = sample, .mode = 3, .encryption = 2}, true,
       "Deep mode does not work in High Encryption, please select another encryption option."},
      {{.ostPath = sample, .mode = 3, .encryption = 3}, true,
       "Deep mode does not work in Deflect Encryption, please select another encryption option."},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    SettingsDialogAnswer answer(c.settings, c.ok);
    m_frame->OnCommand(ID_OPEN_FILE);
    EXPECT_EQ(boxes.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
    EXPECT_EQ(LogLines(*m_frame), std::vector<std::string>{"earlier line"});
    EXPECT_EQ(TreeLines(*m_frame), std::vector<std::string>{"earlier run"});
    EXPECT_EQ(m_frame->m_pStore, earlier);
  }
  // The settings the dialog wrote stay.
  EXPECT_EQ(theApp.m_nRecoveryMode, 3);

  boxes.Clear();
  theApp.SetProcessRunning(1);
  m_frame->OnCommand(ID_OPEN_FILE);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kBusyRefusal});
  theApp.SetProcessRunning(0);
}

TEST_F(OpenCommandTest, AFailedStepAbortsDropsTheStoreAndLeavesViewsEmpty) {
  MessageBoxRecorder boxes;
  m_frame->GetTree()->InsertItem(CString("earlier run"), 0, 0);
  RunSettings settings;
  settings.ostPath = SamplePath("pst_to_eml/threeItems.pst");
  settings.fileType = 1;  // a Unicode store read as ANSI
  RunOpen(settings);
  const char kAborted[] =
      "Scanning process aborted for selected OST file, select another recovery mode or change the OST file type.";
  ASSERT_FALSE(boxes.Texts().empty());
  EXPECT_EQ(boxes.Texts().back(), kAborted);
  EXPECT_EQ(LogLines(*m_frame).back(), kAborted);
  EXPECT_EQ(m_frame->m_pStore, nullptr);
  EXPECT_TRUE(TreeLines(*m_frame).empty());
  EXPECT_FALSE(fs::exists(TempFolder() / "stdTmp.txt"));
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_FALSE(m_frame->IsProgressTimerRunning());
  EXPECT_FALSE(m_frame->GetProgressCtrl()->isVisible());
}

TEST_F(OpenCommandTest, ABrokenBlockIndexDeletesTheSpillFile) {
  MessageBoxRecorder boxes;
  fixtures::FolderStoreBuilder b({.layout = fixtures::Layout::Unicode, .encryption = fixtures::Encryption::None});
  b.AddStandardFolders();
  fixtures::BuiltStore built = b.Build();
  // The block index's root beyond the end of the file.
  const std::uint64_t beyond = built.image.size() + 4096;
  for (int i = 0; i < 8; ++i) built.image[built.storeOffset + 240 + i] = static_cast<std::uint8_t>(beyond >> (8 * i));
  fixtures::ResealHeader(built);
  const fs::path path = fs::path(m_tempBase.path().toStdString()) / "broken.ost";
  fixtures::WriteImageFile(path, built.image);
  RunOpen({.ostPath = path.string(), .encryption = 0});
  const std::vector<std::string> lines = StepLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Parsing file....");
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Scanning process aborted for selected OST file, select "
                                                    "another recovery mode or change the OST file type."});
  EXPECT_EQ(m_frame->m_pStore, nullptr);
  EXPECT_FALSE(fs::exists(TempFolder() / "stdTmp.txt"));
}

TEST_F(OpenCommandTest, AdvancedRunRebuildsTheIndexesAndAddsLostAndFound) {
  MessageBoxRecorder boxes;
  RunSettings settings;
  settings.ostPath = SamplePath("pst_to_eml/threeItems.pst");
  settings.mode = 2;
  RunOpen(settings);
  EXPECT_EQ(StepLines(), (std::vector<std::string>{
                             "OST file recovery starts in Advanced mode.",
                             "Checking OST file integrity....",
                             "Scanning OST file....",
                             "Parsing file....",
                             "Loading file attributes ....",
                             "Creating internal tree structure of file..",
                             "Scanning Deleted Items in OST file.....",
                             "Displaying folder structure in tree control....",
                             "Displaying folder structure in tree control....",
                             "Scanning process completed for selected OST file, click on folder to see recovered "
                             "email items.",
                         }));
  CXHtmlTree& tree = *m_frame->GetTree();
  HTREEITEM root = tree.GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.GetItemText(root).ToUtf8(), settings.ostPath);
  ASSERT_NE(tree.GetChildItem(root), nullptr);
  EXPECT_EQ(tree.GetItemText(tree.GetChildItem(root)).ToUtf8(), "Lost & Found");
  for (const char* folder : {"first", "second", "third"}) EXPECT_NE(FindTreeItem(tree, folder), nullptr) << folder;
  EXPECT_TRUE(fs::exists(TempFolder() / "AdvTmp.txt"));
  EXPECT_FALSE(fs::exists(TempFolder() / "stdTmp.txt"));
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

TEST_F(OpenCommandTest, AStoppedRunSaysSoBeforeItsCompletion) {
  MessageBoxRecorder boxes;
  // On this thread with the flag already cleared, as after a Stop while the
  // indexes load: the tree fill adds nothing.
  m_frame->m_strRunOstPath = CString(SamplePath("pst_to_eml/threeItems.pst"));
  theApp.m_nFileType = 2;
  theApp.m_nEncryption = 1;
  theApp.m_bHandleAlignment = 0;
  m_frame->ReplaceStore(std::make_unique<PstClass>());
  theApp.SetProcessRunning(0);
  EXPECT_EQ(StandardScanThreadProc(m_frame), 1u);
  const std::vector<std::string> lines = LogLines(*m_frame);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Scanning process stopped by the user: nothing was listed.");
  EXPECT_EQ(lines.back(),
            "Scanning process completed for selected OST file, click on folder to see recovered email items.");
  EXPECT_TRUE(TreeLines(*m_frame).empty());
}

TEST_F(OpenCommandTest, OnlyARegularFileIsScanned) {
  const fs::path folder = m_tempBase.path().toStdString();
  const fs::path fifo = folder / "pipe.ost";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder / "folder.ost");
  fs::create_symlink("/dev/zero", folder / "device.ost");
  const char kAborted[] =
      "Scanning process aborted for selected OST file, select another recovery mode or change the OST file type.";
  for (const fs::path& path : {fifo, folder / "folder.ost", folder / "device.ost"}) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(path.filename().string() + " mode " + std::to_string(mode));
      MessageBoxRecorder boxes;
      RunOpen({.ostPath = path.string(), .mode = mode});
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kAborted});
      EXPECT_EQ(m_frame->m_pStore, nullptr);
      EXPECT_EQ(theApp.GetProcessRunning(), 0);
    }
  }
}

TEST_F(OpenCommandTest, TheSpillFileIsPrivateToTheUser) {
  MessageBoxRecorder boxes;
  RunOpen({.ostPath = SamplePath("pst_to_eml/threeItems.pst")});
  struct stat st {};
  ASSERT_EQ(lstat((TempFolder() / "stdTmp.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OpenCommandTest, AStopQuestionOpenWhenTheScanEndsIsClosedBeforeTheCompletionBox) {
  // The question is a real box; the scan's own boxes are only recorded, each
  // with whether the question was still open when it came.
  std::atomic<bool> questionOpen{false};
  std::mutex mutex;
  std::vector<std::pair<std::string, bool>> later;
  int questionAnswer = 0;
  const MessageBoxHandler previous = SetMessageBoxHandler([&](const CString& text, const CString& caption, UINT type) {
    if (text.ToUtf8() != "Are you sure to stop the running process?") {
      std::lock_guard<std::mutex> lock(mutex);
      later.emplace_back(text.ToUtf8(), questionOpen.load());
      return IDOK;
    }
    questionOpen = true;
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
          QObject::connect(box, &QDialog::finished, [&] { questionOpen = false; });
        }
      }
    });
    // Left open by the program, the question is answered Yes late.
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->done(QMessageBox::Yes);
      }
    });
    late.start(20000);
    questionAnswer = ShowQtMessageBox(nullptr, text, caption, type);
    return questionAnswer;
  });
  SettingsDialogAnswer answer({.ostPath = SamplePath("pst_to_eml/threeItems.pst")});
  m_frame->OnCommand(ID_OPEN_FILE);
  ASSERT_EQ(theApp.GetProcessRunning(), 1);
  m_frame->OnStop();
  ASSERT_TRUE(WaitForIdle());
  SetMessageBoxHandler(previous);

  EXPECT_EQ(questionAnswer, IDNO);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].first,
            "Scanning process completed for selected OST file, click on folder to see recovered email items.");
  EXPECT_FALSE(later[0].second) << "the completion box came over the open question";
  EXPECT_NE(FindTreeItem(*m_frame->GetTree(), "third"), nullptr);
}

TEST(LogTimeStampTest, TwelveHourClockWithEnglishMonthNames) {
  struct Case {
    int month, day, hour, minute, second;
    const char* text;
  };
  for (const Case& c : {Case{4, 21, 15, 4, 5, "May-21-2018(03-04-05-PM)"},
                        Case{0, 1, 0, 0, 0, "Jan-01-2018(12-00-00-AM)"},
                        Case{11, 31, 12, 59, 59, "Dec-31-2018(12-59-59-PM)"}}) {
    std::tm t{};
    t.tm_year = 118;
    t.tm_mon = c.month;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(FormatLogTimeStamp(t).ToUtf8(), c.text);
  }
}

}  // namespace
