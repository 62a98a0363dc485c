// The system's save dialog for the log file: no owner window, the overwrite
// prompt, and the chosen full path kept in a buffer of 2600 characters.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

class QWidget;
struct FileDialogRequest;

class SaveFileChooser {
 public:
  static constexpr int kBufferChars = 2600;

  SaveFileChooser();
  ~SaveFileChooser();
  SaveFileChooser(const SaveFileChooser&) = delete;
  SaveFileChooser& operator=(const SaveFileChooser&) = delete;

  // Empties both buffers and runs the dialog. `filter` is a list of pairs of
  // description and pattern, each text ended by a NUL and the list by a second
  // NUL; any argument may be null. `defaultExtension` (without the point) is
  // appended when the chosen name has no extension. TRUE when a name was chosen.
  BOOL ShowSaveDialog(const char16_t* filter, const char16_t* defaultExtension, const char16_t* title);

  // The chosen full path; empty after a cancelled dialog.
  const CString& GetFileName() const { return m_strFileName; }
  // The chosen name without its folder.
  const CString& GetFileTitle() const { return m_strFileTitle; }

  // `path` with ".`extension`" appended when its name has no extension.
  static CString WithDefaultExtension(const CString& path, const CString& extension);
  // Runs a save dialog that appends `extension` (without the point, may be
  // empty) to a name typed without one, and appends it here when the dialog
  // did not. A name that only then turns out to exist is replaced only when
  // the user says so; otherwise the dialog comes again. Empty when the user
  // cancelled.
  static CString ChooseSavePath(QWidget* parent, const FileDialogRequest& request, const CString& extension);
  // A NUL-separated filter list in the Qt dialog's form, "Description (pattern)" per line.
  static CString ToDialogFilter(const char16_t* filter);

 private:
  // What the system dialog's record holds for this use.
  struct Request {
    const char16_t* filter = nullptr;
    const char16_t* defaultExtension = nullptr;
    const char16_t* title = nullptr;
    UINT flags = 0;
  };
  Request m_request;
  CString m_strFileTitle;
  CString m_strFileName;
};
