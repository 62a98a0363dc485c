#include "app/StopQuestion.h"

#include <QCoreApplication>

#include "app/QtMessageBox.h"
#include "app/UiThread.h"
#include "app/VantrelToolsKestruneApp.h"
#include "platform/MessageBox.h"

void AskToStopRunningProcess() {
  const unsigned run = theApp.GetRunNumber();
  const bool running = theApp.GetProcessRunning() != 0;
  if (AfxMessageBox(CString(kStopQuestionText), MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  if (running && theApp.GetRunNumber() == run) theApp.SetProcessRunning(0);
}

void CloseStopQuestion() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  RunOnUiThread(app, [] { CloseQtMessageBoxes(CString(kStopQuestionText)); });
}
