#include "export/ItemMimeComposer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "export/WriterSupport.h"
#include "platform/AppCore.h"
#include "platform/CodePage.h"
#include "store/ByteOrder.h"
#include "store/PstClass.h"

namespace writers {

namespace {

constexpr char16_t kRtfBodyName[] = u"rtf-body.rtf";

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using MallocText = std::unique_ptr<char, FreeDeleter>;

void SetUtf8TextPart(const PstClass& store, mime::CMimeBody& part, const std::uint8_t* body) {
  part.SetContentType("text/plain");
  part.SetCharset("UTF-8");
  part.SetTransferEncoding("8bit");
  const std::string text = StoreText(store, body).ToUtf8();
  part.SetText(text.c_str(), static_cast<std::int64_t>(text.size()));
}

void AddTextParts(PstClass& store, mime::CMimeMessage& message, MessageEnvelope& env) {
  mime::CMimeBody* part = message.CreatePart();
  if (AppCore().GetMailBodyOption() == 1) {
    if (env.body) {
      if (store.m_bNonEnglish) {
        SetUtf8TextPart(store, *part, env.body);
      } else {
        // The stored UTF-16 bytes as they are; the buffer holds the length and two zero bytes.
        part->SetText(reinterpret_cast<const char*>(env.body), static_cast<std::int64_t>(env.bodySize & 0xFFFFFFFFu));
      }
    }
    part = message.CreatePart();
  }
  if (env.html && env.html[0] != 0 && env.htmlSize != 0) {
    part->SetContentType("text/html");
    part->SetTransferEncoding("quoted-printable");
    if (env.internetCodePage == 0) env.internetCodePage = 1252;
    MallocText utf8(PstClass::CodePageToUtf8(env.internetCodePage, reinterpret_cast<const char*>(env.html)));
    if (!utf8) throw std::runtime_error("HTML body cannot be converted");
    part->SetText(utf8.get(), static_cast<std::int64_t>(std::strlen(utf8.get())));
  } else if (env.body) {
    SetUtf8TextPart(store, *part, env.body);
  }
}

void AddOrdinaryAttachment(PstClass& store, mime::CMimeBody& part, const AttachmentRecord& attachment,
                           const AttachmentBuffer& buffer, std::uint64_t size) {
  part.SetTransferEncoding("base64");
  part.SetContentType("application/octet-stream");
  // The MIME layer takes content only below the buffer's size, so it never reads past it.
  static_assert(kAttachmentBufferSize <= mime::MimeMaxNamedContentSize);
  if (attachment.longFileName) {
    // Attachment names are UTF-16 in every store.
    const std::string name = store.m_bNonEnglish ? EncodedWord(store, RecordTextUtf8(attachment.longFileName))
                                                 : RecordTextAnsi(attachment.longFileName);
    if (RecordText(attachment.longFileName).CompareNoCase(CString(kRtfBodyName)) != 0) {
      part.SetContentWithName(name.c_str(), buffer.Data(), size);
    }
  } else {
    part.SetContentWithName("Unknown", buffer.Data(), size);
  }
  if (attachment.contentId) part.SetContentId(RecordTextAnsi(attachment.contentId).c_str());
}

void AddEmbeddedItem(PstClass& store, mime::CMimeBody& part, MessageRecord& item, AttachmentRecord& attachment,
                     std::uint64_t nodeId, long long index, const CString& outputPath, AttachmentBuffer& buffer) {
  const EmbeddingLevel level;
  if (!level.Allowed()) return;  // the part stays empty
  EmbeddedItem embedded(store);
  MessageRecord* record = embedded.Read(item, attachment, nodeId, buffer);
  if (!record) return;
  PutEmbeddedItemPart(store, part, *record, attachment, index, outputPath,
                      [](PstClass& writer, MessageRecord* message, const CString& path) {
                        return writer.SaveItemAsEml(message, path, 0, 0, CString());
                      });
}

void AddRtfPart(mime::CMimeMessage& message, MessageRecord& item) {
  const MessageEnvelope& env = *item.envelope;
  auto* record = new AttachmentRecord();
  record->blockId = kAttachmentDataInRecord;
  record->next = item.attachments;
  item.attachments = record;
  item.currentAttachment = record;
  char* rtf = PstClass::DecompressRtf(env.rtfCompressed, env.rtfCompressedSize);
  if (!rtf) return;
  // From here the item owns the text and releases it with its record.
  record->data = reinterpret_cast<std::uint8_t*>(rtf);
  record->dataSize = GetLe32(env.rtfCompressed + 4);  // a text came back, so the header is whole
  record->dataLength = record->dataSize;
  record->longFileName = NewRecordUtf16(kRtfBodyName);
  record->mimeTag = NewRecordUtf16(u"application/rtf");

  mime::CMimeBody* part = message.CreatePart();
  part->SetTransferEncoding("base64");
  part->SetContentType("application/rtf");
  part->SetName("rtf-body.rtf");
  part->SetContentWithName("rtf-body.rtf", rtf, record->dataSize);
}

}  // namespace

void PutEmbeddedItemPart(PstClass& store, mime::CMimeBody& part, MessageRecord& record,
                         const AttachmentRecord& attachment, long long index, const CString& outputPath,
                         EmbeddedMessageWriter writeMessage) {
  const EmbeddedKind* kind = EmbeddedKindOf(record.kind);
  if (!kind) return;
  part.SetTransferEncoding(kind->transferEncoding);
  part.SetContentType(kind->contentType);
  const CString tempPath = EmbeddedItemPath(outputPath, index);
  CString written;
  if (record.kind == itemkind::kAppointment) written = store.SaveItemAsIcs(&record, tempPath);
  else if (record.kind == itemkind::kContact) written = store.SaveItemAsVcf(&record, tempPath);
  else written = writeMessage(store, &record, tempPath);
  // A temporary file that cannot be read back leaves the part without content;
  // the rest of the message is still written.
  std::vector<char> bytes;
  ReadBackAndDelete(written, bytes);
  const std::string name = attachment.longFileName
                               ? CStringToAnsi(RecordText(attachment.longFileName) + kind->extension)
                               : std::string(kind->fallbackName);
  part.SetContentWithName(name.c_str(), bytes.data(), bytes.size());
}

std::string EncodedWord(PstClass& store, const std::string& utf8) {
  char* base64 = nullptr;
  const int length = store.Base64EncodeToBuffer(&base64, utf8.data(), static_cast<int>(utf8.size()));
  MallocText holder(base64);
  std::string word = "=?utf-8?B?";
  word.append(base64, static_cast<std::size_t>(length));
  word += "?=";
  return word;
}

std::string HeaderText(PstClass& store, const std::uint8_t* text) {
  const CString value = StoreText(store, text);
  if (store.m_bNonEnglish) return EncodedWord(store, value.ToUtf8());
  return CStringToAnsi(value);
}

void ComposeItemBody(PstClass& store, MessageRecord& item, mime::CMimeMessage& message, const CString& outputPath,
                     std::uint64_t nodeId, CFile& output) {
  message.SetContentType("multipart/mixed");
  message.SetBoundary(nullptr);
  AddTextParts(store, message, *item.envelope);

  long long index = 0;
  for (AttachmentRecord* attachment = item.attachments; attachment; attachment = attachment->next) {
    ++index;
    mime::CMimeBody* part = message.CreatePart();
    AttachmentBuffer buffer(store, kAttachmentBufferSize);
    int loaded = -1;
    std::uint64_t size = 0;
    try {
      if (!buffer.Allocate()) throw std::bad_alloc();
      loaded = LoadAttachment(store, buffer, *attachment, &output, size);
    } catch (...) {
      // A failed load ends the attachments; the RTF part and the write still follow.
      break;
    }
    if (loaded == -1 || attachment->dataSize == 0) continue;
    if (attachment->attachMethod == kAttachEmbeddedMessage) {
      AddEmbeddedItem(store, *part, item, *attachment, nodeId, index, outputPath, buffer);
    } else {
      AddOrdinaryAttachment(store, *part, *attachment, buffer, size);
    }
  }
  if (item.envelope->rtfCompressed) AddRtfPart(message, item);
}

void WriteStoredMessage(const mime::CMimeMessage& message, CFile& output) {
  const std::uint64_t length = message.GetLength();
  MallocText text(static_cast<char*>(std::malloc(static_cast<std::size_t>(length ? length : 1))));
  if (!text) throw std::bad_alloc();
  const std::uint64_t stored = message.Store(text.get(), length);
  // 0 and kMimeFailure report a message that could not be stored; neither is a byte count.
  if (stored == 0 || stored > length) throw std::runtime_error("message cannot be stored");
  output.Write(text.get(), stored);
}

}  // namespace writers
