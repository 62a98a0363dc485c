// The store's flat item record: its cleared state, the shared conversions and
// the ANSI store's filler.
#include <gtest/gtest.h>

#include "store/FlatItemRecord.h"
#include "store/Pst32Class.h"
#include "tests/export/AnsiRecordSupport.h"

TEST(FlatItemRecordTest, ClearingResetsEveryPartAndSetsImportanceOne) {
  Pst32Class store;
  FlatItemRecord& flat = store.m_flatItem;
  EXPECT_EQ(flat.mail.importance, 1);  // a new store holds a cleared record
  flat.mail.body = u"text";
  flat.mail.bodyLength = 4;
  flat.mail.importance = 2;
  flat.mail.percentComplete = 0.5;
  flat.mail.subject.text = u"s";
  flat.contact.givenName = u"Ann";
  flat.journal.logDuration = 3;
  flat.appointment.yearlyNth = 4;
  flat.kind = 9;
  flat.recordKey = u"00FF";
  flat.creationTime = 7;
  int anything = 0;
  flat.folderCounts = reinterpret_cast<const FolderCounts*>(&anything);
  store.ClearItemRecord();
  EXPECT_TRUE(flat.mail.body.IsEmpty());
  EXPECT_EQ(flat.mail.bodyLength, 0u);
  EXPECT_EQ(flat.mail.importance, 1);
  EXPECT_EQ(flat.mail.percentComplete, 0.0);
  EXPECT_TRUE(flat.mail.subject.text.IsEmpty());
  EXPECT_TRUE(flat.contact.givenName.IsEmpty());
  EXPECT_EQ(flat.journal.logDuration, 0);
  EXPECT_EQ(flat.appointment.yearlyNth, 0);
  EXPECT_EQ(flat.kind, 0);
  EXPECT_TRUE(flat.recordKey.IsEmpty());
  EXPECT_EQ(flat.creationTime, 0u);
  EXPECT_EQ(flat.folderCounts, nullptr);
}

TEST(FlatItemRecordTest, HexTextGivesTwoUppercaseDigitsPerByte) {
  const std::uint8_t bytes[] = {0x00, 0x9A, 0xFF};
  EXPECT_EQ(flatrecord::HexText(bytes, 3), CString(u"009AFF"));
  EXPECT_TRUE(flatrecord::HexText(bytes, 0).IsEmpty());
  EXPECT_TRUE(flatrecord::HexText(nullptr, 5).IsEmpty());
}

TEST(FlatItemRecordTest, FileTimeIsReadLittleEndian) {
  const std::uint8_t time[8] = {0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01};
  EXPECT_EQ(flatrecord::FileTimeValue(time), 0x019DB1DED53E8000ull);
  EXPECT_EQ(flatrecord::FileTimeValue(nullptr), 0u);
}

TEST(FlatItemRecordTest, Utf16TextStopsAtZeroOrAtTheLimit) {
  const std::uint8_t text[] = {'A', 0, 'B', 0, 0, 0, 'C', 0};
  EXPECT_EQ(flatrecord::Utf16Text(text), CString(u"AB"));
  EXPECT_EQ(flatrecord::Utf16Text(text, 1), CString(u"A"));
  EXPECT_TRUE(flatrecord::Utf16Text(nullptr).IsEmpty());
}

// ---- the ANSI store's filler ----

namespace {

using ansitest::Record;
using ansitest::Text8;

}  // namespace

TEST(AnsiFlatItemFillerTest, NullItemLeavesTheRecordCleared) {
  Pst32Class store;
  store.m_flatItem.mail.body = u"old";
  EXPECT_EQ(store.FillItemRecord(nullptr), 1);
  EXPECT_TRUE(store.m_flatItem.mail.body.IsEmpty());
  EXPECT_EQ(store.m_flatItem.mail.importance, 1);
}

TEST(AnsiFlatItemFillerTest, MailPartFieldsByTheirForms) {
  ansitest::ScopedLatin1 codePage;
  Pst32Class store;
  Record item = ansitest::NewMail();
  MessageEnvelope& e = *item->envelope;
  ansitest::SetBody(e, std::string("caf\xE9\0tail", 9));  // cut at the zero byte
  e.deliveryTime = ansitest::FileTime(0x01D9A0B0C0D0E0F0ull);
  e.displayTo = Text8("Bob");
  e.senderEntryId = ansitest::Bytes("\x00\x9A\xFF", 3);
  e.senderEntryIdSize = 3;
  e.value6F04 = ansitest::Bytes("ab\0cd", 5);
  e.value6F04Size = 5;
  e.conversationIndexText = ansitest::Bytes("0\0A\0" "1\0B\0", 8);  // no terminator
  e.conversationIndexTextSize = 8;
  e.votingOptions = ansitest::Utf16(u"Yes;No");
  e.subject = new SubjectRecord();
  e.subject->firstByte = 1;
  e.subject->secondByte = 4;
  e.subject->text = Text8("Hello");
  e.percentComplete = 0.25;
  e.rtfCompressed = Text8("x");
  item->recordKey = ansitest::Bytes("\x00\x9A\xFF", 3);
  item->recordKeySize = 3;
  std::u16string entryId(48, u'A');
  item->entryIdText = ansitest::Utf16(entryId);
  item->entryIdTextSize = 96;
  item->creationTime = ansitest::FileTime(42);
  item->messageClass = Text8("IPM.Note");

  ASSERT_EQ(store.FillItemRecord(item.get()), 1);
  const FlatItemRecord& f = store.m_flatItem;
  EXPECT_EQ(f.mail.body, CString(u"caf\u00E9"));
  EXPECT_EQ(f.mail.bodyLength, 4u);
  EXPECT_EQ(f.mail.deliveryTime, 0x01D9A0B0C0D0E0F0ull);
  EXPECT_EQ(f.mail.displayTo, CString(u"Bob"));
  EXPECT_EQ(f.mail.senderEntryId, CString(u"009AFF"));
  EXPECT_EQ(f.mail.senderEntryIdLength, 6u);
  EXPECT_EQ(f.mail.value6F04, CString(u"ab"));
  EXPECT_EQ(f.mail.value6F04Length, 2u);
  EXPECT_EQ(f.mail.conversationIndexText, CString(u"0A1B"));
  EXPECT_EQ(f.mail.conversationIndexTextLength, 4u);
  EXPECT_EQ(f.mail.votingOptions, CString(u"Yes;No"));
  EXPECT_EQ(f.mail.subject.firstValue, 1u);
  EXPECT_EQ(f.mail.subject.secondValue, 4u);
  EXPECT_EQ(f.mail.subject.text, CString(u"Hello"));
  EXPECT_EQ(f.mail.percentComplete, 0.25);
  EXPECT_EQ(f.mail.rtfCompressed, e.rtfCompressed);
  EXPECT_EQ(f.mail.importance, 0);  // the item's, although the clearing set 1
  EXPECT_EQ(f.recordKey, CString(u"009AFF"));
  EXPECT_EQ(f.recordKeyLength, 6u);
  EXPECT_EQ(f.entryIdText, CString(entryId));
  EXPECT_EQ(f.entryIdTextLength, 48u);
  EXPECT_EQ(f.creationTime, 42u);
  EXPECT_EQ(f.messageClass, CString(u"IPM.Note"));
  EXPECT_EQ(f.kind, itemkind::kMail);
  EXPECT_TRUE(f.contact.givenName.IsEmpty());
  EXPECT_EQ(f.appointment.endTime, 0u);
}

TEST(AnsiFlatItemFillerTest, ContactAfterMailKeepsNothingOfTheMail) {
  Pst32Class store;
  Record mail = ansitest::NewMail();
  ansitest::SetBody(*mail->envelope, "mail body");
  mail->envelope->importance = 2;
  ASSERT_EQ(store.FillItemRecord(mail.get()), 1);

  Record contact(new MessageRecord());
  contact->kind = itemkind::kContact;
  contact->contact = new ContactPart();
  contact->contact->givenName = Text8("Ann");
  contact->contact->birthday = ansitest::FileTime(7);
  contact->contact->email1EntryId = ansitest::Bytes("\x01\xAB", 2);
  contact->contact->email1EntryIdSize = 2;
  contact->appointment = new AppointmentPart();
  contact->appointment->startTimeZoneKey = ansitest::Utf16(u"W. Europe Standard Time");
  contact->appointment->recurrenceFrequency = 12;
  contact->journal = new JournalPart();
  contact->journal->logType = Text8("Phone call");
  ASSERT_EQ(store.FillItemRecord(contact.get()), 1);
  const FlatItemRecord& f = store.m_flatItem;
  EXPECT_TRUE(f.mail.body.IsEmpty());
  EXPECT_EQ(f.mail.bodyLength, 0u);
  EXPECT_EQ(f.mail.importance, 1);  // no mail part: the cleared value
  EXPECT_EQ(f.contact.givenName, CString(u"Ann"));
  EXPECT_EQ(f.contact.birthday, 7u);
  EXPECT_EQ(f.contact.email1EntryId, CString(u"01AB"));
  EXPECT_EQ(f.contact.email1EntryIdLength, 4u);
  EXPECT_EQ(f.appointment.startTimeZoneKey, CString(u"W. Europe Standard Time"));
  EXPECT_EQ(f.appointment.recurrenceFrequency, 12);
  EXPECT_EQ(f.journal.logType, CString(u"Phone call"));
}

TEST(AnsiFlatItemFillerTest, StoreObjectOfAnAnsiStoreFillsFromEightBitText) {
  ansitest::ScopedLatin1 codePage;
  const std::unique_ptr<PstClass> store = std::make_unique<Pst32Class>();
  Record item = ansitest::NewMail();
  item->envelope->displayTo = Text8("J\xFCrgen");
  ASSERT_EQ(store->FillItemRecord(item.get()), 1);
  EXPECT_EQ(store->m_flatItem.mail.displayTo, CString(u"J\u00FCrgen"));
}
