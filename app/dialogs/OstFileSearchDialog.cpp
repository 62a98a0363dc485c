#include "app/dialogs/OstFileSearchDialog.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "app/AppMessages.h"
#include "app/FileDialogs.h"
#include "app/QtString.h"
#include "app/StopQuestion.h"
#include "app/UiThread.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/WorkerThreads.h"
#include "app/controls/ProgressCtrl.h"
#include "app/controls/SelectionListCtrl.h"
#include "app/dialogs/DialogImages.h"
#include "app/dialogs/DialogKeyFilter.h"
#include "app/dialogs/DialogUnits.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;

namespace {

constexpr char kInstruction[] =
    "Click Browse button to select path for OST file. After selecting path for OST file, click search button to "
    "find OST file.";
// Stack safety on pathological trees; real folder trees stay far below it.
constexpr int kMaxWalkDepth = 512;

bool PathExists(const CString& path) {
  std::error_code ec;
  return !path.IsEmpty() && fs::exists(fs::path(path.ToUtf8()), ec);
}

bool IsDirectory(const CString& path) {
  std::error_code ec;
  return !path.IsEmpty() && fs::is_directory(fs::path(path.ToUtf8()), ec);
}

// The text after the last point of a name; none without a point.
bool HasExtension(const CString& name, const CString& extension) {
  const int dot = name.ReverseFind(u'.');
  return dot >= 0 && name.Mid(dot + 1).CompareNoCase(extension) == 0;
}

CString JoinPath(const CString& folder, const CString& name) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == u'/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

CVantrelSearchPSTFileDlg::CVantrelSearchPSTFileDlg(QWidget* parent)
    : CModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Search OST files"));
  setWindowIcon(FileSearchDialogIcon());
  SetDialogSize(this, 370, 242);

  m_staticStatus = new QLabel(this);
  m_staticStatus->setWordWrap(true);
  m_staticStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PlaceControl(this, m_staticStatus, 10, 8, 343, 30);
  m_editFolder = new QLineEdit(this);
  PlaceControl(this, m_editFolder, 7, 44, 282, 16);
  m_btnBrowse = new QPushButton(QStringLiteral("..."), this);
  PlaceControl(this, m_btnBrowse, 294, 43, 18, 18);
  m_btnSearch = new QToolButton(this);
  m_btnSearch->setIcon(DialogPixmap(IDB_MAGNIFIER));
  m_btnSearch->setIconSize(QSize(20, 20));
  m_btnSearch->setToolTip(QStringLiteral("Search file(s)..."));
  PlaceControl(this, m_btnSearch, 319, 42, 25, 21);
  m_btnStop = new QToolButton(this);
  QIcon stop;
  stop.addPixmap(DialogPixmap(IDB_STOP_SIGN), QIcon::Normal);
  stop.addPixmap(DialogPixmap(IDB_STOP_SIGN_HOT), QIcon::Active);
  m_btnStop->setIcon(stop);
  m_btnStop->setIconSize(QSize(24, 24));
  m_btnStop->setText(QStringLiteral("Stop"));
  m_btnStop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_btnStop->setToolTip(QStringLiteral("Stop the running process."));
  PlaceControl(this, m_btnStop, 315, 43, 50, 17);
  m_ctrlProgress = new CProgressCtrl(this);
  m_ctrlProgress->setTextVisible(false);
  PlaceControl(this, m_ctrlProgress, 7, 66, 354, 10);
  m_lstFiles = new CSelectionListCtrl(this);
  m_lstFiles->InsertColumn(0, CString("File Name"), 300);
  m_lstFiles->SetGridLines(true);
  PlaceControl(this, m_lstFiles, 6, 79, 355, 138);
  m_btnOk = new QPushButton(QStringLiteral("OK"), this);
  m_btnOk->setDefault(true);
  PlaceControl(this, m_btnOk, 129, 220, 55, 18);
  m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  PlaceControl(this, m_btnCancel, 188, 220, 55, 18);

  connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
  connect(m_btnSearch, &QToolButton::clicked, this, [this] { OnSearch(); });
  connect(m_btnStop, &QToolButton::clicked, this, [this] { OnStop(); });
  connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOkButton(); });
  connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });
  m_progressTimer.setInterval(kProgressStepTimerMs);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] { OnTimer(kProgressStepTimerId); });

  CDialogKeyFilter::Install(this);
  OnInitDialog();
}

CVantrelSearchPSTFileDlg::~CVantrelSearchPSTFileDlg() { m_progressTimer.stop(); }

BOOL CVantrelSearchPSTFileDlg::OnInitDialog() {
  m_lstFiles->DeleteAllItems();
  m_editFolder->clear();
  m_staticStatus->setText(QString::fromUtf8(kInstruction));
  m_ctrlProgress->SetRange32(0, 1000);
  m_ctrlProgress->SetPos(0);
  m_ctrlProgress->hide();
  SetIdleControls(true);
  return TRUE;
}

void CVantrelSearchPSTFileDlg::SetIdleControls(bool idle) {
  RunOnUiThread(this, [&] {
    for (QWidget* control : {static_cast<QWidget*>(m_btnOk), static_cast<QWidget*>(m_btnCancel),
                             static_cast<QWidget*>(m_btnSearch), static_cast<QWidget*>(m_editFolder),
                             static_cast<QWidget*>(m_btnBrowse)}) {
      control->setEnabled(idle);
    }
    m_btnSearch->setVisible(idle);
    m_btnStop->setVisible(!idle);
  });
}

void CVantrelSearchPSTFileDlg::StopProgress() {
  RunOnUiThread(this, [&] {
    m_progressTimer.stop();
    m_ctrlProgress->hide();
  });
}

void CVantrelSearchPSTFileDlg::SetStatusText(const CString& text) {
  RunOnUiThread(this, [&] { m_staticStatus->setText(ToQString(text)); });
}

CString CVantrelSearchPSTFileDlg::GetFolderText() {
  return RunOnUiThread(this, [&] { return FromQString(m_editFolder->text()); });
}

// ------------------------------------------------------------------ handlers

void CVantrelSearchPSTFileDlg::OnBrowseFolder() {
  const QString chosen =
      RunFileDialog(this, {FileDialogRequest::PickFolder, QStringLiteral("Select folder to search file(s)"), {}, {}});
  CString path;
  if (!chosen.isEmpty()) {
    path = FromQString(chosen);
    path.Trim();
    m_editFolder->setText(ToQString(path));
    m_staticStatus->setText(ToQString(path));
  }
  if (!PathExists(path)) AfxMessageBox(CString("Please select valid folder path."), MB_OK | MB_ICONINFORMATION);
}

void CVantrelSearchPSTFileDlg::OnSearch() {
  if (IsSearching()) return;
  if (!PathExists(GetFolderText())) {
    AfxMessageBox(CString("Please select folder path to search the files."), MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_ctrlProgress->show();
  m_ctrlProgress->SetRange32(0, 1000);
  m_progressTimer.start();
  m_bSearching = true;
  if (!BeginWorkerThread([this] { return SearchOstFilesThreadProc(this); })) {
    m_bSearching = false;
    StopProgress();
  }
}

void CVantrelSearchPSTFileDlg::OnTimer(UINT timerId) {
  if (timerId != kProgressStepTimerId) return;
  const int pos = m_ctrlProgress->GetPos();
  if (pos < 1000) {
    m_ctrlProgress->SetPos(pos + 1);
  } else if (pos == 1000) {
    m_ctrlProgress->SetRange32(0, 1000);
    m_ctrlProgress->SetPos(0);
  }
}

void CVantrelSearchPSTFileDlg::OnStop() { AskToStopRunningProcess(); }

void CVantrelSearchPSTFileDlg::OnOkButton() {
  if (IsSearching()) return;
  if (m_lstFiles->GetItemCount() == 0) {
    AfxMessageBox(CString("Please search OST file to continue the recovery process."), MB_OK | MB_ICONINFORMATION);
    return;
  }
  const int mark = m_lstFiles->GetSelectionMark();
  if (mark == -1) {
    AfxMessageBox(CString("Please select OST file to continue the process."), MB_OK | MB_ICONINFORMATION);
    return;
  }
  theApp.m_strOstPath = m_lstFiles->GetItemText(mark, 0);
  EndDialog(IDOK);
}

void CVantrelSearchPSTFileDlg::OnCancelButton() {
  if (IsSearching()) return;
  theApp.m_strOstPath.Empty();
  EndDialog(IDCANCEL);
}

void CVantrelSearchPSTFileDlg::reject() { OnCancelButton(); }

void CVantrelSearchPSTFileDlg::closeEvent(QCloseEvent* event) {
  if (IsSearching()) {
    event->ignore();
    return;
  }
  CModalDialog::closeEvent(event);
}

// ------------------------------------------------------------------ the walk

BOOL CVantrelSearchPSTFileDlg::IsNotListed(const CString& path) {
  return RunOnUiThread(this, [&]() -> BOOL {
    const int count = m_lstFiles->GetItemCount();
    for (int i = 0; i < count; ++i) {
      if (m_lstFiles->GetItemText(i, 0).CompareNoCase(path) == 0) return FALSE;
    }
    return TRUE;
  });
}

void CVantrelSearchPSTFileDlg::SearchFolder(CString folder, CString extension) {
  if (m_nWalkDepth >= kMaxWalkDepth) return;
  ++m_nWalkDepth;
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder.ToUtf8()), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (theApp.GetProcessRunning() == 0) break;
    const CString name = CString::FromUtf8(it->path().filename().string());
    const CString fullPath = JoinPath(folder, name);
    SetStatusText(fullPath);
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      // Each folder once per search: a link back to a folder above (or one
      // reached before) would otherwise walk in circles.
      struct stat info {};
      if (::stat(it->path().c_str(), &info) != 0) continue;
      if (!m_walkedFolders.emplace(info.st_dev, info.st_ino).second) continue;
      SearchFolder(fullPath, extension);
      continue;
    }
    if (!HasExtension(name, extension)) continue;
    const int before = m_lstFiles->GetItemCount();
    if (IsNotListed(fullPath)) m_lstFiles->InsertItem(before, fullPath);
    if (before > 0) m_lstFiles->EnsureVisible(before - 1);
    SetStatusText(fullPath);
  }
  --m_nWalkDepth;
}

UINT SearchOstFilesThreadProc(void* param) {
  auto* dlg = static_cast<CVantrelSearchPSTFileDlg*>(param);
  const CString folder = dlg->GetFolderText();
  if (!IsDirectory(folder)) {
    dlg->StopProgress();
    dlg->m_bSearching = false;
    return 1;
  }
  theApp.SetProcessRunning(1);
  dlg->SetIdleControls(false);

  dlg->m_walkedFolders.clear();
  dlg->m_nWalkDepth = 0;
  struct stat info {};
  if (::stat(folder.ToUtf8().c_str(), &info) == 0) dlg->m_walkedFolders.emplace(info.st_dev, info.st_ino);
  dlg->SearchFolder(folder, CString("ost"));

  theApp.SetProcessRunning(0);
  CloseStopQuestion();
  dlg->SetIdleControls(true);
  dlg->StopProgress();
  const int rows = dlg->m_lstFiles->GetItemCount();
  CString status;
  if (rows == 0) {
    status = "No OST file found. Please select another path to search OST files.";
  } else {
    status.Format("%s%d", CString("Number of files found: "), rows);
  }
  dlg->SetStatusText(status);
  // The last touch of the dialog: it may close from here on.
  dlg->m_bSearching = false;
  return 1;
}
