#include "app/FileDialogs.h"

#include <QFileDialog>

#include "platform/HookSlot.h"

namespace {
HookSlot<FileDialogHandler> g_handler;

QString RunQtDialog(QWidget* parent, const FileDialogRequest& request) {
  switch (request.kind) {
    case FileDialogRequest::OpenFile:
      return QFileDialog::getOpenFileName(parent, request.caption, request.startPath, request.filter);
    case FileDialogRequest::SaveFile: {
      // An object rather than the static call, which takes no default suffix.
      QFileDialog dialog(parent, request.caption, request.startPath, request.filter);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix(request.defaultSuffix);
      if (dialog.exec() != QDialog::Accepted) return QString();
      const QStringList chosen = dialog.selectedFiles();
      return chosen.isEmpty() ? QString() : chosen.first();
    }
    case FileDialogRequest::PickFolder:
      return QFileDialog::getExistingDirectory(parent, request.caption, request.startPath);
  }
  return QString();
}
}  // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) { return g_handler.Set(std::move(handler)); }

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
  const FileDialogHandler handler = g_handler.Get();
  return handler ? handler(parent, request) : RunQtDialog(parent, request);
}
