// The EML writer of ANSI stores: header fields from the 8-bit envelope, text
// parts by the mail-body option, attachments, embedded items through their
// temporary files, and the RTF body; read back with the MIME parser.
#include <gtest/gtest.h>

#include "export/WriterSupport.h"
#include "mime/MimeBoundary.h"
#include "mime/MimeMessage.h"
#include "platform/AppCore.h"
#include "store/Pst32Class.h"
#include "tests/export/AnsiRecordSupport.h"
#include "tests/fixtures/HeapBuilder.h"

using namespace ansitest;

namespace {

// The media type of an entity's Content-Type, without parameters.
std::string TypeOf(const mime::CMimeHeader& header) {
  // A null Content-Type is turned into "" before the cut, since a std::string cannot be built from
  // a null pointer.
  const char* value = header.GetContentType();
  const std::string text = value ? value : "";
  return text.substr(0, text.find(';'));
}

class AnsiEmlWriterTest : public ::testing::Test {
 protected:
  // Seeding the boundary generator with a fixed value makes the multipart boundaries the same on
  // every run.
  void SetUp() override { mime::SeedMimeBoundaryGenerator(7); }
  // Several tests change the mail-body option, so it is set back to 0 after each test.
  void TearDown() override { AppCore().SetMailBodyOption(0); }

  // Store id 0 is passed. The writer must return the path it was given; the file's bytes are then
  // read back.
  std::string Write(MessageRecord* item, const std::string& name = "item.eml") {
    const std::string path = m_folder.File(name);
    EXPECT_EQ(m_store.SaveItemAsAnsiEml(item, CString(path), 0), CString(path));
    return ReadFile(path);
  }
  static std::unique_ptr<mime::CMimeMessage> Parse(const std::string& text) {
    auto message = std::make_unique<mime::CMimeMessage>();
    EXPECT_EQ(message->Load(text.data(), text.size()), text.size());
    return message;
  }
  static std::string Content(const mime::CMimeBody* part) {
    return part && part->GetContent() ? std::string(part->GetContent(), part->GetContentLength()) : std::string();
  }
  static std::string Field(const mime::CMimeHeader& header, const char* name) {
    const char* value = header.GetFieldValue(name);
    return value ? value : "<none>";
  }

  ScopedLatin1 m_codePage;
  TempFolder m_folder;
  // Declared last, so the store is destroyed before the folder and the code page.
  Pst32Class m_store;
};

// A mail item as an ANSI store's property context holds it.
fixtures::Bytes EmbeddedMailHeap(const char* messageClass, const char* subject, const char* body,
                                 bool contactPart = true) {
  // Builds a property context with 8-bit strings only, as an ANSI store holds them. 0x3A06 is what
  // the contact writer reads. A null subject or body leaves that property out.
  fixtures::PropertyContextBuilder pc;
  pc.AddString8(0x001A, messageClass);
  if (contactPart) pc.AddString8(0x3A06, "Given");
  if (subject) pc.AddString8(0x0037, subject);
  if (body) pc.AddString8(0x1000, body);
  return pc.Build();
}

// The heap bytes become the attachment's in-record data and the method is set to embedded message.
// A null `name` leaves longFileName unset, and the writer then names the part "unknown".
AttachmentRecord& AddEmbedded(MessageRecord& item, const fixtures::Bytes& heap, const char16_t* name) {
  AttachmentRecord& a = AddAttachment(item, std::string(heap.begin(), heap.end()));
  a.attachMethod = kAttachEmbeddedMessage;
  if (name) a.longFileName = Utf16(name);
  return a;
}

// An uncompressed ("MELA") RTF value.
std::uint8_t* RtfValue(const std::string& text, std::uint64_t& size) {
  // A 16-byte header of four little-endian words, followed by the text. For "{\rtf1 hello}" (13
  // bytes) the header holds 25 and 13, the value is 29 bytes long, and 29 is stored in `size`.
  std::string value;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) value += static_cast<char>(v >> (8 * i));
  };
  put32(static_cast<std::uint32_t>(text.size() + 12));
  put32(static_cast<std::uint32_t>(text.size()));
  // The signature of the uncompressed form; the last header word is left at zero.
  put32(0x414C454D);
  put32(0);
  value += text;
  size = value.size();
  return Bytes(value.data(), value.size());
}

}  // namespace

TEST_F(AnsiEmlWriterTest, HeaderFieldsAndOneEmptyPartForABareItem) {
  // Berlin is at UTC+1 in early March, so the delivery time 10:20:30 UTC must appear as 11:20:30
  // +0100.
  ScopedTimeZone zone("Europe/Berlin");
  Record item = NewMail();
  MessageEnvelope& e = *item->envelope;
  e.sentRepresentingName = Text8("Ann \xC4");
  e.sentRepresentingEmailAddress = Text8("ann@example.com");
  e.displayTo = Text8("Bob; Carl");
  e.displayCc = Text8("Dora");
  e.displayBcc = Text8("Eve");
  e.conversationTopic = Text8("Topic");
  e.subject = new SubjectRecord();
  e.subject->text = Text8("RE: Topic");
  e.deliveryTime = FileTime(UtcFileTime(2024, 3, 5, 10, 20, 30));
  const std::string text = Write(item.get());
  // The ANSI writer writes no MIME-Version field.
  EXPECT_EQ(text.find("MIME-Version"), std::string::npos);
  const auto message = Parse(text);
  EXPECT_EQ(Field(*message, "From"), "Ann \xC4 <ann@example.com>");
  EXPECT_EQ(Field(*message, "To"), "Bob; Carl");
  EXPECT_EQ(Field(*message, "CC"), "Dora");
  EXPECT_EQ(Field(*message, "BCC"), "Eve");
  EXPECT_EQ(Field(*message, "Subject"), "RE: Topic");
  EXPECT_NE(Field(*message, "Date").find("5 Mar 2024 11:20:30 +0100"), std::string::npos) << Field(*message, "Date");
  EXPECT_EQ(TypeOf(*message), "multipart/mixed");
  // With no body at all, a single empty part is still written.
  ASSERT_EQ(message->GetPartCount(), 1u);
  EXPECT_EQ(message->GetPart(0)->GetContentLength(), 0u);
}

TEST_F(AnsiEmlWriterTest, FromFieldCases) {
  struct Case {
    const char* name;
    const char* address;
    const char* expected;  // null: no From field
  };
  // Each expected text must begin the file. A missing name leaves two spaces before the address,
  // an address starting with '.' is left out, and the From field is dropped only when both the
  // name and the address are missing.
  const Case cases[] = {
      {"Ann", "a@b.c", "From: Ann <a@b.c>\r\n"},
      {nullptr, "a@b.c", "From:  <a@b.c>\r\n"},
      {"Ann", ".hidden", "From: Ann\r\n"},
      {nullptr, "", "From: \r\n"},
      {"Ann", nullptr, "From: Ann\r\n"},
      {nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "-") + " / " + (c.address ? c.address : "-"));
    Record item = NewMail();
    if (c.name) item->envelope->sentRepresentingName = Text8(c.name);
    if (c.address) item->envelope->sentRepresentingEmailAddress = Text8(c.address);
    const std::string text = Write(item.get());
    if (c.expected) {
      // rfind at position 0 matches only at the very start, so this checks that the file begins
      // with the expected text.
      EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text.substr(0, 40);
    } else {
      EXPECT_EQ(text.find("From:"), std::string::npos);
    }
  }
}

TEST_F(AnsiEmlWriterTest, SubjectRecordAndCreationTimeAreTheSecondChoices) {
  ScopedTimeZone zone("UTC");
  Record item = NewMail();
  item->envelope->subject = new SubjectRecord();
  item->envelope->subject->text = Text8("From the record");
  // No delivery time is set, so Date has to come from the creation time. The UTC zone keeps the
  // hour as it is.
  item->creationTime = FileTime(UtcFileTime(2020, 1, 2, 3, 4, 5));
  const auto message = Parse(Write(item.get()));
  EXPECT_EQ(Field(*message, "Subject"), "From the record");
  EXPECT_NE(Field(*message, "Date").find("2 Jan 2020 03:04:05"), std::string::npos);
}

TEST_F(AnsiEmlWriterTest, TextPartsByMailBodyOption) {
  struct Case {
    int option;
    const char* plain;
    const char* html;
    std::vector<std::string> parts;  // content type (or "-" for none) and content, per part
  };
  // Option 0 writes the HTML when it is non-empty and the plain text otherwise. Option 1 writes
  // the plain part and then an HTML part. With no HTML body, that second part is the plain text
  // again and has no Content-Type.
  const Case cases[] = {
      {0, "plain", "<b>html</b>", {"text/html", "<b>html</b>"}},
      {0, "plain", "", {"-", "plain"}},  // an HTML body of length 0 is not used
      {0, nullptr, nullptr, {"-", ""}},
      {1, "plain", "<b>html</b>", {"-", "plain", "text/html", "<b>html</b>"}},
      {1, "plain", nullptr, {"-", "plain", "-", "plain"}},
      {1, nullptr, "<b>html</b>", {"-", "", "text/html", "<b>html</b>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + (c.plain ? " plain" : "") + (c.html ? " html" : ""));
    AppCore().SetMailBodyOption(c.option);
    Record item = NewMail();
    if (c.plain) SetBody(*item->envelope, c.plain);
    if (c.html) SetHtml(*item->envelope, c.html);
    const auto message = Parse(Write(item.get()));
    // `parts` holds a type and a content for each part, so the part count is half its size.
    ASSERT_EQ(message->GetPartCount(), c.parts.size() / 2);
    for (std::size_t i = 0; i < message->GetPartCount(); ++i) {
      const mime::CMimeBody* part = message->GetPart(i);
      const char* type = part->GetFieldValue("Content-Type");
      // Only the first 9 characters are compared, so "text/html" matches whatever parameters
      // follow it.
      EXPECT_EQ(type ? std::string(type).substr(0, 9) : std::string("-"), c.parts[2 * i].substr(0, 9));
      if (type) {
        EXPECT_EQ(Field(*part, "Content-Transfer-Encoding"), "quoted-printable");
      }
      EXPECT_EQ(Content(part), c.parts[2 * i + 1]);
    }
  }
}

TEST_F(AnsiEmlWriterTest, RegularAttachmentsNamesAndContentIds) {
  Record item = NewMail();
  // The name comes from the long name, then the short name, then "Unknown". The data holds zero
  // bytes and 0xFF, so Base64 has to carry them whole.
  AttachmentRecord& named = AddAttachment(*item, std::string("\x00\x01\xFFpng", 6));
  named.longFileName = Utf16(u"picture.png");
  named.fileName = Utf16(u"PICTUR~1.PNG");
  named.contentId = Utf16(u"img1@x");
  AddAttachment(*item, "short").fileName = Utf16(u"SHORT.TXT");
  AddAttachment(*item, "nameless");
  const auto message = Parse(Write(item.get()));
  ASSERT_EQ(message->GetPartCount(), 4u);
  const std::pair<const char*, std::string> expected[] = {
      {"picture.png", std::string("\x00\x01\xFFpng", 6)}, {"SHORT.TXT", "short"}, {"Unknown", "nameless"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const mime::CMimeBody* part = message->GetPart(i + 1);
    EXPECT_EQ(TypeOf(*part), "application/octet-stream");
    EXPECT_EQ(Field(*part, "Content-Transfer-Encoding"), "base64");
    EXPECT_EQ(part->GetFieldParameter("Content-Type", "name"), expected[i].first);
    EXPECT_EQ(Content(part), expected[i].second);
  }
  EXPECT_EQ(Field(*message->GetPart(1), "Content-ID"), "img1@x");
  // After writing, the store's copy buffer is null again and its copy flag is cleared.
  EXPECT_EQ(m_store.m_attachmentBuffer, nullptr);
  EXPECT_EQ(m_store.m_bCopyAttachmentData, 0);
}

TEST_F(AnsiEmlWriterTest, MissingBlockEmbeddedMessageAndFileKeepTheirOrder) {
  Record item = NewMail();
  auto* missing = new AttachmentRecord();
  missing->longFileName = Utf16(u"gone.bin");
  // The record holds no data, and this block id cannot be found, so the attachment gives a part
  // with neither type nor content. It keeps its place in the list as part 1.
  missing->blockId = 0x1234;  // not in the block map
  item->attachments = missing;
  AddEmbedded(*item, EmbeddedMailHeap("IPM.Note", "Inner subject", "Inner body"), u"Inner");
  AddAttachment(*item, "file bytes").longFileName = Utf16(u"file.txt");

  const auto message = Parse(Write(item.get()));
  ASSERT_EQ(message->GetPartCount(), 4u);
  const mime::CMimeBody* empty = message->GetPart(1);
  EXPECT_EQ(empty->GetFieldValue("Content-Type"), nullptr);
  EXPECT_EQ(empty->GetContentLength(), 0u);

  const mime::CMimeBody* embedded = message->GetPart(2);
  EXPECT_EQ(TypeOf(*embedded), "message/rfc822");
  // The embedded message is written as message/rfc822 with 7bit encoding and named after the
  // attachment's long name plus ".eml".
  EXPECT_EQ(Field(*embedded, "Content-Transfer-Encoding"), "7bit");
  EXPECT_EQ(embedded->GetFieldParameter("Content-Type", "name"), "Inner.eml");
  const auto inner = Parse(Content(embedded));
  EXPECT_EQ(Field(*inner, "Subject"), "Inner subject");
  ASSERT_GE(inner->GetPartCount(), 1u);
  EXPECT_EQ(Content(inner->GetPart(0)), "Inner body");

  EXPECT_EQ(message->GetPart(3)->GetFieldParameter("Content-Type", "name"), "file.txt");
  // The temporary file of the embedded message is gone again.
  EXPECT_EQ(m_folder.Count(), 1u);
}

TEST_F(AnsiEmlWriterTest, EmbeddedItemsByKind) {
  struct Case {
    const char* messageClass;
    const char16_t* fileName;
    const char* contentType;  // null: an empty part
    const char* name;
  };
  // The message class picks the writer. Note and task items give .eml, appointments give .ics as
  // application/octet-stream, and contacts give .vcf as text/x-vcard. Without a file name the stem
  // is "unknown".
  const Case cases[] = {
      {"IPM.Note", nullptr, "message/rfc822", "unknown.eml"},
      {"IPM.Task", u"todo", "message/rfc822", "todo.eml"},
      {"IPM.Appointment", u"meet", "application/octet-stream", "meet.ics"},
      {"IPM.Appointment", nullptr, "application/octet-stream", "unknown.ics"},
      {"IPM.Contact", u"ann", "text/x-vcard", "ann.vcf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messageClass);
    Record item = NewMail();
    AddEmbedded(*item, EmbeddedMailHeap(c.messageClass, "S", "B"), c.fileName);
    const auto message = Parse(Write(item.get()));
    ASSERT_EQ(message->GetPartCount(), 2u);
    const mime::CMimeBody* part = message->GetPart(1);
    EXPECT_EQ(TypeOf(*part), c.contentType);
    EXPECT_EQ(part->GetFieldParameter("Content-Type", "name"), c.name);
    EXPECT_GT(part->GetContentLength(), 0u);
    // item.eml is rewritten on each pass, and no temporary file is left behind.
    EXPECT_EQ(m_folder.Count(), 1u);
  }
}

TEST_F(AnsiEmlWriterTest, EmbeddedItemWithoutKindGivesAnEmptyPart) {
  Record item = NewMail();
  fixtures::PropertyContextBuilder pc;
  // Without a 0x001A message class, the writer has no kind to choose, so the part is empty and has
  // no Content-Type.
  pc.AddString8(0x0037, "no class");
  AddEmbedded(*item, pc.Build(), u"x");
  const auto message = Parse(Write(item.get()));
  ASSERT_EQ(message->GetPartCount(), 2u);
  EXPECT_EQ(message->GetPart(1)->GetFieldValue("Content-Type"), nullptr);
  EXPECT_EQ(message->GetPart(1)->GetContentLength(), 0u);
}

TEST_F(AnsiEmlWriterTest, EmptyTemporaryFileGivesANamedPartWithoutContent) {
  Record item = NewMail();
  // A contact without a contact part: its card file stays empty.
  AddEmbedded(*item, EmbeddedMailHeap("IPM.Contact", "S", "B", false), u"blank");
  const auto message = Parse(Write(item.get()));
  ASSERT_EQ(message->GetPartCount(), 2u);
  const mime::CMimeBody* part = message->GetPart(1);
  EXPECT_EQ(TypeOf(*part), "text/x-vcard");
  EXPECT_EQ(part->GetFieldParameter("Content-Type", "name"), "blank.vcf");
  EXPECT_EQ(part->GetContentLength(), 0u);
  EXPECT_EQ(m_folder.Count(), 1u);
}

TEST_F(AnsiEmlWriterTest, OutputWithoutFolderPutsTemporaryFilesInTheCurrentFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  // The output path below has no folder part, so the temporary files have to go in the current
  // folder. The folder is changed back before the checks.
  std::filesystem::current_path(m_folder.path());
  Record item = NewMail();
  AddEmbedded(*item, EmbeddedMailHeap("IPM.Note", "inner", "x"), u"a");
  EXPECT_EQ(m_store.SaveItemAsAnsiEml(item.get(), CString("plain.eml"), 0), CString("plain.eml"));
  std::filesystem::current_path(previous);
  const auto message = Parse(ReadFile(m_folder.path() / "plain.eml"));
  ASSERT_EQ(message->GetPartCount(), 2u);
  EXPECT_NE(Content(message->GetPart(1)).find("Subject: inner"), std::string::npos);
  EXPECT_EQ(m_folder.Count(), 1u);
}

TEST_F(AnsiEmlWriterTest, TemporaryFilesNeverReplaceFilesBesideTheOutput) {
  // Files named like the temporary files already exist beside the output.
  for (const char* name : {"1", "2"}) std::ofstream(m_folder.File(name)) << "keep " << name;
  Record item = NewMail();
  AddEmbedded(*item, EmbeddedMailHeap("IPM.Note", "one", "1"), u"a");
  AddEmbedded(*item, EmbeddedMailHeap("IPM.Contact", "two", "2"), u"b");
  const auto message = Parse(Write(item.get()));
  ASSERT_EQ(message->GetPartCount(), 3u);
  EXPECT_EQ(ReadFile(m_folder.File("1")), "keep 1");
  EXPECT_EQ(ReadFile(m_folder.File("2")), "keep 2");
  // The two existing files plus item.eml: the temporary files got other names and were removed.
  EXPECT_EQ(m_folder.Count(), 3u);
  EXPECT_NE(Content(message->GetPart(1)).find("Subject: one"), std::string::npos);
}

TEST_F(AnsiEmlWriterTest, RtfBodyIsTheLastPartAndJoinsTheAttachmentList) {
  Record item = NewMail();
  AddAttachment(*item, "a").longFileName = Utf16(u"a.txt");
  const std::string rtf = "{\\rtf1 hello}";
  item->envelope->rtfCompressed = RtfValue(rtf, item->envelope->rtfCompressedSize);
  const auto message = Parse(Write(item.get()));
  // The body part, a.txt and then the RTF part, which comes last.
  ASSERT_EQ(message->GetPartCount(), 3u);
  const mime::CMimeBody* part = message->GetPart(2);
  EXPECT_EQ(TypeOf(*part), "application/rtf");
  EXPECT_EQ(part->GetFieldParameter("Content-Type", "name"), "rtf-body.rtf");
  EXPECT_EQ(Content(part), rtf);
  ASSERT_NE(item->attachments, nullptr);
  // The RTF record heads the attachment list afterwards and the current attachment points to it,
  // even though its part is written last.
  EXPECT_EQ(writers::RecordText(item->attachments->longFileName), CString(u"rtf-body.rtf"));
  EXPECT_EQ(item->currentAttachment, item->attachments);
}

TEST_F(AnsiEmlWriterTest, RtfThatDoesNotExpandGivesAPartWithoutContent) {
  Record item = NewMail();
  std::uint64_t size = 0;
  item->envelope->rtfCompressed = RtfValue("x", size);
  // The raw size bytes 01 00 00 00 become FF 00 00 7F, which is 0x7F0000FF.
  item->envelope->rtfCompressed[4] = 0xFF;  // a raw size far above the limit
  item->envelope->rtfCompressed[7] = 0x7F;
  item->envelope->rtfCompressedSize = size;
  const auto message = Parse(Write(item.get()));
  ASSERT_EQ(message->GetPartCount(), 2u);
  EXPECT_EQ(message->GetPart(1)->GetFieldParameter("Content-Type", "name"), "rtf-body.rtf");
  // The part is still named, but it has no content.
  EXPECT_EQ(message->GetPart(1)->GetContentLength(), 0u);
}

TEST_F(AnsiEmlWriterTest, OutputThatCannotBeCreatedIsReturnedUnwritten) {
  Record item = NewMail();
  const std::string path = m_folder.File("missing/item.eml");
  // The folder "missing" does not exist. The path is returned anyway and no file is created.
  EXPECT_EQ(m_store.SaveItemAsAnsiEml(item.get(), CString(path), 0), CString(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  // A null item also returns the path it was given.
  EXPECT_EQ(m_store.SaveItemAsAnsiEml(nullptr, CString(m_folder.File("null.eml")), 0), CString(m_folder.File("null.eml")));
}
