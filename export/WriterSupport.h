// What the item writers of both store classes share: record texts, the
// attachment buffer that block reads collect into, the temporary files of
// embedded items and file names that are safe to write under.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/File.h"
#include "store/MessageRecord.h"
#include "store/SubnodeList.h"

class PstClass;

namespace writers {

// The size of the attachment buffer of the EML writers and the attachment saver,
// and of the vCard writer's picture buffer.
constexpr std::uint64_t kAttachmentBufferSize = 0x1E00000;
constexpr std::uint64_t kPictureBufferSize = 10 * 1024 * 1024;

// A record text kept as UTF-16LE with a terminating zero character (null: empty).
CString RecordText(const std::uint8_t* utf16);
// The same text in the ANSI code page of the running program, or in UTF-8.
std::string RecordTextAnsi(const std::uint8_t* utf16);
std::string RecordTextUtf8(const std::uint8_t* utf16);
// A record value as 8-bit text up to its first zero byte (null: empty).
inline std::string RecordBytes(const std::uint8_t* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}
// Whether the store's records hold their texts as 8-bit ANSI text (an ANSI
// store) rather than UTF-16; attachment names are UTF-16 in every store.
bool HoldsAnsiTexts(const PstClass& store);
// A text of a record of that store, whatever its width (null: empty).
CString StoreText(const PstClass& store, const std::uint8_t* text);
// A FILETIME the record points to (8 bytes, little-endian); 0 for null.
std::uint64_t RecordFileTime(const std::uint8_t* fileTime);
// A malloc'd UTF-16LE copy of a text with its terminating zero character, as
// attachment records hold their names.
std::uint8_t* NewRecordUtf16(const char16_t* text);
// The text a writer gives as the item's subject: the subject record's text,
// else the conversation topic (which lacks the "RE:" and "FW:" prefixes); null
// when the item has neither.
const std::uint8_t* ItemSubject(const MessageEnvelope& env);

// Lends the store an attachment buffer for the time of one attachment: while it
// lives the store's block reads copy what they read into it (never past its
// capacity). Releasing it (or its end) returns the buffer and clears the store's
// copy counter, so that no later read copies anything. The memory is mapped once
// per thread and lent again: each lending reads as zeros, whatever was written before.
class AttachmentBuffer {
 public:
  AttachmentBuffer(PstClass& store, std::uint64_t capacity);
  ~AttachmentBuffer();
  AttachmentBuffer(const AttachmentBuffer&) = delete;
  AttachmentBuffer& operator=(const AttachmentBuffer&) = delete;

  // Raises the copy counter and allocates the zero-filled buffer; false (and
  // nothing lent) when the memory cannot be had.
  bool Allocate();
  // Brings the attachment's bytes into the buffer: its own data when the record
  // holds it, else its data blocks through the store. The store's result: 1, or
  // -1 when its block is unknown; exceptions of the reads pass through.
  int Load(AttachmentRecord& attachment, void* target);
  // The number of bytes of the attachment in the buffer: its recorded size,
  // never more than the buffer holds (0 when there is no buffer).
  std::uint64_t DataSize(const AttachmentRecord& attachment) const;
  // Frees the buffer and clears the copy counter; safe to call twice.
  void Release();
  // Clears the copy counter only, keeping the buffer.
  void StopCopying();

  const std::uint8_t* Data() const { return m_buffer; }
  std::uint64_t Capacity() const { return m_buffer ? m_capacity : 0; }

 private:
  PstClass& m_store;
  std::uint64_t m_capacity;
  std::uint8_t* m_buffer = nullptr;
};

// Brings an attachment into the lent buffer: the bytes its record holds, or
// else its data blocks. `count` receives the number
// of bytes to carry: the attachment's size when it is larger than the buffer,
// so that such an attachment is recognised as too large and never cut.
// Returns the store's result: 1, or -1 when its data block is unknown.
int LoadAttachment(PstClass& store, AttachmentBuffer& buffer, AttachmentRecord& attachment, void* target,
                   std::uint64_t& count);

// Items embedded in items are written by nested writer calls, and a damaged
// store can make an item hold itself: nesting stops at a depth that no real
// message reaches. One level is held for the life of this object.
class EmbeddingLevel {
 public:
  EmbeddingLevel();
  ~EmbeddingLevel();
  EmbeddingLevel(const EmbeddingLevel&) = delete;
  EmbeddingLevel& operator=(const EmbeddingLevel&) = delete;
  // False when this level lies beyond the limit: the item is not written.
  bool Allowed() const { return m_allowed; }
  static constexpr int kMaxDepth = 32;

 private:
  bool m_allowed;
};

// How an item embedded in an attachment becomes a MIME part and a file.
struct EmbeddedKind {
  const char* transferEncoding;
  const char* contentType;
  const char* extension;     // appended to the attachment's name
  const char* fallbackName;  // the part's name when the attachment has none
  bool htmlBody;             // whether the item takes its HTML body as well as its plain one
};
// The writer kind of an item kind code: messages, journal entries, notes, tasks,
// other classes and reports go as ".eml", appointments as ".ics", contacts as
// ".vcf"; null for every other code (0 included).
const EmbeddedKind* EmbeddedKindOf(std::int32_t kind);

// The item embedded in an attachment (attach method 5), read for a writer; the
// record and the subnode list it needed are released with this object.
class EmbeddedItem {
 public:
  explicit EmbeddedItem(PstClass& store) : m_store(store) {}
  ~EmbeddedItem();
  EmbeddedItem(const EmbeddedItem&) = delete;
  EmbeddedItem& operator=(const EmbeddedItem&) = delete;

  // Reads the item through the subnodes of the item that holds it (its bodies
  // and its own attachments included); when that finds nothing, parses the
  // attachment's loaded bytes as the item's property context and takes its
  // bodies from the subnodes of node `nodeId`. The copy counter is cleared
  // before any read and the buffer is released. Null when no record was made.
  MessageRecord* Read(MessageRecord& container, AttachmentRecord& attachment, std::uint64_t nodeId,
                      AttachmentBuffer& buffer);
  // The two steps of Read, for a writer that loads the attachment only when the
  // first finds nothing: the item through the container's subnodes (null when
  // not found; the copy counter must be clear), then the loaded bytes.
  MessageRecord* ReadNested(MessageRecord& container, AttachmentRecord& attachment);
  MessageRecord* ParseLoaded(AttachmentRecord& attachment, std::uint64_t nodeId, AttachmentBuffer& buffer);
  MessageRecord* Record() const { return m_record; }

 private:
  PstClass& m_store;
  MessageRecord* m_record = nullptr;
  SubnodeListNode* m_list = nullptr;
};

// The folder part of a path: everything before its last separator ('/' or
// '\\'); empty when it has none.
CString FolderOf(const CString& path);
// The temporary file of the n-th embedded item beside `outputPath`: the folder,
// a separator and n in decimal (n alone when the path has no folder). A name
// that is taken already (for instance the file a nesting writer holds open)
// gets "_1", "_2", ... behind the number, so nested writes never share a file.
CString EmbeddedItemPath(const CString& outputPath, long long n);
// Whether a file or folder of that name exists.
bool PathExists(const CString& path);
// Reads a whole file (opened for reading and writing, never created) and
// deletes it. False when it cannot be opened or read; the file is deleted
// whenever it exists.
bool ReadBackAndDelete(const CString& path, std::vector<char>& bytes);
// Creates or truncates a file and writes the bytes; false when that fails.
bool WriteWholeFile(const CString& path, const void* data, std::uint64_t size);

// A file name from a store, made safe to put into a folder: path separators,
// control characters and characters that file systems reject become '_',
// leading and trailing blanks and dots go, "." and ".." and an empty result
// become `fallback`, and the name is cut to 200 characters.
CString SafeFileName(const CString& name, const CString& fallback);

}  // namespace writers
