// The main frame's commands: refusals while busy, Stop, the close sequence,
// the application look and the caption bar.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QSettings>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AppTestSupport.h"
#include "app/CaptionBar.h"
#include "app/CommandIds.h"
#include "app/FileView.h"
#include "app/OutputWnd.h"
#include "app/controls/XHtmlTree.h"
#include "app/RibbonBar.h"
#include "app/controls/ProgressCtrl.h"
#include "store/PstClass.h"

namespace fs = std::filesystem;

namespace {

// The busy refusal is shared by every command that starts work, including while a stopped worker
// has not yet returned.
const char kBusyRefusal[] = "Please stop the running process to continue the process.";
const char kCloseRefusal[] = "Please stop the running process to close the application.";

using MainFrameTest = FrameTest;

// Two buttons are both labelled "Save", so each button is found by id and then its text is
// checked. The panel names are compared in the order findChildren returns them.
TEST_F(MainFrameTest, RibbonHoldsTheTenCommandsInThreePanels) {
  struct Button {
    UINT id;
    const char* text;
  };
  for (const Button& b : {Button{ID_OPEN_FILE, "Open"}, Button{ID_STOP, "Stop"}, Button{ID_SAVE_FOLDERS, "Save"},
                          Button{ID_SEARCH, "Search"}, Button{ID_EXPORT_LIST, "Export"}, Button{ID_SAVE_LOG, "Log"},
                          Button{ID_LOAD_SNAPSHOT, "Load"}, Button{ID_SAVE_SNAPSHOT, "Save"},
                          Button{ID_HELP_PAGE, "Help"}, Button{ID_ABOUT, "About"}}) {
    QToolButton* button = m_frame->GetRibbon()->FindButton(b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(button->text().toStdString(), b.text);
  }
  EXPECT_EQ(m_frame->GetRibbon()->FindButton(ID_EXPORT_LIST)->statusTip(), "Save list data to HTML file..");
  QStringList panels;
  for (auto* panel : m_frame->GetRibbon()->findChildren<CRibbonPanel*>()) panels << panel->GetName();
  EXPECT_EQ(panels, QStringList({"Tamrex OST Recovery", "Recovery Snapshots", "About OST Recovery"}));
}

// The title is the application name only, with no document part.
TEST_F(MainFrameTest, TitleShowsNoDocumentNameAndTheProgressBarStartsHidden) {
  EXPECT_EQ(m_frame->windowTitle(), "OST Recovery");
  m_frame->show();
  EXPECT_FALSE(m_frame->GetProgressCtrl()->isVisible());
}

// Each of the seven commands shows exactly one information box with the refusal. Once the flag is
// cleared, Open shows no box at all.
TEST_F(MainFrameTest, CommandsThatStartWorkRefuseWhileBusy) {
  MessageBoxRecorder boxes;
  theApp.SetProcessRunning(1);
  for (UINT id : {ID_OPEN_FILE, ID_SAVE_FOLDERS, ID_SEARCH, ID_EXPORT_LIST, ID_SAVE_LOG, ID_LOAD_SNAPSHOT,
                  ID_SAVE_SNAPSHOT}) {
    boxes.Clear();
    m_frame->OnCommand(id);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << id;
    EXPECT_EQ(boxes.Boxes()[0].text, kBusyRefusal);
    EXPECT_EQ(boxes.Boxes()[0].caption, "OST Recovery");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
  }
  theApp.SetProcessRunning(0);
  boxes.Clear();
  m_frame->OnCommand(ID_OPEN_FILE);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The Stop button follows the flag when UpdateCommandUI runs. A No leaves the flag set; after a
// Yes the button is disabled without another UpdateCommandUI call.
TEST_F(MainFrameTest, StopIsEnabledOnlyWhileTheFlagIsSetAndAsksFirst) {
  MessageBoxRecorder boxes(IDNO);
  m_frame->UpdateCommandUI();
  EXPECT_FALSE(m_frame->GetRibbon()->FindButton(ID_STOP)->isEnabled());
  theApp.SetProcessRunning(1);
  m_frame->UpdateCommandUI();
  EXPECT_TRUE(m_frame->GetRibbon()->FindButton(ID_STOP)->isEnabled());

  m_frame->OnCommand(ID_STOP);
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Are you sure to stop the running process?"});
  EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONINFORMATION);
  EXPECT_EQ(theApp.GetProcessRunning(), 1);

  boxes.SetAnswer(IDYES);
  m_frame->OnCommand(ID_STOP);
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_FALSE(m_frame->GetRibbon()->FindButton(ID_STOP)->isEnabled());
}

// The flag is read again after the question. A Yes clears it if the run is still going, leaves 0
// if the run ended, and keeps 1 if a new run began while the box was open.
TEST_F(MainFrameTest, ALateYesStopsNoRunStartedAfterTheQuestion) {
  struct Case {
    const char* what;
    std::function<void()> whileAsking;
    int flagAfterYes;
  };
  const Case cases[] = {
      {"the run goes on", [] {}, 0},
      {"the run ended", [] { theApp.SetProcessRunning(0); }, 0},
      {"the run ended and another began",
       [] {
         theApp.SetProcessRunning(0);
         theApp.SetProcessRunning(1);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    theApp.SetProcessRunning(1);
    int asked = 0;
    // The handler runs the case's action while the question is "open", then answers Yes.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const CString&, const CString&, UINT) {
      ++asked;
      c.whileAsking();
      return IDYES;
    });
    m_frame->OnStop();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(theApp.GetProcessRunning(), c.flagAfterYes);
  }
  theApp.SetProcessRunning(0);
}

// OnStop clears the flag at once, but IsProcessBusy stays true until the worker thread returns.
// Until then Open and close are still refused; after the worker count reaches zero, Open shows no
// box.
TEST_F(MainFrameTest, AStoppedWorkerStillBlocksWhatWouldReplaceItsStoreUntilItHasEnded) {
  MessageBoxRecorder boxes(IDYES);
  std::atomic<bool> release{false};
  theApp.SetProcessRunning(1);
  // The worker spins until release is set, which keeps the thread alive across the checks below.
  ASSERT_TRUE(BeginWorkerThread([&]() -> unsigned {
    while (!release.load()) std::this_thread::yield();  // a store step that has not polled yet
    return 1;
  }));
  m_frame->OnStop();
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_TRUE(theApp.IsProcessBusy());

  boxes.Clear();
  m_frame->OnCommand(ID_OPEN_FILE);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kBusyRefusal});
  boxes.Clear();
  EXPECT_FALSE(m_frame->close());
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCloseRefusal});

  release = true;
  EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
  EXPECT_FALSE(theApp.IsProcessBusy());
  boxes.Clear();
  m_frame->OnCommand(ID_OPEN_FILE);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Puts a preview file into the application's temp folder and shows the frame, so close() goes
// through the close event.
class CloseTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    m_folder = fs::path(theApp.GetTempFolderPath().ToUtf8());
    std::ofstream(m_folder / "Tmp1A.html") << "preview";
    m_frame->show();
  }
  fs::path m_folder;
};

// While busy, the refusal is the only effect: the window stays open, the temp file is kept, no
// page opens and no end code is recorded.
TEST_F(CloseTest, WhileBusyOnlyTheRefusalIsShown) {
  MessageBoxRecorder boxes;
  PageOpenerRecorder pages;
  theApp.SetProcessRunning(1);
  EXPECT_FALSE(m_frame->close());
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCloseRefusal});
  EXPECT_TRUE(m_frame->isVisible());
  EXPECT_TRUE(fs::exists(m_folder / "Tmp1A.html"));
  EXPECT_TRUE(pages.Urls().empty());
  EXPECT_TRUE(m_endCodes.empty());
}

TEST_F(CloseTest, AnsweringNoLeavesEverythingAsItWas) {
  MessageBoxRecorder boxes(IDNO);
  PageOpenerRecorder pages;
  EXPECT_FALSE(m_frame->close());
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Do you want to close the application?"});
  EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(fs::exists(m_folder / "Tmp1A.html"));
  EXPECT_TRUE(m_endCodes.empty());
}

// Yes drops the store to null, removes the whole temp folder, opens one page and records exactly
// one end code, 0.
TEST_F(CloseTest, AnsweringYesCleansUpDropsTheStoreOpensThePageAndEnds) {
  MessageBoxRecorder boxes(IDYES);
  PageOpenerRecorder pages;
  m_frame->ReplaceStore(std::make_unique<PstClass>());
  EXPECT_TRUE(m_frame->close());
  EXPECT_EQ(m_frame->m_pStore, nullptr);
  EXPECT_FALSE(fs::exists(m_folder));
  EXPECT_EQ(pages.Urls(), std::vector<std::string>{"https://www.tamrex.example/ost-recovery"});
  EXPECT_EQ(m_endCodes, std::vector<int>{0});
}

// Each look command stores its id in m_nApplicationLook and in the settings. A frame built
// afterwards reads back the last one, 215.
TEST_F(MainFrameTest, EveryLookCommandIsRememberedAndMarked) {
  for (UINT id : {210u, 218u, 215u}) {
    m_frame->OnCommand(id);
    EXPECT_EQ(theApp.m_nApplicationLook, static_cast<int>(id));
    EXPECT_EQ(theApp.GetInt("ApplicationLook", -1), static_cast<int>(id));
  }
  CMainFrame second;  // a new frame starts from the stored look
  EXPECT_EQ(theApp.m_nApplicationLook, 215);
}

TEST_F(MainFrameTest, WithoutAStoredLookTheDefaultIsApplied) {
  theApp.WriteInt("ApplicationLook", 212);
  // Removing the key directly from the settings store leaves no stored look at all, so the new
  // frame applies the default, 215, rather than the 212 written first.
  QSettings(QStringLiteral("TamrexOSTRepDemov17.01"), QStringLiteral("VantrelToolsKestrune")).remove("ApplicationLook");
  CMainFrame frame;
  EXPECT_EQ(theApp.m_nApplicationLook, 215);
}

// Two toggles in a row still leave the bar visible, so the command cannot hide it in either state.
TEST_F(MainFrameTest, TheCaptionBarCommandNeverHidesIt) {
  m_frame->show();
  m_frame->OnCommand(ID_VIEW_CAPTION_BAR);
  m_frame->OnCommand(ID_VIEW_CAPTION_BAR);
  EXPECT_TRUE(m_frame->GetCaptionBar()->isVisible());
}

TEST_F(MainFrameTest, ThePanesRegisterWithTheFrame) {
  EXPECT_NE(m_frame->m_pTree, nullptr);
  EXPECT_NE(m_frame->m_pViewer, nullptr);
  EXPECT_NE(m_frame->m_pViewerEdit, nullptr);
  EXPECT_NE(m_frame->m_pLogList, nullptr);
  EXPECT_NE(m_frame->m_pOutputTabs, nullptr);
  EXPECT_NE(m_frame->m_pGrid, nullptr);
  EXPECT_EQ(m_frame->GetFileView()->windowTitle(), "Folder List");
  EXPECT_EQ(m_frame->GetOutputWnd()->windowTitle(), " ");
  // The tree sends its notifications to the frame itself.
  EXPECT_EQ(m_frame->m_pTree->GetNotifyWindow(), static_cast<HWND>(m_frame));
}

}  // namespace
