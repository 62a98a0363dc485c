// The recovery snapshot commands: Save writes the outcome of a finished scan,
// Load restores it without scanning again. Both run on the UI thread under
// the busy flag. A snapshot is outside input: its recorded spill path never
// chooses where anything is written, and a file that does not hold what its
// lengths and counts promise is refused before the store object is touched.
// A load succeeds only when the file it names still holds the recorded store.
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "app/AppMessages.h"
#include "app/AppStrings.h"
#include "app/FileDialogs.h"
#include "app/FolderTreeBuilder.h"
#include "app/LogTimeStamp.h"
#include "app/MainFrame.h"
#include "app/MessageClassTable.h"
#include "app/QtString.h"
#include "app/SaveFileChooser.h"
#include "app/ScanThreads.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/WaitCursor.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/VantrelStaticViewer.h"
#include "app/controls/XHtmlTree.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "store/Pst32Class.h"
#include "store/PstClass.h"
#include "store/RecoverySnapshot.h"
#include "store/SnapshotStoreCheck.h"

namespace {

constexpr const char* kLoadFailedText = "Load recovery snapshot process failed.";
constexpr const char* kSaveFailedText = "Failed to save snapshot for OST recovery process.";
constexpr const char* kSaveCompletedText = "Saving of OST Recovery Snapshot has been completed successfully.";
// The pattern has no point, so any name ending in those letters shows.
const QString kSnapshotFilter = QStringLiteral(".TamrexOSTREC Files (*.OSTRECQORDAX) (*OSTRECQORDAX)");

void Inform(const CString& text) { AfxMessageBox(text, MB_OK | MB_ICONINFORMATION); }

// Opens `file` on a new file beside `target`, named uniquely, so that the
// snapshot being replaced stays whole until the new one is complete; the
// descriptor that made the file is the one written through. Returns its name,
// empty when none can be made.
std::string CreateSiblingTempFile(const std::string& target, CFile& file) {
  static constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kNameLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i) name += kNameLetters[letter(pick)];
    CFileException error(CFileException::none, 0, "", "");
    if (file.Open(name, CFile::modeCreateNew | CFile::modeReadWrite | CFile::modeNoFollow | CFile::typeBinary,
                  &error)) {
      return name;
    }
    if (error.m_lOsError != EEXIST) return std::string();
  }
  return std::string();
}

SnapshotSettings CurrentSettings() {
  SnapshotSettings s;
  s.fileType = static_cast<std::uint32_t>(theApp.m_nFileType);
  s.encryption = static_cast<std::uint32_t>(theApp.m_nEncryption);
  s.handleAlignment = static_cast<std::uint32_t>(theApp.m_bHandleAlignment);
  s.recoveryMode = static_cast<std::uint32_t>(theApp.m_nRecoveryMode);
  s.nonEnglish = static_cast<std::uint32_t>(theApp.m_bNonEnglish);
  s.mailBodyOption = static_cast<std::uint32_t>(theApp.GetMailBodyOption());
  return s;
}

void ApplySettings(const SnapshotSettings& s) {
  theApp.m_nFileType = static_cast<int>(s.fileType);
  theApp.m_nEncryption = static_cast<int>(s.encryption);
  theApp.m_bHandleAlignment = static_cast<int>(s.handleAlignment);
  theApp.m_nRecoveryMode = static_cast<int>(s.recoveryMode);
  theApp.m_bNonEnglish = static_cast<int>(s.nonEnglish);
  theApp.SetMailBodyOption(static_cast<int>(s.mailBodyOption));
}

bool ReachesPastFile(const DeepScanRecord& record, std::uint64_t fileLength) {
  return record.heapOffset > fileLength || record.heapLength > fileLength - record.heapOffset;
}

}  // namespace

// ------------------------------------------------------------------ Save

int CMainFrame::WriteSnapshot(CString snapshotPath, CString ostPath) {
  const std::string target = snapshotPath.ToUtf8();
  CFile file;
  const std::string temp = CreateSiblingTempFile(target, file);
  if (temp.empty()) return 0;
  AddLogLine(CString("Saving snapshot for OST file: ") + ostPath);
  AddLogLine(CString("Snapshot file : ") + snapshotPath + " is created.");
  try {
    WriteSnapshotHead(file, CStringToAnsi(ostPath), CurrentSettings());
    AddLogLine(CString("Writing OST file information in Snapshot file."));
    if (m_pStore != nullptr &&
        !WriteSnapshotStorePart(file, *m_pStore, static_cast<std::uint32_t>(theApp.m_nRecoveryMode))) {
      file.Abort();
      std::remove(temp.c_str());
      return 0;
    }
    file.Close();
  } catch (const CFileException&) {
    // A full disk: the old snapshot stays as it was.
    file.Abort();
    std::remove(temp.c_str());
    return 0;
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return 0;
  }
  if (m_pStore != nullptr) AddLogLine(CString("Saving snapshot for selected OST file has been completed."));
  return 1;
}

void CMainFrame::OnSaveSnapshot() {
  if (RefuseWhileBusy()) return;
  if (m_pTree == nullptr || m_pTree->GetCount() == 0) {
    Inform(CString("Please select OST file to recover data."));
    return;
  }
  WaitCursor wait;
  const CString path = SaveFileChooser::ChooseSavePath(
      nullptr, {FileDialogRequest::SaveFile, QString(), QString(), kSnapshotFilter}, CString(kSnapshotExtension));
  if (path.IsEmpty()) {
    Inform(CString("Please select valid file path to save OST recovery snapshot."));
    theApp.SetProcessRunning(0);
    return;
  }
  theApp.SetProcessRunning(1);
  SetOutputTab(0);
  AddLogLine(path + " file is saving for OST Recovery Snapshot.    " + LogTimeStamp());
  if (WriteSnapshot(path, theApp.m_strOstPath) == 0) {
    Inform(CString(kSaveFailedText));
    theApp.SetProcessRunning(0);
    return;
  }
  theApp.SetProcessRunning(0);
  AddLogLine(CString(kSaveCompletedText) + "    " + LogTimeStamp());
  Inform(CString(kSaveCompletedText));
}

// ------------------------------------------------------------------ Load

void CMainFrame::OnLoadSnapshot() {
  if (RefuseWhileBusy()) return;
  const QString chosen = RunFileDialog(this, {FileDialogRequest::OpenFile, QString(), QString(), kSnapshotFilter});
  if (chosen.isEmpty()) return;
  const CString snapshotPath = FromQString(chosen);

  theApp.SetProcessRunning(1);
  if (m_pTree) m_pTree->DeleteAllItems();
  m_hSelectedFolder = nullptr;
  if (m_pGrid) {
    m_pGrid->RemoveAll();
    m_pGrid->Invalidate();
  }
  theApp.RemoveTempFolder();
  if (m_pViewer) m_pViewer->ResetView();
  LoadViewerFile(CreateBlankPreviewFile());
  SetOutputTab(0);
  SetCaptionText(CString(kProductName));  // as at start-up, over the emptied views
  ReplaceStore(nullptr);
  AddLogLine(snapshotPath + " file is selected to load OST recovery snapshot." + LogTimeStamp());

  // Every failure below ends the same way: the bar hidden, the flag cleared,
  // the text logged and shown.
  auto fail = [this](const CString& text) {
    ShowProgressBar(false);
    theApp.SetProcessRunning(0);
    AddLogLine(text);
    Inform(text);
  };

  CFile snapshot;
  if (!snapshot.Open(snapshotPath, CFile::modeReadWrite | CFile::typeBinary)) {
    fail(CString("Failed to open snapshot file to load recovery snapshot."));
    return;
  }
  SetOutputTab(0);
  AddLogLine(CString("Opening snapshot file. "));
  AddLogLine(CString("Reading snapshot file. "));
  RecoverySnapshot contents;
  if (ReadRecoverySnapshot(snapshot, contents) != SnapshotReadResult::Ok) {
    fail(CString(kLoadFailedText));
    return;
  }
  const CString ostPath = AnsiToCString(contents.ostPath);
  AddLogLine(CString("Getting  OST file settings. "));
  ApplySettings(contents.settings);

  AddLogLine(CString("Detecting  OST file type. "));
  ReplaceStore(NewStoreForFileType(theApp.m_nFileType));
  PstClass* store = m_pStore;
  store->m_nFileType = theApp.m_nFileType;
  store->m_bNonEnglish = theApp.m_bNonEnglish;
  store->m_nEncryption = theApp.m_nEncryption;
  store->m_nMailBodyOption = theApp.GetMailBodyOption();
  ShowProgressBar(true);
  // The 4 KB-page flag follows with the restored state, as the run's scan set it.
  store->m_hProgressWnd = this;

  AddLogLine(CString("OST file open for scanning. "));
  theApp.m_strOstPath = ostPath;
  m_strRunOstPath = ostPath;
  if (!store->OpenStoreFile(ostPath)) {
    fail(ostPath + " file not found to load recovery snapshot.");
    return;
  }

  try {
    const int mode = theApp.m_nRecoveryMode;
    if (!contents.IsDeep()) {
      // The recorded spill path is not used: the image goes to our own folder.
      const CString spill = OpenSpillFile(*store, mode == 2 ? kAdvancedSpillName : kStandardSpillName);
      if (spill.IsEmpty() || !CopySpillImage(snapshot, contents, store->m_spillFile)) {
        fail(CString(kLoadFailedText));
        return;
      }
      RestoreStoreState(*store, contents);
      AddLogLine(CString("loading OST file attributes."));
      store->LoadNamedPropertyMap();
      // A file that no longer holds the recorded store would give a tree of
      // made-up folders.
      if (!IndexStateMatchesStore(*store, static_cast<std::uint32_t>(mode))) {
        fail(CString(kLoadFailedText));
        return;
      }
      if (mode == 1 || mode == 2) {
        if (mode == 1) {
          ResetTreeCounters();
          SendMessageW(this, WM_SET_PROGRESS_RANGE, 0, 100);
          AddLogLine(CString("Displaying folder structure in tree."));
          FillStandardTree(false);
        } else {
          AddLogLine(CString("Displaying folder structure in tree."));
          SendMessageW(this, WM_SET_PROGRESS_RANGE, 0, 100);
          ResetTreeCounters();
          FillAdvancedTree(false);
        }
        SendMessageW(this, WM_SET_PROGRESS_POS, 100, 0);
        SetCaptionText(CString(kFolderTreeCaption));
      }
    } else {
      RestoreStoreState(*store, contents);
      const std::uint64_t fileLength = store->m_storeFile.GetLength();
      std::uint64_t outside = 0;
      std::uint64_t withoutHeap = 0;
      const std::vector<DeepScanRecord>& records = store->m_deepScanRecords;
      for (std::size_t i = 0; i < records.size(); ++i) {
        if (ReachesPastFile(records[i], fileLength)) {
          ++outside;
          continue;
        }
        if (!DeepRecordHoldsHeap(*store, records[i])) {
          ++withoutHeap;
          continue;
        }
        const MessageSummary* summary = store->ReadSummaryAtOffset(records[i].heapOffset, records[i].heapLength);
        if (summary == nullptr || IsSkippedDeepItem(*summary) || m_pGrid == nullptr) continue;
        m_pGrid->AddRow(BuildItemRow(*summary, static_cast<long long>(m_pGrid->GetRowCount()) + 1,
                                     static_cast<DWORD_PTR>(i)),
                        false);
      }
      // Records outside the file or off their heaps stay in the vector but
      // get no row; when no record is left, the file is not the recorded store.
      if (!records.empty() && outside + withoutHeap == records.size()) {
        fail(CString(kLoadFailedText));
        return;
      }
      if (outside != 0) {
        CString line;
        line.Format("%llu items of the snapshot lie outside the OST file and are not listed.",
                    static_cast<unsigned long long>(outside));
        AddLogLine(line);
      }
      if (withoutHeap != 0) {
        CString line;
        line.Format("%llu items of the snapshot are no longer found in the OST file and are not listed.",
                    static_cast<unsigned long long>(withoutHeap));
        AddLogLine(line);
      }
      const long long rows = m_pGrid ? m_pGrid->GetRowCount() : 0;
      if (m_pGrid) {
        m_pGrid->AdjustLayout();
        m_pGrid->Invalidate();
      }
      if (rows > 0 && m_pTree != nullptr) {
        CString caption;
        caption.Format("%s [%lld]", "Total items found:", rows);
        SetCaptionText(caption);
        HTREEITEM root = m_pTree->InsertItem(ostPath, kRootFolderImage, kRootFolderImage, TVI_ROOT, TVI_LAST);
        HTREEITEM lost =
            m_pTree->InsertItem(CString(kLostAndFoundText), kRootFolderImage, kRootFolderImage, root, TVI_FIRST);
        CString text;
        text.Format("%s[%lld]", m_pTree->GetItemText(lost), rows);
        m_pTree->SetItemText(lost, text);
        m_pTree->SetItemBold(lost, TRUE);
      }
    }
  } catch (...) {
    // The spill file could not be written, or a read of the OST file failed.
    fail(CString(kLoadFailedText));
    return;
  }

  ShowProgressBar(false);
  theApp.SetProcessRunning(0);
  AddLogLine(CString("Loading snapshot process completed."));
  Inform(CString("Loading snapshot process completed."));
}
