// The Deep scan thread: the store tests every byte of the file for a heap
// signature, and each heap that reads as a message becomes a grid row whose
// data word is the heap's index in the store's record list. The tree gets only
// the store's root and "Lost & Found[N]".
#include <cstdint>

#include "app/AppMessages.h"
#include "app/FolderTreeBuilder.h"
#include "app/MainFrame.h"
#include "app/MessageClassTable.h"
#include "app/ScanThreads.h"
#include "app/StopQuestion.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/XHtmlTree.h"
#include "platform/MessageBox.h"
#include "store/PstClass.h"

namespace {

void Inform(const char* text) { AfxMessageBox(CString(text), MB_OK | MB_ICONINFORMATION); }

void LowPosition(CMainFrame* frame, std::uint64_t position) {
  SendMessageW(frame, WM_SET_PROGRESS_POS, static_cast<WPARAM>(static_cast<std::uint32_t>(position)), 0);
}

}  // namespace

unsigned DeepScanThreadProc(CMainFrame* frame) {
  frame->AddLogLine(CString("OST file recovery starts in Deep mode."));
  if (frame->OpenStoreForDeepScan(frame->m_strRunOstPath, frame) == 0) return EndAbortedScan(frame);
  frame->AddLogLine(CString("Checking OST file integrity...."));
  frame->KillProgressTimer();

  PstClass* store = frame->m_pStore;
  std::vector<DeepScanRecord>& records = store->m_deepScanRecords;
  records = store->DeepScanForItems(static_cast<std::uint8_t>(theApp.m_nEncryption & 0xFF));

  SendMessageW(frame, WM_SET_PROGRESS_RANGE, 0, static_cast<LPARAM>(static_cast<std::uint32_t>(records.size())));
  frame->AddLogLine(CString("Displaying folder structure in tree control...."));

  CVantrelGridCtrl* grid = frame->m_pGrid;
  std::uint64_t processed = 0;
  for (std::size_t i = 0; i < records.size() && theApp.GetProcessRunning() != 0; ++i) {
    const MessageSummary* summary = store->ReadSummaryAtOffset(records[i].heapOffset, records[i].heapLength);
    ++processed;
    LowPosition(frame, processed);
    if (summary == nullptr || IsSkippedDeepItem(*summary)) continue;
    const long long rowNumber = static_cast<long long>(grid->GetRowCount()) + 1;
    grid->AddRow(BuildItemRow(*summary, rowNumber, static_cast<DWORD_PTR>(i)), false);
    grid->Invalidate();
  }

  const long long rows = grid->GetRowCount();
  if (rows > 0) {
    CString caption;
    caption.Format("%s [%lld]", "Total email items found:", rows);
    frame->SetCaptionText(caption);
    CXHtmlTree* tree = frame->m_pTree;
    HTREEITEM root =
        tree->InsertItem(frame->m_strRunOstPath, kRootFolderImage, kRootFolderImage, TVI_ROOT, TVI_LAST);
    HTREEITEM lost = tree->InsertItem(CString(kLostAndFoundText), kRootFolderImage, kRootFolderImage, root, TVI_FIRST);
    CString text;
    text.Format("%s[%lld]", tree->GetItemText(lost), rows);
    tree->SetItemText(lost, text);
    tree->SetItemBold(lost, TRUE);
    tree->SetItemData(lost, reinterpret_cast<DWORD_PTR>(&records));
  }

  LowPosition(frame, records.size());
  frame->ShowProgressBar(false);
  // Stop clears the flag: the rows listed by then stay, and the log says so.
  const bool stopped = theApp.GetProcessRunning() == 0;
  theApp.SetProcessRunning(0);
  CloseStopQuestion();
  if (stopped) frame->AddLogLine(StoppedScanLogLine(0, static_cast<std::uint64_t>(rows)));
  frame->AddLogLine(CString(kDeepScanCompletedText));
  Inform(kDeepScanCompletedText);
  return 1;
}
