// The body of an item as a MIME entity: the EML writer's parts without the
// message's own header fields (for ANSI stores, the ANSI composition's).
#include <stdexcept>

#include "export/ItemMimeComposer.h"
#include "export/WriterSupport.h"
#include "store/Pst32Class.h"

CString PstClass::SaveItemBodyAsMime(MessageRecord* item, CString path, std::uint64_t nodeId) {
  // An ANSI store's body keeps its 8-bit texts as stored.
  if (writers::HoldsAnsiTexts(*this)) return static_cast<Pst32Class*>(this)->WriteAnsiMime(item, path, nodeId, true);
  if (!item) return path;
  CFile output;
  if (!output.Open(path, CFile::modeCreate | CFile::modeReadWrite)) return path;
  try {
    if (!item->envelope) throw std::invalid_argument("item without a mail part");
    mime::CMimeMessage message;
    writers::ComposeItemBody(*this, *item, message, path, nodeId, output);
    writers::WriteStoredMessage(message, output);
  } catch (...) {
    // The file keeps what it holds: nothing, unless the one write failed part-way.
  }
  m_bCopyAttachmentData = 0;
  output.Abort();
  return path;
}
