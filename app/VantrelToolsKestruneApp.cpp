#include "app/VantrelToolsKestruneApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QSettings>

#include "app/AppImages.h"
#include "app/AppStrings.h"
#include "app/MainFrame.h"
#include "app/QtString.h"
#include "app/SingleInstanceGuard.h"
#include "app/TempFolder.h"
#include "app/WorkerThreads.h"
#include "platform/MessageBox.h"

CVantrelToolsKestruneApp theApp;

namespace {
constexpr int kWorkerShutdownMs = 30000;
}

CVantrelToolsKestruneApp::CVantrelToolsKestruneApp() : m_strRegistryKey(kRegistryKey) {
  SetProcessRunning(0);
  SetAppCore(this);
}

CVantrelToolsKestruneApp::~CVantrelToolsKestruneApp() { SetAppCore(nullptr); }

BOOL CVantrelToolsKestruneApp::InitInstance(int& argc, char** argv, const SingleInstanceGuard& guard) {
  if (QCoreApplication::instance() == nullptr) {
    // The web view shares its rendering contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    m_pQtApp = std::make_unique<QApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QString::fromUtf8(kProfileAppName));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));
  QApplication::setWindowIcon(ApplicationIcon());
  SetMessageBoxCaption(CString(kAppTitle));
  SetRegistryKey(CString(kRegistryKey));

  if (guard.IsAlreadyRunning()) {
    AfxMessageBox(CString("Another instance of application is already running"), MB_OK | MB_ICONINFORMATION);
    m_pQtApp.reset();  // Qt goes now, not among the exit-time destructors
    return FALSE;
  }
  RemoveTempFolder();

  auto frame = std::make_unique<CMainFrame>();
  if (!frame->Create()) {
    frame.reset();
    m_pQtApp.reset();
    return FALSE;
  }
  m_pMainWnd = frame.release();
  m_hMainWnd = m_pMainWnd;
  m_pMainWnd->setAttribute(Qt::WA_DeleteOnClose, false);
  // A sensible normal size for when the window is restored or no window
  // manager maximizes it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    m_pMainWnd->resize(area.size() * 0.85);
    m_pMainWnd->move(area.center() - m_pMainWnd->rect().center());
  }
  m_pMainWnd->showMaximized();
  return TRUE;
}

int CVantrelToolsKestruneApp::Run() {
  const int code = QApplication::exec();
  // Should the loop end some other way while work runs (the session ends),
  // ask the workers to stop and keep serving their messages until they have.
  SetProcessRunning(0);
  const QDeadlineTimer deadline(kWorkerShutdownMs);
  while (RunningWorkerCount() > 0 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // The window and then Qt go while the program still runs, not among the
  // exit-time destructors.
  delete m_pMainWnd;
  m_pMainWnd = nullptr;
  m_hMainWnd = nullptr;
  m_pQtApp.reset();
  return code;
}

void CVantrelToolsKestruneApp::SetRegistryKey(const CString& key) { m_strRegistryKey = key; }

int CVantrelToolsKestruneApp::GetInt(const char* name, int defaultValue) const {
  QSettings settings(ToQString(m_strRegistryKey), QString::fromUtf8(kProfileAppName));
  bool ok = false;
  const int value = settings.value(QString::fromUtf8(name), defaultValue).toInt(&ok);
  return ok ? value : defaultValue;
}

void CVantrelToolsKestruneApp::WriteInt(const char* name, int value) {
  QSettings settings(ToQString(m_strRegistryKey), QString::fromUtf8(kProfileAppName));
  settings.setValue(QString::fromUtf8(name), value);
}

CString CVantrelToolsKestruneApp::GetTempFolderPath() {
  std::string base = m_strTempBase.IsEmpty() ? SystemTempPath() : m_strTempBase.ToUtf8();
  if (base.back() != '/') base += '/';
  const std::string path = base + kTempFolderName;
  if (MakePrivateFolder(path) == PrivateFolderState::Refused) return CString();
  return CString::FromUtf8(path + '/');
}

void CVantrelToolsKestruneApp::DeleteFolderContents(CString folder) {
  DeleteFolderTree(folder.ToUtf8(), false);
}

void CVantrelToolsKestruneApp::RemoveTempFolder() {
  const CString path = GetTempFolderPath();
  if (path.IsEmpty()) return;  // not ours to remove
  DeleteFolderTree(path.ToUtf8(), true);
}

CString CVantrelToolsKestruneApp::SanitizeFileName(CString name) {
  for (const char16_t ch : u"\n\r/:*?<>|\"\\\t") {
    if (ch != 0) name.Replace(ch, u' ');
  }
  return name;
}

bool CVantrelToolsKestruneApp::IsProcessBusy() const {
  return GetProcessRunning() != 0 || RunningWorkerCount() > 0;
}

HWND CVantrelToolsKestruneApp::GetMainWnd() const { return m_hMainWnd; }
