// Reading message records from builder stores of every layout: items of every
// kind, bodies and values in subnodes and data trees, attachments by value and
// embedded items, entry ids, attachment data, damaged items, the Deep-mode
// reader and local time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/CodePage.h"
#include "tests/store/MessageTestSupport.h"
#include "tests/support/Hex.h"

using namespace msgtest;
using fixtures::Layout;
using fixtures::PropSpec;

namespace {

// Compressed RTF stream stored as the mail's RTF body property; the mail test decompresses it and
// compares the first 43 characters of the result.
const char kRtfHex[] =
    "2d 00 00 00 2b 00 00 00 4c 5a 46 75 f1 c5 c7 a7 03 00 0a 00 72 63 70 67 31 32 35 42 32 0a f3 20"
    " 68 65 6c 09 00 20 62 77 05 b0 6c 64 7d 0a 80 0f a0";

using testsupport::FromHex;

// The store's 16-byte record key. EntryIdText expects its first byte, 0x10, right after the four
// zero bytes that open the entry id text, which gives the prefix "0000000010".
const Bytes kRecordKey = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

// The items of the sample store.
struct Sample {
  // Node ids of the sample's items as returned by AddMessage; each stays 0 until BuildSample sets
  // it.
  fixtures::BuiltStore built;
  std::uint32_t mail = 0, contact = 0, appointment = 0, distList = 0, task = 0, journal = 0, note = 0, report = 0;
  Bytes big;   // attachment data in a subnode data tree
  Bytes html;  // HTML body in a subnode data tree
  std::u16string body;
  // Attachment object ids that LastAttachmentObjects reports right after the mail is added.
  std::vector<std::uint64_t> mailObjects;
};

// Wraps a raw value under the id the builder assigns to the named lid, so named properties get the
// same id that the store's name map resolves.
PropSpec Named(fixtures::MessageStoreBuilder& b, std::uint32_t lid, std::uint16_t type, Bytes value) {
  return {b.NamedId(lid), type, std::move(value)};
}
// Text with id 0 only supplies the store-width type and encoded bytes; those are then moved under
// the named id, so ANSI and Unicode stores each get their own string form.
PropSpec NamedText(fixtures::MessageStoreBuilder& b, std::uint32_t lid, std::u16string_view text) {
  const PropSpec t = b.Text(0, text);
  return {b.NamedId(lid), t.type, t.value};
}

// Builds an attachment by value whose object carries the data, names, MIME tag and method 1, and
// whose table row repeats the size and names.
fixtures::AttachmentSpec ByValue(const fixtures::MessageStoreBuilder& b, std::u16string_view name, Bytes data,
                                 fixtures::ValuePlace place = fixtures::ValuePlace::Auto) {
  fixtures::AttachmentSpec a;
  // The size is taken before the data is moved into the property below, because the moved-from
  // vector no longer holds it.
  const auto size = static_cast<std::uint32_t>(data.size());
  a.properties = {fixtures::BinaryProp(0x3701, std::move(data), place), b.Text(0x3704, name), b.Text(0x3707, name),
                  b.Text(0x370E, u"application/octet-stream"), fixtures::Int32Prop(0x3705, 1)};
  a.row = {fixtures::Int32Prop(0x0E20, size), b.Text(0x3704, name), fixtures::Int32Prop(0x3705, 1), b.Text(0x3707, name)};
  return a;
}

// Builds an attachment with method 5 whose item is given as its own MessageSpec. The row's size is
// a fixed 1000 and is not derived from the item.
fixtures::AttachmentSpec Embedded(const fixtures::MessageStoreBuilder& b, std::u16string_view name,
                                  fixtures::MessageSpec item) {
  fixtures::AttachmentSpec a;
  a.properties = {b.Text(0x3001, name), fixtures::Int32Prop(0x3705, 5)};
  a.row = {fixtures::Int32Prop(0x0E20, 1000), b.Text(0x3001, name), fixtures::Int32Prop(0x3705, 5)};
  a.embedded = std::make_shared<fixtures::MessageSpec>(std::move(item));
  return a;
}

// A 60-byte recurrence blob. EmbeddedItemsAndTheirOwnAttachments reads back the weekly code as
// recurrenceFrequency 11 and the 10 written at offset 30 as occurrenceCount 10.
Bytes Recurrence() {
  Bytes blob(60, 0);
  PutLe16(blob.data() + 4, 0x200B);  // weekly
  blob[14] = 1;
  blob[22] = 0x02;
  blob[26] = 0x22;
  PutLe16(blob.data() + 30, 10);
  return blob;
}

// Adds one folder and eight items, one for each kind ItemsOfEveryKind checks, and the mail carries
// by-value, subnode and embedded attachments. All AddMessage calls come before Build, which
// freezes the image.
Sample BuildSample(fixtures::StoreOptions options) {
  fixtures::MessageStoreBuilder b(options);
  const bool ansi = b.Ansi();
  b.SetStoreRecordKey(kRecordKey);
  Sample s;
  s.big = indextest::Bytes(20000, 7);
  s.html = Bytes(12000, 'h');
  // 2500 letters cycling a..z, so i = 27 gives 'b'; the body is large enough to leave the heap.
  for (std::size_t i = 0; i < 2500; ++i) s.body += static_cast<char16_t>(u'a' + i % 26);
  const std::uint32_t inbox = b.AddFolder(u"Inbox");

  fixtures::MessageSpec inner;
  // The embedded mail has an attachment of its own, so nested attachment lists can be checked.
  inner.properties = {b.Text(0x0037, u"Inner"), b.Text(0x001A, u"IPM.Note"), b.Text(0x1000, u"inner body")};
  inner.attachments.push_back(ByValue(b, u"inner.txt", Bytes{'i', 'n'}));
  fixtures::MessageSpec innerContact;
  innerContact.properties = {b.Text(0x001A, u"IPM.Contact"), b.Text(0x3A06, u"Eve"), b.Text(0x3A11, u"Stone"),
                             NamedText(b, 0x8083, u"eve@example.com")};
  fixtures::MessageSpec innerAppointment;
  innerAppointment.properties = {b.Text(0x001A, u"IPM.Appointment"), NamedText(b, 0x8208, u"Room 4"),
                                 Named(b, 0x8216, 0x0102, Recurrence())};

  fixtures::MessageSpec mail;
  mail.properties = {b.Text(0x0037, u"Lunch"),
                     b.Text(0x001A, u"IPM.Note"),
                     b.Text(0x0E04, u"Bob; Cy"),
                     b.Text(0x0E03, u"Dee"),
                     b.Text(0x0042, u"Ann"),
                     b.Text(0x0C1F, u"ann@example.com"),
                     b.Text(0x1000, s.body),  // larger than a heap value: a subnode
                     {0x1013, 0x0102, s.html, fixtures::ValuePlace::Subnode},  // a data tree of two blocks
                     fixtures::BinaryProp(0x1009, FromHex(kRtfHex)),
                     fixtures::Int32Prop(0x3FDE, 65001),
                     fixtures::TimeProp(0x0E06, fixtures::FileTimeUtc(2021, 6, 1, 8, 0, 0)),
                     Named(b, 0x81C8, ansi ? 0x101E : 0x101F,
                           fixtures::MultiValue({b.TextBytes(u"red"), b.TextBytes(u"green")}))};
  // Three recipient rows. Bob and Cy share one value of 0x0C15 and Dee has another, which matches
  // the display-to and display-cc texts above.
  mail.recipients = {{b.Text(0x3001, u"Bob"), b.Text(0x3003, u"bob@example.com"), fixtures::Int32Prop(0x0C15, 1)},
                     {b.Text(0x3001, u"Cy"), b.Text(0x3003, u"cy@example.com"), fixtures::Int32Prop(0x0C15, 1)},
                     {b.Text(0x3001, u"Dee"), b.Text(0x3003, u"dee@example.com"), fixtures::Int32Prop(0x0C15, 2)}};
  // The order here is the table order that the tests index: 0 small, 1 big, 2 Inner, 3 Card, 4
  // Meeting.
  mail.attachments = {ByValue(b, u"small.txt", Bytes{'s', 'm', 'a', 'l', 'l'}),
                      ByValue(b, u"big.bin", s.big, fixtures::ValuePlace::Subnode),
                      Embedded(b, u"Inner", inner), Embedded(b, u"Card", innerContact),
                      Embedded(b, u"Meeting", innerAppointment)};
  s.mail = b.AddMessage(mail, inbox);
  // LastAttachmentObjects refers to the latest AddMessage, so it is read before any other item is
  // added.
  s.mailObjects = b.LastAttachmentObjects();

  // The top-level contact and appointment reuse the specs of the embedded ones, so both paths read
  // the same properties.
  fixtures::MessageSpec contact = innerContact;
  s.contact = b.AddMessage(contact, inbox);
  fixtures::MessageSpec appointment = innerAppointment;
  // Only the top-level appointment gets this time property; ItemsOfEveryKind reads it back as
  // startTime.
  appointment.properties.push_back(Named(b, 0x820D, 0x0040, fixtures::Le64Bytes(fixtures::FileTimeUtc(2021, 6, 2, 9, 0, 0))));
  s.appointment = b.AddMessage(appointment, inbox);

  fixtures::MessageSpec distList;
  distList.properties = {b.Text(0x001A, u"IPM.DistList"), b.Text(0x0037, u"Team"),
                         Named(b, 0x8054, 0x1102,
                               fixtures::MultiValue({fixtures::OneOffEntryId(u"Ann", u"SMTP", u"ann@example.com", true),
                                                     fixtures::OneOffEntryId(u"Bob", u"SMTP", u"bob@example.com", false)}))};
  s.distList = b.AddMessage(distList, inbox);

  fixtures::MessageSpec task;
  task.properties = {b.Text(0x001A, u"IPM.Task"), Named(b, 0x8101, 0x0003, fixtures::Le32Bytes(2)),
                     NamedText(b, 0x811F, u"Ann")};
  s.task = b.AddMessage(task, inbox);
  fixtures::MessageSpec journal;
  journal.properties = {b.Text(0x001A, u"IPM.Activity"), NamedText(b, 0x8700, u"Phone call"),
                        Named(b, 0x8707, 0x0003, fixtures::Le32Bytes(15))};
  s.journal = b.AddMessage(journal, inbox);
  fixtures::MessageSpec note;
  note.properties = {b.Text(0x001A, u"IPM.StickyNote"), Named(b, 0x8B00, 0x0003, fixtures::Le32Bytes(3))};
  s.note = b.AddMessage(note, inbox);
  fixtures::MessageSpec report;
  report.properties = {b.Text(0x001A, u"REPORT.IPM.Note.NDR"), b.Text(0x0037, u"Undeliverable")};
  s.report = b.AddMessage(report, inbox);

  s.built = b.Build();
  return s;
}

// Each layout is paired with an encoding: Unicode uses Cyclic, Ansi uses Permute, and any other
// layout, such as Unicode4K, uses None.
fixtures::StoreOptions OptionsFor(Layout layout) {
  fixtures::StoreOptions o;
  o.layout = layout;
  o.encryption = layout == Layout::Unicode ? fixtures::Encryption::Cyclic
                 : layout == Layout::Ansi  ? fixtures::Encryption::Permute
                                           : fixtures::Encryption::None;
  return o;
}

// A fixture parameterised by layout. Its helpers read text fields in the store's width and collect
// attachment data through the store's copy mode.
class MessageReaderTest : public MessageStoreTest, public ::testing::WithParamInterface<Layout> {
 protected:
  bool Ansi() const { return GetParam() == Layout::Ansi; }
  // A text field of the record, in the store's width.
  std::string Text(const std::uint8_t* p) const {
    // A missing field becomes "(null)", so a failed expectation reports a value instead of
    // dereferencing null.
    if (!p) return "(null)";
    if (Ansi()) return Narrow(p);
    return CString(Utf16(p)).ToUtf8();
  }
  // Points the store at a 1 MiB buffer with copying on, loads the attachment's data into it and
  // returns the bytes; result receives LoadAttachmentData's return value.
  Bytes Collect(PstClass& store, AttachmentRecord* a, int* result) {
    Bytes buffer(1 << 20, 0);
    store.m_attachmentBuffer = buffer.data();
    store.m_attachmentCapacity = buffer.size();
    store.m_bCopyAttachmentData = 1;
    *result = store.LoadAttachmentData(store.m_namedProperties.get(), a, nullptr);
    // The store's buffer fields are cleared afterwards so that no later call writes into this
    // local buffer once it is gone.
    store.m_bCopyAttachmentData = 0;
    store.m_attachmentBuffer = nullptr;
    store.m_attachmentCapacity = 0;
    // The buffer is trimmed to the attachment's size, capped at the capacity, so for example 20000
    // bytes of data give a 20000-byte result.
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(a->dataSize, buffer.size())));
    return buffer;
  }
  // The attachments in table order (the list runs from the last row to the first).
  static std::vector<AttachmentRecord*> InTableOrder(const MessageRecord& r) {
    // Inserting each node at the front reverses the list: C→B→A comes out as A, B, C.
    std::vector<AttachmentRecord*> out;
    for (AttachmentRecord* a = r.attachments; a; a = a->next) out.insert(out.begin(), a);
    return out;
  }
};

}  // namespace

// Every test in this suite runs once per layout in kAllLayouts.
INSTANTIATE_TEST_SUITE_P(AllLayouts, MessageReaderTest, ::testing::ValuesIn(indextest::kAllLayouts), LayoutLabel);

TEST_P(MessageReaderTest, MailWithBodiesAndAttachments) {
  const Sample s = BuildSample(OptionsFor(GetParam()));
  auto store = OpenBuilt(s.built);
  Record r(store->GetMessageRecord(s.mail));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, 1);
  ASSERT_NE(r->envelope, nullptr);
  const MessageEnvelope& e = *r->envelope;
  EXPECT_EQ(Text(e.subject->text), "Lunch");
  EXPECT_EQ(Text(e.displayTo), "Bob; Cy");
  EXPECT_EQ(Text(e.displayCc), "Dee");
  EXPECT_EQ(e.internetCodePage, 65001);
  // The body size counts bytes: 2500 in an ANSI store and 5000 as UTF-16.
  EXPECT_EQ(e.bodySize, Ansi() ? s.body.size() : 2 * s.body.size());
  EXPECT_EQ(Text(e.body), CString(s.body).ToUtf8());
  ASSERT_EQ(e.htmlSize, s.html.size());
  EXPECT_EQ(Bytes(e.html, e.html + e.htmlSize), s.html);
  ASSERT_NE(e.rtfCompressed, nullptr);
  // DecompressRtf returns a buffer that the caller releases with std::free, as below.
  char* rtf = PstClass::DecompressRtf(e.rtfCompressed, e.rtfCompressedSize);
  ASSERT_NE(rtf, nullptr);
  EXPECT_EQ(std::string(rtf, 43), "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n");
  std::free(rtf);
  ASSERT_NE(r->multiValueStrings, nullptr);
  ASSERT_EQ(r->multiValueStrings->size(), 2u);
  // Index 1 is "green", so the multi-value strings keep their stored order.
  EXPECT_EQ((*r->multiValueStrings)[1], CString("green"));

  const auto attachments = InTableOrder(*r);
  ASSERT_EQ(attachments.size(), 5u);
  // The record's attachment cursor starts at the head of the list.
  EXPECT_EQ(r->currentAttachment, r->attachments);
  AttachmentRecord* small = attachments[0];
  EXPECT_EQ(Utf16(small->longFileName), u"small.txt");
  EXPECT_EQ(Utf16(small->mimeTag), u"application/octet-stream");
  EXPECT_EQ(small->attachMethod, 1);
  ASSERT_NE(small->data, nullptr);  // held in the attachment object's heap, its bytes as stored
  EXPECT_EQ(Bytes(small->data, small->data + small->dataSize), (Bytes{'s', 'm', 'a', 'l', 'l'}));

  AttachmentRecord* big = attachments[1];
  // Data in a subnode is not loaded with the record: only the row's size and a block id are kept
  // until LoadAttachmentData is called.
  EXPECT_EQ(big->data, nullptr);
  EXPECT_EQ(big->dataSize, s.big.size());  // from the table's 0x0E20
  EXPECT_NE(big->blockId, 0u);
  int result = 0;
  const Bytes collected = Collect(*store, big, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(big->dataSize, s.big.size());
  EXPECT_EQ(collected, s.big);
  // After the load, the store's block info names the block it just read.
  EXPECT_EQ(store->m_attachmentBlockInfo.bid, big->blockId);

  // Indices 2 to 4 are the three embedded items; each has method 5 and holds no data bytes.
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(attachments[i]->attachMethod, 5);
  EXPECT_EQ(Utf16(attachments[2]->longFileName), u"Inner");
}

TEST_P(MessageReaderTest, EmbeddedItemsAndTheirOwnAttachments) {
  const Sample s = BuildSample(OptionsFor(GetParam()));
  auto store = OpenBuilt(s.built);
  Record r(store->GetMessageRecord(s.mail));
  ASSERT_NE(r, nullptr);
  const auto attachments = InTableOrder(*r);
  ASSERT_EQ(attachments.size(), 5u);

  // ReadEmbeddedMessage takes the parent record and one of its attachments and returns a full
  // record of the item that the attachment holds.
  Record inner(store->ReadEmbeddedMessage(store->m_namedProperties.get(), *r, *attachments[2]));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->kind, 1);
  EXPECT_EQ(Text(inner->envelope->subject->text), "Inner");
  EXPECT_EQ(Text(inner->envelope->body), "inner body");
  ASSERT_NE(inner->attachments, nullptr);
  EXPECT_EQ(Utf16(inner->attachments->longFileName), u"inner.txt");
  // An embedded item has no entry id text of its own.
  EXPECT_EQ(inner->entryIdText, nullptr);

  Record card(store->ReadEmbeddedMessage(store->m_namedProperties.get(), *r, *attachments[3]));
  ASSERT_NE(card, nullptr);
  // Embedded items get the same kind codes as top-level ones: 9 contact, 8 appointment.
  EXPECT_EQ(card->kind, 9);
  EXPECT_EQ(Text(card->contact->givenName), "Eve");
  EXPECT_EQ(Text(card->contact->email1Address), "eve@example.com");

  Record meeting(store->ReadEmbeddedMessage(store->m_namedProperties.get(), *r, *attachments[4]));
  ASSERT_NE(meeting, nullptr);
  EXPECT_EQ(meeting->kind, 8);
  EXPECT_EQ(Text(meeting->appointment->location), "Room 4");
  EXPECT_EQ(meeting->appointment->recurrenceFrequency, 11);
  EXPECT_EQ(meeting->appointment->occurrenceCount, 10u);

  // An attachment by value holds no item.
  EXPECT_EQ(store->ReadEmbeddedMessage(store->m_namedProperties.get(), *r, *attachments[0]), nullptr);

  // The embedded item's bytes as the writers load them.
  int result = 0;
  // The embedded item's raw heap, collected like attachment data, parses into property rows that
  // map onto a fresh record, which is the path the writers take.
  const Bytes heap = Collect(*store, attachments[2], &result);
  ASSERT_EQ(result, 1);
  PropertyRow* rows = store->ParsePropertyRows(store->m_namedProperties.get(), heap.data(), heap.size(), nullptr, nullptr);
  ASSERT_NE(rows, nullptr);
  Record mapped = NewRecord();
  store->MapPropertiesToMessage(rows, mapped.get());
  // The rows are freed once they are mapped; the record holds its own values.
  PstClass::FreePropertyRows(rows);
  EXPECT_EQ(Text(mapped->envelope->subject->text), "Inner");
}

TEST_P(MessageReaderTest, ItemsOfEveryKind) {
  const Sample s = BuildSample(OptionsFor(GetParam()));
  auto store = OpenBuilt(s.built);
  // Node id and expected kind code for each item of the sample.
  const struct {
    std::uint32_t nid;
    std::int32_t kind;
  } items[] = {{s.mail, 1}, {s.contact, 9}, {s.appointment, 8}, {s.distList, 13},
               {s.task, 12}, {s.journal, 10}, {s.note, 11}, {s.report, 14}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.nid);
    Record r(store->GetMessageRecord(item.nid));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, item.kind);
    // Only the mail carries attachments; every other record's list must be null.
    EXPECT_EQ(r->attachments == nullptr, item.nid != s.mail);
  }
  Record contact(store->GetMessageRecord(s.contact));
  EXPECT_EQ(Text(contact->contact->surname), "Stone");
  Record appointment(store->GetMessageRecord(s.appointment));
  ASSERT_NE(appointment->appointment->startTime, nullptr);
  EXPECT_EQ(GetLe64(appointment->appointment->startTime), fixtures::FileTimeUtc(2021, 6, 2, 9, 0, 0));
  Record task(store->GetMessageRecord(s.task));
  EXPECT_EQ(task->envelope->hasTaskStatus, 1);
  EXPECT_EQ(task->envelope->taskStatus, 2);
  EXPECT_EQ(Text(task->envelope->taskOwner), "Ann");
  Record journal(store->GetMessageRecord(s.journal));
  EXPECT_EQ(Text(journal->journal->logType), "Phone call");
  EXPECT_EQ(journal->journal->logDuration, 15);
  Record note(store->GetMessageRecord(s.note));
  EXPECT_EQ(note->envelope->noteColor, 3);

  Record list(store->GetMessageRecord(s.distList));
  // One-off entry ids in the named multi-value property become member entries with name, address
  // and label.
  ASSERT_NE(list->oneOffMembers, nullptr);
  ASSERT_EQ(list->oneOffMembers->size(), 2u);
  EXPECT_EQ((*list->oneOffMembers)[0].displayName, CString("Ann"));
  EXPECT_EQ((*list->oneOffMembers)[1].emailAddress, CString("bob@example.com"));
  // Bob was built with false as the last OneOffEntryId argument and reads back with this label.
  EXPECT_EQ((*list->oneOffMembers)[1].label, CString("Incoming Member"));
  // Reading the list again gives the same members, not twice as many.
  Record again(store->GetMessageRecord(s.distList));
  // A second read of the same list must not append to any shared member list, so both records
  // still show 2.
  EXPECT_EQ(again->oneOffMembers->size(), 2u);
  EXPECT_EQ(list->oneOffMembers->size(), 2u);
}

TEST_P(MessageReaderTest, EntryIdText) {
  const Sample s = BuildSample(OptionsFor(GetParam()));
  auto store = OpenBuilt(s.built);
  Record r(store->GetMessageRecord(s.mail));
  ASSERT_NE(r, nullptr);
  // 96 bytes of UTF-16: 4 zero bytes + 16 key bytes + 4 nid bytes = 24 bytes, shown as 48 hex
  // characters.
  ASSERT_EQ(r->entryIdTextSize, 96u);  // 24 bytes, two characters each
  const std::u16string text = Utf16(r->entryIdText, r->entryIdTextSize);
  // Eight zeros for the leading four bytes, then "10", the record key's first byte.
  EXPECT_EQ(text.substr(0, 10), u"0000000010");
  char nid[9];
  // The nid is written low byte first; for example, nid 0x00200024 gives "24002000".
  std::snprintf(nid, sizeof nid, "%02X%02X%02X%02X", s.mail & 0xFF, (s.mail >> 8) & 0xFF, (s.mail >> 16) & 0xFF,
                s.mail >> 24);
  // Character 40 onward covers bytes 20 to 23, the nid that follows the 4 zero bytes and the 16
  // key bytes.
  EXPECT_EQ(CString(text.substr(40)).ToUtf8(), nid);
}

TEST_P(MessageReaderTest, ContextsSpreadOverDataTrees) {
  // Two copies of one message: the first stores only its attachment table as a data tree, the
  // second only its property context.
  fixtures::MessageStoreBuilder b(OptionsFor(GetParam()));
  fixtures::MessageSpec m;
  m.properties = {b.Text(0x0037, u"Spread"), b.Text(0x001A, u"IPM.Note")};
  m.attachments = {ByValue(b, u"one.txt", Bytes{1}), ByValue(b, u"two.txt", Bytes{2})};
  m.attachmentTableAsDataTree = true;
  const std::uint32_t tableTree = b.AddMessage(m);
  // The table flag is cleared so that the second message differs from the first only in its
  // context layout.
  m.attachmentTableAsDataTree = false;
  m.contextAsDataTree = true;
  const std::uint32_t contextTree = b.AddMessage(m);
  auto store = OpenBuilt(b.Build());

  Record table(store->GetMessageRecord(tableTree));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Text(table->envelope->subject->text), "Spread");
  // ANSI stores read no multi-block contexts: the record comes without attachments.
  EXPECT_EQ(InTableOrder(*table).size(), Ansi() ? 0u : 2u);

  Record context(store->GetMessageRecord(contextTree));
  // In ANSI stores a context spread over a data tree gives no record at all.
  if (Ansi()) {
    EXPECT_EQ(context, nullptr);
  } else {
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Text(context->envelope->subject->text), "Spread");
    EXPECT_EQ(InTableOrder(*context).size(), 2u);
  }
}

TEST_P(MessageReaderTest, DamagedItems) {
  fixtures::MessageStoreBuilder b(OptionsFor(GetParam()));
  fixtures::MessageSpec m;
  m.properties = {b.Text(0x0037, u"Damaged"), b.Text(0x001A, u"IPM.Note")};
  m.attachments = {ByValue(b, u"lost.txt", Bytes{1, 2}), ByValue(b, u"kept.txt", Bytes{3, 4})};
  // The message's first attachment loses its object block below, while its table row stays.
  const std::uint32_t missingObject = b.AddMessage(m);
  // Index 0 is the object of lost.txt, the first attachment in the spec.
  const std::uint64_t lostObject = b.LastAttachmentObjects().at(0);
  ASSERT_TRUE(b.Store().RemoveBlock(lostObject));
  // A node whose block entry points at offset 0x7FFFFFF0, which the built image does not reach;
  // reading it must fail.
  const std::uint32_t beyond = fixtures::MakeNid(fixtures::NidType::NormalMessage, 0x700);
  const std::uint64_t farBid = fixtures::MakeDataBid(0x7000);
  b.Store().AddBlockEntry({.bid = farBid, .ib = 0x7FFFFFF0, .cb = 100, .cRef = 2});
  b.Store().AddNode({.nid = beyond, .bidData = farBid, .nidParent = fixtures::kNidRootFolder});
  const std::uint32_t noBlock = fixtures::MakeNid(fixtures::NidType::NormalMessage, 0x701);
  // Below the far block's id, which the builder's later blocks follow.
  b.Store().AddNode({.nid = noBlock, .bidData = fixtures::MakeDataBid(0x6FFF), .nidParent = fixtures::kNidRootFolder});
  auto store = OpenBuilt(b.Build());

  Record r(store->GetMessageRecord(missingObject));
  ASSERT_NE(r, nullptr);
  const auto attachments = InTableOrder(*r);
  ASSERT_EQ(attachments.size(), 2u);
  // The row's values stay; without its object the attachment has no data block.
  EXPECT_EQ(Utf16(attachments[0]->longFileName), u"lost.txt");
  // A block id of 0 marks an attachment whose data cannot be found; LoadAttachmentData returns -1
  // for it.
  EXPECT_EQ(attachments[0]->blockId, 0u);
  EXPECT_EQ(store->LoadAttachmentData(store->m_namedProperties.get(), attachments[0], nullptr), -1);
  EXPECT_NE(attachments[1]->data, nullptr);
  // A null attachment and an attachment marked kAttachmentDataInRecord both return 1, with nothing
  // left to load.
  EXPECT_EQ(store->LoadAttachmentData(store->m_namedProperties.get(), nullptr, nullptr), 1);
  AttachmentRecord inRecord;
  inRecord.blockId = kAttachmentDataInRecord;
  EXPECT_EQ(store->LoadAttachmentData(store->m_namedProperties.get(), &inRecord, nullptr), 1);

  // The far block, the node with an unknown block and a nid absent from the index all give null,
  // not a partial record.
  EXPECT_EQ(store->GetMessageRecord(beyond), nullptr);
  EXPECT_EQ(store->GetMessageRecord(noBlock), nullptr);
  EXPECT_EQ(store->GetMessageRecord(0x12345), nullptr);
}

TEST_P(MessageReaderTest, ReadAtAFileOffset) {
  // The Deep reader works on a raw byte range of the file instead of on a node, so it sees the
  // block as stored.
  if (GetParam() == Layout::Unicode4K) GTEST_SKIP() << "the Deep scan reads encoded heaps, not compressed ones";
  fixtures::StoreOptions options = OptionsFor(GetParam());
  options.encryption = fixtures::Encryption::Permute;  // decoded with block id 0
  fixtures::MessageStoreBuilder b(options);
  fixtures::MessageSpec m;
  m.properties = {b.Text(0x0037, u"Found"), b.Text(0x001A, u"IPM.Note")};
  m.attachments = {ByValue(b, u"a.txt", Bytes{1})};
  b.AddMessage(m);
  // The data block of the message just added, whose file position is found through the built block
  // index.
  const std::uint64_t bid = b.LastDataBid();
  const fixtures::BuiltStore built = b.Build();
  auto store = OpenBuilt(built);
  const fixtures::BbtEntry* block = built.FindBlock(bid);
  ASSERT_NE(block, nullptr);
  Record r(store->ReadMessageAtOffset(built.FileOffset(block->ib), block->cb));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Text(r->envelope->subject->text), "Found");
  // Read by offset, the record has neither attachments nor an entry id text.
  EXPECT_EQ(r->attachments, nullptr);
  EXPECT_EQ(r->entryIdText, nullptr);

  // Lengths and offsets that the file does not hold are refused, the largest length included.
  EXPECT_EQ(store->ReadMessageAtOffset(built.FileOffset(block->ib), 0xFFFFFFFF), nullptr);
  // Ranges that start past the end, or start 8 bytes before it with length 16, run off the file
  // and are refused.
  EXPECT_EQ(store->ReadMessageAtOffset(built.image.size() + 10, 16), nullptr);
  EXPECT_EQ(store->ReadMessageAtOffset(built.image.size() - 8, 16), nullptr);
  // A zero length at offset 0 is refused as well.
  EXPECT_EQ(store->ReadMessageAtOffset(0, 0), nullptr);
}

TEST(MessageTimeTest, LocalTimeUsesTheOffsetOfTheDate) {
  // Berlin is UTC+1 in January and UTC+2 in July, so noon UTC should show as 13 and 14.
  ScopedTimeZone zone("Europe/Berlin");
  const CTime winter = PstClass::FileTimeToLocalTime(fixtures::FileTimeUtc(2017, 1, 5, 12, 0, 0));
  const CTime summer = PstClass::FileTimeToLocalTime(fixtures::FileTimeUtc(2017, 7, 5, 12, 0, 0));
  EXPECT_EQ(winter.GetHour(), 13);
  EXPECT_EQ(summer.GetHour(), 14);
  EXPECT_EQ(summer.GetDay(), 5);
  // A date before 1970 and the largest FILETIME both convert to time 0.
  EXPECT_EQ(PstClass::FileTimeToLocalTime(fixtures::FileTimeUtc(1900, 1, 1, 0, 0, 0)).GetTime(), 0);
  EXPECT_EQ(PstClass::FileTimeToLocalTime(0xFFFFFFFFFFFFFFFFULL).GetTime(), 0);
}
