#include "app/FileDialogs.h"

#include <QFileDialog>

#include "platform/HookSlot.h"

namespace {
HookSlot<FileDialogHandler> g_handler;

QString RunQtDialog(QWidget* parent, const FileDialogRequest& request) {
  switch (request.kind) {
    case FileDialogRequest::OpenFile:
      return QFileDialog::getOpenFileName(parent, request.caption, request.startPath, request.filter);
    case FileDialogRequest::SaveFile:
      return QFileDialog::getSaveFileName(parent, request.caption, request.startPath, request.filter);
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
