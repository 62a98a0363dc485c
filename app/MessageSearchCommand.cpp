// The Search command: the message search dialog over the current scan result.
#include "app/MainFrame.h"
#include "app/controls/XHtmlTree.h"
#include "app/dialogs/VantrelSearchMessageDlg.h"
#include "platform/MessageBox.h"

void CMainFrame::OnSearch() {
  if (RefuseWhileBusy()) return;
  if (m_pTree == nullptr || m_pTree->GetCount() == 0) {
    AfxMessageBox(CString("Please select OST file to recover data."), MB_OK | MB_ICONINFORMATION);
    return;
  }
  SetOutputTab(0);
  CVantrelSearchMessageDlg dialog;
  dialog.DoModal();
}
