// The flat item record of an item, for both store kinds: the record's texts
// (UTF-16 in Unicode stores, 8-bit in ANSI stores, converted through the ANSI
// code page), times as 64-bit values and binary values as hexadecimal text. A
// few values have one width in every store: those use FillNarrow or FillWide.
#include <cstring>

#include "store/FlatItemRecord.h"
#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "store/Pst32Class.h"

namespace {

// A value taken as 8-bit text up to its first zero byte, in the ANSI code page.
void FillNarrow(CString& field, const std::uint8_t* bytes) {
  if (!bytes) return;
  const char* text = reinterpret_cast<const char*>(bytes);
  field = MultiByteToCString(GetAnsiCodePage(), text, std::strlen(text));
}

// A value held as terminated UTF-16 in every store.
void FillWide(CString& field, const std::uint8_t* text) {
  if (text) field = flatrecord::Utf16Text(text);
}

// A text of the record in the store's own width; an absent text leaves the field empty.
template <bool kEightBit>
void FillText(CString& field, const std::uint8_t* text) {
  if constexpr (kEightBit) {
    FillNarrow(field, text);
  } else {
    FillWide(field, text);
  }
}

template <class Length, class Size>
void FillHex(CString& field, Length& length, const std::uint8_t* bytes, Size count) {
  if (!bytes) return;
  field = flatrecord::HexText(bytes, count);
  length = static_cast<Length>(field.GetLength());
}

// The flat copy of each kind of simple field (store/ItemFields.h): `f` the flat
// part, `p` the record's part.
#define ITEM_FLAT_COPY_Text(f, p, m) FillText<kEightBit>(f.m, p.m);
#define ITEM_FLAT_COPY_Narrow(f, p, m) FillNarrow(f.m, p.m);
#define ITEM_FLAT_COPY_Wide(f, p, m) FillWide(f.m, p.m);
#define ITEM_FLAT_COPY_TextNotCopied(f, p, m)
#define ITEM_FLAT_COPY_Time(f, p, m) f.m = flatrecord::FileTimeValue(p.m);
#define ITEM_FLAT_COPY_I32(f, p, m) f.m = p.m;
#define ITEM_FLAT_COPY_Flag(f, p, m) f.m = p.m;
// A text and its length in characters.
#define ITEM_FLAT_COPY_SizedText64(f, p, m) \
  FillText<kEightBit>(f.m, p.m);            \
  f.m##Length = static_cast<decltype(f.m##Length)>(f.m.GetLength());
#define ITEM_FLAT_COPY_SizedText32(f, p, m) ITEM_FLAT_COPY_SizedText64(f, p, m)
#define ITEM_FLAT_COPY_SizedNarrow64(f, p, m) \
  FillNarrow(f.m, p.m);                       \
  f.m##Length = static_cast<decltype(f.m##Length)>(f.m.GetLength());
#define ITEM_FLAT_COPY_Hex64(f, p, m) FillHex(f.m, f.m##Length, p.m, p.m##Size);
#define ITEM_FLAT_COPY_Hex32(f, p, m) ITEM_FLAT_COPY_Hex64(f, p, m)
#define ITEM_FLAT_COPY_Blob64(f, p, m) f.m = p.m;
#define ITEM_FLAT_COPY_Buffer(f, p, m)
#define ITEM_FLAT_COPY(kind, m, ids, whileEmpty) ITEM_FLAT_COPY_##kind(flat, part, m)

template <bool kEightBit>
void FillMail(FlatMailPart& flat, const MessageEnvelope& part) {
  ITEM_ENVELOPE_FIELDS(ITEM_FLAT_COPY)
  flat.hasImportance = part.hasImportance;
  flat.importance = part.importance;
  flat.hasTaskStatus = part.hasTaskStatus;
  flat.percentComplete = part.percentComplete;
}

template <bool kEightBit>
void FillContact(FlatContactPart& flat, const ContactPart& part) {
  ITEM_CONTACT_FIELDS(ITEM_FLAT_COPY)
  flat.gender = part.gender;
}

template <bool kEightBit>
void FillJournal(FlatJournalPart& flat, const JournalPart& part) {
  ITEM_JOURNAL_FIELDS(ITEM_FLAT_COPY)
}

template <bool kEightBit>
void FillAppointment(FlatAppointmentPart& flat, const AppointmentPart& part) {
  ITEM_APPOINTMENT_FIELDS(ITEM_FLAT_COPY)
  flat.hasBusyStatus = part.hasBusyStatus;
  flat.recurrenceFrequency = part.recurrenceFrequency;
  flat.occurrenceCount = part.occurrenceCount;
  flat.recurrenceInterval = part.recurrenceInterval;
  flat.recurrenceEndType = part.recurrenceEndType;
  flat.everyWeekday = part.everyWeekday;
  flat.dayOfWeekMask = part.dayOfWeekMask;
  flat.dayOrWeek = part.dayOrWeek;
  flat.monthlyNth = part.monthlyNth;
  flat.patternWord = part.patternWord;
  flat.yearlyNth = part.yearlyNth;
}

// The record's own simple fields.
template <bool kEightBit>
void FillItem(FlatItemRecord& flat, const MessageRecord& part) {
  ITEM_RECORD_FIELDS(ITEM_FLAT_COPY)
}

template <bool kEightBit>
void FillFlatRecord(FlatItemRecord& flat, const MessageRecord* item) {
  if (item->appointment) FillAppointment<kEightBit>(flat.appointment, *item->appointment);
  if (item->contact) FillContact<kEightBit>(flat.contact, *item->contact);
  if (const MessageEnvelope* env = item->envelope) {
    FillMail<kEightBit>(flat.mail, *env);
    // Held as UTF-16 without a terminator: as many characters as half its byte length.
    if (env->conversationIndexText) {
      flat.mail.conversationIndexText = flatrecord::Utf16Text(env->conversationIndexText, env->conversationIndexTextSize / 2);
    }
    flat.mail.conversationIndexTextLength = static_cast<std::uint64_t>(flat.mail.conversationIndexText.GetLength());
    if (const SubjectRecord* subject = env->subject) {
      flat.mail.subject.firstValue = subject->firstByte;
      flat.mail.subject.secondValue = subject->secondByte;
      FillText<kEightBit>(flat.mail.subject.text, subject->text);
    }
  }
  if (item->journal) FillJournal<kEightBit>(flat.journal, *item->journal);

  flat.folderCounts = item->folderCounts;
  flat.attachments = item->attachments;
  flat.currentAttachment = item->currentAttachment;
  flat.storeFolderIds = item->storeFolderIds;
  flat.oneOffMembers = item->oneOffMembers;
  flat.multiValueStrings = item->multiValueStrings;
  flat.multiValueUnicodeStrings = item->multiValueUnicodeStrings;

  flat.kind = item->kind;
  if (item->entryIdText) flat.entryIdText = flatrecord::Utf16Text(item->entryIdText, item->entryIdTextSize / 2);
  flat.entryIdTextLength = static_cast<std::uint32_t>(flat.entryIdText.GetLength());
  FillItem<kEightBit>(flat, *item);
}

}  // namespace

int PstClass::FillItemRecord(MessageRecord* item) {
  try {
    ClearItemRecord();
    if (item && writers::HoldsAnsiTexts(*this)) FillFlatRecord<true>(m_flatItem, item);
    else if (item) FillFlatRecord<false>(m_flatItem, item);
    return 1;
  } catch (...) {
    return 0;
  }
}
