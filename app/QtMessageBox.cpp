#include "app/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <vector>

#include "app/QtString.h"
#include "app/UiThread.h"

namespace {
// The boxes open now, innermost last; touched on the UI thread only.
std::vector<QMessageBox*> g_openBoxes;
}  // namespace

int ShowQtMessageBox(QWidget* owner, const CString& text, const CString& caption, UINT type) {
  QMessageBox box(owner);
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (type & 0xF) {
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  g_openBoxes.push_back(&box);
  const int answer = box.exec();
  std::erase(g_openBoxes, &box);
  switch (answer) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
  }
}

void CloseQtMessageBoxes(const CString& text) {
  const QString wanted = ToQString(text);
  for (QMessageBox* box : std::vector<QMessageBox*>(g_openBoxes)) {
    if (box->text() != wanted) continue;
    const bool yesNo = box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
    box->done(yesNo ? QMessageBox::No : QMessageBox::Ok);
  }
}

MessageBoxHandler MakeQtMessageBoxHandler(QWidget* owner) {
  QPointer<QWidget> guardedOwner(owner);
  return [guardedOwner](const CString& text, const CString& caption, UINT type) -> int {
    QObject* uiContext = QCoreApplication::instance();
    if (uiContext == nullptr) return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
    return RunOnUiThread(uiContext, [&] {
      QWidget* parent = guardedOwner ? guardedOwner.data() : QApplication::activeWindow();
      return ShowQtMessageBox(parent, text, caption, type);
    });
  };
}
