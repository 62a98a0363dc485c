// Helpers of the recovery workflow tests: Open answered without the settings
// dialog, the frame's log, tree and grid read back as text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/CommandIds.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/VantrelListCtrl.h"
#include "app/controls/XHtmlTree.h"
#include "app/dialogs/ModalDialog.h"
#include "app/dialogs/VantrelFileSettingDlg.h"
#include "store/PstClass.h"
#include "tests/support/SampleStores.h"

// The settings an OK of the file settings dialog would write.
struct RunSettings {
  std::string ostPath;
  int mode = 1;
  int fileType = 2;
  int encryption = 1;
  int alignment = 0;
  int nonEnglish = 1;
};

// Answers the settings dialog with OK and `settings` (or with Cancel).
class SettingsDialogAnswer {
 public:
  explicit SettingsDialogAnswer(const RunSettings& settings, bool ok = true) {
    m_previous = SetModalDialogHandler([settings, ok](QDialog& dialog) {
      if (dynamic_cast<CVantrelFileSettingDlg*>(&dialog) == nullptr || !ok) return IDCANCEL;
      theApp.m_strOstPath = CString(settings.ostPath);
      theApp.m_nRecoveryMode = settings.mode;
      theApp.m_nFileType = settings.fileType;
      theApp.m_nEncryption = settings.encryption;
      theApp.m_bHandleAlignment = settings.alignment;
      theApp.m_bNonEnglish = settings.nonEnglish;
      return IDOK;
    });
  }
  ~SettingsDialogAnswer() { SetModalDialogHandler(m_previous); }

 private:
  ModalDialogHandler m_previous;
};

inline std::vector<std::string> LogLines(CMainFrame& frame) {
  std::vector<std::string> lines;
  CVantrelListCtrl* log = frame.GetLogList();
  for (int i = 0; i < log->GetItemCount(); ++i) lines.push_back(log->GetItemText(i, 0).ToUtf8());
  return lines;
}

// The tree as indented lines: two blanks per level, "*" after a bold label.
inline void TreeLines(CXHtmlTree& tree, HTREEITEM item, int depth, std::vector<std::string>& out) {
  for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += tree.GetItemText(item).ToUtf8();
    if (tree.GetItemBold(item)) line += " *";
    out.push_back(line);
    TreeLines(tree, tree.GetChildItem(item), depth + 1, out);
  }
}
inline std::vector<std::string> TreeLines(CMainFrame& frame) {
  std::vector<std::string> out;
  TreeLines(*frame.GetTree(), frame.GetTree()->GetRootItem(), 0, out);
  return out;
}

// The first item at any depth whose label is `text`, or null.
inline HTREEITEM FindTreeItem(CXHtmlTree& tree, const std::string& text) {
  for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextItemInOrder(item)) {
    if (tree.GetItemText(item).ToUtf8() == text) return item;
  }
  return nullptr;
}

inline bool WaitForIdle() {
  return WaitUntil([] { return !theApp.IsProcessBusy(); });
}

using testsupport::SamplePath;

// A frame whose test starts runs: the worker and the store are gone after it.
class RecoveryRunTest : public FrameTest {
 protected:
  // The log after Open's two lines (path, start time), which vary.
  std::vector<std::string> StepLines() {
    std::vector<std::string> lines = LogLines(*m_frame);
    return lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end()) : std::vector<std::string>{};
  }
  void RunOpen(const RunSettings& settings) {
    SettingsDialogAnswer answer(settings);
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
  }
  void TearDown() override {
    theApp.SetProcessRunning(0);
    EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
    m_frame->GetTree()->DeleteAllItems();
    m_frame->GetGrid()->RemoveAll();
    m_frame->ReplaceStore(nullptr);
    FrameTest::TearDown();
  }
};
