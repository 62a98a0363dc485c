#include "app/SaveFileChooser.h"

#include <QFileInfo>

#include "app/FileDialogs.h"
#include "app/QtString.h"
#include "platform/MessageBox.h"

namespace {
constexpr UINT OFN_OVERWRITEPROMPT = 0x2;

CString NameOf(const CString& path) {
  const int slash = path.ReverseFind(u'/');
  return slash < 0 ? path : path.Mid(slash + 1);
}
}  // namespace

SaveFileChooser::SaveFileChooser() = default;
SaveFileChooser::~SaveFileChooser() = default;

CString SaveFileChooser::WithDefaultExtension(const CString& path, const CString& extension) {
  if (path.IsEmpty() || extension.IsEmpty() || NameOf(path).Find(u'.') >= 0) return path;
  return path + "." + extension;
}

CString SaveFileChooser::ChooseSavePath(QWidget* parent, const FileDialogRequest& request, const CString& extension) {
  FileDialogRequest withSuffix = request;
  withSuffix.defaultSuffix = ToQString(extension);
  for (;;) {
    const QString chosen = RunFileDialog(parent, withSuffix);
    if (chosen.isEmpty()) return CString();
    const CString path = WithDefaultExtension(FromQString(chosen), extension);
    // A dialog that did not append the extension asked about the name as it
    // was typed; the name with the extension is asked about here.
    if (path == FromQString(chosen) || !QFileInfo::exists(ToQString(path))) return path;
    const CString question = NameOf(path) + " already exists.\nDo you want to replace it?";
    if (AfxMessageBox(question, MB_YESNO | MB_ICONWARNING) == IDYES) return path;
  }
}

CString SaveFileChooser::ToDialogFilter(const char16_t* filter) {
  CString out;
  if (filter == nullptr) return out;
  for (const char16_t* p = filter; *p != 0;) {
    const CString description(p);
    p += description.GetLength() + 1;
    const CString pattern(p);
    if (!out.IsEmpty()) out += "\n";
    out += description + " (" + pattern + ")";
    if (*p == 0) break;
    p += pattern.GetLength() + 1;
  }
  return out;
}

BOOL SaveFileChooser::ShowSaveDialog(const char16_t* filter, const char16_t* defaultExtension, const char16_t* title) {
  m_strFileName.Empty();
  m_strFileTitle.Empty();
  m_request.filter = filter;
  m_request.defaultExtension = defaultExtension;
  m_request.title = title;
  m_request.flags = OFN_OVERWRITEPROMPT;

  const CString path = ChooseSavePath(nullptr,
                                      {FileDialogRequest::SaveFile, title ? ToQString(CString(title)) : QString(),
                                       QString(), ToQString(ToDialogFilter(filter))},
                                      defaultExtension ? CString(defaultExtension) : CString());
  if (path.IsEmpty()) return FALSE;
  // A path the buffer cannot hold fails as the system dialog does.
  if (path.GetLength() >= kBufferChars) return FALSE;
  m_strFileName = path;
  m_strFileTitle = NameOf(path);
  return TRUE;
}
