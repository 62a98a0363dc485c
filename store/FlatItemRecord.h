// A flattened copy of one MessageRecord: the same fields (store/ItemFields.h),
// texts as CStrings, times as 64-bit FILETIME values, binary values as
// hexadecimal text, and the parts inline. The store object owns one
// (m_flatItem); FillItemRecord fills it and ClearItemRecord resets it.
//
// A default-constructed record is in the cleared state: texts empty,
// importance 1, every other number, length, time, flag and reference 0.
// References point into the filled MessageRecord; the flat record never owns
// or follows them, so they go stale when that record is freed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "store/ItemFields.h"

// A flat member for each kind of simple field (store/ItemFields.h).
#define ITEM_FLAT_MEMBER_Text(m) CString m;
#define ITEM_FLAT_MEMBER_Narrow(m) CString m;
#define ITEM_FLAT_MEMBER_Wide(m) CString m;
#define ITEM_FLAT_MEMBER_TextNotCopied(m) CString m;
#define ITEM_FLAT_MEMBER_Time(m) std::uint64_t m = 0;
#define ITEM_FLAT_MEMBER_I32(m) std::int32_t m = 0;
#define ITEM_FLAT_MEMBER_Flag(m) std::int32_t m = 0;
#define ITEM_FLAT_MEMBER_SizedText64(m) CString m; std::uint64_t m##Length = 0;
#define ITEM_FLAT_MEMBER_SizedText32(m) CString m; std::uint32_t m##Length = 0;
#define ITEM_FLAT_MEMBER_SizedNarrow64(m) CString m; std::uint64_t m##Length = 0;
#define ITEM_FLAT_MEMBER_Hex64(m) CString m; std::uint64_t m##Length = 0;
#define ITEM_FLAT_MEMBER_Hex32(m) CString m; std::uint32_t m##Length = 0;
#define ITEM_FLAT_MEMBER_Blob64(m) const std::uint8_t* m = nullptr;
#define ITEM_FLAT_MEMBER_Buffer(m)
#define ITEM_FLAT_MEMBER(kind, m, ids, whileEmpty) ITEM_FLAT_MEMBER_##kind(m)

struct FolderCounts;
struct AttachmentRecord;
struct StoreFolderIds;
struct OneOffEntry;

// Mirror of SubjectRecord (0x0037).
struct FlatValueText {
  std::uint32_t firstValue = 0;
  std::uint32_t secondValue = 0;
  CString text;
};

// Mirror of MessageEnvelope: its simple fields (store/ItemFields.h), then the
// values with rules of their own.
struct FlatMailPart {
  ITEM_ENVELOPE_FIELDS(ITEM_FLAT_MEMBER)
  CString conversationIndexText;           // 0x0071, UTF-16 in every store
  std::uint64_t conversationIndexTextLength = 0;
  std::uint8_t hasImportance = 0;          // 0x0017 present
  std::int32_t importance = 1;             // 0x0017
  std::int32_t reservedValue = 0;          // no property fills it
  FlatValueText subject;                   // 0x0037
  std::uint8_t hasTaskStatus = 0;          // 0x8101 present
  double percentComplete = 0.0;            // 0x8102 / 0x81F6
};

// Mirror of ContactPart.
struct FlatContactPart {
  ITEM_CONTACT_FIELDS(ITEM_FLAT_MEMBER)
  std::int32_t gender = 0;                 // 0x3A4D
};

// Mirror of JournalPart.
struct FlatJournalPart {
  ITEM_JOURNAL_FIELDS(ITEM_FLAT_MEMBER)
};

// Mirror of AppointmentPart.
struct FlatAppointmentPart {
  ITEM_APPOINTMENT_FIELDS(ITEM_FLAT_MEMBER)
  std::uint8_t hasBusyStatus = 0;          // 0x8205 present
  // Recurrence (0x8216 / 0x8078):
  std::uint16_t recurrenceFrequency = 0;
  std::uint16_t reservedWord = 0;          // nothing fills it
  std::uint32_t occurrenceCount = 0;
  std::uint32_t recurrenceInterval = 0;
  std::uint32_t recurrenceEndType = 0;
  std::uint8_t everyWeekday = 0;
  std::uint8_t dayOfWeekMask = 0;
  std::uint8_t dayOrWeek = 0;
  std::uint8_t monthlyNth = 0;
  std::uint16_t patternWord = 0;
  std::uint8_t yearlyNth = 0;
};

struct FlatItemRecord {
  FlatMailPart mail;
  const FolderCounts* folderCounts = nullptr;
  FlatContactPart contact;
  const AttachmentRecord* attachments = nullptr;
  const AttachmentRecord* currentAttachment = nullptr;
  const StoreFolderIds* storeFolderIds = nullptr;
  FlatJournalPart journal;
  FlatAppointmentPart appointment;
  // Item-level fields:
  std::int32_t kind = 0;
  CString entryIdText;                     // UTF-16 in every store
  std::uint32_t entryIdTextLength = 0;
  ITEM_RECORD_FIELDS(ITEM_FLAT_MEMBER)
  const std::vector<OneOffEntry>* oneOffMembers = nullptr;
  const std::vector<CString>* multiValueStrings = nullptr;         // 0x800F / 0x807F / 0x81C8
  const std::vector<CString>* multiValueUnicodeStrings = nullptr;  // 0x853A
};

// Helpers both fillers use.
namespace flatrecord {
// Two uppercase hexadecimal digits per byte, in byte order; empty for null.
CString HexText(const std::uint8_t* bytes, std::uint64_t count);
// A FILETIME held as 8 little-endian bytes as one 64-bit value; 0 for null.
std::uint64_t FileTimeValue(const std::uint8_t* time);
// UTF-16LE text up to its first zero character, at most `maxUnits` units.
CString Utf16Text(const std::uint8_t* text, std::uint64_t maxUnits = UINT64_MAX);
}  // namespace flatrecord
