#include "app/MainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QVBoxLayout>

#include "app/AppImages.h"
#include "app/AppMessages.h"
#include "app/AppStrings.h"
#include "app/CaptionBar.h"
#include "app/CommandIds.h"
#include "app/FileView.h"
#include "app/OutputWnd.h"
#include "app/PageOpener.h"
#include "app/RibbonBar.h"
#include "app/RibbonStatusBar.h"
#include "app/StopQuestion.h"
#include "app/UiThread.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/VisualManager.h"
#include "app/controls/ProgressCtrl.h"
#include "app/controls/TabWnd.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/VantrelListCtrl.h"
#include "app/controls/VantrelStaticViewer.h"
#include "app/controls/VantrelToolsKestruneView.h"
#include "app/controls/XHtmlTree.h"
#include "app/dialogs/DialogImages.h"
#include "app/dialogs/SplashScreenEx.h"
#include "platform/MessageBox.h"
#include "store/PstClass.h"

namespace {
constexpr int kCommandUpdateMs = 200;

bool CanRenderWithOpenGL() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  QOpenGLContext context;
  return context.create();
}

constexpr UINT kStatusTitlePaneId = 120;
}  // namespace

CMainFrame::CMainFrame() {
  theApp.m_nApplicationLook = theApp.GetInt("ApplicationLook", static_cast<int>(ID_VIEW_APPLOOK_DEFAULT));
  theApp.SetProcessRunning(0);
  m_progressTimer.setInterval(kProgressStepTimerMs);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] { OnTimer(kProgressStepTimerId); });
  m_commandUpdateTimer.setInterval(kCommandUpdateMs);
  connect(&m_commandUpdateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
}

CMainFrame::~CMainFrame() {
  m_progressTimer.stop();
  m_commandUpdateTimer.stop();
  if (theApp.m_pMainWnd == this) theApp.m_pMainWnd = nullptr;
  if (theApp.m_hMainWnd == this) theApp.m_hMainWnd = nullptr;
  delete m_pRibbonSmall;
  delete m_pRibbonLarge;
  delete m_pPanelIcons;
}

BOOL CMainFrame::Create() { return OnCreate() == 0 ? TRUE : FALSE; }

// ------------------------------------------------------------------ creation

int CMainFrame::OnCreate() {
  setWindowTitle(QString::fromUtf8(kAppTitle));  // the title alone, no document name
  setWindowIcon(ApplicationIcon());
  setObjectName(QStringLiteral("MainFrame"));
  // The splash stays on top for two seconds while the window is built, then
  // fades out and deletes itself; nothing waits for it.
  auto* splash = new CSplashScreenEx();
  splash->Create(this, nullptr, 2000, CSS_FADEIN | CSS_FADEOUT | CSS_SHADOW | CSS_CENTERSCREEN);
  splash->SetBitmap(IDB_SPLASH, 255, 0, 255);
  splash->SetText(CString(kProductVersionText));
  splash->Show();
  if (theApp.m_pMainWnd == nullptr) {
    theApp.m_pMainWnd = this;
    theApp.m_hMainWnd = this;
  }

  // The viewer's browser renders through OpenGL. A window that gains such a
  // child only after it is shown is made anew, and the window manager forgets
  // that it was maximized; a hidden GL child from the start avoids that.
  // Without OpenGL (headless platforms) the browser draws in software and
  // nothing is made anew.
  if (CanRenderWithOpenGL()) {
    auto* surfaceKeeper = new QOpenGLWidget(this);
    surfaceKeeper->setObjectName(QStringLiteral("GlSurfaceKeeper"));
    surfaceKeeper->hide();
  }

  // The view in the middle; it registers itself through SetView.
  auto* view = new CVantrelToolsKestruneView(this, this);
  setCentralWidget(view);

  OnApplicationLook(static_cast<UINT>(theApp.m_nApplicationLook));

  auto* top = new QWidget(this);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  m_pRibbon = new CRibbonBarCls(top);
  topLayout->addWidget(m_pRibbon);
  connect(m_pRibbon, &CRibbonBarCls::commandTriggered, this, &CMainFrame::OnCommand);
  CreateRibbon();

  m_pStatusBar = new CRibbonStatusBarCls(this);
  m_pStatusBar->AddTitlePane(kStatusTitlePaneId, CString(kAppTitle));
  setStatusBar(m_pStatusBar);

  setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
  setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
  setDockOptions(QMainWindow::AnimatedDocks);
  if (!CreateDockingPanes()) return -1;

  m_pCaptionBar = new CCaptionBar(top);
  topLayout->addWidget(m_pCaptionBar);
  setMenuWidget(top);
  if (!CreateCaptionBar()) return -1;

  m_pTree = GetTree();
  m_pViewer = GetViewer();
  m_pViewerEdit = GetViewerEditBox();
  m_pLogList = GetLogList();
  m_pOutputTabs = GetOutputTabs();
  m_pGrid = m_pView ? m_pView->GetGridCtrl() : nullptr;

  ShowProgressBar(false);
  theApp.RemoveTempFolder();
  UpdateCommandUI();
  m_commandUpdateTimer.start();
  return 0;
}

void CMainFrame::CreateRibbon() {
  m_pPanelIcons = new CImageList(QSize(16, 16));
  m_pPanelIcons->Add(RibbonPanelIconStrip());
  m_pRibbonSmall = new CImageList(QSize(16, 16));
  m_pRibbonSmall->Add(RibbonImageStrip(16));
  m_pRibbonLarge = new CImageList(QSize(32, 32));
  m_pRibbonLarge->Add(RibbonImageStrip(32));

  m_pRibbon->SetApplicationButton(QIcon(ApplicationButtonImage(42)), CString("\nf"), CString(kProductName),
                                  QSize(42, 42));
  QMenu* menu = m_pRibbon->GetApplicationMenu();
  QMenu* looks = menu->addMenu(QStringLiteral("Application Look"));
  m_pLookActions = new QActionGroup(this);
  m_pLookActions->setExclusive(true);
  for (UINT id = ID_VIEW_APPLOOK_FIRST; id <= ID_VIEW_APPLOOK_LAST; ++id) {
    QAction* action = looks->addAction(QStringLiteral("Style %1").arg(id - ID_VIEW_APPLOOK_FIRST + 1));
    action->setCheckable(true);
    action->setData(id);
    m_pLookActions->addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  QAction* caption = menu->addAction(QStringLiteral("Caption Bar"));
  connect(caption, &QAction::triggered, this, [this] { OnCommand(ID_VIEW_CAPTION_BAR); });

  CRibbonCategory* category = m_pRibbon->AddCategory(CString(kProductName), m_pRibbonSmall, m_pRibbonLarge);
  struct Button {
    UINT id;
    const char* text;
    int image;
    const char* description;
  };
  const Button first[] = {
      {ID_OPEN_FILE, "Open", 0, "Select OST file to recover."},
      {ID_STOP, "Stop", 1, "Stop the process."},
      {ID_SAVE_FOLDERS, "Save", 2, "Select folders to save data."},
      {ID_SEARCH, "Search", 3, "Search messages."},
      {ID_EXPORT_LIST, "Export", 4, "Save list data to HTML file.."},
      {ID_SAVE_LOG, "Log", 5, "Save log file for the recovery process."},
  };
  const Button snapshots[] = {
      {ID_LOAD_SNAPSHOT, "Load", 6, "Load OST Recovery Snapshot."},
      {ID_SAVE_SNAPSHOT, "Save", 7, "Save OST Recovery Snapshot."},
  };
  const Button about[] = {
      {ID_HELP_PAGE, "Help", 8, "Help for OST Recovery."},
      {ID_ABOUT, "About", 9, "About OST Recovery."},
  };
  auto addPanel = [&](const CString& name, int icon, const auto& buttons) {
    CRibbonPanel* panel = category->AddPanel(name, m_pPanelIcons->GetIcon(icon));
    for (const Button& b : buttons) {
      panel->AddButton(b.id, CString(b.text), category->GetImage(b.image), CString(b.description));
    }
  };
  addPanel(CString(kProductName), 1, first);
  addPanel(CString("Recovery Snapshots"), 2, snapshots);
  addPanel(CString("About OST Recovery"), 1, about);
}

BOOL CMainFrame::CreateDockingPanes() {
  auto* folders = new CFileView(this, this);
  addDockWidget(Qt::LeftDockWidgetArea, folders);
  auto* output = new COutputWnd(this, this);
  addDockWidget(Qt::BottomDockWidgetArea, output);
  if (m_pFolderPane == nullptr || m_pOutputPane == nullptr) return FALSE;
  resizeDocks({folders}, {280}, Qt::Horizontal);
  resizeDocks({output}, {300}, Qt::Vertical);
  SetDockingPaneIcons(theApp.m_bHiColourIcons);
  return TRUE;
}

void CMainFrame::SetDockingPaneIcons(BOOL hiColourIcons) {
  if (m_pOutputPane) m_pOutputPane->setWindowIcon(QIcon(OutputPaneIcon(hiColourIcons != FALSE)));
}

BOOL CMainFrame::CreateCaptionBar() {
  if (m_pCaptionBar == nullptr) return FALSE;
  m_strCaptionText = CString(kProductName);
  SendMessageW(this, WM_SET_CAPTION_TEXT, 0, 0);
  OnShowCaptionBar();
  return TRUE;
}

// ------------------------------------------------------------------ accessors

CXHtmlTree* CMainFrame::GetTree() const { return m_pFolderPane ? m_pFolderPane->GetTree() : nullptr; }

CVantrelStaticViewer* CMainFrame::GetViewer() const { return m_pOutputPane ? m_pOutputPane->GetViewer() : nullptr; }

CTabWnd* CMainFrame::GetOutputTabs() const { return m_pOutputPane ? m_pOutputPane->GetTabWnd() : nullptr; }

CVantrelListCtrl* CMainFrame::GetLogList() const { return m_pOutputPane ? m_pOutputPane->GetLogList() : nullptr; }

QPlainTextEdit* CMainFrame::GetViewerEditBox() const {
  CVantrelStaticViewer* viewer = GetViewer();
  return viewer ? viewer->GetEditBox() : nullptr;
}

CProgressCtrl* CMainFrame::GetProgressCtrl() const { return m_pStatusBar ? m_pStatusBar->GetProgressCtrl() : nullptr; }

const CImageList* CMainFrame::GetFolderImages() const {
  return m_pFolderPane ? &m_pFolderPane->GetTreeImages() : nullptr;
}

// ------------------------------------------------------------------ messages

LRESULT CMainFrame::send(UINT message, WPARAM wParam, LPARAM lParam) {
  return RunOnUiThread(this, [&] { return WindowProc(message, wParam, lParam); });
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SET_PROGRESS_RANGE: return OnSetProgressRange(wParam, lParam);
    case WM_SET_PROGRESS_POS: return OnSetProgressPos(wParam, lParam);
    case WM_IGNORED_NOTIFY: return 1;
    case WM_SET_OUTPUT_TAB: return OnSetOutputTab(wParam, lParam);
    case WM_SET_CAPTION_TEXT: return OnShowCaptionText(wParam, lParam);
    case WM_LOAD_VIEWER_FILE: return OnLoadViewerFile(wParam, lParam);
    case WM_ADD_LOG_LINE: return OnAddLogLine(wParam, lParam);
    case WM_TREE_ITEM_CLICKED: return OnFolderSelected(wParam, lParam);
    case WM_GRID_ITEM_CLICKED: return OnItemClicked(wParam, lParam);
    default: return 0;  // no handler: WM_TREE_ITEM_RCLICKED among others
  }
}

LRESULT CMainFrame::OnSetProgressRange(WPARAM lower, LPARAM upper) {
  if (CProgressCtrl* progress = GetProgressCtrl()) {
    progress->SetRange32(static_cast<int>(lower), static_cast<int>(upper));
    progress->SetPos(0);
  }
  return 1;
}

LRESULT CMainFrame::OnSetProgressPos(WPARAM position, LPARAM) {
  const int pos = static_cast<int>(static_cast<std::uint32_t>(position));
  if (pos > 0) {
    if (CProgressCtrl* progress = GetProgressCtrl()) progress->SetPos(pos);
  }
  return 1;
}

LRESULT CMainFrame::OnSetOutputTab(WPARAM tab, LPARAM) {
  if (CTabWnd* tabs = GetOutputTabs(); tabs != nullptr && static_cast<int>(tab) < tabs->count()) {
    tabs->setCurrentIndex(static_cast<int>(tab));
  }
  return 1;
}

LRESULT CMainFrame::OnShowCaptionText(WPARAM, LPARAM) {
  const CString text = m_strCaptionText.Get();
  if (m_pCaptionBar) m_pCaptionBar->SetText(text);
  return 1;
}

LRESULT CMainFrame::OnLoadViewerFile(WPARAM, LPARAM) {
  const CString path = m_strViewerFile.Get();
  if (CVantrelStaticViewer* viewer = GetViewer()) {
    viewer->LoadFile(path);
    viewer->update();
  }
  return 1;
}

LRESULT CMainFrame::OnAddLogLine(WPARAM, LPARAM) {
  const CString text = m_strLogText.Get();
  CVantrelListCtrl* log = GetLogList();
  if (!text.IsEmpty() && log != nullptr) {
    const int at = log->InsertItem(log->GetItemCount(), text);
    log->scrollToItem(log->topLevelItem(at));
  }
  return 1;
}

void CMainFrame::OnTimer(UINT timerId) {
  if (timerId != kProgressStepTimerId) return;
  CProgressCtrl* progress = GetProgressCtrl();
  if (progress == nullptr) return;
  const int pos = progress->GetPos();
  if (pos < 0) return;
  if (pos == 1000) {
    progress->SetRange32(0, 1000);
    progress->SetPos(0);
  } else if (pos < 1000) {
    progress->SetPos(pos + 1);
  }
}

// ------------------------------------------------------------------ worker side

void CMainFrame::AddLogLine(const CString& text) {
  m_strLogText = text;
  SendMessageW(this, WM_ADD_LOG_LINE, 0, 0);
}

void CMainFrame::SetCaptionText(const CString& text) {
  m_strCaptionText = text;
  SendMessageW(this, WM_SET_CAPTION_TEXT, 0, 0);
}

void CMainFrame::LoadViewerFile(const CString& path) {
  m_strViewerFile = path;
  SendMessageW(this, WM_LOAD_VIEWER_FILE, 0, 0);
}

void CMainFrame::SetOutputTab(int tab) { SendMessageW(this, WM_SET_OUTPUT_TAB, static_cast<WPARAM>(tab), 0); }

void CMainFrame::ShowProgressBar(bool show) {
  RunOnUiThread(this, [&] {
    if (CProgressCtrl* progress = GetProgressCtrl()) progress->setVisible(show);
  });
}

void CMainFrame::SetProgressTimer() {
  RunOnUiThread(this, [&] { m_progressTimer.start(); });
}

void CMainFrame::KillProgressTimer() {
  RunOnUiThread(this, [&] { m_progressTimer.stop(); });
}

bool CMainFrame::IsProgressTimerRunning() {
  return RunOnUiThread(this, [&] { return m_progressTimer.isActive(); });
}

void CMainFrame::PumpMessages() {
  if (IsOwningThread(this)) QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ commands

void CMainFrame::OnCommand(UINT id) {
  switch (id) {
    case ID_OPEN_FILE: OnOpenFile(); break;
    case ID_STOP: OnStop(); break;
    case ID_SAVE_FOLDERS: OnSaveFolders(); break;
    case ID_SEARCH: OnSearch(); break;
    case ID_EXPORT_LIST: OnExportList(); break;
    case ID_SAVE_LOG: OnSaveLog(); break;
    case ID_LOAD_SNAPSHOT: OnLoadSnapshot(); break;
    case ID_SAVE_SNAPSHOT: OnSaveSnapshot(); break;
    case ID_HELP_PAGE: OnHelp(); break;
    case ID_ABOUT: OnAbout(); break;
    case ID_VIEW_CAPTION_BAR: OnShowCaptionBar(); break;
    default:
      if (id >= ID_VIEW_APPLOOK_FIRST && id <= ID_VIEW_APPLOOK_LAST) OnApplicationLook(id);
      break;
  }
  UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI() {
  if (m_pRibbon) m_pRibbon->EnableButton(ID_STOP, OnUpdateStop());
  if (m_pLookActions) {
    for (QAction* action : m_pLookActions->actions()) {
      action->setChecked(action->data().toInt() == theApp.m_nApplicationLook);
    }
  }
}

bool CMainFrame::OnUpdateStop() const { return theApp.GetProcessRunning() != 0; }

bool CMainFrame::RefuseWhileBusy() {
  if (!theApp.IsProcessBusy()) return false;
  AfxMessageBox(CString("Please stop the running process to continue the process."), MB_OK | MB_ICONINFORMATION);
  return true;
}


void CMainFrame::OnStop() {
  if (theApp.GetProcessRunning() == 0) return;
  // On Yes the worker ends at its next poll; IsProcessBusy stays true until it has.
  AskToStopRunningProcess();
}

void CMainFrame::OnApplicationLook(UINT id) {
  if (id < ID_VIEW_APPLOOK_FIRST || id > ID_VIEW_APPLOOK_LAST) id = ID_VIEW_APPLOOK_DEFAULT;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  theApp.m_nApplicationLook = static_cast<int>(id);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) ApplyVisualManagerVS2010(*app);
  update();
  theApp.WriteInt("ApplicationLook", static_cast<int>(id));
  QApplication::restoreOverrideCursor();
}

void CMainFrame::OnShowCaptionBar() {
  if (m_pCaptionBar) m_pCaptionBar->show();
}

// ------------------------------------------------------------------ close

void CMainFrame::SetEndProcessHandler(std::function<void(int)> handler) { m_endProcess = std::move(handler); }

void CMainFrame::EndProcess(int exitCode) {
  if (m_endProcess) {
    m_endProcess(exitCode);
  } else {
    QCoreApplication::exit(exitCode);
  }
}

bool CMainFrame::OnClose() {
  if (theApp.IsProcessBusy()) {
    AfxMessageBox(CString("Please stop the running process to close the application."), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (AfxMessageBox(CString("Do you want to close the application?"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  theApp.RemoveTempFolder();
  ReplaceStore(nullptr);
  OpenPage(QUrl(QString::fromUtf8(kProductPageUrl)));
  EndProcess(0);
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (OnClose()) {
    m_progressTimer.stop();
    m_commandUpdateTimer.stop();
    event->accept();
  } else {
    event->ignore();
  }
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
