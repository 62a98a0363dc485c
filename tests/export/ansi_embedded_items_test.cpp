// The ANSI EML writer on built ANSI stores: attachments by value, in subnodes,
// and items embedded in items (read through the subnodes of the item that
// holds them) written through their writers and temporary files.
#include <gtest/gtest.h>

#include <functional>

#include "mime/CodeBase64.h"
#include "mime/MimeMessage.h"
#include "store/Pst32Class.h"
#include "tests/export/AnsiRecordSupport.h"
#include "tests/fixtures/MessageBuilder.h"
#include "tests/store/MessageTestSupport.h"

namespace {

using fixtures::AttachmentSpec;
using fixtures::MessageSpec;
using fixtures::MessageStoreBuilder;
using fixtures::PropSpec;

// Builds the options for an ANSI-layout store with the permute encryption, the form that the
// static_casts to Pst32Class below rely on.
fixtures::StoreOptions AnsiOptions() {
  fixtures::StoreOptions o;
  o.layout = fixtures::Layout::Ansi;
  o.encryption = fixtures::Encryption::Permute;
  return o;
}

// The attachment object carries the data under 0x3701, the name under 0x3707 and 0x3705 set to 1.
// Its table row repeats the name and the 0x3705 value and adds the data size under 0x0E20. `place`
// picks where the builder stores the data value, such as the object's heap or a subnode.
AttachmentSpec ByValue(const MessageStoreBuilder& b, std::u16string_view name, fixtures::Bytes data,
                       fixtures::ValuePlace place = fixtures::ValuePlace::Auto) {
  AttachmentSpec a;
  // Taken before `data` is moved into the property, because the moved-from vector no longer gives
  // the size.
  const auto size = static_cast<std::uint32_t>(data.size());
  a.properties = {fixtures::BinaryProp(0x3701, std::move(data), place), b.Text(0x3707, name),
                  fixtures::Int32Prop(0x3705, 1)};
  a.row = {fixtures::Int32Prop(0x0E20, size), fixtures::Int32Prop(0x3705, 1), b.Text(0x3707, name)};
  return a;
}

// The name goes under 0x3001 and 0x3705 is set to 5. The row's 0x0E20 is a fixed 1000 rather than
// a measured size. The builder turns the shared `item` into the message that the attachment holds.
AttachmentSpec Embedded(const MessageStoreBuilder& b, std::u16string_view name, MessageSpec item) {
  AttachmentSpec a;
  a.properties = {b.Text(0x3001, name), fixtures::Int32Prop(0x3705, 5)};
  a.row = {fixtures::Int32Prop(0x0E20, 1000), b.Text(0x3001, name), fixtures::Int32Prop(0x3705, 5)};
  a.embedded = std::make_shared<MessageSpec>(std::move(item));
  return a;
}

// Builds a text property under id 0, then keeps its type and value under the id that the builder
// gives the named property `lid`.
PropSpec NamedText(MessageStoreBuilder& b, std::uint32_t lid, std::u16string_view text) {
  const PropSpec t = b.Text(0, text);
  return {b.NamedId(lid), t.type, t.value};
}

// Cuts the parameters off, so "text/x-vcard; name=x" gives "text/x-vcard". A header without
// Content-Type gives "".
std::string TypeOf(const mime::CMimeHeader& header) {
  const std::string text = header.GetContentType() ? header.GetContentType() : "";
  return text.substr(0, text.find(';'));
}

// A null part or null content gives "". Otherwise the length comes from the part, so zero bytes
// inside the content are kept.
std::string Content(const mime::CMimeBody* part) {
  return part && part->GetContent() ? std::string(part->GetContent(), part->GetContentLength()) : std::string();
}

// The part whose Content-Type names `name`, or null.
const mime::CMimeBody* PartNamed(const mime::CMimeMessage& message, const std::string& name) {
  // A linear scan, so the first part with a matching name parameter wins.
  for (std::size_t i = 0; i < message.GetPartCount(); ++i) {
    if (message.GetPart(i)->GetFieldParameter("Content-Type", "name") == name) return message.GetPart(i);
  }
  return nullptr;
}

std::unique_ptr<mime::CMimeMessage> Parse(const std::string& text) {
  auto message = std::make_unique<mime::CMimeMessage>();
  // A short load is recorded as a failure, but the message is still returned so the test can go on
  // inspecting it.
  EXPECT_EQ(message->Load(text.data(), text.size()), text.size());
  return message;
}

// The code page is set before the folder is created, and both are undone in reverse order after
// the store test's own teardown.
class AnsiEmbeddedItemsTest : public msgtest::MessageStoreTest {
 protected:
  ansitest::ScopedLatin1 m_codePage;
  ansitest::TempFolder m_folder;
};

}  // namespace

// One mail holds every attachment kind. Two are by value (one of them 20000 bytes in a subnode),
// and four are embedded: a note with its own attachment, a contact, an appointment, and a note
// that embeds another note.
TEST_F(AnsiEmbeddedItemsTest, AttachmentsAndEmbeddedItemsOfEveryKind) {
  MessageStoreBuilder b(AnsiOptions());
  const fixtures::Bytes big(20000, 0xE7);
  MessageSpec deepest;
  deepest.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Deepest")};
  MessageSpec middle;
  middle.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Middle")};
  middle.attachments = {Embedded(b, u"Deepest", deepest)};
  MessageSpec inner;
  inner.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Inner"), b.Text(0x1000, u"inner body")};
  inner.attachments = {ByValue(b, u"inner.txt", fixtures::Bytes{'i', 'n'})};
  MessageSpec card;
  card.properties = {b.Text(0x001A, u"IPM.Contact"), b.Text(0x3A06, u"Eve"), b.Text(0x3A11, u"Stone")};
  MessageSpec meeting;
  meeting.properties = {b.Text(0x001A, u"IPM.Appointment"), NamedText(b, 0x8208, u"Room 4")};
  MessageSpec mail;
  mail.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Outer"), b.Text(0x1000, u"outer body")};
  mail.attachments = {ByValue(b, u"small.bin", fixtures::Bytes{'s', 0x81, 0xFF, '!'}),
                      ByValue(b, u"big.bin", big, fixtures::ValuePlace::Subnode),
                      Embedded(b, u"Inner", inner),
                      Embedded(b, u"Card", card),
                      Embedded(b, u"Meeting", meeting),
                      Embedded(b, u"Middle", middle)};
  const std::uint32_t nid = b.AddMessage(mail);
  auto store = OpenBuilt(b.Build());
  // Valid only because AnsiOptions builds the ANSI layout, which opens as a Pst32Class.
  auto& ansi = static_cast<Pst32Class&>(*store);
  msgtest::Record record(store->GetMessageRecord(nid));
  ASSERT_NE(record, nullptr);

  const std::string path = m_folder.File("outer.eml");
  ansi.SaveItemAsAnsiEml(record.get(), CString(path), nid);
  const auto message = Parse(ansitest::ReadFile(path));
  EXPECT_STREQ(message->GetFieldValue("Subject"), "Outer");
  // Seven parts: the text part plus the six attachments, in the order of the attachment list.
  ASSERT_EQ(message->GetPartCount(), 7u);

  // Data held in the attachment object comes back through the ANSI code page.
  EXPECT_EQ(Content(PartNamed(*message, "small.bin")), "s\x81\xFF!");
  // The subnode data, 20000 bytes of 0xE7, has to come back whole and not be cut to what a single
  // block holds.
  EXPECT_EQ(Content(PartNamed(*message, "big.bin")), std::string(big.begin(), big.end()));

  const mime::CMimeBody* innerPart = PartNamed(*message, "Inner.eml");
  ASSERT_NE(innerPart, nullptr);
  EXPECT_EQ(TypeOf(*innerPart), "message/rfc822");
  const auto innerMessage = Parse(Content(innerPart));
  EXPECT_STREQ(innerMessage->GetFieldValue("Subject"), "Inner");
  EXPECT_EQ(Content(innerMessage->GetPart(0)), "inner body");
  EXPECT_EQ(Content(PartNamed(*innerMessage, "inner.txt")), "in");

  const mime::CMimeBody* cardPart = PartNamed(*message, "Card.vcf");
  ASSERT_NE(cardPart, nullptr);
  EXPECT_EQ(TypeOf(*cardPart), "text/x-vcard");
  // The contact's two text properties come out as "Stone;Eve" in the vCard N line, with the
  // remaining fields empty.
  EXPECT_NE(Content(cardPart).find("\r\nN:Stone;Eve;;;\r\n"), std::string::npos);

  const mime::CMimeBody* meetingPart = PartNamed(*message, "Meeting.ics");
  ASSERT_NE(meetingPart, nullptr);
  EXPECT_EQ(TypeOf(*meetingPart), "application/octet-stream");
  // The appointment's location is read from the named property built with NamedText.
  EXPECT_NE(Content(meetingPart).find("\r\nLOCATION:Room 4\r\n"), std::string::npos);

  // A message in a message in the message.
  const mime::CMimeBody* middlePart = PartNamed(*message, "Middle.eml");
  ASSERT_NE(middlePart, nullptr);
  const auto middleMessage = Parse(Content(middlePart));
  EXPECT_STREQ(middleMessage->GetFieldValue("Subject"), "Middle");
  const mime::CMimeBody* deepestPart = PartNamed(*middleMessage, "Deepest.eml");
  ASSERT_NE(deepestPart, nullptr);
  // The inner message must parse on its own, which shows the writer recursed two levels through
  // temporary files.
  EXPECT_STREQ(Parse(Content(deepestPart))->GetFieldValue("Subject"), "Deepest");

  // Only outer.eml is left in the folder.
  EXPECT_EQ(m_folder.Count(), 1u);  // every temporary file is gone
}

// Forty wrappers are put around the innermost note (levels 39 down to 0), so the chain is deeper
// than the writer follows.
TEST_F(AnsiEmbeddedItemsTest, NestingStopsAtAFixedDepth) {
  MessageStoreBuilder b(AnsiOptions());
  MessageSpec item;
  item.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"innermost")};
  for (int level = 39; level >= 0; --level) {
    MessageSpec outer;
    outer.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"level")};
    outer.attachments = {Embedded(b, u"next", item)};
    // Copies the spec, so each wrapper holds the whole chain built so far.
    item = outer;
  }
  const std::uint32_t nid = b.AddMessage(item);
  auto store = OpenBuilt(b.Build());
  msgtest::Record record(store->GetMessageRecord(nid));
  ASSERT_NE(record, nullptr);
  const std::string path = m_folder.File("deep.eml");
  static_cast<Pst32Class&>(*store).SaveItemAsAnsiEml(record.get(), CString(path), nid);

  // Follow the embedded messages down until a part holds none.
  std::string text = ansitest::ReadFile(path);
  int depth = 0;
  // Each pass parses one level and goes into its single attachment. It stops at the first level
  // whose attachment part is empty.
  for (;;) {
    const auto message = Parse(text);
    // Even the level where nesting stops keeps its body part and an attachment part; only the
    // content is dropped.
    ASSERT_EQ(message->GetPartCount(), 2u);
    const mime::CMimeBody* part = message->GetPart(1);
    if (part->GetContentLength() == 0) break;
    text = Content(part);
    ++depth;
  }
  // 32 levels of embedded messages are written with content, and the one below them has an empty
  // attachment part.
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(m_folder.Count(), 1u);
}

namespace {

// The buffer is sized by GetOutputLength, then shrunk to the count GetOutput actually wrote.
std::string Base64Decoded(const std::string& text) {
  mime::CMimeCodeBase64 coder;
  coder.SetInput(text.data(), text.size(), false);
  std::string out(coder.GetOutputLength(), '\0');
  out.resize(coder.GetOutput(out.data(), out.size()));
  return out;
}

// Code page 1252, in which 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character.
class AnsiBinaryAttachmentTest : public msgtest::MessageStoreTest {
 protected:
  // The code page is switched after the base fixture is set up and restored before it is torn
  // down.
  void SetUp() override {
    msgtest::MessageStoreTest::SetUp();
    SetAnsiCodePage(1252);
  }
  void TearDown() override {
    SetAnsiCodePage(m_previous);
    msgtest::MessageStoreTest::TearDown();
  }
  // Initialized when the fixture is constructed, which is before SetUp switches the code page, so
  // TearDown puts back the code page the test started with.
  const UINT m_previous = GetAnsiCodePage();
  ansitest::TempFolder m_folder;
};

}  // namespace

// Small attachments lie in the heap of their attachment object. Binary ones hold
// zero bytes and bytes that the ANSI code page has no character for: every
// writer and the saver carry them byte for byte.
TEST_F(AnsiBinaryAttachmentTest, HeapAttachmentBytesReachEveryWriterWhole) {
  MessageStoreBuilder b(AnsiOptions());
  fixtures::Bytes binary;
  // Every byte value from 0 to 255, followed by a PNG-style signature holding zeros, 0x0D and
  // 0xFF. A copy that stops at a zero byte or converts bytes through the code page would differ
  // from `expected`.
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<std::uint8_t>(i));
  binary.insert(binary.end(), {0x89, 'P', 'N', 'G', 0, 0, 0, 0x0D, 0xFF, 0});
  const std::string expected(binary.begin(), binary.end());

  MessageSpec mail;
  mail.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Binary")};
  // Placed in the heap so the record holds the data itself, as the assertion on
  // record->attachments->data checks.
  mail.attachments = {ByValue(b, u"image.png", binary, fixtures::ValuePlace::Heap)};
  MessageSpec contact;
  contact.properties = {b.Text(0x001A, u"IPM.Contact"), b.Text(0x3A06, u"Eve")};
  contact.attachments = {ByValue(b, u"ContactPicture.jpg", binary, fixtures::ValuePlace::Heap)};
  const std::uint32_t mailNid = b.AddMessage(mail);
  const std::uint32_t contactNid = b.AddMessage(contact);
  auto store = OpenBuilt(b.Build());
  auto& ansi = static_cast<Pst32Class&>(*store);

  msgtest::Record record(store->GetMessageRecord(mailNid));
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->attachments, nullptr);
  ASSERT_NE(record->attachments->data, nullptr);  // held by the record, not read from a block

  struct Writer {
    const char* name;
    std::function<void(const std::string&)> write;
  };
  // Three writers must each carry the heap bytes unchanged: the ANSI EML writer, the body-as-MIME
  // writer and the shared EML writer.
  const Writer writers[] = {
      {"ANSI EML", [&](const std::string& path) { ansi.SaveItemAsAnsiEml(record.get(), CString(path), mailNid); }},
      {"body as MIME", [&](const std::string& path) { ansi.SaveItemBodyAsMime(record.get(), CString(path), mailNid); }},
      {"shared EML", [&](const std::string& path) { store->SaveItemAsEml(record.get(), CString(path), mailNid, 0, CString()); }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string path = m_folder.File(std::string(w.name) + ".eml");
    w.write(path);
    const auto message = Parse(ansitest::ReadFile(path));
    EXPECT_EQ(Content(PartNamed(*message, "image.png")), expected);
  }

  const std::string saved = m_folder.File("image.png");
  // The call returns the path it wrote to, and the file must hold exactly the attachment's bytes.
  EXPECT_EQ(store->SaveAttachmentToFile(record.get(), CString(saved), 1, mailNid), CString(saved));
  EXPECT_EQ(ansitest::ReadFile(saved), expected);

  msgtest::Record card(store->GetMessageRecord(contactNid));
  ASSERT_NE(card, nullptr);
  const std::string vcf = m_folder.File("eve.vcf");
  store->SaveItemAsVcf(card.get(), CString(vcf));
  const std::string text = ansitest::ReadFile(vcf);
  const std::size_t start = text.find("PHOTO;ENCODING=BASE64:\r\n");
  ASSERT_NE(start, std::string::npos) << text;
  // 24 is the length of "PHOTO;ENCODING=BASE64:\r\n". The Base64 text runs from there to the next
  // CRLF.
  const std::size_t from = start + 24;
  EXPECT_EQ(Base64Decoded(text.substr(from, text.find("\r\n", from) - from)), expected);
}
