// The in-memory form of one item of the store and its attachments, as the
// property mapper fills it and the item writers, the flat record and the
// preview read it.
//
// Allocation: records and parts are created with `new` (value-initialised, so
// every field starts null or 0) and released with PstClass::FreeMessageRecord
// (or delete): each part releases every buffer its fields hold. Buffers are C
// run-time blocks (malloc / free). The simple fields are declared in
// store/ItemFields.h.
//
// Buffer forms (see each field):
//   copy  - the value's bytes as stored, then two zero bytes (8-bit text in ANSI
//           stores, UTF-16LE in Unicode stores, terminated either way); after
//           a value of odd length one more zero byte comes first, so that the
//           zero character starts on a UTF-16 unit boundary (NewCopyBuffer)
//   time  - a copy of an 8-byte FILETIME (UTC); only values of at least 8 bytes
//   utf16 - UTF-16LE text with a terminating zero character, in every store
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "store/ItemFields.h"

// One member of a distribution list (or a recipient given as a one-off entry id).
struct OneOffEntry {
  CString displayName;
  CString addressType;
  CString emailAddress;
  CString label;  // the text the mapper passes: "Incoming Member"
};

// The parts below release what they hold when they are destroyed; they are not
// copied, so no buffer has two owners.
#define ITEM_NOT_COPIED(Type)          \
  Type() = default;                    \
  Type(const Type&) = delete;          \
  Type& operator=(const Type&) = delete

// The subject (0x0037). When the value carries the prefix marker (the character
// 0x01 followed by the prefix-length character) the two are kept here and `text`
// starts after them.
struct SubjectRecord {
  std::uint32_t firstByte = 0;
  std::uint32_t secondByte = 0;
  std::uint8_t* text = nullptr;  // the subject, then two zero bytes
  ITEM_NOT_COPIED(SubjectRecord);
  ~SubjectRecord();
};

// The mail part; created by the first envelope property. Besides its simple
// fields (store/ItemFields.h), filled by code of their own:
//   alternateRecipientAllowed  0x0002: 1, or -1 when its first 16 bits are 0
//   conversationIndexText      0x0071 as "%02X" per byte, UTF-16, no terminator
//   originalSensitivity        0x002E; creates the part only when it has bytes
//   votingOptions              utf16 from the verb stream 0x8520
//   taskRole                   also 0x820E while the named list is empty
//   taskAcceptanceState        also 0x8209 while the named list is empty
//   taskStatus                 0x8101, 0x81E8 (with hasTaskStatus)
//   reservedText               nothing fills it
struct MessageEnvelope {
  ITEM_ENVELOPE_FIELDS(ITEM_RECORD_MEMBER)
  std::uint64_t conversationIndexTextSize = 0;
  std::uint8_t hasImportance = 0;
  std::int32_t importance = 0;                    // 0x0017
  SubjectRecord* subject = nullptr;               // 0x0037; null for an empty subject
  std::uint8_t hasTaskStatus = 0;
  double percentComplete = 0.0;                   // 0x8102, 0x81F6
  ITEM_NOT_COPIED(MessageEnvelope);
  ~MessageEnvelope();
};

struct FolderCounts {
  ITEM_FOLDER_COUNT_FIELDS(ITEM_RECORD_MEMBER)
  std::uint8_t hasSubfolders = 0;           // 0x360A
};

// Properties of the message-store object; value7C07 holds the first 24 bytes
// of 0x7C07, no terminator.
struct StoreFolderIds {
  ITEM_STORE_ID_FIELDS(ITEM_RECORD_MEMBER)
  ITEM_NOT_COPIED(StoreFolderIds);
  ~StoreFolderIds();
};

struct JournalPart {
  ITEM_JOURNAL_FIELDS(ITEM_RECORD_MEMBER)
  ITEM_NOT_COPIED(JournalPart);
  ~JournalPart();
};

// Recurrence end types.
constexpr std::uint32_t kRecurrenceEndsAfterCount = 0x2022;
constexpr std::uint32_t kRecurrenceNeverEnds = 0x2023;

// Besides its simple fields, filled by code of their own:
//   endTime             time 0x820E while the named list is not empty
//   startTimeZoneKey    utf16 from 0x825E, or 0x8243 while the named list is empty
//   endTimeZoneKey      utf16 from 0x825F, 0x82BB
//   busyStatus          0x8205, 0x810C (with hasBusyStatus)
//   meetingWorkspaceUrl copy 0x8209 while the named list is not empty
//   organizerAlias      copy 0x8243 while the named list is not empty
struct AppointmentPart {
  ITEM_APPOINTMENT_FIELDS(ITEM_RECORD_MEMBER)
  std::uint8_t hasBusyStatus = 0;
  // From the recurrence blob (0x8216, 0x8078):
  std::int16_t recurrenceFrequency = 0;       // 10 daily, 11 weekly, 12 monthly, 13 yearly
  std::uint16_t reservedWord = 0;
  std::uint32_t occurrenceCount = 0;
  std::uint32_t recurrenceInterval = 0;
  std::uint32_t recurrenceEndType = 0;        // ...EndsAfterCount (also for an end by date), ...NeverEnds, or 0
  std::uint8_t everyWeekday = 0;
  std::uint8_t dayOfWeekMask = 0;
  std::uint8_t dayOrWeek = 0;
  std::uint8_t monthlyNth = 0;
  std::uint16_t patternWord = 0;
  std::uint8_t yearlyNth = 0;
  ITEM_NOT_COPIED(AppointmentPart);
  ~AppointmentPart();
};

// Besides its simple fields, filled by code of their own:
//   email1Address              0x3003, 0x8083; raw-id fallbacks 0x8028, 0x8049
//   email1OriginalDisplayName  0x8084; fallback while empty 0x8019
//   email1AddressType          0x3002, 0x8082; fallback while empty 0x8018
//   email2Address              0x8093; fallback 0x8027
//   email3Address              0x80A3; fallback 0x8026
//   gender                     0x3A4D, first 16 bits
//   childrensNames             0x3A58 from byte 8 on, two zero bytes
//   reservedText, reservedText2  nothing fills them
struct ContactPart {
  ITEM_CONTACT_FIELDS(ITEM_RECORD_MEMBER)
  std::uint32_t gender = 0;
  ITEM_NOT_COPIED(ContactPart);
  ~ContactPart();
};

// Attach method of an item embedded in an attachment.
constexpr std::int32_t kAttachEmbeddedMessage = 5;

// Block id that marks attachment data already held in `data`.
constexpr std::uint64_t kAttachmentDataInRecord = ~std::uint64_t{0};

// One attachment; the records form a list through `next`.
struct AttachmentRecord {
  // fileName utf16 0x3704; longFileName utf16 0x3707, while empty 0x3001;
  // mimeTag utf16 0x370E; contentId utf16 0x3712; pathName utf16 0x3708;
  // data 0x3701: the bytes, then two zero bytes.
  ITEM_ATTACHMENT_FIELDS(ITEM_RECORD_MEMBER)
  std::uint8_t hidden = 0;               // 0x7FFE
  std::uint64_t dataSize = 0;            // 0x3701, 0x0E20
  // Bytes actually held in `data`: 0x0E20 may claim more than a damaged 0x3701 holds.
  std::uint64_t dataLength = 0;
  std::uint32_t subnodeId = 0;           // 0x67F2, or the subnode of a 0x3701 held in one
  std::uint64_t blockId = 0;             // the data's block (set by the message reader)
  std::int32_t attachMethod = 0;         // 0x3705; 5 an embedded message
  std::int32_t renderingPosition = 0;    // 0x370B
  std::int32_t mimeSequence = 0;         // 0x3710
  AttachmentRecord* next = nullptr;      // not released with this record: see FreeAttachmentList
  ITEM_NOT_COPIED(AttachmentRecord);
  ~AttachmentRecord();
};

// Releases a list of attachment records with their buffers.
void FreeAttachmentList(AttachmentRecord* head);

// A new buffer of the copy form holding `count` bytes from `bytes` (none when
// null). A damaged store may give a UTF-16 value an odd length: its last byte
// then reads as a character of its own, and a reader that stops at a zero
// character still stops inside the buffer. Throws std::bad_alloc.
std::uint8_t* NewCopyBuffer(const std::uint8_t* bytes, std::uint64_t count);

// Item-kind codes of MessageRecord::kind.
namespace itemkind {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kMail = 1;
constexpr std::int32_t kAppointment = 8;
constexpr std::int32_t kContact = 9;
constexpr std::int32_t kJournal = 10;
constexpr std::int32_t kStickyNote = 11;
constexpr std::int32_t kTask = 12;
constexpr std::int32_t kOther = 13;
constexpr std::int32_t kReport = 14;
}  // namespace itemkind

// Besides its simple fields (store/ItemFields.h), filled by code of their own:
//   entryIdText   "%02X" per entry-id byte, UTF-16, no terminator (entryIdTextSize bytes)
//   messageClass  copy 0x001A (first), 0x3613
//   recordKey     also 16 bytes of 0x65E3
//   companies     0x8539 from byte 8 on, two zero bytes
//   reservedText  nothing fills it
// Deleting a record releases its parts, attachments, lists and buffers.
struct MessageRecord {
  MessageEnvelope* envelope = nullptr;
  FolderCounts* folderCounts = nullptr;
  ContactPart* contact = nullptr;
  AttachmentRecord* attachments = nullptr;        // head of the list
  AttachmentRecord* currentAttachment = nullptr;  // the record the next attachment property fills
  StoreFolderIds* storeFolderIds = nullptr;
  JournalPart* journal = nullptr;
  AppointmentPart* appointment = nullptr;
  std::int32_t kind = itemkind::kNone;
  std::uint32_t entryIdTextSize = 0;    // bytes
  ITEM_RECORD_FIELDS(ITEM_RECORD_MEMBER)
  // The record's own lists.
  std::vector<OneOffEntry>* oneOffMembers = nullptr;        // 0x8054, 0x806E, 0x815A
  std::vector<CString>* multiValueStrings = nullptr;        // 0x800F, 0x807F, 0x81C8
  std::vector<CString>* multiValueUnicodeStrings = nullptr; // 0x853A
  std::uint64_t subnodeBlockId = 0;  // the item's subnode block, for the items embedded in it
  ITEM_NOT_COPIED(MessageRecord);
  ~MessageRecord();
};
