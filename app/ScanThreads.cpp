// The Open command, the Standard and Advanced scan threads and their store
// pipelines, and the Deep open step.
#include "app/ScanThreads.h"

#include <filesystem>
#include <system_error>

#include "app/AppMessages.h"
#include "app/LogTimeStamp.h"
#include "app/MainFrame.h"
#include "app/StopQuestion.h"
#include "app/UiThread.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/WorkerThreads.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/VantrelListCtrl.h"
#include "app/controls/VantrelStaticViewer.h"
#include "app/controls/XHtmlTree.h"
#include "app/dialogs/VantrelFileSettingDlg.h"
#include "platform/MessageBox.h"
#include "store/Pst32Class.h"
#include "store/PstClass.h"

namespace {


bool PathExists(const CString& path) {
  if (path.IsEmpty()) return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path.ToUtf8()), ec);
}

void Inform(const char* text) { AfxMessageBox(CString(text), MB_OK | MB_ICONINFORMATION); }

enum class ScanMode { Standard, Advanced };

// The stop line of a Standard or Advanced run: folders in the tree and the
// messages counted into them.
CString ListedSoFar(CMainFrame& frame) {
  std::uint64_t folders = 0;
  std::uint64_t items = 0;
  RunOnUiThread(&frame, [&] {
    if (frame.m_pTree != nullptr) folders = static_cast<std::uint64_t>(frame.m_pTree->GetCount());
    if (frame.m_pStore != nullptr) {
      for (const auto& [item, count] : frame.m_pStore->m_folderMessageCounts) items += count;
    }
  });
  return StoppedScanLogLine(folders, items);
}

// The thread body both modes share; only the pipeline and the tree differ.
unsigned RunScanThread(CMainFrame* frame, ScanMode mode) {
  const CString path = frame->m_strRunOstPath;
  frame->AddLogLine(CString(mode == ScanMode::Standard ? "OST file recovery starts in Standard mode."
                                                       : "OST file recovery starts in Advanced mode."));
  int ok = 0;
  try {
    ok = mode == ScanMode::Standard ? frame->RunStandardScan(path, frame) : frame->RunAdvancedScan(path, frame);
  } catch (...) {
    // A step that threw has failed like one that returned 0: the store goes.
    frame->DropStore(true, CString());
    ok = 0;
  }
  if (ok == 0) return EndAbortedScan(frame);
  frame->m_nVisitedNodes = 0;
  frame->m_nUnnamedFolders = 0;
  frame->KillProgressTimer();
  SendMessageW(frame, WM_SET_PROGRESS_RANGE, 0, 100);
  frame->AddLogLine(CString("Displaying folder structure in tree control...."));
  try {
    if (mode == ScanMode::Standard) {
      frame->FillStandardTree();
    } else {
      frame->FillAdvancedTree();
    }
  } catch (...) {
    // A partial tree is still a result; the run completes as after a Stop.
  }
  SendMessageW(frame, WM_SET_PROGRESS_POS, 100, 0);
  frame->ShowProgressBar(false);
  // Stop clears the flag; the run then ends with whatever it had listed.
  const bool stopped = theApp.GetProcessRunning() == 0;
  theApp.SetProcessRunning(0);
  if (stopped) frame->AddLogLine(ListedSoFar(*frame));
  CloseStopQuestion();
  frame->SetCaptionText(CString(kFolderTreeCaption));
  frame->AddLogLine(CString(kScanCompletedText));
  Inform(kScanCompletedText);
  return 1;
}

}  // namespace

unsigned EndAbortedScan(CMainFrame* frame) {
  if (theApp.GetProcessRunning() == 0) frame->AddLogLine(StoppedScanLogLine(0, 0));
  theApp.SetProcessRunning(0);
  CloseStopQuestion();
  frame->KillProgressTimer();
  frame->ShowProgressBar(false);
  frame->AddLogLine(CString(kScanAbortedText));
  Inform(kScanAbortedText);
  return 0;
}

CString StoppedScanLogLine(std::uint64_t folders, std::uint64_t items) {
  CString line;
  if (folders == 0 && items == 0) {
    line = CString("Scanning process stopped by the user: nothing was listed.");
  } else if (folders == 0) {
    line.Format("Scanning process stopped by the user: %llu items listed so far.",
                static_cast<unsigned long long>(items));
  } else {
    line.Format("Scanning process stopped by the user: %llu folders and %llu items listed so far.",
                static_cast<unsigned long long>(folders), static_cast<unsigned long long>(items));
  }
  return line;
}

unsigned StandardScanThreadProc(CMainFrame* frame) { return RunScanThread(frame, ScanMode::Standard); }

unsigned AdvancedScanThreadProc(CMainFrame* frame) { return RunScanThread(frame, ScanMode::Advanced); }

// ------------------------------------------------------------------ Open

void CMainFrame::OnOpenFile() {
  if (RefuseWhileBusy()) return;
  {
    CVantrelFileSettingDlg settings;
    if (settings.DoModal() != IDOK) return;
  }
  const CString path = theApp.m_strOstPath;
  if (!PathExists(path)) {
    Inform("Please select valid OST file path to start recovery process.");
    return;
  }
  if (theApp.m_nRecoveryMode == 3 && theApp.m_nEncryption == 2) {
    Inform("Deep mode does not work in High Encryption, please select another encryption option.");
    return;
  }
  if (theApp.m_nRecoveryMode == 3 && theApp.m_nEncryption == 3) {
    Inform("Deep mode does not work in Deflect Encryption, please select another encryption option.");
    return;
  }
  m_strRunOstPath = path;
  theApp.SetProcessRunning(1);

  if (m_pViewer) m_pViewer->ResetView();
  if (m_pLogList) m_pLogList->DeleteAllItems();
  if (m_pTree) m_pTree->DeleteAllItems();
  if (m_pGrid) {
    m_pGrid->RemoveAll();
    m_pGrid->Invalidate();
  }
  theApp.RemoveTempFolder();
  SetOutputTab(0);

  SetCaptionText(path);
  AddLogLine(path + " File is selected for recovery....");
  AddLogLine(CString("Tamrex OST file Recovery process starts.  ") + LogTimeStamp());

  ReplaceStore(NewStoreForFileType(theApp.m_nFileType), true);

  ShowProgressBar(true);
  OnSetProgressRange(0, 1000);
  SetProgressTimer();
  PumpMessages();

  m_pStore->m_nFileType = theApp.m_nFileType;
  m_pStore->m_bNonEnglish = theApp.m_bNonEnglish;
  m_pStore->m_nEncryption = theApp.m_nEncryption;
  m_pStore->m_nMailBodyOption = theApp.GetMailBodyOption();

  unsigned (*proc)(CMainFrame*) = nullptr;
  switch (theApp.m_nRecoveryMode) {
    case 1: proc = StandardScanThreadProc; break;
    case 2: proc = AdvancedScanThreadProc; break;
    case 3: proc = DeepScanThreadProc; break;
    default: break;
  }
  if (proc == nullptr || !BeginWorkerThread([this, proc] { return proc(this); })) {
    // Nothing runs: leave the busy state that was set for the thread.
    theApp.SetProcessRunning(0);
    KillProgressTimer();
    ShowProgressBar(false);
  }
}

// ------------------------------------------------------------------ pipelines

std::unique_ptr<PstClass> NewStoreForFileType(int fileType) {
  if (fileType == 1) return std::make_unique<Pst32Class>();
  return std::make_unique<PstClass>();
}

void CMainFrame::ReplaceStore(std::unique_ptr<PstClass> store, bool closePrevious) {
  RunOnUiThread(this, [&] {
    if (m_ownedStore && closePrevious) m_ownedStore->CloseStoreFile();
    m_ownedStore = std::move(store);
    m_pStore = m_ownedStore.get();
  });
}

void CMainFrame::DropStore(bool close, const CString& spillPath) {
  // On the UI thread, so that nothing there reads the pointer while it goes.
  RunOnUiThread(this, [&] {
    ReplaceStore(nullptr, close);
    if (PathExists(spillPath)) {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(spillPath.ToUtf8()), ec);
    }
  });
}

CString OpenSpillFile(PstClass& store, const char* name) {
  const CString folder = theApp.GetTempFolderPath();
  if (folder.IsEmpty()) return CString();
  const CString path = folder + name;
  // Whatever sits at the name goes first (a link as a link); the open then
  // refuses a link planted since, and keeps the file private to the user.
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(path.ToUtf8()), ec);
  const unsigned flags = CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary | CFile::modePrivate;
  if (!store.m_spillFile.Open(path, flags)) return CString();
  return path;
}

namespace {

// Steps 1 to 3 of both pipelines.
int OpenStoreAndFindBase(CMainFrame& frame, const CString& path, HWND window) {
  PstClass* store = frame.m_pStore;
  if (store == nullptr) return 0;
  store->m_hProgressWnd = window;
  if (!store->OpenStoreFile(path)) {
    frame.DropStore(false, CString());
    return 0;
  }
  frame.AddLogLine(CString("Checking OST file integrity...."));
  if (theApp.m_bHandleAlignment == 1) {
    frame.AddLogLine(CString("Checking adjustment factor in OST file...."));
    if (theApp.m_nFileType == 1 || theApp.m_nFileType == 2) store->m_baseOffset = store->FindAdjustmentFactor();
  }
  return 1;
}

}  // namespace

int CMainFrame::RunStandardScan(CString path, HWND window) {
  if (OpenStoreAndFindBase(*this, path, window) == 0) return 0;
  PstClass* store = m_pStore;
  AddLogLine(CString("Reading OST file header...."));
  if (store->ReadHeader(static_cast<std::uint8_t>(theApp.m_nEncryption & 0xFF)) == 0) {
    DropStore(true, CString());
    return 0;
  }
  AddLogLine(CString("Creating folder structure for OST file...."));
  if (store->LoadNodeBTree() == 0) {
    DropStore(true, CString());
    return 0;
  }
  const CString spill = OpenSpillFile(*store, kStandardSpillName);
  if (spill.IsEmpty()) {
    DropStore(true, CString());
    return 0;
  }
  AddLogLine(CString("Parsing file...."));
  if (store->LoadBlockBTree() == 0) {
    DropStore(true, spill);
    return 0;
  }
  AddLogLine(CString("Loading file attributes...."));
  if (store->LoadNamedPropertyMap() == -1) {
    DropStore(true, spill);
    return 0;
  }
  AddLogLine(CString("Generating folder structure for corrupt OST file....."));
  store->LinkFolderTree();
  return 1;
}

int CMainFrame::RunAdvancedScan(CString path, HWND window) {
  if (OpenStoreAndFindBase(*this, path, window) == 0) return 0;
  PstClass* store = m_pStore;
  AddLogLine(CString("Scanning OST file...."));
  const CString spill = OpenSpillFile(*store, kAdvancedSpillName);
  if (spill.IsEmpty()) {
    DropStore(true, CString());
    return 0;
  }
  AddLogLine(CString("Parsing file...."));
  if (store->ScanPagesForIndexes(static_cast<std::uint8_t>(theApp.m_nEncryption & 0xFF)) == 0) {
    DropStore(true, spill);
    return 0;
  }
  AddLogLine(CString("Loading file attributes ...."));
  if (store->LoadNamedPropertyMap() == -1) {
    DropStore(true, spill);
    return 0;
  }
  AddLogLine(CString("Creating internal tree structure of file.."));
  store->LinkFolderTree();
  AddLogLine(CString("Scanning Deleted Items in OST file....."));
  if (store->CollectMissingBlocks() == 0) {
    DropStore(true, spill);
    return 0;
  }
  AddLogLine(CString("Displaying folder structure in tree control...."));
  if (store->ScanForMissingBlocks() == 0) {
    DropStore(true, spill);
    return 0;
  }
  return 1;
}

int CMainFrame::OpenStoreForDeepScan(CString path, HWND window) {
  PstClass* store = m_pStore;
  if (store == nullptr) return 0;
  store->m_hProgressWnd = window;
  if (!store->OpenStoreFile(path)) {
    DropStore(false, CString());
    return 0;
  }
  return 1;
}
