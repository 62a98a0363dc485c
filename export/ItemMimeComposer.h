// The MIME composition that the EML writer and the MIME body writer share:
// the text parts, one part per attachment (embedded items written through the
// store's writers), the RTF part, and the one write of the stored message.
#pragma once

#include <cstdint>
#include <string>

#include "mime/MimeMessage.h"
#include "platform/CString.h"
#include "platform/File.h"
#include "store/MessageRecord.h"

class PstClass;

namespace writers {

// A record text (in the store's width) for a header value: ANSI, or with the
// non-English option one RFC 2047 encoded word of its UTF-8 bytes.
std::string HeaderText(PstClass& store, const std::uint8_t* text);
// "=?utf-8?B?...?=" around the base64 of the bytes, one word however long.
std::string EncodedWord(PstClass& store, const std::string& utf8);

// Sets the multipart type with a generated boundary, then adds the text parts,
// the attachment parts and the RTF part of `item`, whose envelope must exist.
// Temporary files of embedded items go beside `outputPath`; `nodeId` finds the
// item's subnodes. Failures other than an attachment's load pass as exceptions.
void ComposeItemBody(PstClass& store, MessageRecord& item, mime::CMimeMessage& message, const CString& outputPath,
                     std::uint64_t nodeId, CFile& output);

// Writes the item of an embedded message into which of the store's writers
// serves its kind; messages go through `writeMessage`.
using EmbeddedMessageWriter = CString (*)(PstClass& store, MessageRecord* record, const CString& path);
// Fills the part of an embedded item whose kind has a writer (nothing for other
// kinds): the kind's transfer encoding and type, and as content the item as
// its writer puts it into a temporary file beside `outputPath` (read back and
// deleted), named after the attachment with the kind's extension.
void PutEmbeddedItemPart(PstClass& store, mime::CMimeBody& part, MessageRecord& record,
                         const AttachmentRecord& attachment, long long index, const CString& outputPath,
                         EmbeddedMessageWriter writeMessage);

// Stores the message into one buffer and writes it to the file in one write.
void WriteStoredMessage(const mime::CMimeMessage& message, CFile& output);

}  // namespace writers
