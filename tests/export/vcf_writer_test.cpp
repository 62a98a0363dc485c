// The vCard writer of Unicode stores on hand-made contacts.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/CodePage.h"
#include "tests/export/WriterTestSupport.h"
#include "tests/support/ScopedCodePage.h"

namespace writertest {
namespace {

Record NewContact() {
  Record r(new MessageRecord());
  r->kind = itemkind::kContact;
  r->contact = new ContactPart();
  return r;
}

class VcfWriterTest : public WriterTest {
 protected:
  std::string Write(MessageRecord* item, const std::string& name = "card.vcf") {
    EXPECT_EQ(store.SaveItemAsVcf(item, PathIn(name)), PathIn(name));
    EXPECT_EQ(store.m_bCopyAttachmentData, 0);
    EXPECT_EQ(store.m_attachmentBuffer, nullptr);
    return Read(name);
  }
  PstClass store;
  testsupport::ScopedCodePage m_codePage{1252};
};

TEST_F(VcfWriterTest, NamesAndEmptyAddressesOfAMinimalContact) {
  Record item = NewContact();
  item->contact->surname = U16(u"Smith");
  item->contact->givenName = U16(u"John");
  EXPECT_EQ(Write(item.get()),
            "BEGIN:VCARD\r\n"
            "N:Smith;John;;;\r\n"
            "FN:John Smith \r\n"
            "ADR;TYPE=home:;;;;;\r\n"
            "ADR;TYPE=work:;;;;;;\r\n"
            "ADR;TYPE=postal:;;;;;\r\n"
            "END:VCARD\r\n");
}

TEST_F(VcfWriterTest, NameLinesNeedTheGivenNameAndSplitTheSurnameAtCommas) {
  Record noGiven = NewContact();
  noGiven->contact->surname = U16(u"Smith");
  const std::string a = Write(noGiven.get(), "a.vcf");
  EXPECT_FALSE(Contains(a, "\r\nN:"));
  EXPECT_FALSE(Contains(a, "FN:"));

  Record full = NewContact();
  full->contact->surname = U16(u"Smith, Jr.");
  full->contact->givenName = U16(u"John");
  full->contact->middleName = U16(u"Q");
  full->contact->displayNamePrefix = U16(u"Dr.");
  full->contact->generation = U16(u"III");
  const std::string b = Write(full.get(), "b.vcf");
  EXPECT_TRUE(Contains(b, "\r\nN:Smith; Jr.;John;Q;Dr.;III\r\n")) << b;
  EXPECT_TRUE(Contains(b, "\r\nFN:Dr. John Q Smith, Jr. III\r\n")) << b;
}

TEST_F(VcfWriterTest, OrganisationEmailsAndLabels) {
  Record item = NewContact();
  item->contact->companyName = U16(u"Acme");
  item->contact->value8011 = U16(u"first@example.org");
  item->contact->email2OriginalDisplayName = U16(u"second@example.org");
  item->contact->homeAddress = U16(u"Main St 1\r\nTown\nX=1");
  item->contact->homeCity = U16(u"Town");
  const std::string text = Write(item.get());
  EXPECT_TRUE(Contains(text, "\r\nORG:Acme;\r\n")) << text;
  EXPECT_TRUE(Contains(text, "\r\nEMAIL:first@example.org\r\nEMAIL:second@example.org\r\nADR;TYPE=home:;;Town;;;\r\n"))
      << text;
  EXPECT_TRUE(Contains(text, "\r\nLABEL;TYPE=home;ENCODING=QUOTED-PRINTABLE:Main St 1=0D=0A=\r\nTown\nX=1\r\n")) << text;
}

TEST_F(VcfWriterTest, OptionChoosesUtf8ButTelephonesAndDatesStayAnsi) {
  const ScopedTimeZone zone("UTC0");
  Record item = NewContact();
  item->contact->givenName = U16(u"J\u00f6rg");
  item->contact->jobTitle = U16(u"Chef");
  item->contact->businessPhone = U16(u"+49 \u00e9");
  item->contact->freeBusyLocation = U16(u"http://fb/\u00e9");
  item->contact->birthday = Time(FileTimeUtc(1990, 5, 17, 12, 0, 0));
  item->envelope = new MessageEnvelope();
  item->envelope->body = U16(u"Line1\r\nLine2");

  const std::string off = Write(item.get(), "off.vcf");
  EXPECT_TRUE(Contains(off, "\r\nN:;J\xF6rg;;;\r\n")) << off;
  EXPECT_TRUE(Contains(off, "\r\nTITLE:Chef\r\n")) << off;
  EXPECT_TRUE(Contains(off, "\r\nTEL;TYPE=work,voice:+49 \xE9\r\n")) << off;
  EXPECT_TRUE(Contains(off, "\r\nBDAY:1990,05,17\r\n")) << off;
  EXPECT_TRUE(Contains(off, "\r\nFBURL;CHARSET=utf-8:http://fb/\xC3\xA9\r\n")) << off;
  EXPECT_TRUE(Contains(off, "\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Line1=0D=0A=\r\nLine2\r\n")) << off;

  store.m_bNonEnglish = 1;
  const std::string on = Write(item.get(), "on.vcf");
  EXPECT_TRUE(Contains(on, "\r\nN;CHARSET=utf-8:;J\xC3\xB6rg;;;\r\n")) << on;
  EXPECT_TRUE(Contains(on, "\r\nADR;TYPE=home;CHARSET=utf-8:;;;;;\r\n")) << on;
  EXPECT_TRUE(Contains(on, "\r\nTITLE;CHARSET=utf-8:Chef\r\n")) << on;
  EXPECT_TRUE(Contains(on, "\r\nTEL;TYPE=work,voice:+49 \xE9\r\n")) << on;
  EXPECT_TRUE(Contains(on, "\r\nBDAY:1990,05,17\r\n")) << on;
  EXPECT_TRUE(Contains(on, "\r\nNOTE;CHARSET=utf-8;ENCODING=QUOTED-PRINTABLE:Line1=0D=0A=\r\nLine2\r\n")) << on;
}

TEST_F(VcfWriterTest, BirthdaysOutsideTheTimeRangeAreUnknown) {
  const ScopedTimeZone zone("UTC0");
  for (const int year : {1965, 1850}) {
    Record item = NewContact();
    item->contact->birthday = Time(FileTimeUtc(year, 3, 1, 0, 0, 0));
    const std::string name = std::to_string(year) + ".vcf";
    EXPECT_TRUE(Contains(Write(item.get(), name), "\r\nBDAY:UNKNOWN\r\n")) << year;
  }
  Record anniversary = NewContact();
  anniversary->contact->weddingAnniversary = Time(FileTimeUtc(1960, 3, 1, 0, 0, 0));
  // The anniversary shows the zero time's date when it cannot be converted.
  EXPECT_TRUE(Contains(Write(anniversary.get(), "wedding.vcf"), "\r\nX-MS-ANNIVERSARY:1970,01,01\r\n"));
}

TEST_F(VcfWriterTest, PictureOfTheFirstMatchingAttachment) {
  Record item = NewContact();
  Append(*item, InlineAttachment(u"contactpicture.jpg", "lower"));
  Append(*item, InlineAttachment(u"ContactPicture.jpg", "abc"));
  Append(*item, InlineAttachment(u"ContactPicture2.jpg", "second"));
  const std::string text = Write(item.get());
  EXPECT_TRUE(Contains(text, "\r\nPHOTO;ENCODING=BASE64:\r\nYWJj\r\n\r\nEND:VCARD\r\n")) << text;
  EXPECT_EQ(store.m_base64Text, "YWJj");
}

TEST_F(VcfWriterTest, PictureLargerThanTheBufferIsLeftOut) {
  Record item = NewContact();
  Append(*item, InlineAttachment(u"ContactPicture.jpg", std::string(11 * 1024 * 1024, 'x')));
  EXPECT_TRUE(Contains(Write(item.get()), "\r\nPHOTO;ENCODING=BASE64:\r\n\r\n\r\nEND:VCARD\r\n"));
}

TEST_F(VcfWriterTest, WithoutAContactPartTheFileIsEmpty) {
  std::ofstream(m_dir / "card.vcf") << "old contents";
  Record mail = NewMail();
  EXPECT_EQ(Write(mail.get()), "");
}

TEST_F(VcfWriterTest, PathThatCannotBeCreatedWritesNothing) {
  Record item = NewContact();
  EXPECT_EQ(store.SaveItemAsVcf(item.get(), PathIn("missing/card.vcf")), PathIn("missing/card.vcf"));
  EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

}  // namespace
}  // namespace writertest
