// The EML writer that both store classes share: the item's header fields,
// then its text, attachment and RTF parts, written to the file in one piece.
#include <stdexcept>

#include "export/ItemMimeComposer.h"
#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "store/PstClass.h"

namespace {

void SetEnvelopeFields(PstClass& store, mime::CMimeMessage& message, const MessageRecord& item) {
  const MessageEnvelope& env = *item.envelope;
  if (env.sentRepresentingName || env.sentRepresentingEmailAddress) {
    const CString name = writers::StoreText(store, env.sentRepresentingName);
    const CString address = writers::StoreText(store, env.sentRepresentingEmailAddress);
    const bool withAddress = !address.IsEmpty() && address[0] != u'.';
    std::string value;
    if (store.m_bNonEnglish) {
      // Only the name is an encoded word: an address inside one is no address to any reader.
      value = name.IsEmpty() && withAddress ? std::string() : writers::EncodedWord(store, name.ToUtf8());
      if (withAddress) value += " <" + address.ToUtf8() + ">";
    } else {
      value = CStringToAnsi(withAddress ? name + " <" + address + ">" : name);
    }
    message.SetFrom(value.c_str());
  }
  if (env.displayTo) message.SetTo(writers::HeaderText(store, env.displayTo).c_str());
  if (env.displayCc) message.SetCc(writers::HeaderText(store, env.displayCc).c_str());
  if (env.displayBcc) message.SetBcc(writers::HeaderText(store, env.displayBcc).c_str());
  if (const std::uint8_t* subject = writers::ItemSubject(env)) {
    message.SetSubject(writers::HeaderText(store, subject).c_str());
  }
  const std::uint8_t* time = env.deliveryTime ? env.deliveryTime : item.creationTime;
  if (time) {
    const CTime local = PstClass::FileTimeToLocalTime(writers::RecordFileTime(time));
    message.SetDate(local.GetYear(), local.GetMonth(), local.GetDay(), local.GetHour(), local.GetMinute(),
                    local.GetSecond());
  }
}

// The first free name of the form base, number, ".eml", counting up from `counter`.
CString FallbackName(const CString& baseName, std::uint64_t counter) {
  CString name;
  for (;; ++counter) {
    name.Format("%s%lld%s", baseName, static_cast<long long>(counter), ".eml");
    if (!writers::PathExists(name)) return name;
  }
}

}  // namespace

CString PstClass::SaveItemAsEml(MessageRecord* item, CString path, std::uint64_t nodeId, std::uint64_t counter,
                                CString baseName) {
  CFile output;
  if (!output.Open(path, CFile::modeCreate | CFile::modeReadWrite)) {
    path = FallbackName(baseName, counter);
    if (!output.Open(path, CFile::modeCreate | CFile::modeReadWrite)) return path;
  }
  try {
    // A missing item or mail part ends the write with the file empty.
    if (!item || !item->envelope) throw std::invalid_argument("item without a mail part");
    mime::CMimeMessage message;
    SetEnvelopeFields(*this, message, *item);
    writers::ComposeItemBody(*this, *item, message, path, nodeId, output);
    writers::WriteStoredMessage(message, output);
  } catch (...) {
    // The file keeps what it holds: nothing, unless the one write failed part-way.
  }
  m_bCopyAttachmentData = 0;
  output.Abort();
  return path;
}
