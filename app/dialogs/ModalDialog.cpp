#include "app/dialogs/ModalDialog.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<ModalDialogHandler> g_handler;
}  // namespace

ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler) { return g_handler.Set(std::move(handler)); }

int RunModalDialog(QDialog& dialog) {
  const ModalDialogHandler handler = g_handler.Get();
  return handler ? handler(dialog) : dialog.exec();
}

CModalDialog::CModalDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

int CModalDialog::DoModal() {
  setResult(0);
  OnInitDialog();
  return RunModalDialog(*this);
}
