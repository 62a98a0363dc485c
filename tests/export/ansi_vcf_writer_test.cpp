// The vCard writer of ANSI stores: names, addresses, telephones, dates, the
// note and the picture, written as the store holds them.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "store/Pst32Class.h"
#include "tests/export/AnsiRecordSupport.h"

using namespace ansitest;

namespace {

Record NewContact() {
  Record r(new MessageRecord());
  r->kind = itemkind::kContact;
  r->contact = new ContactPart();
  return r;
}

std::string Write(Pst32Class& store, MessageRecord* item, const TempFolder& folder) {
  const std::string path = folder.File("card.vcf");
  EXPECT_EQ(store.SaveItemAsVcf(item, CString(path)), CString(path));
  return ReadFile(path);
}

constexpr const char* kEmptyAddresses =
    "ADR;TYPE=home:;;;;;\r\n"
    "ADR;TYPE=work:;;;;;;\r\n"
    "ADR;TYPE=postal:;;;;;\r\n";

}  // namespace

TEST(AnsiVcfWriterTest, GivenNameOnly) {
  TempFolder folder;
  Pst32Class store;
  Record item = NewContact();
  item->contact->givenName = Text8("Ann");
  EXPECT_EQ(Write(store, item.get(), folder),
            std::string("BEGIN:VCARD\r\nN:;Ann;;;\r\nFN:Ann \r\n") + kEmptyAddresses + "END:VCARD\r\n");
}

TEST(AnsiVcfWriterTest, NoGivenNameNoNameLinesAndNoDepartmentWithoutCompany) {
  TempFolder folder;
  Pst32Class store;
  Record item = NewContact();
  item->contact->surname = Text8("Smith");
  item->contact->department = Text8("Sales");
  EXPECT_EQ(Write(store, item.get(), folder), std::string("BEGIN:VCARD\r\n") + kEmptyAddresses + "END:VCARD\r\n");
}

TEST(AnsiVcfWriterTest, FullCardInItsLineOrder) {
  ScopedTimeZone zone("UTC");
  TempFolder folder;
  Pst32Class store;
  Record item = NewContact();
  ContactPart& c = *item->contact;
  c.displayNamePrefix = Text8("Dr.");
  c.givenName = Text8("Ann");
  c.middleName = Text8("B");
  c.surname = Text8("Smith, Jr");
  c.generation = Text8("III");
  c.companyName = Text8("Acme");
  c.department = Text8("R&D");
  c.nickname = Text8("Annie");
  c.email1OriginalDisplayName = Text8("ann@acme.example");
  c.email3OriginalDisplayName = Text8("third");
  c.email1Address = Text8("not written");
  c.homeStreet = Text8("1 Main St");
  c.homeCity = Text8("Town");
  c.homeAddress = Text8("1 Main St\r\nTown");
  c.officeLocation = Text8("B2");
  c.businessCountry = Text8("NL");
  c.otherPostOfficeBox = Text8("PO 9");
  c.businessPhone = Text8("111");
  c.businessPhone2 = Text8("222");
  c.telexNumber = Text8("333");
  c.assistantPhone = Text8("444");
  c.jobTitle = Text8("CTO");
  c.profession = Text8("Engineer");
  c.businessHomePage = Text8("http://acme.example");
  c.assistant = Text8("Bob");
  c.managerName = Text8("Eve");
  c.spouseName = Text8("Sam");
  c.instantMessagingAddress = Text8("ann@im");
  c.birthday = FileTime(UtcFileTime(1980, 5, 17, 12, 0, 0));
  c.weddingAnniversary = FileTime(UtcFileTime(2005, 9, 3, 12, 0, 0));
  c.freeBusyLocation = Text8("http://fb");
  item->envelope = new MessageEnvelope();
  SetBody(*item->envelope, "a=b\r\nc\xE9");

  EXPECT_EQ(Write(store, item.get(), folder),
            "BEGIN:VCARD\r\n"
            "N:Smith, Jr;Ann;B;Dr.;III\r\n"
            "FN:Dr. Ann B Smith, Jr III\r\n"
            "ORG:Acme;R&D\r\n"
            "NICKNAME:Annie\r\n"
            "EMAIL:ann@acme.example\r\n"
            "EMAIL:third\r\n"
            "ADR;TYPE=home:;1 Main St;Town;;;\r\n"
            "LABEL;TYPE=home:\r\n1 Main St\r\nTown\r\n"
            "ADR;TYPE=work:;B2;;;;;NL\r\n"
            "ADR;TYPE=postal:PO 9;;;;;\r\n"
            "TEL;TYPE=work,voice:111\r\n"
            "TEL;TYPE=work,voice:222\r\n"
            "EMAIL;TLX:333\r\n"
            "TEL;VOICE;ASSISTANT:444\r\n"
            "TITLE:CTO\r\n"
            "ROLE:Engineer\r\n"
            "URL;WORK:http://acme.example\r\n"
            "X-MS-ASSISTANT:Bob\r\n"
            "X-MS-MANAGER:Eve\r\n"
            "X-MS-SPOUSE:Sam\r\n"
            "X-MS-IMADDRESS:ann@im\r\n"
            "BDAY:1980,05,17\r\n"
            "X-MS-ANNIVERSARY:2005,09,03\r\n"
            "FBURL:http://fb\r\n"
            "NOTE;ENCODING=QUOTED-PRINTABLE:a=b=0D=0A=\r\nc\xE9\r\n"
            "END:VCARD\r\n");
}

TEST(AnsiVcfWriterTest, PictureIsTheFirstAttachmentNamedContactPicture) {
  ScopedLatin1 codePage;
  TempFolder folder;
  Pst32Class store;
  Record item = NewContact();
  AddAttachment(*item, "zzz").longFileName = Utf16(u"contactpicture.jpg");  // other letter case: no picture
  AddAttachment(*item, "abcd").longFileName = Utf16(u"ContactPicture.jpg");
  AddAttachment(*item, "second").longFileName = Utf16(u"my ContactPicture.jpg");
  const std::string text = Write(store, item.get(), folder);
  EXPECT_NE(text.find("PHOTO;ENCODING=BASE64:\r\nYWJjZA==\r\n\r\nEND:VCARD\r\n"), std::string::npos) << text;
  EXPECT_EQ(store.m_attachmentBuffer, nullptr);
  EXPECT_EQ(store.m_bCopyAttachmentData, 0);
}

TEST(AnsiVcfWriterTest, PictureLargerThanTheBufferIsLeftOut) {
  ScopedLatin1 codePage;
  TempFolder folder;
  Pst32Class store;
  Record item = NewContact();
  const std::string large((10u << 20) + 5, 'x');  // more than the 10 MiB buffer
  AddAttachment(*item, large).longFileName = Utf16(u"ContactPicture.jpg");
  const std::string text = Write(store, item.get(), folder);
  EXPECT_NE(text.find("PHOTO;ENCODING=BASE64:\r\n\r\n\r\nEND:VCARD\r\n"), std::string::npos) << text.substr(0, 300);
  EXPECT_EQ(store.m_attachmentBuffer, nullptr);
  EXPECT_EQ(store.m_bCopyAttachmentData, 0);
}

TEST(AnsiVcfWriterTest, ItemWithoutContactPartGivesAnEmptyFile) {
  TempFolder folder;
  Pst32Class store;
  Record item = NewMail();
  EXPECT_EQ(Write(store, item.get(), folder), "");
}

TEST(AnsiVcfWriterTest, DatesBefore1970KeepTheirDay) {
  ScopedTimeZone zone("America/New_York");
  TempFolder folder;
  Pst32Class store;
  Record item = NewContact();
  item->contact->birthday = FileTime(UtcFileTime(1965, 3, 2, 12, 0, 0));
  item->contact->weddingAnniversary = FileTime(UtcFileTime(1969, 12, 31, 23, 0, 0));  // 18:00 local
  const std::string text = Write(store, item.get(), folder);
  EXPECT_NE(text.find("\r\nBDAY:1965,03,02\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nX-MS-ANNIVERSARY:1969,12,31\r\n"), std::string::npos);
}
