// Message classes as the item grid shows them, and the grid row of one
// message summary. The folder listing, the Deep scan and snapshot loading
// build their rows here; the message search uses the table's images.
#pragma once

#include <optional>

#include "app/controls/GridRow.h"
#include "platform/CString.h"
#include "store/MessageSummary.h"

struct MessageSummary;
class CVantrelGridCtrl;

struct MessageClassEntry {
  const char* messageClass;
  const char* typeText;
  int image;
};

// The entry whose class equals `messageClass` ignoring case; none when the
// table lacks it (no wildcard matching: "IPM.Note.*" matches only itself).
std::optional<MessageClassEntry> LookupMessageClass(const CString& messageClass);

// The image of the importance texts "High" and "Normal" (ignoring case);
// none for any other text.
std::optional<int> KnownImportanceImage(const CString& importance);

// The six cells of a summary's row; `rowNumber` is the number shown in "S.No."
// and `data` the row's data word.
CGridRow BuildItemRow(const MessageSummary& summary, long long rowNumber, DWORD_PTR data);

