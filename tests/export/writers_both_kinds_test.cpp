// The item writers of both store kinds side by side: one row per behaviour and
// kind, so that each place where the kinds differ on purpose is a row of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "export/WriterSupport.h"
#include "store/Pst32Class.h"
#include "tests/export/WriterTestSupport.h"

namespace writertest {
namespace {

enum class StoreKind { kAnsi, kUnicode };

const char* KindName(StoreKind kind) { return kind == StoreKind::kAnsi ? "ANSI" : "Unicode"; }

std::unique_ptr<PstClass> NewStore(StoreKind kind) {
  if (kind == StoreKind::kAnsi) return std::make_unique<Pst32Class>();
  return std::make_unique<PstClass>();
}

// A record text in the store's width: 8-bit bytes in an ANSI store, UTF-16 in a Unicode one.
std::uint8_t* KindText(StoreKind kind, std::string_view ascii) {
  if (kind == StoreKind::kAnsi) return Bytes(ascii);
  return U16(std::u16string(ascii.begin(), ascii.end()));
}

// The EML message of an item, as each kind's own EML writer makes it.
std::string WriteEml(PstClass& store, StoreKind kind, MessageRecord* item, const CString& path) {
  if (kind == StoreKind::kAnsi) static_cast<Pst32Class&>(store).SaveItemAsAnsiEml(item, path, 0);
  else store.SaveItemAsEml(item, path, 0, 0, CString());
  return ReadFile(path.ToUtf8());
}

std::string FieldOf(const std::string& text, const std::string& name) {
  const std::size_t at = text.find("\r\n" + name + ": ");
  const std::size_t start = text.rfind(name + ": ", 0) == 0 ? 0 : at == std::string::npos ? at : at + 2;
  if (start == std::string::npos) return "(none)";
  const std::size_t valueStart = start + name.size() + 2;
  return text.substr(valueStart, text.find("\r\n", valueStart) - valueStart);
}

class WritersBothKindsTest : public WriterTest {};

TEST_F(WritersBothKindsTest, SubjectIsTheSubjectRecordElseTheTopic) {
  struct Case {
    StoreKind kind;
    const char* subject;  // null: no subject record; "": a record without text
    const char* topic;    // null: none
    const char* expected;
  };
  const Case cases[] = {
      {StoreKind::kAnsi, "RE: Topic", "Topic", "RE: Topic"},
      {StoreKind::kUnicode, "RE: Topic", "Topic", "RE: Topic"},
      {StoreKind::kAnsi, "", "Topic", "Topic"},
      {StoreKind::kUnicode, "", "Topic", "Topic"},
      {StoreKind::kAnsi, nullptr, "Topic", "Topic"},
      {StoreKind::kUnicode, nullptr, "Topic", "Topic"},
      {StoreKind::kAnsi, "Hello", nullptr, "Hello"},
      {StoreKind::kUnicode, "Hello", nullptr, "Hello"},
      {StoreKind::kAnsi, "", nullptr, "(none)"},
      {StoreKind::kUnicode, "", nullptr, "(none)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KindName(c.kind)) + " subject " + (c.subject ? c.subject : "-") + " topic " +
                 (c.topic ? c.topic : "-"));
    auto store = NewStore(c.kind);
    Record item = NewMail();
    if (c.subject) {
      item->envelope->subject = new SubjectRecord();
      if (*c.subject) item->envelope->subject->text = KindText(c.kind, c.subject);
    }
    if (c.topic) item->envelope->conversationTopic = KindText(c.kind, c.topic);
    const std::string text = WriteEml(*store, c.kind, item.get(), PathIn("item" + std::to_string(++n) + ".eml"));
    EXPECT_EQ(FieldOf(text, "Subject"), c.expected) << text.substr(0, 200);
  }
}

// A contact picture larger than the picture buffer is left out rather than cut
// to a broken image, in both kinds; one that fits is written whole.
TEST_F(WritersBothKindsTest, ContactPictureFitsOrIsLeftOut) {
  struct Case {
    StoreKind kind;
    std::size_t size;
    bool written;
  };
  const std::size_t fits = 3000;
  const std::size_t tooLarge = writers::kPictureBufferSize + 5;
  const Case cases[] = {
      {StoreKind::kAnsi, fits, true},
      {StoreKind::kUnicode, fits, true},
      {StoreKind::kAnsi, tooLarge, false},
      {StoreKind::kUnicode, tooLarge, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KindName(c.kind)) + " " + std::to_string(c.size));
    auto store = NewStore(c.kind);
    Record item(new MessageRecord());
    item->kind = itemkind::kContact;
    item->contact = new ContactPart();
    Append(*item, InlineAttachment(u"ContactPicture.jpg", std::string(c.size, 'x')));
    const CString path = PathIn("card" + std::to_string(++n) + ".vcf");
    EXPECT_EQ(store->SaveItemAsVcf(item.get(), path), path);
    const std::string text = ReadFile(path.ToUtf8());
    const std::size_t start = text.find("PHOTO;ENCODING=BASE64:\r\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = text.find("\r\n", start + 24);
    EXPECT_EQ(end - (start + 24), c.written ? (c.size + 2) / 3 * 4 : 0u);
    EXPECT_EQ(store->m_bCopyAttachmentData, 0);
    EXPECT_EQ(store->m_attachmentBuffer, nullptr);
  }
}

// A disk that fills up while a writer writes: the text writer answers 0, the
// vCard and iCalendar writers return the path, and no exception leaves any of them.
TEST_F(WritersBothKindsTest, FullDiskIsAFailureNotAnException) {
  const CString full("/dev/full");
  if (!writers::PathExists(full)) GTEST_SKIP() << "no /dev/full";
  for (const StoreKind kind : {StoreKind::kAnsi, StoreKind::kUnicode}) {
    SCOPED_TRACE(KindName(kind));
    auto store = NewStore(kind);
    Record mail = NewMail();
    mail->envelope->body = KindText(kind, "body text");
    mail->envelope->bodySize = kind == StoreKind::kAnsi ? 9 : 18;
    int textResult = -1;
    EXPECT_NO_THROW(textResult = store->SaveItemAsText(mail.get(), full));
    EXPECT_EQ(textResult, 0);

    Record contact(new MessageRecord());
    contact->kind = itemkind::kContact;
    contact->contact = new ContactPart();
    contact->contact->givenName = KindText(kind, "Ann");
    Append(*contact, InlineAttachment(u"ContactPicture.jpg", "abc"));
    CString written;
    EXPECT_NO_THROW(written = store->SaveItemAsVcf(contact.get(), full));
    EXPECT_EQ(written, full);
    EXPECT_EQ(store->m_bCopyAttachmentData, 0);
    EXPECT_EQ(store->m_attachmentBuffer, nullptr);

    Record appointment(new MessageRecord());
    appointment->kind = itemkind::kAppointment;
    appointment->appointment = new AppointmentPart();
    EXPECT_NO_THROW(written = store->SaveItemAsIcs(appointment.get(), full));
    EXPECT_EQ(written, full);
  }
}

// What one writer makes of a small item that shows one feature.
std::string WriteFeature(PstClass& store, StoreKind kind, const std::string& feature, const CString& path) {
  if (feature == "text") {
    Record mail = NewMail();
    mail->envelope->body = KindText(kind, "x");
    mail->envelope->bodySize = kind == StoreKind::kAnsi ? 1 : 2;
    EXPECT_EQ(store.SaveItemAsText(mail.get(), path), 1);
    return ReadFile(path.ToUtf8());
  }
  if (feature == "calendar") {
    Record appointment(new MessageRecord());
    appointment->kind = itemkind::kAppointment;
    appointment->appointment = new AppointmentPart();
    store.SaveItemAsIcs(appointment.get(), path);
    return ReadFile(path.ToUtf8());
  }
  Record contact(new MessageRecord());
  contact->kind = itemkind::kContact;
  contact->contact = new ContactPart();
  ContactPart& c = *contact->contact;
  c.givenName = KindText(kind, "Ann");
  c.surname = KindText(kind, "Lee, Jr.");
  c.value8011 = KindText(kind, "ann@example.com");
  c.homeAddress = KindText(kind, "1 Road\r\nTown");
  c.birthday = Time(FileTimeUtc(1965, 6, 15, 12, 0, 0));
  c.freeBusyLocation = KindText(kind, "http://fb");
  store.SaveItemAsVcf(contact.get(), path);
  return ReadFile(path.ToUtf8());
}

// Where the kinds differ on purpose, one row each: the text file's byte-order
// mark, the calendar's categories line and the vCard's style.
TEST_F(WritersBothKindsTest, DeliberateDifferences) {
  const ScopedTimeZone zone("UTC0");
  struct Case {
    StoreKind kind;
    const char* feature;  // "text", "calendar" or "card"
    const char* present;  // null: nothing asked
    const char* absent;   // null: nothing asked
  };
  const Case cases[] = {
      {StoreKind::kAnsi, "text", "x", "\xFF\xFE"},
      {StoreKind::kUnicode, "text", "\xFF\xFE", nullptr},
      {StoreKind::kAnsi, "calendar", "END:VEVENT", "CATEGORIES:"},
      {StoreKind::kUnicode, "calendar", "CATEGORIES:NONE\r\n", nullptr},
      {StoreKind::kAnsi, "card", "\r\nN:Lee, Jr.;Ann;;;\r\n", nullptr},
      {StoreKind::kUnicode, "card", "\r\nN:Lee; Jr.;Ann;;;\r\n", nullptr},
      {StoreKind::kAnsi, "card", nullptr, "EMAIL:"},
      {StoreKind::kUnicode, "card", "\r\nEMAIL:ann@example.com\r\n", nullptr},
      {StoreKind::kAnsi, "card", "\r\nLABEL;TYPE=home:\r\n1 Road\r\nTown\r\n", nullptr},
      {StoreKind::kUnicode, "card", "\r\nLABEL;TYPE=home;ENCODING=QUOTED-PRINTABLE:1 Road=0D=0A=\r\nTown\r\n", nullptr},
      {StoreKind::kAnsi, "card", "\r\nBDAY:1965,06,15\r\n", nullptr},
      {StoreKind::kUnicode, "card", "\r\nBDAY:UNKNOWN\r\n", nullptr},
      {StoreKind::kAnsi, "card", "\r\nFBURL:http://fb\r\n", nullptr},
      {StoreKind::kUnicode, "card", "\r\nFBURL;CHARSET=utf-8:http://fb\r\n", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KindName(c.kind)) + " " + c.feature + " " + (c.present ? c.present : "") + " / " +
                 (c.absent ? c.absent : ""));
    auto store = NewStore(c.kind);
    const std::string text = WriteFeature(*store, c.kind, c.feature, PathIn("out" + std::to_string(++n)));
    if (c.present) {
      EXPECT_NE(text.find(c.present), std::string::npos) << text;
    }
    if (c.absent) {
      EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace writertest
