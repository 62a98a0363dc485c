#include "app/FolderItemListing.h"

#include "app/AppMessages.h"
#include "app/FolderTreeBuilder.h"
#include "app/MainFrame.h"
#include "app/MessageClassTable.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/WorkerThreads.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/VantrelStaticViewer.h"
#include "app/controls/XHtmlTree.h"
#include "platform/MessageBox.h"
#include "store/PstClass.h"
#include "store/SiblingChain.h"

LRESULT CMainFrame::OnFolderSelected(WPARAM, LPARAM item) {
  if (theApp.IsProcessBusy()) {
    // The selection stays on the folder being processed.
    if (m_pTree != nullptr && m_hSelectedFolder != nullptr) m_pTree->SelectItem(m_hSelectedFolder);
    AfxMessageBox(CString("Please stop the running process to continue the process."), MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  m_hSelectedFolder = reinterpret_cast<HTREEITEM>(item);
  if (theApp.m_nRecoveryMode == 3) return 0;

  theApp.SetProcessRunning(1);
  if (m_pViewer) m_pViewer->ResetView();
  LoadViewerFile(CreateBlankPreviewFile());
  SetOutputTab(0);
  PumpMessages();

  const CString name = m_pTree ? m_pTree->GetItemText(m_hSelectedFolder) : CString();
  SetCaptionText(name);
  CString line;
  line.Format("%s%s%s", "Please wait while ", name, " folder is scanning....");
  AddLogLine(line);
  if (m_pGrid) {
    m_pGrid->RemoveAll();
    m_pGrid->Invalidate();
  }
  if (!BeginWorkerThread([this] { return FolderItemsThreadProc(this); })) {
    theApp.SetProcessRunning(0);
    return 0;
  }
  return 1;
}

unsigned FolderItemsThreadProc(CMainFrame* frame) {
  CXHtmlTree* tree = frame->m_pTree;
  CVantrelGridCtrl* grid = frame->m_pGrid;
  PstClass* store = frame->m_pStore;
  const HTREEITEM folder = frame->m_hSelectedFolder;
  const CString name = tree->GetItemText(folder);
  const std::int64_t folderIndex = NodeIndexOfItemData(store, tree->GetItemData(folder));
  if (folderIndex < 0) {
    theApp.SetProcessRunning(0);
    return 0;
  }
  std::vector<NodeEntry>& nodes = store->m_nodes;
  frame->m_nListCursor = nodes[static_cast<std::size_t>(folderIndex)].firstChild;
  if (!IsLink(frame->m_nListCursor, nodes.size())) {
    theApp.SetProcessRunning(0);
    return 0;
  }

  const auto found = store->m_folderMessageCounts.find(folder);
  const long long folderCount = found == store->m_folderMessageCounts.end() ? 0 : static_cast<long long>(found->second);
  frame->ShowProgressBar(true);
  SendMessageW(frame, WM_SET_PROGRESS_RANGE, 0, static_cast<LPARAM>(static_cast<std::uint32_t>(folderCount)));
  std::uint64_t progress = 0;
  CString caption;

  // Each message once: links from a damaged store or a snapshot may cycle.
  ForEachSibling(nodes, frame->m_nListCursor, [&](std::size_t at) {
    if (theApp.GetProcessRunning() == 0) return false;
    frame->m_nListCursor = static_cast<std::int64_t>(at);
    const NodeEntry& entry = nodes[at];
    const CString nodeName = store->GetFolderName(entry.nid);
    const MessageSummary& summary = *store->ReadItemSummary(entry.nid);
    if (nodeName == "NID_TYPE_NORMAL_MESSAGE" || IsListedMessageClass(summary.messageClass)) {
      ++progress;
      SendMessageW(frame, WM_SET_PROGRESS_POS, static_cast<WPARAM>(static_cast<std::uint32_t>(progress)), 0);
      if (summary.readFailed || summary.messageClass.IsEmpty()) {
        --progress;
      } else {
        const long long rowNumber = static_cast<long long>(grid->GetRowCount()) + 1;
        grid->AddRow(BuildItemRow(summary, rowNumber, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(at))), false);
        caption.Format("%s [%lld / %lld]", name, static_cast<long long>(grid->GetRowCount()), folderCount);
        grid->AdjustLayout();
        frame->SetCaptionText(caption);
      }
    }
    return true;
  });

  const long long rows = grid->GetRowCount();
  if (rows > 0) {
    caption.Format("%s [%lld]", name, rows);
    frame->AddLogLine(CString("Click on emails items to see preview."));
  } else {
    frame->AddLogLine(CString("Select another folder to recover items."));
  }
  grid->Invalidate();
  const CString temp = theApp.GetTempFolderPath();
  if (!temp.IsEmpty()) theApp.DeleteFolderContents(temp);
  frame->ShowItemPreview(0);
  SendMessageW(frame, WM_SET_PROGRESS_POS, static_cast<WPARAM>(static_cast<std::uint32_t>(folderCount)), 0);
  frame->ShowProgressBar(false);
  frame->SetCaptionText(caption);
  theApp.SetProcessRunning(0);
  return 1;
}
