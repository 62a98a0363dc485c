// The EML writer of ANSI stores: the item's 8-bit texts go into the MIME
// message as stored (no charset, no encoded words), with its attachments,
// embedded items and RTF body as parts.
#include <string>

#include "export/AnsiAttachmentData.h"
#include "export/ItemMimeComposer.h"
#include "export/WriterSupport.h"
#include "mime/MimeMessage.h"
#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/Pst32Class.h"

namespace {

constexpr char16_t kRtfBodyName[] = u"rtf-body.rtf";

void SetEnvelopeFields(mime::CMimeMessage& message, const MessageRecord& item) {
  const MessageEnvelope& env = *item.envelope;
  if (env.sentRepresentingEmailAddress || env.sentRepresentingName) {
    const std::string name = writers::RecordBytes(env.sentRepresentingName);
    const std::string address = writers::RecordBytes(env.sentRepresentingEmailAddress);
    std::string from = address.empty() ? name : name + " <" + address + ">";
    if (!address.empty() && address[0] == '.') from = name;
    message.SetFrom(from.c_str());
  }
  if (env.displayTo) message.SetTo(reinterpret_cast<const char*>(env.displayTo));
  if (env.displayCc) message.SetCc(reinterpret_cast<const char*>(env.displayCc));
  if (env.displayBcc) message.SetBcc(reinterpret_cast<const char*>(env.displayBcc));
  if (const std::uint8_t* subject = writers::ItemSubject(env)) {
    message.SetSubject(reinterpret_cast<const char*>(subject));
  }
  const std::uint8_t* when = env.deliveryTime ? env.deliveryTime : item.creationTime;
  if (when) {
    const CTime local = PstClass::FileTimeToLocalTime(writers::RecordFileTime(when));
    message.SetDate(local.GetYear(), local.GetMonth(), local.GetDay(), local.GetHour(), local.GetMinute(),
                    local.GetSecond());
  }
}

void AddTextParts(mime::CMimeMessage& message, const MessageEnvelope* env) {
  mime::CMimeBody* part = message.CreatePart();
  if (AppCore().GetMailBodyOption() == 1) {
    if (env && env->body) part->SetText(reinterpret_cast<const char*>(env->body), static_cast<std::int64_t>(env->bodySize));
    part = message.CreatePart();
  }
  if (!env) return;
  if (env->html && env->htmlSize != 0) {
    part->SetContentType("text/html");
    part->SetTransferEncoding("quoted-printable");
    part->SetText(reinterpret_cast<const char*>(env->html), static_cast<std::int64_t>(env->htmlSize));
  } else if (env->body) {
    part->SetText(reinterpret_cast<const char*>(env->body), static_cast<std::int64_t>(env->bodySize));
  }
}

// The RTF body as the last part, kept as an attachment record at the head of
// the item's list (names in UTF-16, like every other record).
void AddRtfPart(mime::CMimeMessage& message, MessageRecord& item) {
  const MessageEnvelope& env = *item.envelope;
  char* rtf = PstClass::DecompressRtf(env.rtfCompressed, env.rtfCompressedSize);
  const std::uint64_t rawSize = rtf && env.rtfCompressedSize >= 8 ? GetLe32(env.rtfCompressed + 4) : 0;
  auto* record = new AttachmentRecord();
  record->data = reinterpret_cast<std::uint8_t*>(rtf);
  record->dataSize = rawSize;
  record->dataLength = record->dataSize;
  record->blockId = kAttachmentDataInRecord;
  record->next = item.attachments;
  item.attachments = record;
  item.currentAttachment = record;
  record->longFileName = writers::NewRecordUtf16(kRtfBodyName);
  record->mimeTag = writers::NewRecordUtf16(u"application/rtf");

  mime::CMimeBody* part = message.CreatePart();
  part->SetTransferEncoding("base64");
  part->SetContentType("application/rtf");
  part->SetName("rtf-body.rtf");
  if (rtf) part->SetContentWithName("rtf-body.rtf", rtf, rawSize);
}

}  // namespace

CString Pst32Class::SaveItemAsAnsiEml(MessageRecord* item, CString outputPath, std::uint64_t nodeId) {
  return WriteAnsiMime(item, outputPath, nodeId, false);
}

CString Pst32Class::WriteAnsiMime(MessageRecord* item, const CString& outputPath, std::uint64_t nodeId, bool bodyOnly) {
  if (!item) return outputPath;
  CFile output;
  if (!output.Open(outputPath, CFile::modeCreate | CFile::modeReadWrite)) return outputPath;
  try {
    mime::CMimeMessage message;
    if (!bodyOnly && item->envelope) SetEnvelopeFields(message, *item);
    message.SetContentType("multipart/mixed");
    message.SetBoundary();
    AddTextParts(message, item->envelope);

    int index = 0;
    for (AttachmentRecord* attachment = item->attachments; attachment; attachment = attachment->next) {
      ++index;
      mime::CMimeBody* part = message.CreatePart();
      AddAnsiAttachmentPart(*part, *item, *attachment, nodeId, index, outputPath, bodyOnly, output);
    }
    if (item->envelope && item->envelope->rtfCompressed) AddRtfPart(message, *item);

    writers::WriteStoredMessage(message, output);
  } catch (...) {
    // The message is given up; what the file holds stays.
  }
  // No later block read of this store may copy into a buffer that is gone.
  m_bCopyAttachmentData = 0;
  output.Abort();
  return outputPath;
}

void Pst32Class::AddAnsiAttachmentPart(mime::CMimeBody& part, MessageRecord& item, AttachmentRecord& attachment,
                                       std::uint64_t nodeId, int index, const CString& outputPath,
                                       bool skipRtfBodyRecord, CFile& output) {
  writers::AttachmentBuffer buffer(*this, writers::kAttachmentBufferSize);
  if (attachment.attachMethod == kAttachEmbeddedMessage) {
    AddAnsiEmbeddedItem(part, item, attachment, nodeId, index, outputPath, buffer);
    return;
  }
  if (!buffer.Allocate()) return;
  int loaded = 1;
  std::uint64_t count = 0;
  try {
    loaded = writers::LoadAnsiAttachment(*this, buffer, attachment, &output, count);
  } catch (...) {
    loaded = 1;  // the attachment goes on with what the buffer holds
    count = buffer.DataSize(attachment);
  }
  if (loaded == -1) return;  // its block is unknown: the part stays empty

  part.SetTransferEncoding("base64");
  part.SetContentType("application/octet-stream");
  const std::uint8_t* nameSource = attachment.longFileName ? attachment.longFileName : attachment.fileName;
  const std::string name = nameSource ? writers::RecordTextAnsi(nameSource) : std::string("Unknown");
  const bool rtfBodyRecord = skipRtfBodyRecord && nameSource && writers::RecordText(nameSource) == kRtfBodyName;
  if (!rtfBodyRecord) part.SetContentWithName(name.c_str(), buffer.Data(), count);
  if (attachment.contentId) part.SetContentId(writers::RecordTextAnsi(attachment.contentId).c_str());
}

void Pst32Class::AddAnsiEmbeddedItem(mime::CMimeBody& part, MessageRecord& item, AttachmentRecord& attachment,
                                     std::uint64_t nodeId, int index, const CString& outputPath,
                                     writers::AttachmentBuffer& buffer) {
  const writers::EmbeddingLevel level;
  if (!level.Allowed()) return;  // the part stays empty
  // The embedded item found through the subnodes of the item that holds it,
  // nested items included; else parsed from the attachment's bytes.
  writers::EmbeddedItem embedded(*this);
  MessageRecord* record = embedded.ReadNested(item, attachment);
  if (!record) {
    if (!buffer.Allocate()) return;
    int loaded = 1;
    std::uint64_t count = 0;
    try {
      loaded = writers::LoadAnsiAttachment(*this, buffer, attachment, nullptr, count);
    } catch (...) {
      loaded = 1;  // the item is parsed from what the buffer holds
    }
    if (loaded == -1) return;
    record = embedded.ParseLoaded(attachment, nodeId, buffer);
  }
  buffer.Release();
  writers::PutEmbeddedItemPart(*this, part, *record, attachment, index, outputPath,
                               [](PstClass& store, MessageRecord* message, const CString& path) {
                                 return static_cast<Pst32Class&>(store).SaveItemAsAnsiEml(message, path, 0);
                               });
}
