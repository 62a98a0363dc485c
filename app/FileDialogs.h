// The common file dialogs behind replaceable handlers, so that tests answer
// them without a window. An empty answer means the user cancelled.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

struct FileDialogRequest {
  enum Kind { OpenFile, SaveFile, PickFolder };
  Kind kind = OpenFile;
  QString caption;
  QString startPath;
  QString filter;  // Qt filter text, "Name (*.ext)"; unused for folders
  // Save dialogs: appended (without the point) to a name typed without an
  // extension before the dialog asks about replacing the file.
  QString defaultSuffix{};
};

using FileDialogHandler = std::function<QString(QWidget* parent, const FileDialogRequest& request)>;

// Installs a handler and returns the previous one; an empty one restores the dialogs.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
QString RunFileDialog(QWidget* parent, const FileDialogRequest& request);
