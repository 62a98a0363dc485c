// The main window: ribbon, caption bar, item grid in the middle, "Folder List"
// pane on the left, Output pane at the bottom, status bar with the progress
// bar. It owns the store object of the current run, receives every command
// and handles the workers' messages. A worker's message waits until the UI
// thread has handled it; on the UI thread it is a direct call.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/TextSlot.h"
#include "app/dialogs/AboutDlg.h"
#include "app/controls/TreeTypes.h"
#include "platform/CString.h"
#include "platform/Types.h"
#include "platform/Window.h"

class PstClass;
struct MessageRecord;
class CCaptionBar;
class CFileView;
class COutputWnd;
class CProgressCtrl;
class CRibbonBarCls;
class CRibbonStatusBarCls;
class CTabWnd;
class CVantrelGridCtrl;
class CVantrelListCtrl;
class CVantrelStaticViewer;
class CVantrelToolsKestruneView;
class CXHtmlTree;
class CImageList;
class QActionGroup;
class QPlainTextEdit;

class CMainFrame : public QMainWindow, public CMessageTarget {
  Q_OBJECT

 public:
  CMainFrame();
  ~CMainFrame() override;

  // Builds the window; FALSE when a part of it cannot be made.
  BOOL Create();

  // ---- messages ----
  // CMessageTarget: synchronous from any thread.
  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The message map; UI thread only.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  LRESULT OnSetProgressRange(WPARAM lower, LPARAM upper);
  LRESULT OnSetProgressPos(WPARAM position, LPARAM);
  LRESULT OnSetOutputTab(WPARAM tab, LPARAM);
  LRESULT OnShowCaptionText(WPARAM, LPARAM);
  LRESULT OnLoadViewerFile(WPARAM, LPARAM);
  LRESULT OnAddLogLine(WPARAM, LPARAM);
  LRESULT OnFolderSelected(WPARAM hitFlags, LPARAM item);
  LRESULT OnItemClicked(WPARAM rowId, LPARAM);
  void OnTimer(UINT timerId);

  // ---- what workers call; each runs on the UI thread ----
  void AddLogLine(const CString& text);         // slot + WM_ADD_LOG_LINE
  void SetCaptionText(const CString& text);     // slot + WM_SET_CAPTION_TEXT
  void LoadViewerFile(const CString& path);     // slot + WM_LOAD_VIEWER_FILE
  void SetOutputTab(int tab);                   // WM_SET_OUTPUT_TAB
  void ShowProgressBar(bool show);
  void SetProgressTimer();                      // ProgressStepTimer, 100 ms
  void KillProgressTimer();
  bool IsProgressTimerRunning();
  // Handles the events waiting on the UI thread; nothing on a worker.
  void PumpMessages();

  // ---- commands ----
  void OnCommand(UINT id);
  // The idle-time update of the commands' enabled and checked states.
  void UpdateCommandUI();
  bool OnUpdateStop() const;
  void OnOpenFile();
  void OnStop();
  void OnSaveFolders();
  void OnSearch();
  void OnExportList();
  void OnSaveLog();
  void OnLoadSnapshot();
  void OnSaveSnapshot();
  // Writes the snapshot file; 1 when written (also without a store object), 0
  // when it cannot be created or written. An existing file is replaced only
  // by a complete one.
  int WriteSnapshot(CString snapshotPath, CString ostPath);
  void OnHelp();
  void OnAbout();
  void OnApplicationLook(UINT id);
  void OnShowCaptionBar();
  // Shows the busy refusal and answers true while work runs or a stopped
  // worker has not yet ended.
  bool RefuseWhileBusy();
  // The close sequence; true when the window may close.
  bool OnClose();
  // What ends the process after a confirmed close (default: leave the event
  // loop with `exitCode`); tests record it instead.
  void SetEndProcessHandler(std::function<void(int exitCode)> handler);

  // ---- recovery workflow ----
  // Store pipelines, run on the scan thread; non-zero on success. A failed
  // step has dropped the store (and the spill file).
  int RunStandardScan(CString path, HWND window);
  int RunAdvancedScan(CString path, HWND window);
  int OpenStoreForDeepScan(CString path, HWND window);
  // Closes (when asked) and deletes the store on the UI thread, then deletes
  // the spill file at `spillPath` when it exists.
  void DropStore(bool close, const CString& spillPath);
  // The one place the store object changes hands: the previous one is closed
  // (when asked) and destroyed, then `store` (may be null) becomes m_pStore.
  // On the UI thread, so that nothing there reads the pointer while it goes.
  void ReplaceStore(std::unique_ptr<PstClass> store, bool closePrevious = false);
  // The folder tree of a Standard or an Advanced run, from the linked nodes.
  // A scan shows and ticks the new items; a snapshot load does neither.
  void FillStandardTree(bool showItems = true);
  void FillAdvancedTree(bool showItems = true);
  // Inserts the folders below node `nodeIndex` under `parentItem`, recursively;
  // the low 32 bits of the messages counted directly below the node. A node's
  // children go in once per fill, however the links run.
  std::uint32_t InsertChildFolders(HTREEITEM parentItem, std::uint64_t nodeIndex);
  void ResetTreeWalk();
  // Zeroes the visited-node and unnamed-folder counters before a tree is built.
  void ResetTreeCounters();
  void ReportTreeProgress();

  // ---- item preview (ItemPreview.cpp, ViewerFieldLists.cpp) ----
  // Previews the grid row with this id on the calling worker: header,
  // attachments, body and field list in the "File Viewer" tab.
  void ShowItemPreview(int rowId);
  // Writes a new blank page into the temporary folder; its path.
  CString CreateBlankPreviewFile();
  // The viewer's Name/Value list of an item; 0 when there is nothing to list.
  int FillContactFields(MessageRecord* item);
  int FillContactFieldsAnsi(MessageRecord* item);
  int FillAppointmentFields(MessageRecord* item);
  int FillAppointmentFieldsAnsi(MessageRecord* item);
  int FillDistListMembers(MessageRecord* item);

  // ---- accessors ----
  CXHtmlTree* GetTree() const;
  void SetFileView(CFileView* pane) { m_pFolderPane = pane; }
  CFileView* GetFileView() const { return m_pFolderPane; }
  void SetOutputWnd(COutputWnd* pane) { m_pOutputPane = pane; }
  COutputWnd* GetOutputWnd() const { return m_pOutputPane; }
  CVantrelStaticViewer* GetViewer() const;
  CTabWnd* GetOutputTabs() const;
  CVantrelListCtrl* GetLogList() const;
  QPlainTextEdit* GetViewerEditBox() const;
  void SetView(CVantrelToolsKestruneView* view) { m_pView = view; }
  CVantrelToolsKestruneView* GetView() const { return m_pView; }
  CVantrelGridCtrl* GetGrid() const { return m_pGrid; }
  CRibbonBarCls* GetRibbon() const { return m_pRibbon; }
  CRibbonStatusBarCls* GetStatusBar() const { return m_pStatusBar; }
  CCaptionBar* GetCaptionBar() const { return m_pCaptionBar; }
  CProgressCtrl* GetProgressCtrl() const;
  const CImageList* GetFolderImages() const;

  // ---- members the workflow shares ----
  CString m_strRunOstPath;                  // the OST path of the current run
  COutputWnd* m_pOutputPane = nullptr;
  CVantrelStaticViewer* m_pViewer = nullptr;
  CVantrelListCtrl* m_pLogList = nullptr;
  CTabWnd* m_pOutputTabs = nullptr;
  QPlainTextEdit* m_pViewerEdit = nullptr;
  CFileView* m_pFolderPane = nullptr;
  CXHtmlTree* m_pTree = nullptr;
  CVantrelToolsKestruneView* m_pView = nullptr;
  std::int64_t m_nListCursor = -1;          // the folder listing's place in the node vector
  // The store object of the current run, or null; borrowed from m_ownedStore
  // and changed only through ReplaceStore.
  PstClass* m_pStore = nullptr;
  std::uint32_t m_nUnnamedFolders = 0;
  std::uint64_t m_nVisitedNodes = 0;
  std::vector<std::uint8_t> m_expandedNodes;  // nodes whose children the tree has taken in
  std::uint32_t m_nTreeDepth = 0;
  HTREEITEM m_hSelectedFolder = nullptr;
  CVantrelGridCtrl* m_pGrid = nullptr;
  int m_nClickedRowId = 0;
  CTextSlot m_strCaptionText;
  CTextSlot m_strViewerFile;
  CTextSlot m_strLogText;
  CVantrelAboutDlg m_dlgAbout;              // the about box, one for the frame's life

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int OnCreate();
  void CreateRibbon();
  BOOL CreateDockingPanes();
  BOOL CreateCaptionBar();
  void SetDockingPaneIcons(BOOL hiColourIcons);
  void EndProcess(int exitCode);

  std::unique_ptr<PstClass> m_ownedStore;  // what m_pStore points at
  CRibbonBarCls* m_pRibbon = nullptr;
  CRibbonStatusBarCls* m_pStatusBar = nullptr;
  CCaptionBar* m_pCaptionBar = nullptr;
  CImageList* m_pRibbonSmall = nullptr;
  CImageList* m_pRibbonLarge = nullptr;
  CImageList* m_pPanelIcons = nullptr;
  QActionGroup* m_pLookActions = nullptr;
  QTimer m_progressTimer;
  QTimer m_commandUpdateTimer;
  std::function<void(int)> m_endProcess;
};
