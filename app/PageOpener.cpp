#include "app/PageOpener.h"

#include <QDesktopServices>

#include "platform/HookSlot.h"

namespace {
HookSlot<PageOpener> g_opener;
}  // namespace

PageOpener SetPageOpener(PageOpener opener) { return g_opener.Set(std::move(opener)); }

bool OpenPage(const QUrl& url) {
  const PageOpener opener = g_opener.Get();
  if (opener) return opener(url);
  return QDesktopServices::openUrl(url);
}
