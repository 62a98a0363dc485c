// The application's message-box handler: a modal QMessageBox on the UI thread,
// reached from a worker by a blocking hop. Tests install a recorder instead.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/MessageBox.h"

// A handler that shows its boxes over `owner` (or the active window when it is
// gone), on the thread that `owner`'s application runs.
MessageBoxHandler MakeQtMessageBoxHandler(QWidget* owner = nullptr);

// Maps the framework's box type to Qt's buttons and icon and back; exposed for tests.
int ShowQtMessageBox(QWidget* owner, const CString& text, const CString& caption, UINT type);

// Closes every open box showing `text`, as if No (or OK) was pressed. UI thread only.
void CloseQtMessageBoxes(const CString& text);
