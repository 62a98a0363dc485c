// The application object: start-up, the settings of the current run, the busy
// flag through which the UI thread and the workers coordinate, and the
// temporary folder.
#pragma once

#include <memory>
#include <vector>

#include "app/DateRange.h"
#include "platform/AppCore.h"
#include "platform/CString.h"
#include "platform/Types.h"
#include "platform/Window.h"

class QApplication;
class CMainFrame;
class SingleInstanceGuard;

class CVantrelToolsKestruneApp : public CVantrelAppCore {
 public:
  CVantrelToolsKestruneApp();
  ~CVantrelToolsKestruneApp() override;
  CVantrelToolsKestruneApp(const CVantrelToolsKestruneApp&) = delete;
  CVantrelToolsKestruneApp& operator=(const CVantrelToolsKestruneApp&) = delete;

  // Sets up Qt (creating the QApplication unless one exists), refuses a second
  // instance, cleans the temporary folder and shows the main window. FALSE ends
  // the program.
  BOOL InitInstance(int& argc, char** argv, const SingleInstanceGuard& guard);
  // Runs the event loop until the main window has closed; returns the exit code.
  int Run();

  // Profile values under the application's key.
  void SetRegistryKey(const CString& key);
  int GetInt(const char* name, int defaultValue) const;
  void WriteInt(const char* name, int value);

  // The temporary folder "TamrexOSTRecTmpv17" under m_strTempBase, or under the
  // system's temporary folder when the base is empty. The path ends in '/'.
  // Empty when the folder exists but is not this user's own private folder
  // (a link, not a folder, another user's): callers treat that as failure.
  CString GetTempFolderPath();
  // Deletes everything below `folder`, never following links; failures are skipped.
  void DeleteFolderContents(CString folder);
  // Deletes the temporary folder with its contents.
  void RemoveTempFolder();
  // A copy of a file name in which line breaks, tabs, path separators and the
  // characters file systems reject are blanks; the length stays.
  static CString SanitizeFileName(CString name);

  // True while the busy flag is set or a worker has not yet ended: commands
  // that start work or replace the store object refuse then.
  bool IsProcessBusy() const;

  // The main window, the receiver of the controls' notifications; null before
  // it exists.
  HWND GetMainWnd() const;

  CMainFrame* m_pMainWnd = nullptr;
  // The handle the controls send their notifications to: the main window.
  HWND m_hMainWnd = nullptr;

  // ---- settings of the current run (written on the UI thread only) ----
  int m_nApplicationLook = 0;
  BOOL m_bHiColourIcons = 1;
  std::vector<DateRange> m_vecDateRanges;  // the output dialog's date filter
  int m_bNonEnglish = 0;
  int m_nFileType = 0;         // 1 ANSI, 2 Unicode
  CString m_strOstPath;
  CString m_strTempBase;       // empty: the system's temporary folder
  int m_nEncryption = 0;       // 0 none, 1 compressible, 2 high, 3 4 KB pages
  int m_nRecoveryMode = 0;     // 1 Standard, 2 Advanced, 3 Deep
  int m_bHandleAlignment = 0;
  int m_nPreviewKind = 0;      // written and read by the preview worker alone

 private:
  CString m_strRegistryKey;
  std::unique_ptr<QApplication> m_pQtApp;
};

extern CVantrelToolsKestruneApp theApp;
