#include "app/dialogs/VantrelSearchMessageDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <utility>
#include <vector>

#include "app/AppImages.h"
#include "app/AppMessages.h"
#include "app/MainFrame.h"
#include "app/QtString.h"
#include "app/UiThread.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/WorkerThreads.h"
#include "app/controls/ProgressCtrl.h"
#include "app/controls/XHtmlTree.h"
#include "app/dialogs/DialogKeyFilter.h"
#include "app/dialogs/DialogUnits.h"
#include "platform/MessageBox.h"
#include "store/MessageSummary.h"

namespace {

// The dialog steps its bar once a second, a thousandth at a time.
constexpr int kSearchProgressTimerMs = 1000;
constexpr int kProgressEnd = 1000;
constexpr int kAttachmentImage = 56;
// Cells of the header strip.
constexpr int kHeaderImagePage = 0;
constexpr int kHeaderImageExclamation = 1;
constexpr int kHeaderImagePaperClip = 2;

QCheckBox* AddCheckBox(QWidget* dialog, const char* text, int x, int y, int width, int height) {
  auto* box = new QCheckBox(QString::fromUtf8(text), dialog);
  PlaceControl(dialog, box, x, y, width, height);
  return box;
}

QLineEdit* AddEdit(QWidget* dialog, int x, int y, int width, int height) {
  auto* edit = new QLineEdit(dialog);
  PlaceControl(dialog, edit, x, y, width, height);
  return edit;
}

QPushButton* AddButton(QWidget* dialog, const char* text, int x, int y, int width, int height) {
  auto* button = new QPushButton(QString::fromUtf8(text), dialog);
  button->setAutoDefault(false);
  PlaceControl(dialog, button, x, y, width, height);
  return button;
}

void AddLabel(QWidget* dialog, const char* text, int x, int y, int width, int height) {
  PlaceControl(dialog, new QLabel(QString::fromUtf8(text), dialog), x, y, width, height);
}

void AddGroup(QWidget* dialog, const char* text, int x, int y, int width, int height) {
  auto* group = new QGroupBox(QString::fromUtf8(text), dialog);
  PlaceControl(dialog, group, x, y, width, height);
  group->lower();
}

// A short-date picker; it keeps the time of day of its value.
QDateTimeEdit* AddDatePicker(QWidget* dialog, int x, int y, int width, int height) {
  auto* picker = new QDateTimeEdit(dialog);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
  picker->setMinimumDateTime(QDateTime(QDate(1601, 1, 1), QTime(0, 0)));
  picker->setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
  PlaceControl(dialog, picker, x, y, width, height);
  return picker;
}

}  // namespace

CVantrelSearchMessageDlg::CVantrelSearchMessageDlg(QWidget* parent)
    : CModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Search Messages"));
  SetDialogSize(this, 535, 291);

  AddGroup(this, "Select Folder", 6, 3, 154, 283);
  m_treeFolders = new CXHtmlTree(this);
  PlaceControl(this, m_treeFolders, 13, 15, 140, 264);
  AddGroup(this, "Select Search Filter", 165, 3, 364, 283);
  AddLabel(this, "From:", 171, 20, 20, 8);
  m_editFrom = AddEdit(this, 208, 17, 254, 15);
  m_btnFind = AddButton(this, "Find", 467, 15, 55, 18);
  AddLabel(this, "To:", 171, 43, 12, 8);
  m_editTo = AddEdit(this, 208, 39, 254, 15);
  m_btnClear = AddButton(this, "Clear", 467, 37, 55, 18);
  AddLabel(this, "Subject:", 171, 65, 28, 8);
  m_editSubject = AddEdit(this, 208, 61, 254, 15);
  m_btnStop = AddButton(this, "Stop", 467, 58, 55, 18);
  m_chkAttachments = AddCheckBox(this, "Message has attachments", 372, 85, 99, 10);
  AddGroup(this, "Select Time Filter", 173, 80, 193, 51);
  m_chkBefore = AddCheckBox(this, "Received Before", 180, 95, 69, 10);
  m_dateBefore = AddDatePicker(this, 260, 91, 100, 15);
  m_chkAfter = AddCheckBox(this, "Received After", 180, 113, 64, 10);
  m_dateAfter = AddDatePicker(this, 260, 110, 100, 15);

  m_lstResults = new CVantrelSearchListCtrl(this);
  PlaceControl(this, m_lstResults, 171, 136, 352, 130);
  m_lstResults->SetGridLines(true);
  m_itemImages.Create(QSize(16, 16));
  m_itemImages.Add(GridRowImageStrip());
  m_lstResults->SetImageList(&m_itemImages);
  const QPixmap headerStrip = GridHeaderImageStrip();
  m_headerImages.Create(QSize(headerStrip.width() / kGridHeaderImageCount, headerStrip.height()));
  m_headerImages.Add(headerStrip);
  struct Column {
    const char* title;
    int width;
    int headerImage;
  };
  const Column columns[] = {{"", 24, kHeaderImageExclamation}, {"", 24, kHeaderImagePage},
                            {"", 24, kHeaderImagePaperClip},   {"From", 300, -1},
                            {"Subject", 300, -1},              {"Date/Time", 100, -1},
                            {"Folder", 250, -1}};
  for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
    m_lstResults->InsertColumn(i, CString(columns[i].title), columns[i].width);
    if (columns[i].headerImage >= 0) m_lstResults->SetHeaderImage(i, m_headerImages.GetImage(columns[i].headerImage));
  }

  m_staticStatus = new QLabel(this);
  PlaceControl(this, m_staticStatus, 172, 271, 348, 10);
  m_ctrlProgress = new CProgressCtrl(this);
  m_ctrlProgress->setTextVisible(false);
  PlaceControl(this, m_ctrlProgress, 172, 270, 351, 11);

  m_treeImages.Create(QSize(16, 16));
  m_treeImages.Add(FolderImageStrip());

  connect(m_btnFind, &QPushButton::clicked, this, [this] { OnFind(); });
  connect(m_btnClear, &QPushButton::clicked, this, [this] { OnClear(); });
  connect(m_btnStop, &QPushButton::clicked, this, [this] { OnStop(); });
  m_progressTimer.setInterval(kSearchProgressTimerMs);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] { OnTimer(kProgressStepTimerId); });

  CDialogKeyFilter::Install(this);
  OnInitDialog();
}

CVantrelSearchMessageDlg::~CVantrelSearchMessageDlg() { m_progressTimer.stop(); }

BOOL CVantrelSearchMessageDlg::OnInitDialog() {
  m_lstResults->DeleteAllItems();
  m_treeFolders->SetImageList(&m_treeImages);
  m_treeFolders->Initialize(TRUE, TRUE);
  m_treeFolders->SetCheckPropagation(TRUE);
  m_treeFolders->SetItemImagesOn(TRUE);
  m_treeFolders->SetChecksLocked(FALSE);
  m_progressTimer.stop();
  m_ctrlProgress->hide();
  m_editFrom->clear();
  m_editTo->clear();
  m_editSubject->clear();
  for (QCheckBox* box : {m_chkAttachments, m_chkBefore, m_chkAfter}) box->setChecked(false);
  const QDateTime now = QDateTime::currentDateTime();
  m_dateBefore->setDateTime(now);
  m_dateAfter->setDateTime(now);
  m_staticStatus->clear();
  m_pMainFrame = theApp.m_pMainWnd;
  CopyMainTree();
  EnableSearchControls(TRUE, FALSE);
  // A label click only selects: no window hears the tree.
  m_treeFolders->SetNotifyWindow(nullptr);
  return TRUE;
}

void CVantrelSearchMessageDlg::CopyMainTree() {
  CXHtmlTree* source = m_pMainFrame ? m_pMainFrame->GetTree() : nullptr;
  if (source == nullptr || source->GetCount() == 0) return;
  HTREEITEM sourceRoot = source->GetRootItem();
  int image = 0;
  int selectedImage = 0;
  source->GetItemImage(sourceRoot, image, selectedImage);
  HTREEITEM root = m_treeFolders->InsertItem(source->GetItemText(sourceRoot), image, selectedImage, TVI_ROOT, TVI_LAST);
  m_treeFolders->SetItemBold(root, source->GetItemBold(sourceRoot));
  m_treeFolders->SetItemData(root, source->GetItemData(sourceRoot));
  m_treeFolders->Expand(root, TVE_EXPAND);
  CopyTreeBranch(*source, sourceRoot, root);
}

void CVantrelSearchMessageDlg::CopyTreeBranch(CXHtmlTree& source, HTREEITEM sourceItem, HTREEITEM destinationParent) {
  // Iterative, so that a deep tree cannot exhaust the stack; each item's
  // children are inserted in order, so the copy matches a recursive one.
  std::vector<std::pair<HTREEITEM, HTREEITEM>> pending{{sourceItem, destinationParent}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    std::vector<std::pair<HTREEITEM, HTREEITEM>> copies;
    for (HTREEITEM child = source.GetChildItem(from); child != nullptr; child = source.GetNextSiblingItem(child)) {
      const CString text = source.GetItemText(child);
      if (text.IsEmpty()) continue;
      int image = 0;
      int selectedImage = 0;
      source.GetItemImage(child, image, selectedImage);
      HTREEITEM copy = m_treeFolders->InsertItem(text, image, selectedImage, to, TVI_LAST);
      m_treeFolders->SetItemBold(copy, source.GetItemBold(child));
      m_treeFolders->SetItemData(copy, source.GetItemData(child));
      m_treeFolders->Expand(to, TVE_EXPAND);
      copies.emplace_back(child, copy);
    }
    pending.insert(pending.end(), copies.rbegin(), copies.rend());
  }
}

void CVantrelSearchMessageDlg::EnableSearchControls(BOOL enable, BOOL enableStop) {
  RunOnUiThread(this, [&] {
    for (QWidget* control : {static_cast<QWidget*>(m_editFrom), static_cast<QWidget*>(m_editTo),
                             static_cast<QWidget*>(m_editSubject), static_cast<QWidget*>(m_btnFind),
                             static_cast<QWidget*>(m_btnClear), static_cast<QWidget*>(m_chkAttachments),
                             static_cast<QWidget*>(m_dateAfter), static_cast<QWidget*>(m_dateBefore),
                             static_cast<QWidget*>(m_chkBefore), static_cast<QWidget*>(m_chkAfter)}) {
      control->setEnabled(enable != FALSE);
    }
    m_treeFolders->EnableWindow(enable);
    m_btnStop->setEnabled(enableStop != FALSE);
  });
}

// ------------------------------------------------------------------ handlers

void CVantrelSearchMessageDlg::OnFind() {
  // One search at a time: the thread disables Find only once it runs.
  if (IsSearching()) return;
  if (m_treeFolders->GetCheckedCount() == 0) {
    AfxMessageBox(CString("Please check folders in tree to search the items."), MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_editFrom->text().isEmpty() && m_editTo->text().isEmpty() && m_editSubject->text().isEmpty() &&
      !m_chkAfter->isChecked() && !m_chkBefore->isChecked() && !m_chkAttachments->isChecked()) {
    AfxMessageBox(CString("Please enter search criteria to find messages."), MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_ctrlProgress->show();
  m_ctrlProgress->SetPos(0);
  m_ctrlProgress->SetRange32(0, kProgressEnd);
  m_progressTimer.start();
  m_bSearching = true;
  const bool deep = theApp.m_nRecoveryMode == 3;
  if (!BeginWorkerThread([this, deep] { return deep ? SearchLostAndFoundThreadProc(this) : SearchFoldersThreadProc(this); })) {
    m_progressTimer.stop();
    m_ctrlProgress->hide();
    m_bSearching = false;
  }
}

void CVantrelSearchMessageDlg::OnTimer(UINT timerId) {
  if (timerId != kProgressStepTimerId) return;
  const int pos = m_ctrlProgress->GetPos();
  if (pos >= kProgressEnd) {
    m_ctrlProgress->SetRange32(0, kProgressEnd);
    m_ctrlProgress->SetPos(0);
  } else {
    m_ctrlProgress->SetPos(pos + 1);
  }
}

void CVantrelSearchMessageDlg::OnStop() {
  if (theApp.GetProcessRunning() == 0) return;
  if (AfxMessageBox(CString("Are you sure to stop the search process?"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    theApp.SetProcessRunning(0);
  }
}

void CVantrelSearchMessageDlg::OnClear() {
  m_editFrom->clear();
  m_editTo->clear();
  m_editSubject->clear();
  for (QCheckBox* box : {m_chkAttachments, m_chkBefore, m_chkAfter}) box->setChecked(false);
  m_lstResults->DeleteAllItems();
  m_staticStatus->clear();
}

void CVantrelSearchMessageDlg::OnClose() {
  // A thread that has cleared the busy flag may still be ending: it is
  // waited for as well, since it touches the dialog to its last step.
  if (theApp.GetProcessRunning() != 0 || IsSearching()) {
    AfxMessageBox(CString("Please stop the running process to close the search dialog."), MB_OK | MB_ICONINFORMATION);
    return;
  }
  EndDialog(IDCANCEL);
}

void CVantrelSearchMessageDlg::reject() { OnClose(); }

void CVantrelSearchMessageDlg::closeEvent(QCloseEvent* event) {
  OnClose();
  if (isVisible()) {
    event->ignore();
  } else {
    event->accept();
  }
}

// ------------------------------------------------------------------ what the threads use

void CVantrelSearchMessageDlg::ClearResults() { m_lstResults->DeleteAllItems(); }

MessageSearchCriteria CVantrelSearchMessageDlg::ReadCriteria() {
  return RunOnUiThread(this, [&] {
    MessageSearchCriteria criteria;
    criteria.from = UpperCaseAscii(FromQString(m_editFrom->text()));
    criteria.to = UpperCaseAscii(FromQString(m_editTo->text()));
    criteria.subject = UpperCaseAscii(FromQString(m_editSubject->text()));
    criteria.hasAttachments = m_chkAttachments->isChecked();
    criteria.receivedBefore = m_chkBefore->isChecked();
    criteria.receivedAfter = m_chkAfter->isChecked();
    if (criteria.receivedBefore) criteria.beforeDate = OleDateTime::FromQDateTime(m_dateBefore->dateTime());
    if (criteria.receivedAfter) criteria.afterDate = OleDateTime::FromQDateTime(m_dateAfter->dateTime());
    return criteria;
  });
}

void CVantrelSearchMessageDlg::AddHitRow(const MessageSummary& summary, DWORD_PTR data, const CString& folder) {
  RunOnUiThread(this, [&] {
    const int row = m_lstResults->InsertItem(m_lstResults->GetItemCount(), CString());
    m_lstResults->SetItemImage(row, kSearchColumnImportance, SearchImportanceImage(summary.importance));
    m_lstResults->SetItemImage(row, kSearchColumnItemType, SearchItemTypeImage(summary.messageClass));
    if (summary.hasAttachment != 0) m_lstResults->SetItemImage(row, kSearchColumnAttachment, kAttachmentImage);
    m_lstResults->SetItemData(row, data);
    m_lstResults->SetItemText(row, kSearchColumnFrom, summary.sender);
    m_lstResults->SetItemText(row, kSearchColumnSubject, summary.subject);
    m_lstResults->SetItemText(row, kSearchColumnDate, summary.deliveryTime);
    m_lstResults->SetItemText(row, kSearchColumnFolder, folder);
  });
}

void CVantrelSearchMessageDlg::SetStatusText(const CString& text) {
  RunOnUiThread(this, [&] { m_staticStatus->setText(ToQString(text)); });
}

void CVantrelSearchMessageDlg::EndSearch() {
  EnableSearchControls(TRUE, FALSE);
  RunOnUiThread(this, [&] {
    m_progressTimer.stop();
    m_ctrlProgress->hide();
  });
  CString total;
  total.Format("%s%d", CString("Total number of items found: "), m_lstResults->GetItemCount());
  SetStatusText(total);
  theApp.SetProcessRunning(0);
}
