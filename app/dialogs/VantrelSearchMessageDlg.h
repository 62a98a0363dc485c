// "Search Messages": a copy of the main folder tree with check boxes, the
// criteria (sender, recipients, subject, attachments, received before or
// after a date) and the list of hits. Find starts a search thread over the
// checked folders, or over every item of a Deep scan; Stop asks it to end,
// Clear empties criteria and results. The dialog cannot close while a search
// runs, so no thread outlives it. Nothing else reads its results.
#pragma once

#include <QTimer>
#include <atomic>

#include "app/controls/ImageList.h"
#include "app/controls/TreeTypes.h"
#include "app/controls/VantrelListCtrl.h"
#include "app/dialogs/MessageSearchCriteria.h"
#include "app/dialogs/ModalDialog.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CMainFrame;
class CProgressCtrl;
class CXHtmlTree;
struct MessageSummary;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The result list: a report list with cell images and row data.
class CVantrelSearchListCtrl : public CVantrelListCtrl {
  Q_OBJECT

 public:
  using CVantrelListCtrl::CVantrelListCtrl;
};

// Result list columns.
constexpr int kSearchColumnImportance = 0;
constexpr int kSearchColumnItemType = 1;
constexpr int kSearchColumnAttachment = 2;
constexpr int kSearchColumnFrom = 3;
constexpr int kSearchColumnSubject = 4;
constexpr int kSearchColumnDate = 5;
constexpr int kSearchColumnFolder = 6;

class CVantrelSearchMessageDlg : public CModalDialog {
  Q_OBJECT

 public:
  explicit CVantrelSearchMessageDlg(QWidget* parent = nullptr);
  ~CVantrelSearchMessageDlg() override;

  // ---- command handlers ----
  void OnFind();
  void OnStop();
  void OnClear();
  void OnTimer(UINT timerId);
  // The close box, the system menu, Alt+F4: refused while a search runs.
  void OnClose();
  void reject() override;

  // Criteria edits, Find, Clear, the tree, the boxes and the pickers; and Stop.
  void EnableSearchControls(BOOL enable, BOOL enableStop);
  // Copies the children of `sourceItem` of `source` below `destinationParent`
  // of the dialog's tree, at every depth, expanded.
  void CopyTreeBranch(CXHtmlTree& source, HTREEITEM sourceItem, HTREEITEM destinationParent);

  // True from Find until the search thread's last touch of the dialog.
  bool IsSearching() const { return m_bSearching.load(); }

  // ---- what the search threads use; each call runs on the UI thread ----
  // Empties the result list.
  void ClearResults();
  // The criteria as the controls hold them, texts upper-cased.
  MessageSearchCriteria ReadCriteria();
  // Appends the row of a hit.
  void AddHitRow(const MessageSummary& summary, DWORD_PTR data, const CString& folder);
  void SetStatusText(const CString& text);
  // The common end: controls back to idle, progress stopped and hidden, the
  // total in the status text, the busy flag cleared.
  void EndSearch();
  // The last touch of the dialog by a search thread: it may close from here on.
  void ReleaseSearch() { m_bSearching = false; }

  // ---- controls, as the template names them ----
  CXHtmlTree* m_treeFolders = nullptr;            // 1005
  QLineEdit* m_editFrom = nullptr;                // 1013
  QLineEdit* m_editTo = nullptr;                  // 1006
  QLineEdit* m_editSubject = nullptr;             // 1007
  QPushButton* m_btnFind = nullptr;               // 1014
  QPushButton* m_btnClear = nullptr;              // 1016
  QPushButton* m_btnStop = nullptr;               // 1010
  QCheckBox* m_chkAttachments = nullptr;          // 1009
  QCheckBox* m_chkBefore = nullptr;               // 1017
  QCheckBox* m_chkAfter = nullptr;                // 1008
  QDateTimeEdit* m_dateAfter = nullptr;           // 1012
  QDateTimeEdit* m_dateBefore = nullptr;          // 1011
  CVantrelSearchListCtrl* m_lstResults = nullptr;  // 1018
  CImageList m_itemImages;
  CImageList m_headerImages;
  QLabel* m_staticStatus = nullptr;               // 1036
  CProgressCtrl* m_ctrlProgress = nullptr;        // 1037
  CImageList m_treeImages;
  CMainFrame* m_pMainFrame = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CopyMainTree();

  QTimer m_progressTimer;
  std::atomic<bool> m_bSearching{false};
};

// The search threads, given the dialog; both return 1.
UINT SearchFoldersThreadProc(void* param);
UINT SearchLostAndFoundThreadProc(void* param);
