// The EML writer of ANSI stores: the item's 8-bit texts go into the MIME
// message as stored (no charset, no encoded words), with its attachments,
// embedded items and RTF body as parts.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/AnsiAttachmentData.h"
#include "export/ItemMimeComposer.h"
#include "export/WriterSupport.h"
#include "mime/MimeMessage.h"
#include "platform/AppCore.h"
#include "platform/CodePage.h"
#include "store/ByteOrder.h"
#include "store/Pst32Class.h"

namespace {

constexpr char16_t kRtfBodyName[] = u"rtf-body.rtf";

// A malloc'd UTF-16LE copy of a text with its terminating zero character, as
// attachment records hold their names.
std::uint8_t* NewRecordUtf16(const char16_t* text) {
  const std::size_t units = std::char_traits<char16_t>::length(text) + 1;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(units * 2));
  if (!copy) throw std::bad_alloc();
  for (std::size_t i = 0; i < units; ++i) PutLe16(copy + 2 * i, static_cast<std::uint16_t>(text[i]));
  return copy;
}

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
  if (env.conversationTopic) {
    message.SetSubject(reinterpret_cast<const char*>(env.conversationTopic));
  } else if (env.subject && env.subject->text) {
    message.SetSubject(reinterpret_cast<const char*>(env.subject->text));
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
  record->longFileName = NewRecordUtf16(kRtfBodyName);
  record->mimeTag = NewRecordUtf16(u"application/rtf");

  mime::CMimeBody* part = message.CreatePart();
  part->SetTransferEncoding("base64");
  part->SetContentType("application/rtf");
  part->SetName("rtf-body.rtf");
  if (rtf) part->SetContentWithName("rtf-body.rtf", rtf, rawSize);
}

// How an embedded item of each kind becomes a part.
struct EmbeddedKind {
  const char* transferEncoding;
  const char* contentType;
  const char* extension;
  const char* fallbackName;
};

constexpr EmbeddedKind kMessageKind{"7bit", "message/rfc822", ".eml", "unknown.eml"};
constexpr EmbeddedKind kAppointmentKind{"base64", "application/octet-stream", ".ics", "unknown.ics"};
constexpr EmbeddedKind kContactKind{"7bit", "text/x-vcard", ".vcf", "unknown.vcf"};

const EmbeddedKind* KindOf(std::int32_t kind) {
  switch (kind) {
    case itemkind::kMail:
    case itemkind::kJournal:
    case itemkind::kStickyNote:
    case itemkind::kTask:
    case itemkind::kOther:
    case itemkind::kReport:
      return &kMessageKind;
    case itemkind::kAppointment:
      return &kAppointmentKind;
    case itemkind::kContact:
      return &kContactKind;
    default:
      return nullptr;
  }
}

// Replaces a body of the embedded record by a subnode's data (two zero bytes behind).
void TakeBodyFromSubnode(PstClass& store, SubnodeListNode* list, std::uint32_t subnodeId, std::uint8_t*& body,
                         std::uint64_t& bodySize) {
  if (subnodeId == 0) return;
  MallocBuffer data;
  const std::uint64_t count = store.ReadSubnodeData(store.m_namedProperties.get(), subnodeId, list, data);
  if (count != 0 && data) {
    auto* copy = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(count) + 2, 1));
    if (copy) {
      std::memcpy(copy, data.get(), static_cast<std::size_t>(count));
      std::free(body);
      body = copy;
      bodySize = count;
    }
  }
}

// Messages nest inside messages; a damaged store can make an embedded message
// hold itself, so nesting stops at a depth no real message reaches.
constexpr int kMaxEmbeddingDepth = 32;
thread_local int t_embeddingDepth = 0;

struct NestingLevel {
  NestingLevel() { ++t_embeddingDepth; }
  ~NestingLevel() { --t_embeddingDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

// Releases an embedded item's record and subnode list on every way out.
struct EmbeddedHolder {
  explicit EmbeddedHolder(PstClass& s) : store(s) {}
  ~EmbeddedHolder() {
    PstClass::FreeMessageRecord(record);
    if (list) store.FreeSubnodeList(list);
  }
  PstClass& store;
  MessageRecord* record = nullptr;
  SubnodeListNode* list = nullptr;
};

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
  if (t_embeddingDepth >= kMaxEmbeddingDepth) return;  // the part stays empty
  const NestingLevel level;
  const NamedPropertyCell* named = m_namedProperties.get();
  // The embedded item found through the subnodes of the item that holds it,
  // nested items included; else parsed from the attachment's bytes.
  EmbeddedHolder holder(*this);
  holder.record = ReadEmbeddedMessage(named, item, attachment);
  if (!holder.record) {
    if (!buffer.Allocate()) return;
    int loaded = 1;
    std::uint64_t count = 0;
    try {
      loaded = writers::LoadAnsiAttachment(*this, buffer, attachment, nullptr, count);
    } catch (...) {
      loaded = 1;
      count = buffer.DataSize(attachment);
    }
    if (loaded == -1) return;
    if (nodeId != 0) {
      if (const std::optional<BlockInfo> subnodeBlock = GetNodeSubnodeBlock(nodeId)) {
        holder.list = ReadSubnodeTree(&*subnodeBlock, nullptr);
      }
    }
    BodySubnodeIds bodies;
    // The whole loaded heap is parsed, never a 16-bit cut of its size.
    PropertyRow* rows = ParsePropertyRows(named, buffer.Data(), count, nullptr, &bodies);
    buffer.Release();
    holder.record = new MessageRecord();
    MapPropertiesToMessage(rows, holder.record);
    FreePropertyRows(rows);
    if (MessageEnvelope* env = holder.record->envelope) {
      TakeBodyFromSubnode(*this, holder.list, bodies.plainBody, env->body, env->bodySize);
      if (KindOf(holder.record->kind) == &kMessageKind) {
        TakeBodyFromSubnode(*this, holder.list, bodies.htmlBody, env->html, env->htmlSize);
      }
    }
  }
  buffer.Release();
  MessageRecord* embedded = holder.record;

  if (const EmbeddedKind* kind = KindOf(embedded->kind)) {
    part.SetTransferEncoding(kind->transferEncoding);
    part.SetContentType(kind->contentType);
    const CString tempPath = writers::EmbeddedItemPath(outputPath, index);
    CString written;
    if (embedded->kind == itemkind::kAppointment) written = SaveItemAsIcs(embedded, tempPath);
    else if (embedded->kind == itemkind::kContact) written = SaveItemAsVcf(embedded, tempPath);
    else written = SaveItemAsAnsiEml(embedded, tempPath, 0);
    std::vector<char> bytes;
    // A temporary file that cannot be read leaves this part without content;
    // the rest of the message is still written.
    writers::ReadBackAndDelete(written, bytes);
    const std::string name = attachment.longFileName
                                 ? writers::RecordTextAnsi(attachment.longFileName) + kind->extension
                                 : std::string(kind->fallbackName);
    part.SetContentWithName(name.c_str(), bytes.data(), bytes.size());
  }
}
