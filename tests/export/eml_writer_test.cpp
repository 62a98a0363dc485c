// The EML writer on hand-made records: header fields, body parts, attachment
// parts, the RTF part, the fallback name and the writer's failures.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "export/WriterSupport.h"
#include "tests/export/WriterTestSupport.h"

namespace writertest {
namespace {

// The header lines of a stored message (up to its blank line).
std::vector<std::string> HeaderLines(const std::string& text) {
  std::vector<std::string> lines;
  const std::size_t end = text.find("\r\n\r\n");
  std::size_t at = 0;
  while (end != std::string::npos && at < end) {
    const std::size_t eol = text.find("\r\n", at);
    lines.push_back(text.substr(at, eol - at));
    at = eol + 2;
  }
  return lines;
}
// The value of the first header line of that name, unfolded by nothing.
std::optional<std::string> Field(const std::string& text, const std::string& name) {
  for (const std::string& line : HeaderLines(text)) {
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return std::nullopt;
}

// A compressed RTF value stored uncompressed ("MELA"): header, then the text.
std::uint8_t* UncompressedRtf(const std::string& rtf, std::uint64_t* size) {
  std::string value(16, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) value[at + i] = static_cast<char>(v >> (8 * i));
  };
  put32(0, static_cast<std::uint32_t>(rtf.size() + 12));
  put32(4, static_cast<std::uint32_t>(rtf.size()));
  put32(8, 0x414C454D);
  value += rtf;
  *size = value.size();
  return Bytes(value);
}

class EmlWriterTest : public WriterTest {
 protected:
  std::string Write(MessageRecord* item, const std::string& name = "item.eml") {
    const CString written = store.SaveItemAsEml(item, PathIn(name), 0, 0, CString());
    EXPECT_EQ(written, PathIn(name));
    EXPECT_EQ(store.m_bCopyAttachmentData, 0);
    EXPECT_EQ(store.m_attachmentBuffer, nullptr);
    return Read(name);
  }
  PstClass store;
};

struct FromCase {
  const char16_t* name;
  const char16_t* address;
  const char* expected;  // null: no From field
};

std::string FromCaseName(const ::testing::TestParamInfo<FromCase>& info) {
  static const char* const kNames[] = {"NameAndAddress", "AddressOnly", "EmptyAddress", "DotAddress", "Neither"};
  return kNames[info.index];
}

class EmlFromTest : public EmlWriterTest, public ::testing::WithParamInterface<FromCase> {};

TEST_P(EmlFromTest, FromFieldOfNameAndAddress) {
  const FromCase& c = GetParam();
  Record item = NewMail();
  if (c.name) item->envelope->sentRepresentingName = U16(c.name);
  if (c.address) item->envelope->sentRepresentingEmailAddress = U16(c.address);
  const std::optional<std::string> from = Field(Write(item.get()), "From");
  if (c.expected) {
    ASSERT_TRUE(from.has_value());
    EXPECT_EQ(*from, c.expected);
  } else {
    EXPECT_FALSE(from.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Senders, EmlFromTest,
                         ::testing::Values(FromCase{u"Erika", u"erika@example.org", "Erika <erika@example.org>"},
                                           FromCase{nullptr, u"erika@example.org", " <erika@example.org>"},
                                           FromCase{u"Erika", u"", "Erika"},
                                           FromCase{u"Erika", u".hidden@example.org", "Erika"},
                                           FromCase{nullptr, nullptr, nullptr}),
                         FromCaseName);

TEST_F(EmlWriterTest, RecipientsSubjectAndDateInOrder) {
  const ScopedTimeZone zone("UTC0");
  Record item = NewMail();
  item->envelope->sentRepresentingName = U16(u"Erika");
  item->envelope->displayTo = U16(u"Max; Moritz");
  item->envelope->displayCc = U16(u"");
  item->envelope->subject = new SubjectRecord();
  item->envelope->subject->text = U16(u"Hello");
  item->envelope->conversationTopic = U16(u"Topic");
  item->envelope->deliveryTime = Time(FileTimeUtc(2020, 5, 17, 14, 30, 5));
  item->creationTime = Time(FileTimeUtc(2001, 1, 1, 0, 0, 0));
  const std::string text = Write(item.get());
  const std::vector<std::string> lines = HeaderLines(text);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "From: Erika");
  EXPECT_EQ(lines[1], "To: Max; Moritz");
  EXPECT_EQ(lines[2], "CC: ");
  EXPECT_EQ(lines[3], "Subject: Hello");
  EXPECT_EQ(lines[4], "Date: Sun, 17 May 2020 14:30:05 +0000");
  EXPECT_TRUE(lines[5].rfind("Content-Type: multipart/mixed;", 0) == 0) << lines[5];
  EXPECT_FALSE(Field(text, "BCC").has_value());
  EXPECT_FALSE(Field(text, "MIME-Version").has_value());
}

TEST_F(EmlWriterTest, SubjectFallsBackToTheTopicWithoutASubjectText) {
  Record withRecord = NewMail();
  withRecord->envelope->subject = new SubjectRecord();  // no text
  withRecord->envelope->conversationTopic = U16(u"Topic");
  EXPECT_EQ(Field(Write(withRecord.get(), "a.eml"), "Subject"), "Topic");

  Record withoutRecord = NewMail();
  withoutRecord->envelope->conversationTopic = U16(u"Topic");
  EXPECT_EQ(Field(Write(withoutRecord.get(), "b.eml"), "Subject"), "Topic");
}

TEST_F(EmlWriterTest, DateFromCreationTimeOrNone) {
  const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  Record created = NewMail();
  created->creationTime = Time(FileTimeUtc(2020, 1, 2, 8, 0, 0));
  EXPECT_EQ(Field(Write(created.get(), "a.eml"), "Date"), "Thu, 2 Jan 2020 09:00:00 +0100");
  Record none = NewMail();
  EXPECT_FALSE(Field(Write(none.get(), "b.eml"), "Date").has_value());
}

TEST_F(EmlWriterTest, NonEnglishOptionWritesOneEncodedWordPerValue) {
  store.m_bNonEnglish = 1;
  Record item = NewMail();
  item->envelope->sentRepresentingName = U16(u"J\u00fcrgen");
  item->envelope->sentRepresentingEmailAddress = U16(u"j@example.org");
  item->envelope->displayTo = U16(u"");
  item->envelope->subject = new SubjectRecord();
  item->envelope->subject->text = U16(u"\u4f60\u597d");
  const std::string text = Write(item.get());
  EXPECT_EQ(Field(text, "From"), "=?utf-8?B?SsO8cmdlbg==?= <j@example.org>");
  EXPECT_EQ(Field(text, "To"), "=?utf-8?B?" "?=");
  EXPECT_EQ(Field(text, "Subject"), "=?utf-8?B?5L2g5aW9?=");
  std::free(item->envelope->displayTo);
  item->envelope->displayTo = nullptr;
  Write(item.get());
  const std::string dump = DumpWithPython(m_dir / "item.eml");
  EXPECT_TRUE(Contains(dump, "m address From: J\xC3\xBCrgen <j@example.org>")) << dump;
  EXPECT_TRUE(Contains(dump, "m header Subject: \xE4\xBD\xA0\xE5\xA5\xBD")) << dump;
}

TEST_F(EmlWriterTest, LineBreaksInAValueAddNoField) {
  Record item = NewMail();
  item->envelope->subject = new SubjectRecord();
  item->envelope->subject->text = U16(u"Hi\r\nBcc: victim@example.org\r\nX-Evil: 1");
  Write(item.get());
  const std::string dump = DumpWithPython(m_dir / "item.eml");
  EXPECT_FALSE(Contains(dump, "address Bcc")) << dump;
  EXPECT_FALSE(Contains(dump, "header X-Evil")) << dump;
}

TEST_F(EmlWriterTest, HtmlBodyConvertedFromItsCodePage) {
  Record item = NewMail();
  item->envelope->html = Bytes("<p>caf\xE9</p>");
  item->envelope->htmlSize = 11;
  item->envelope->body = U16(u"plain");
  item->envelope->bodySize = 10;
  Write(item.get());
  EXPECT_EQ(item->envelope->internetCodePage, 1252);
  const std::string dump = DumpWithPython(m_dir / "item.eml");
  EXPECT_TRUE(Contains(dump, "m.0 type text/html\nm.0 header Content-Transfer-Encoding: quoted-printable\nm.0 payload " + Hex("<p>caf\xC3\xA9</p>") + "\n")) << dump;
  EXPECT_FALSE(Contains(dump, "m.1 ")) << dump;
}

TEST_F(EmlWriterTest, PlainBodyAsUtf8WithoutHtml) {
  Record item = NewMail();
  item->envelope->html = Bytes("");  // present but empty: not an HTML body
  item->envelope->htmlSize = 0;
  item->envelope->body = U16(u"Gr\u00fc\u00dfe");
  item->envelope->bodySize = 10;
  Write(item.get());
  const std::string dump = DumpWithPython(m_dir / "item.eml");
  EXPECT_TRUE(Contains(dump, "m.0 type text/plain\nm.0 param charset=UTF-8\n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.0 payload " + Hex("Gr\xC3\xBC\xC3\x9F" "e") + "\n")) << dump;
}

TEST_F(EmlWriterTest, MailBodyOptionAddsALeadingPlainPart) {
  AppCore().SetMailBodyOption(1);
  Record item = NewMail();
  item->envelope->body = U16(u"Hi");
  item->envelope->bodySize = 4;
  Write(item.get(), "raw.eml");
  std::string dump = DumpWithPython(m_dir / "raw.eml");
  // Without the option the first part carries the stored UTF-16 bytes.
  EXPECT_TRUE(Contains(dump, "m.0 payload " + Hex(std::string("H\0i\0", 4)) + "\n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.1 type text/plain\nm.1 param charset=UTF-8\nm.1 header Content-Transfer-Encoding: 8bit\n"
                             "m.1 payload " + Hex("Hi") + "\n")) << dump;

  store.m_bNonEnglish = 1;
  Write(item.get(), "utf8.eml");
  dump = DumpWithPython(m_dir / "utf8.eml");
  EXPECT_TRUE(Contains(dump, "m.0 type text/plain\nm.0 param charset=UTF-8\n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.0 payload " + Hex("Hi") + "\n")) << dump;

  Record noBody = NewMail();
  Write(noBody.get(), "empty.eml");
  dump = DumpWithPython(m_dir / "empty.eml");
  EXPECT_TRUE(Contains(dump, "m.0 payload \nm.1 type text/plain\nm.1 payload \n")) << dump;
}

TEST_F(EmlWriterTest, AttachmentPartsInListOrder) {
  Record item = NewMail();
  item->envelope->body = U16(u"x");
  item->envelope->bodySize = 2;
  Append(*item, InlineAttachment(u"a.txt", "alpha"));
  Append(*item, InlineAttachment(u"", "noname"));
  AttachmentRecord* missing = InlineAttachment(u"gone.bin", "");
  std::free(missing->data);
  missing->data = nullptr;
  missing->blockId = 0x1234;  // not in the block map
  Append(*item, missing);
  AttachmentRecord* rtfNamed = InlineAttachment(u"RTF-BODY.RTF", "{\\rtf1}");
  Append(*item, rtfNamed);
  AttachmentRecord* withId = InlineAttachment(u"pic.png", "png");
  withId->contentId = U16(u"pic@1");
  Append(*item, withId);
  Write(item.get());
  const std::string dump = DumpWithPython(m_dir / "item.eml");
  EXPECT_TRUE(Contains(dump, "m.1 type application/octet-stream\nm.1 param name=a.txt\n"
                             "m.1 header Content-Transfer-Encoding: base64\nm.1 payload " + Hex("alpha") + "\n"))
      << dump;
  EXPECT_TRUE(Contains(dump, "m.2 param name=Unknown\n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.3 type text/plain\nm.3 payload \n")) << dump;  // empty part, no fields
  EXPECT_TRUE(Contains(dump, "m.4 type application/octet-stream\nm.4 header Content-Transfer-Encoding: base64\n"
                             "m.4 payload \n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.5 header Content-ID: pic@1\n")) << dump;
}

TEST_F(EmlWriterTest, NonEnglishOptionEncodesOrdinaryFileNames) {
  store.m_bNonEnglish = 1;
  Record item = NewMail();
  Append(*item, InlineAttachment(u"\u00e4.txt", "x"));
  Write(item.get());
  const std::string dump = DumpWithPython(m_dir / "item.eml");
  EXPECT_TRUE(Contains(dump, "m.1 param name=\xC3\xA4.txt\n")) << dump;
}

TEST_F(EmlWriterTest, RtfBodyBecomesTheLastPartAndARecordOfTheItem) {
  Record item = NewMail();
  Append(*item, InlineAttachment(u"a.txt", "alpha"));
  item->envelope->rtfCompressed = UncompressedRtf("{\\rtf1 Hi}", &item->envelope->rtfCompressedSize);
  Write(item.get(), "first.eml");
  std::string dump = DumpWithPython(m_dir / "first.eml");
  EXPECT_TRUE(Contains(dump, "m.2 type application/rtf\nm.2 param name=rtf-body.rtf\n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.2 payload " + Hex("{\\rtf1 Hi}") + "\n")) << dump;
  ASSERT_NE(item->attachments, nullptr);
  EXPECT_EQ(item->currentAttachment, item->attachments);
  EXPECT_EQ(writers::RecordText(item->attachments->longFileName).str(), u"rtf-body.rtf");

  // A second write meets the record first and gives it a part without content.
  Write(item.get(), "second.eml");
  dump = DumpWithPython(m_dir / "second.eml");
  EXPECT_TRUE(Contains(dump, "m.1 type application/octet-stream\nm.1 header Content-Transfer-Encoding: base64\n"
                             "m.1 payload \n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.2 param name=a.txt\n")) << dump;
  EXPECT_TRUE(Contains(dump, "m.3 type application/rtf\n")) << dump;
}

TEST_F(EmlWriterTest, AttachmentsOfThirtyMebibytesOrMoreKeepOnlyTheirName) {
  constexpr std::size_t kLimit = 0x1E00000;
  Record item = NewMail();
  Append(*item, InlineAttachment(u"big.bin", std::string(kLimit, 'b')));
  const std::string big = Write(item.get(), "big.eml");
  EXPECT_LT(big.size(), 4096u);
  EXPECT_TRUE(Contains(big, "name=\"big.bin\"")) << big.substr(0, 600);

  Record fits = NewMail();
  Append(*fits, InlineAttachment(u"fits.bin", std::string(kLimit - 1, 'f')));
  const std::string whole = Write(fits.get(), "fits.eml");
  EXPECT_GT(whole.size(), (kLimit - 1) / 3 * 4);
}

TEST_F(EmlWriterTest, FallbackNameWhenThePathCannotBeOpened) {
  const std::string base = (m_dir / "B").string();
  std::ofstream(base + "0.eml") << "taken";
  Record item = NewMail();
  const CString written = store.SaveItemAsEml(item.get(), PathIn("missing/item.eml"), 0, 0, CString(base));
  EXPECT_EQ(written, CString(base + "1.eml"));
  EXPECT_TRUE(Contains(Read("B1.eml"), "Content-Type: multipart/mixed"));
  EXPECT_EQ(Read("B0.eml"), "taken");
}

TEST_F(EmlWriterTest, NullItemOrItemWithoutMailPartLeavesAnEmptyFile) {
  EXPECT_EQ(Write(nullptr, "null.eml"), "");
  Record contact(new MessageRecord());
  contact->kind = itemkind::kContact;
  EXPECT_EQ(Write(contact.get(), "contact.eml"), "");
}

}  // namespace
}  // namespace writertest
