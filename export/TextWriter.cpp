// The body writer of both store kinds: the plain body, else the HTML body, as
// the record holds it; a Unicode store's file starts with a UTF-16 byte-order mark.
#include "export/TextPolicy.h"
#include "store/PstClass.h"

namespace {

// The bytes of a body to write: the low 32 bits of its length, never more than
// the record's buffer holds (the value and its two zero bytes).
std::uint64_t BodyBytes(std::uint64_t length) { return length & 0xFFFFFFFFu; }

}  // namespace

int PstClass::SaveItemAsText(MessageRecord* item, CString path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
  try {
    if (!writers::TextPolicy(*this).StoredBytes()) {
      static const unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
      file.Write(kByteOrderMark, sizeof kByteOrderMark);
    }
    const MessageEnvelope* env = item ? item->envelope : nullptr;
    // Without a mail part there is no body: the file stays empty.
    if (env && env->body && env->bodySize != 0) {
      file.Write(env->body, BodyBytes(env->bodySize));
    } else if (env && env->html && env->htmlSize != 0) {
      file.Write(env->html, BodyBytes(env->htmlSize));
    }
    file.Close();
    return 1;
  } catch (...) {
    // A full disk: the caller sees 0, no exception leaves the writer.
    file.Abort();
    return 0;
  }
}
