// A click on a grid row previews the item on a worker thread: the mail as an
// MHT page or as plain text and RTF, contacts, appointments and distribution
// lists as their RTF body beside a Name/Value list. Every file of a preview
// goes into the temporary folder.
#pragma once

#include "platform/CString.h"

class CMainFrame;

// The preview thread: previews the frame's clicked row and clears the busy flag; 1.
unsigned PreviewThreadProc(CMainFrame* frame);

// A name "Tmp" and up to four hexadecimal digits in `folder` (ending in '/')
// that no preview file of any extension holds yet: the folder and the name,
// without extension. Empty when the folder is empty or every name is taken.
CString MakePreviewFileStem(const CString& folder);
