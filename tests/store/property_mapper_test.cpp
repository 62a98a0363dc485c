// Mapping property rows into message records, on hand-made rows: item kinds,
// parts, copy rules, the subject's prefix, attachments, recurrence, voting
// options, one-off entries and multi-valued strings.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/CodePage.h"
#include "tests/fixtures/MessageBuilder.h"
#include "tests/store/MessageTestSupport.h"

using namespace msgtest;

namespace {

// Each test runs twice, with false for a Unicode store and true for an ANSI one. SetUp builds a
// fresh store every time, so a named-property list given by NameOneProperty never carries over
// into another test.
class PropertyMapperTest : public ::testing::TestWithParam<bool> {
 protected:
  // m_ansi has to be set before anything else, because Stored, TextType, Read and NameOneProperty
  // all branch on it.
  void SetUp() override {
    m_ansi = GetParam();
    m_store = NewStore(m_ansi);
  }
  // A stored text of the store's width.
  Bytes Stored(std::u16string_view text) const {
    // Unicode stores get UTF-16LE. ANSI stores keep only the low byte of each code unit, so for
    // example u"é" becomes the single byte 0xE9. Characters above U+00FF therefore can't be
    // written correctly for the ANSI run.
    if (!m_ansi) return fixtures::Utf16Le(text);
    Bytes out;
    for (char16_t c : text) out.push_back(static_cast<std::uint8_t>(c));
    return out;
  }
  // Uses the 8-bit string property type for ANSI stores and the UTF-16 one for Unicode stores,
  // matching the bytes that Stored produces.
  std::uint32_t TextType() const { return m_ansi ? 0x001E : 0x001F; }
  // Reverses Stored. Each ANSI byte goes through uint8_t before it widens to char16_t, so bytes
  // above 0x7F come back as U+0080..U+00FF instead of being sign-extended.
  std::u16string Read(const std::uint8_t* p) const {
    if (!m_ansi) return Utf16(p);
    std::u16string s;
    for (const std::string n = Narrow(p); char c : n) s += static_cast<char16_t>(static_cast<std::uint8_t>(c));
    return s;
  }
  // Checks the return with EXPECT rather than ASSERT, so a failed mapping is reported but the
  // record still comes back for the caller's own checks.
  Record Map(RowList& rows) {
    Record record = NewRecord();
    EXPECT_EQ(m_store->MapPropertiesToMessage(rows.get(), record.get()), 0);
    return record;
  }
  // Gives the store a named-property list of one entry.
  void NameOneProperty() {
    // A single 8-byte entry: the 32-bit value 0x8233 first, the 16-bit value 6 at byte 4, and the
    // rest zero. NamedListDecidesWhatThreeIdsMean needs only that such a list exists.
    Bytes entries(8, 0);
    PutLe32(entries.data(), 0x8233);
    PutLe16(entries.data() + 4, 6);
    // No string data is passed, only the entry table. The ASSERT_NE below ends just this helper
    // when it fails, not the test that called it.
    m_store->m_namedProperties->head =
        ltp::BuildNamedPropertyList(entries.data(), entries.size(), nullptr, 0, m_ansi);
    ASSERT_NE(m_store->m_namedProperties->head, nullptr);
  }

  bool m_ansi = false;
  std::unique_ptr<PstClass> m_store;
};

// Gives readable instance names, e.g. BothStores/PropertyMapperTest.ValueRules/Ansi instead of /1.
std::string StoreName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ansi" : "Unicode"; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothStores, PropertyMapperTest, ::testing::Bool(), StoreName);

// A null record is the only input that returns -1. Null or empty rows return 0 and leave every
// part and the class null, so no part is created until some property asks for it.
TEST_P(PropertyMapperTest, NullRecordAndEmptyRows) {
  RowList rows;
  EXPECT_EQ(m_store->MapPropertiesToMessage(rows.get(), nullptr), -1);
  Record record = NewRecord();
  EXPECT_EQ(m_store->MapPropertiesToMessage(nullptr, record.get()), 0);
  EXPECT_EQ(m_store->MapPropertiesToMessage(rows.get(), record.get()), 0);
  EXPECT_EQ(record->envelope, nullptr);
  EXPECT_EQ(record->contact, nullptr);
  EXPECT_EQ(record->kind, 0);
  EXPECT_EQ(record->messageClass, nullptr);
}

TEST_P(PropertyMapperTest, ItemKindFromTheFirstMessageClass) {
  const struct {
    std::u16string cls;
    std::int32_t kind;
  } cases[] = {
      {u"IPM.Note", 1},
      {u"ipm.note", 1},
      {u"IPM.Note.SMIME", 13},
      {u"IPM.Appointment", 8},
      {u"ipm.appointment.occurrence", 8},
      {u"REPORT.IPM.Note.NDR", 14},
      {u"IPM.StickyNote", 11},
      {u"IPM.Contact", 9},
      {u"IPM.Activity", 10},
      {u"IPM.Task", 12},
      {u"IPM.TaskRequest", 12},
      {u"IPM.DistList", 13},
      {u"IPM.Post", 13},
      // A class that ends inside a literal is no match: empty and short classes
      // are other items, not sticky notes.
      {u"", 13},
      {u"IPM", 13},
      {u"IPM.", 13},
      {u"IPM.Sticky", 13},
  };
  // Each case maps one 0x001A row. messageClass keeps the stored text exactly as it was, case
  // included, whatever kind was chosen.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CString(c.cls).ToUtf8()));
    RowList rows;
    rows.Add(0x001A, TextType(), Stored(c.cls));
    Record record = Map(rows);
    EXPECT_EQ(record->kind, c.kind);
    EXPECT_EQ(Read(record->messageClass), c.cls);
  }
}

// A second 0x001A row changes neither the kind nor the class: the contact kind 9 from the first
// row stays.
TEST_P(PropertyMapperTest, OnlyTheFirstMessageClassCounts) {
  RowList rows;
  rows.Add(0x001A, TextType(), Stored(u"IPM.Contact")).Add(0x001A, TextType(), Stored(u"IPM.Note"));
  Record record = Map(rows);
  EXPECT_EQ(record->kind, 9);
  EXPECT_EQ(Read(record->messageClass), u"IPM.Contact");
}

// Unlike the IPM classes, 0x3613 compares exactly: lower case and a cut name both fall to 13.
// IPF.Journal gives 10, the same kind that IPM.Activity gives.
TEST_P(PropertyMapperTest, ContainerClassComparesExactly) {
  const struct {
    std::u16string cls;
    std::int32_t kind;
  } cases[] = {{u"IPF.Contact", 9}, {u"IPF.Note", 1}, {u"IPF.Appointment", 8}, {u"IPF.Journal", 10},
               {u"IPF.StickyNote", 11}, {u"IPF.Task", 12}, {u"ipf.note", 13}, {u"IPF.Not", 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CString(c.cls).ToUtf8()));
    RowList rows;
    rows.Add(0x3613, TextType(), Stored(c.cls));
    EXPECT_EQ(Map(rows)->kind, c.kind);
  }
}

// Without a named list, a 0x820E time row creates the envelope and fills taskRole. Once the list
// exists, the same id becomes the appointment's end time and 0x8209 becomes its workspace URL, and
// no envelope is created at all.
TEST_P(PropertyMapperTest, NamedListDecidesWhatThreeIdsMean) {
  const Bytes time = fixtures::Le64Bytes(0x01D2000000000000ULL);
  {
    RowList rows;
    rows.Add(0x820E, 0x0040, time);
    Record record = Map(rows);
    ASSERT_NE(record->envelope, nullptr);
    EXPECT_NE(record->envelope->taskRole, nullptr);
    EXPECT_EQ(record->appointment, nullptr);
  }
  // This has to run before Map, because the mapper consults m_namedProperties when it maps, not
  // when the rows are built.
  NameOneProperty();
  RowList rows;
  rows.Add(0x820E, 0x0040, time).Add(0x8209, TextType(), Stored(u"url"));
  Record record = Map(rows);
  EXPECT_EQ(record->envelope, nullptr);
  ASSERT_NE(record->appointment, nullptr);
  ASSERT_NE(record->appointment->endTime, nullptr);
  EXPECT_EQ(GetLe64(record->appointment->endTime), 0x01D2000000000000ULL);
  EXPECT_EQ(Read(record->appointment->meetingWorkspaceUrl), u"url");
}

// 0x8084 overwrites email1OriginalDisplayName in either order, while 0x8019 only fills it while it
// is still empty. So "new" wins both times.
TEST_P(PropertyMapperTest, WhileEmptyIdsFillOnlyAnEmptyField) {
  RowList first;
  first.Add(0x8019, TextType(), Stored(u"old")).Add(0x8084, TextType(), Stored(u"new"));
  EXPECT_EQ(Read(Map(first)->contact->email1OriginalDisplayName), u"new");
  RowList second;
  second.Add(0x8084, TextType(), Stored(u"new")).Add(0x8019, TextType(), Stored(u"old"));
  EXPECT_EQ(Read(Map(second)->contact->email1OriginalDisplayName), u"new");
}

// The raw-id fallbacks of the e-mail fields fill them only as raw ids; a named
// property the store's map resolves to the same number is another property.
TEST_P(PropertyMapperTest, EmailFallbacksNeverBeatNamedProperties) {
  // numericName is set on the row after it is added, so the mapper can tell a raw id from one that
  // came out of the store's map.
  struct Value {
    std::uint32_t id;
    const char16_t* text;
    bool numericName;  // the id came from the store's name-to-id map
  };
  // A pointer to member lets one loop check the address, type and display-name fields of all three
  // e-mail slots.
  struct Case {
    const char* what;
    std::vector<Value> values;
    std::uint8_t* ContactPart::*field;
    const char16_t* expected;  // null: the field stays empty
  };
  std::uint8_t* ContactPart::*const email1 = &ContactPart::email1Address;
  // Raw fallbacks are 0x8028 and 0x8049 for address 1, 0x8027 for address 2 and 0x8026 for address
  // 3. The named addresses 0x8083, 0x8093 and 0x80A3 win in either order, and an earlier 0x3003
  // tag also beats a later raw fallback.
  const Case cases[] = {
      {"raw fallback alone", {{0x8028, u"raw", false}}, email1, u"raw"},
      {"raw fallbacks: the last wins", {{0x8028, u"a", false}, {0x8049, u"b", false}}, email1, u"b"},
      {"resolved 0x8028 is another property", {{0x8028, u"list", true}}, email1, nullptr},
      {"resolved 0x8049 after the address", {{0x8083, u"me@x", true}, {0x8049, u"Japan", true}}, email1, u"me@x"},
      {"raw fallback after the address", {{0x8083, u"me@x", true}, {0x8028, u"raw", false}}, email1, u"me@x"},
      {"raw fallback before the address", {{0x8049, u"raw", false}, {0x8083, u"me@x", true}}, email1, u"me@x"},
      {"tag 0x3003 before a fallback", {{0x3003, u"tag@x", false}, {0x8028, u"raw", false}}, email1, u"tag@x"},
      {"e-mail 2", {{0x8093, u"two@x", true}, {0x8027, u"raw", false}}, &ContactPart::email2Address, u"two@x"},
      {"e-mail 2 resolved 0x8027", {{0x8027, u"ids", true}}, &ContactPart::email2Address, nullptr},
      {"e-mail 2 raw 0x8027", {{0x8027, u"raw", false}}, &ContactPart::email2Address, u"raw"},
      {"e-mail 3", {{0x80A3, u"three@x", true}, {0x8026, u"raw", false}}, &ContactPart::email3Address, u"three@x"},
      {"e-mail 3 resolved 0x8026", {{0x8026, u"ids", true}}, &ContactPart::email3Address, nullptr},
      {"e-mail 3 raw 0x8026", {{0x8026, u"raw", false}}, &ContactPart::email3Address, u"raw"},
      {"type resolved 0x8018", {{0x8018, u"other", true}}, &ContactPart::email1AddressType, nullptr},
      {"type raw 0x8018", {{0x8018, u"SMTP", false}}, &ContactPart::email1AddressType, u"SMTP"},
      {"display name resolved 0x8019", {{0x8019, u"other", true}}, &ContactPart::email1OriginalDisplayName, nullptr},
      {"display name raw 0x8019", {{0x8019, u"Ann", false}}, &ContactPart::email1OriginalDisplayName, u"Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RowList rows;
    for (const Value& v : c.values) {
      rows.Add(v.id, TextType(), Stored(v.text));
      // Last() points at the row just added, so the flag lands on that row and no other.
      rows.Last()->numericName = v.numericName;
    }
    Record record = Map(rows);
    // A missing contact part counts as an empty field, so the null-expected cases pass whether or
    // not a part was created.
    const std::uint8_t* field = record->contact ? record->contact->*c.field : nullptr;
    if (!c.expected) {
      EXPECT_EQ(field, nullptr);
    } else {
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(Read(field), c.expected);
    }
  }
}

// 0x3FDE alone creates the envelope and nothing else. In the second row list, a data-less 0x3A12
// row is enough to create the envelope.
TEST_P(PropertyMapperTest, PartsAreCreatedByTheirFirstProperty) {
  RowList rows;
  rows.Add32(0x3FDE, 65001);
  Record record = Map(rows);
  ASSERT_NE(record->envelope, nullptr);
  EXPECT_EQ(record->envelope->internetCodePage, 65001);
  EXPECT_EQ(record->contact, nullptr);

  RowList marker;
  marker.AddNoData(0x3A12, 0x0102).AddNoData(0x002E, 0x0003);
  Record onlyEnvelope = Map(marker);
  EXPECT_NE(onlyEnvelope->envelope, nullptr);

  RowList sensitivity;
  sensitivity.AddNoData(0x002E, 0x0003);
  EXPECT_EQ(Map(sensitivity)->envelope, nullptr);  // without bytes 0x002E creates nothing
}

// Each row checks one copy or conversion rule. The checks below trace how each stored value
// arrives in the record.
TEST_P(PropertyMapperTest, ValueRules) {
  Bytes key(20);
  // Key byte i holds i, so the record key's contents show which offset the copy started at.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
  Bytes companies = fixtures::MultiValue({Stored(u"Acme")});
  Bytes storeIds(30, 0x5A);
  double percent = 0.75;
  Bytes percentBytes(8);
  // The double's raw 8 bytes are stored as the value, so percentComplete must read back as exactly
  // 0.75.
  std::memcpy(percentBytes.data(), &percent, 8);
  RowList rows;
  rows.Add(0x65E3, 0x0102, key)
      .Add(0x8539, 0x101F, companies)
      .Add(0x7C07, 0x0102, storeIds)
      .Add32(0x0002, 0x00010000)  // first 16 bits 0: -1
      .Add32(0x360A, 0x00010000)  // first 32 bits not 0: 1
      .Add32(0x3A4D, 0x00020001)
      .Add(0x8102, 0x0005, percentBytes)
      .Add32(0x0063, 2)
      .Add32(0x0017, 2)
      .Add32(0x8205, 3);
  Record record = Map(rows);
  ASSERT_NE(record->recordKey, nullptr);
  // The record key takes 16 of the 20 bytes, starting at the second: recordKey[0] is key[1] = 1
  // and recordKey[15] is key[16] = 16, followed by a zero byte.
  EXPECT_EQ(record->recordKeySize, 16u);
  EXPECT_EQ(record->recordKey[0], 1);
  EXPECT_EQ(record->recordKey[15], 16);
  EXPECT_EQ(record->recordKey[16], 0);
  EXPECT_EQ(Read(record->companies), u"Acme");
  ASSERT_NE(record->storeFolderIds, nullptr);
  // 30 bytes of 0x5A were given, and byte 23 arriving shows at least 24 of them were copied into
  // the folder-id part.
  EXPECT_EQ(record->storeFolderIds->value7C07[23], 0x5A);
  EXPECT_EQ(record->envelope->alternateRecipientAllowed, -1);
  EXPECT_EQ(record->folderCounts->hasSubfolders, 1);
  // 0x00020001 gives gender 1, so only the low 16 bits are kept.
  EXPECT_EQ(record->contact->gender, 1u);
  EXPECT_DOUBLE_EQ(record->envelope->percentComplete, 0.75);
  // The stored 2 is recorded as 1. Importance and busy status instead keep their values and set
  // their has-flags to 1.
  EXPECT_EQ(record->responseRequested, 1);
  EXPECT_EQ(record->envelope->hasImportance, 1);
  EXPECT_EQ(record->envelope->importance, 2);
  EXPECT_EQ(record->appointment->hasBusyStatus, 1);
  EXPECT_EQ(record->appointment->busyStatus, 3);
}

// bodySize excludes the two zero bytes added after the copy, so "Hello body" gives 20 bytes in
// Unicode and 10 in ANSI, with zeros at both following offsets. A data-less 0x1013 still gets a
// buffer, with size 0.
TEST_P(PropertyMapperTest, CopiesCarryTwoZeroBytesAndTheirSize) {
  const Bytes body = Stored(u"Hello body");
  RowList rows;
  rows.Add(0x1000, TextType(), body).Add(0x1009, 0x0102, Bytes{1, 2, 3}).AddNoData(0x1013, 0x0102);
  Record record = Map(rows);
  const MessageEnvelope& e = *record->envelope;
  EXPECT_EQ(e.bodySize, body.size());
  EXPECT_EQ(e.body[body.size()], 0);
  EXPECT_EQ(e.body[body.size() + 1], 0);
  EXPECT_EQ(Read(e.body), u"Hello body");
  EXPECT_EQ(e.rtfCompressedSize, 3u);
  ASSERT_NE(e.html, nullptr);  // a value without bytes: two zero bytes
  EXPECT_EQ(e.htmlSize, 0u);
  EXPECT_EQ(e.html[0], 0);
}

// A time value is read as eight bytes, so a shorter one is not kept.
TEST_P(PropertyMapperTest, ShortTimesAreNotKept) {
  RowList rows;
  rows.Add(0x3007, 0x0040, Bytes{1, 2, 3}).Add(0x0E06, 0x0040, Bytes{1, 2, 3, 4, 5, 6, 7}).Add(0x3008, 0x0040,
                                                                                         fixtures::Le64Bytes(42));
  Record record = Map(rows);
  EXPECT_EQ(record->creationTime, nullptr);
  // The envelope exists even though the 7-byte 0x0E06 was dropped, and no other row here could
  // have created it.
  ASSERT_NE(record->envelope, nullptr);
  EXPECT_EQ(record->envelope->deliveryTime, nullptr);
  ASSERT_NE(record->lastModificationTime, nullptr);
  EXPECT_EQ(GetLe64(record->lastModificationTime), 42u);
}

// The row pointers are held across later Adds and the Map call. An unknown id has its data freed
// and nulled but its size of 2 kept, while 0x3A01 is left untouched.
TEST_P(PropertyMapperTest, OtherIdsLoseTheirBytesPassedOverIdsKeepThem) {
  RowList rows;
  rows.Add(0x1234, 0x0102, Bytes{1, 2});
  PropertyValue* other = rows.Last();
  rows.Add(0x3A01, 0x0102, Bytes{3, 4});
  PropertyValue* passed = rows.Last();
  Map(rows);
  EXPECT_EQ(other->data, nullptr);
  EXPECT_EQ(other->size, 2u);
  ASSERT_NE(passed->data, nullptr);
  EXPECT_EQ(passed->data[0], 3);
}

// Each case gives the stored value, the expected text and the expected firstByte. A marker (0x01
// followed by a length unit) is stripped and recorded in firstByte.
TEST_P(PropertyMapperTest, SubjectPrefixMarker) {
  struct Case {
    Bytes value;
    std::u16string text;
    std::uint32_t first;
  };
  std::vector<Case> cases;
  if (m_ansi) {
    cases = {
        {Bytes{0x01, 0x04, 'R', 'E', ':', ' ', 'H', 'i'}, u"RE: Hi", 0x01},
        {Stored(u"Hello"), u"Hello", 0},
        // A subject that starts with an accented capital (8-bit 0xC9) stays whole.
        {Bytes{0xC9, 'm', 'i', 'l', 'e'}, u"\u00C9mile", 0},
    };
  } else {
    // U+0401 is stored as the bytes 0x01 0x04, the same bytes as the ANSI marker. It stays whole,
    // which shows the Unicode check reads whole 16-bit units.
    cases = {
        {fixtures::Utf16Le(std::u16string(u"\u0001\u0004RE: Hello")), u"RE: Hello", 0x01},
        {Stored(u"Hello"), u"Hello", 0},
        // Subjects that start with a character other than 0x0001 stay whole,
        // also those whose first byte is 0x01 (U+0401, U+4E01).
        {Stored(u"\u041F\u0440\u0438\u0432\u0435\u0442"), u"\u041F\u0440\u0438\u0432\u0435\u0442", 0},
        {Stored(u"\u4F60\u597D world"), u"\u4F60\u597D world", 0},
        {Stored(u"\u00C9mile"), u"\u00C9mile", 0},
        {Stored(u"\u0401\u0436"), u"\u0401\u0436", 0},
        {Stored(u"\u4E01\u4E00"), u"\u4E01\u4E00", 0},
    };
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    RowList rows;
    rows.Add(0x0037, TextType(), c.value);
    Record record = Map(rows);
    ASSERT_NE(record->envelope->subject, nullptr);
    EXPECT_EQ(record->envelope->subject->firstByte, c.first);
    // ANSI subject text is widened byte by byte, the same way Read does it, so 0xC9 compares equal
    // to U+00C9.
    if (m_ansi) {
      const std::string n = Narrow(record->envelope->subject->text);
      std::u16string s;
      for (char ch : n) s += static_cast<char16_t>(static_cast<std::uint8_t>(ch));
      EXPECT_EQ(s, c.text);
    } else {
      EXPECT_EQ(Utf16(record->envelope->subject->text), c.text);
    }
  }
  // A later empty 0x0037 row replaces the earlier "x", leaving no subject at all.
  RowList empty;
  empty.Add(0x0037, TextType(), Stored(u"x")).Add(0x0037, TextType(), Bytes{});
  EXPECT_EQ(Map(empty)->envelope->subject, nullptr);
}

// Three records are pushed at the front and currentAttachment starts at the head. Each NewRow
// moves to the next record, so rows fill records in list order.
TEST_P(PropertyMapperTest, AttachmentRowsFillRecordsInTurn) {
  Record record = NewRecord();
  for (int i = 0; i < 3; ++i) {
    auto* a = new AttachmentRecord();
    a->next = record->attachments;
    record->attachments = a;
  }
  record->currentAttachment = record->attachments;
  RowList rows;
  // 0x3001 comes after 0x3707 has already filled the long file name, so it is not taken. 0x67F2
  // gives the subnode id.
  rows.Add32(0x0E20, 100).Add(0x3707, TextType(), Stored(u"a.txt")).Add(0x3001, TextType(), Stored(u"not taken"));
  rows.Add32(0x67F2, 0x8025);
  // In this row the display name fills the still-empty long file name, and 0x3705 gives the attach
  // method 5.
  rows.NewRow().Add32(0x0E20, 200).Add(0x3001, TextType(), Stored(u"display")).Add32(0x3705, 5);
  // The 32-bit 0xFFFFFFFF sign-extends to all ones in the 64-bit dataSize.
  rows.NewRow().Add32(0x0E20, 0xFFFFFFFF).Add(0x3707, TextType(), Stored(u"c.txt"));
  // With only three records this fourth row has nowhere to go, so it is dropped and the list is
  // not extended.
  rows.NewRow().Add32(0x0E20, 400).Add(0x3707, TextType(), Stored(u"d.txt"));
  ASSERT_EQ(m_store->MapPropertiesToMessage(rows.get(), record.get()), 0);
  const AttachmentRecord* a = record->attachments;
  EXPECT_EQ(a->dataSize, 100u);
  EXPECT_EQ(Utf16(a->longFileName), u"a.txt");
  EXPECT_EQ(a->subnodeId, 0x8025u);
  a = a->next;
  EXPECT_EQ(a->dataSize, 200u);
  EXPECT_EQ(a->attachMethod, 5);
  EXPECT_EQ(Utf16(a->longFileName), u"display");  // the display name fills an empty file name
  a = a->next;
  EXPECT_EQ(a->dataSize, ~std::uint64_t{0});  // sign-extended
  EXPECT_EQ(Utf16(a->longFileName), u"c.txt");
  EXPECT_EQ(a->next, nullptr);  // the fourth row had no record left
}

TEST_P(PropertyMapperTest, AttachmentTextsAndDataByStore) {
  // Code page 1252 makes the ANSI byte 0xE9 convert to U+00E9, so fileName compares the same in
  // both runs.
  SetAnsiCodePage(1252);
  Record record = NewRecord();
  record->attachments = record->currentAttachment = new AttachmentRecord();
  RowList rows;
  rows.Add(0x3704, TextType(), m_ansi ? Bytes{'r', 0xE9, 's', '.', 't', 'x', 't'} : Stored(u"r\u00E9s.txt"))
      .Add(0x3701, 0x0102, Bytes{'a', 0, 0x81, 0xFF, 0})
      .AddNoData(0x3701, 0x803F);
  ASSERT_EQ(m_store->MapPropertiesToMessage(rows.get(), record.get()), 0);
  const AttachmentRecord& a = *record->attachments;
  EXPECT_EQ(Utf16(a.fileName), u"r\u00E9s.txt");  // UTF-16 in both stores
  // Inline data keeps its stored bytes in both stores, zero bytes and all.
  EXPECT_EQ(a.dataSize, 5u);
  EXPECT_EQ(a.dataLength, 5u);
  // Reads seven bytes: the five stored ones, zeros included, then two zero bytes added after them.
  EXPECT_EQ(Bytes(a.data, a.data + 7), (Bytes{'a', 0, 0x81, 0xFF, 0, 0, 0}));
  EXPECT_EQ(a.subnodeId, 0x803Fu);
}

// The size row comes after the data and claims 1,000,000. dataSize takes that claim, while
// dataLength keeps the 4 bytes actually held, so readers of data must bound themselves by
// dataLength.
TEST_P(PropertyMapperTest, InlineDataKeepsItsOwnLengthWhenTheSizeClaimsMore) {
  // A damaged table row whose size property follows the data and claims more.
  Record record = NewRecord();
  record->attachments = record->currentAttachment = new AttachmentRecord();
  RowList rows;
  rows.Add(0x3701, 0x0102, Bytes{'a', 'b', 'c', 'd'}).Add32(0x0E20, 1000000);
  ASSERT_EQ(m_store->MapPropertiesToMessage(rows.get(), record.get()), 0);
  EXPECT_EQ(record->attachments->dataSize, 1000000u);
  EXPECT_EQ(record->attachments->dataLength, 4u);
}

// 22 bytes become 44 hex characters, which is 88 bytes of UTF-16. The last byte is 0xA0 + 21 =
// 0xB5, at character 42, byte 84.
TEST_P(PropertyMapperTest, ConversationIndexAsHexText) {
  Bytes index(22);
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<std::uint8_t>(0xA0 + i);
  RowList rows;
  rows.Add(0x0071, 0x0102, index);
  Record record = Map(rows);
  EXPECT_EQ(record->envelope->conversationIndexTextSize, 88u);
  EXPECT_EQ(Utf16(record->envelope->conversationIndexText, 8), u"A0A1");
  EXPECT_EQ(Utf16(record->envelope->conversationIndexText + 84, 4), u"B5");
}

// Byte 6 holds the key's length in characters (3), so only "CET" of "CETx" is read. The end copy
// is 14 bytes: 2 × 3 = 6 is not below 14 − 8 = 6, so it is rejected, while 16 bytes pass because 6
// < 8.
TEST_P(PropertyMapperTest, TimeZoneKeyName) {
  Bytes definition(8, 0);
  definition[6] = 3;
  const Bytes key = fixtures::Utf16Le(u"CETx");
  definition.insert(definition.end(), key.begin(), key.end());
  RowList rows;
  rows.Add(0x825E, 0x0102, definition).Add(0x825F, 0x0102, Bytes(definition.begin(), definition.begin() + 14));
  Record record = Map(rows);
  EXPECT_EQ(Utf16(record->appointment->startTimeZoneKey), u"CET");
  EXPECT_EQ(record->appointment->endTimeZoneKey, nullptr);  // 2c not below size - 8
}

namespace {

// Builds a zeroed blob with the frequency word at byte 4 and the pattern type at byte 6. Callers
// fill the remaining fields at their offsets.
Bytes RecurrenceBlob(std::size_t size, std::uint16_t frequency, std::uint16_t patternType) {
  Bytes b(size, 0);
  PutLe16(b.data() + 4, frequency);
  PutLe16(b.data() + 6, patternType);
  return b;
}

}  // namespace

// Daily: frequency 0x200A keeps its low byte 10, the end byte 0x22 becomes 0x2022, and the count
// comes from byte 26. A 46-byte cut leaves no appointment part at all.
TEST_P(PropertyMapperTest, RecurrencePatterns) {
  {
    Bytes daily = RecurrenceBlob(50, 0x200A, 0);
    PutLe32(daily.data() + 14, 2880);
    daily[22] = 0x22;
    PutLe16(daily.data() + 26, 5);
    RowList rows;
    rows.Add(0x8216, 0x0102, daily);
    const Record record = Map(rows);
    const AppointmentPart& a = *record->appointment;
    EXPECT_EQ(a.recurrenceFrequency, 10);
    EXPECT_EQ(a.recurrenceInterval, 2u);
    EXPECT_EQ(a.recurrenceEndType, 0x2022u);
    EXPECT_EQ(a.occurrenceCount, 5u);

    RowList cut;
    cut.Add(0x8216, 0x0102, Bytes(daily.begin(), daily.begin() + 46));
    EXPECT_EQ(Map(cut)->appointment, nullptr);
  }
  {
    // A series that ends by a date is recorded as one that ends after its stored
    // number of occurrences.
    Bytes weekly = RecurrenceBlob(60, 0x200B, 1);
    weekly[14] = 1;
    weekly[22] = 0x14;
    weekly[26] = 0x21;
    PutLe16(weekly.data() + 30, 12);
    RowList rows;
    rows.Add(0x8078, 0x0102, weekly);
    const Record record = Map(rows);
    const AppointmentPart& a = *record->appointment;
    EXPECT_EQ(a.recurrenceFrequency, 11);
    EXPECT_EQ(a.dayOfWeekMask, 0x14);
    EXPECT_EQ(a.recurrenceEndType, 0x2022u);
    EXPECT_EQ(a.occurrenceCount, 12u);
  }
  {
    Bytes monthly = RecurrenceBlob(60, 0x200C, 3);
    monthly[14] = 2;
    monthly[22] = 0x02;
    monthly[26] = 4;
    monthly[30] = 0x23;
    RowList rows;
    rows.Add(0x8216, 0x0102, monthly);
    const Record record = Map(rows);
    const AppointmentPart& a = *record->appointment;
    EXPECT_EQ(a.monthlyNth, 1);
    EXPECT_EQ(a.dayOrWeek, 4);
    EXPECT_EQ(a.recurrenceInterval, 2u);
    EXPECT_EQ(a.recurrenceEndType, 0x2023u);
  }
  {
    // Yearly pattern type 2 also reads the word at byte 10 into patternWord and byte 22 into
    // dayOrWeek.
    Bytes yearly = RecurrenceBlob(60, 0x200D, 2);
    PutLe16(yearly.data() + 10, 0x1234);
    yearly[22] = 17;
    yearly[26] = 0x22;
    PutLe16(yearly.data() + 30, 3);
    RowList rows;
    rows.Add(0x8216, 0x0102, yearly);
    const Record record = Map(rows);
    const AppointmentPart& a = *record->appointment;
    EXPECT_EQ(a.dayOrWeek, 17);
    EXPECT_EQ(a.patternWord, 0x1234);
    EXPECT_EQ(a.occurrenceCount, 3u);
  }
}

TEST_P(PropertyMapperTest, VotingOptionsFollowReplyToFolder) {
  // Twelve bytes of header come before the names. Each name is a length byte followed by UTF-16,
  // and each verb's name appears twice.
  Bytes verbs = {0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
  verbs.insert(verbs.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  verbs.insert(verbs.end(), {0x04, 0x01});
  for (const char16_t* name : {u"Reply", u"Reply", u"Reply to All", u"Reply to All", u"Forward", u"Forward",
                               u"Reply to Folder", u"Reply to Folder", u"Yes", u"Yes", u"No", u"No"}) {
    const std::u16string s(name);
    verbs.push_back(static_cast<std::uint8_t>(s.size()));
    const Bytes text = fixtures::Utf16Le(s);
    verbs.insert(verbs.end(), text.begin(), text.end());
  }
  // Only the names after "Reply to Folder" are kept, each verb once, joined with commas.
  EXPECT_EQ(m_store->ParseReplyFolderList(verbs.data(), static_cast<std::uint32_t>(verbs.size())), CString("Yes,No"));
  // A name that runs past the value's end is read only as far as the value goes.
  Bytes cut(verbs.begin(), verbs.end() - 3);
  EXPECT_EQ(m_store->ParseReplyFolderList(cut.data(), static_cast<std::uint32_t>(cut.size())), CString("Yes"));

  RowList rows;
  rows.Add(0x8520, 0x0102, verbs);
  // Mapping 0x8520 runs the same parse and stores the result in votingOptions.
  EXPECT_EQ(Utf16(Map(rows)->envelope->votingOptions), u"Yes,No");
}

TEST_P(PropertyMapperTest, MultiValuedStringsStayInsideTheValue) {
  const Bytes good = fixtures::MultiValue({Stored(u"one"), Stored(u"two"), Stored(u"three")});
  // ParseMultiValueString follows the store's width, which is why its strings are built with
  // Stored. ParseMultiValueUnicode below always reads UTF-16.
  const std::vector<CString>* strings = m_store->ParseMultiValueString(good.data(), static_cast<std::uint32_t>(good.size()));
  ASSERT_EQ(strings->size(), 3u);
  EXPECT_EQ((*strings)[2], CString("three"));

  Bytes hugeCount = good;
  PutLe32(hugeCount.data(), 0x40000000);  // the offset table would run far past the value
  EXPECT_TRUE(m_store->ParseMultiValueString(hugeCount.data(), static_cast<std::uint32_t>(hugeCount.size()))->empty());

  Bytes farOffset = good;
  PutLe32(farOffset.data() + 4, 0x7FFFFFF0);  // the first string starts beyond the value
  strings = m_store->ParseMultiValueString(farOffset.data(), static_cast<std::uint32_t>(farOffset.size()));
  EXPECT_TRUE(strings->empty());  // its end lies before its start: the list ends

  Bytes intoTable = good;
  PutLe32(intoTable.data() + 4, 2);  // the first string would start inside the offset table
  strings = m_store->ParseMultiValueString(intoTable.data(), static_cast<std::uint32_t>(intoTable.size()));
  ASSERT_EQ(strings->size(), 2u);
  EXPECT_EQ((*strings)[0], CString("two"));

  const Bytes wide = fixtures::MultiValue({fixtures::Utf16Le(u"\u00E9t\u00E9")});
  strings = m_store->ParseMultiValueUnicode(wide.data(), static_cast<std::uint32_t>(wide.size()));
  ASSERT_EQ(strings->size(), 1u);
  EXPECT_EQ((*strings)[0], CString(u"\u00E9t\u00E9"));
}

// Each record keeps its own lists: mapping a second record adds nothing to the
// first, and releasing one leaves the other whole.
TEST_P(PropertyMapperTest, RecordsOwnTheirLists) {
  const Bytes one = fixtures::MultiValue({fixtures::OneOffEntryId(u"Ann", u"SMTP", u"ann@example.com", true)});
  const Bytes two = fixtures::MultiValue({fixtures::OneOffEntryId(u"Bob", u"SMTP", u"bob@example.com", true),
                                          fixtures::OneOffEntryId(u"Cy", u"SMTP", u"cy@example.com", true)});
  const Bytes keywords = fixtures::MultiValue({Stored(u"red")});
  RowList firstRows;
  firstRows.Add(0x8054, 0x1102, one).Add(0x800F, 0x101F, keywords);
  RowList secondRows;
  secondRows.Add(0x8054, 0x1102, two);
  Record first = Map(firstRows);
  Record second = Map(secondRows);
  ASSERT_NE(first->oneOffMembers, nullptr);
  ASSERT_NE(second->oneOffMembers, nullptr);
  EXPECT_NE(first->oneOffMembers, second->oneOffMembers);
  ASSERT_EQ(first->oneOffMembers->size(), 1u);
  ASSERT_EQ(second->oneOffMembers->size(), 2u);
  EXPECT_EQ((*second->oneOffMembers)[1].emailAddress, CString("cy@example.com"));
  EXPECT_EQ((*second->oneOffMembers)[1].label, CString("Incoming Member"));
  ASSERT_EQ(first->multiValueStrings->size(), 1u);
  first.reset();
  ASSERT_EQ(second->oneOffMembers->size(), 2u);
  EXPECT_EQ((*second->oneOffMembers)[0].displayName, CString("Bob"));
}

// Each entry's Unicode flag chooses 16-bit or 8-bit strings, whatever the store's width.
TEST_P(PropertyMapperTest, OneOffEntriesFollowTheirUnicodeFlag) {
  const Bytes list = fixtures::MultiValue({fixtures::OneOffEntryId(u"Ann", u"SMTP", u"ann@example.com", true),
                                           fixtures::OneOffEntryId(u"Bob", u"EX", u"bob@example.com", false)});
  const std::vector<OneOffEntry>* entries =
      m_store->ParseOneOffEntries(list.data(), static_cast<std::uint32_t>(list.size()), CString("Incoming Member"));
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].displayName, CString("Ann"));
  EXPECT_EQ((*entries)[0].emailAddress, CString("ann@example.com"));
  EXPECT_EQ((*entries)[1].displayName, CString("Bob"));  // 8-bit strings
  EXPECT_EQ((*entries)[1].addressType, CString("EX"));
  EXPECT_EQ((*entries)[1].emailAddress, CString("bob@example.com"));
}

TEST_P(PropertyMapperTest, OneOffEntriesStayInsideTheirBounds) {
  const Bytes entry = fixtures::OneOffEntryId(u"Ann", u"SMTP", u"ann@example.com", true);
  // The second entry is cut inside its fixed part, the third's strings end without terminators.
  Bytes cut(entry.begin(), entry.begin() + 20);
  Bytes open(entry.begin(), entry.end() - 3);
  const Bytes list = fixtures::MultiValue({entry, cut, open});
  const std::vector<OneOffEntry>* entries =
      m_store->ParseOneOffEntries(list.data(), static_cast<std::uint32_t>(list.size()), CString("x"));
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].emailAddress, CString("ann@example.co"));

  Bytes hugeCount = list;
  PutLe32(hugeCount.data(), 0xFFFFFFFF);
  EXPECT_TRUE(m_store->ParseOneOffEntries(hugeCount.data(), static_cast<std::uint32_t>(hugeCount.size()), CString("x"))
                  ->empty());
  Bytes shortValue(list.begin(), list.begin() + 3);
  // Three bytes cannot hold the 4-byte count, so the list is empty.
  EXPECT_TRUE(m_store->ParseOneOffEntries(shortValue.data(), 3, CString("x"))->empty());
}

// A null record returns 1. Here currentAttachment points at the second record, and 0x8708 arrives
// twice with different types, so the release has to free whatever the record holds.
TEST_P(PropertyMapperTest, ReleasingRecords) {
  EXPECT_EQ(PstClass::FreeMessageRecord(nullptr), 1);
  Record record = NewRecord();
  for (int i = 0; i < 3; ++i) {
    auto* a = new AttachmentRecord();
    a->fileName = static_cast<std::uint8_t*>(std::calloc(4, 1));
    a->data = static_cast<std::uint8_t*>(std::calloc(4, 1));
    a->next = record->attachments;
    record->attachments = a;
  }
  record->currentAttachment = record->attachments->next;
  RowList rows;
  rows.Add(0x0037, TextType(), Stored(u"s")).Add(0x3A06, TextType(), Stored(u"g")).Add32(0x8708, 1);
  rows.Add(0x8708, 0x0040, fixtures::Le64Bytes(1)).Add(0x8208, TextType(), Stored(u"here")).Add32(0x3602, 3);
  ASSERT_EQ(m_store->MapPropertiesToMessage(rows.get(), record.get()), 0);
  EXPECT_EQ(PstClass::FreeMessageRecord(record.release()), 1);  // leak and double-release checks run under ASan
}
