// The viewer's Name/Value lists of contacts, appointments and distribution
// lists, filled from hand-made records, and the file-name sanitiser.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTreeWidgetItem>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "app/controls/TabWnd.h"
#include "app/controls/VantrelListCtrl.h"
#include "app/controls/VantrelStaticViewer.h"
#include "tests/export/WriterTestSupport.h"

namespace {

using writertest::Bytes;
using writertest::FileTimeUtc;
using writertest::Record;
using writertest::Time;
using writertest::U16;
using Rows = std::vector<std::pair<std::string, std::string>>;

// An 8-bit record text, as ANSI stores hold them.
std::uint8_t* Ansi(std::string_view text) { return Bytes(text); }

const std::vector<std::string> kContactLabels = {
    "Full Name", "Company", "Job Title", "Email Address1", "Email Address2", "Email Address3", "Home Page", "Note",
    "Business Fax Number", "Business Phone Number", "Business Phone Number 2", "Car Phone Number",
    "Home Fax Number", "Home Phone Number", "Home Phone Number 2", "ISDN Phone Number", "Mobile Phone Number",
    "Other Phone Number", "Pager phone Number", "Primary Fax Number", "Primary Phone Number",
    "Radio Phone Number", "Telex Number", "TTY/TDD Number", "Callback Number", "Company Main Phone Number",
    "Assistant Phone Number", "Home Street", "Home City", "Home State", "Home Postal Code", "Home Country",
    "Business Street", "Business City", "Business State", "Business Postal Code", "Business Country",
    "Other Street", "Other City", "Other State", "Other Postal Code", "Other Country", "Department",
    "Manager Name", "Assistant Name", "Office Location", "Profession", "NickName", "Spouse/Partner Name",
    "Display Name prefix", "Display Name Suffix", "Birthday", "Wedding Anniversary",
    "Internet Free Busy Address"};

const std::vector<std::string> kAppointmentLabels = {
    "Time Zone String", "Appointment Start", "Appointment End", "Location", "Show As", "Label",
    "Alarm Minutes", "Importance", "Summary", "Description", "Date Created", "Modify date"};

class FieldListTest : public FrameTest {
 protected:
  CVantrelListCtrl& List() { return *m_frame->GetViewer()->GetFieldList(); }
  Rows Fields() {
    Rows rows;
    for (int i = 0; i < List().GetItemCount(); ++i) {
      rows.emplace_back(List().GetItemText(i, 0).ToUtf8(), List().GetItemText(i, 1).ToUtf8());
    }
    return rows;
  }
  std::string Value(const std::string& label) {
    for (const auto& [name, value] : Fields()) {
      if (name == label) return value;
    }
    ADD_FAILURE() << "no row " << label;
    return {};
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (const auto& row : Fields()) labels.push_back(row.first);
    return labels;
  }

  ScopedTimeZone m_utc{"UTC"};
};

Record NewContact() {
  Record r(new MessageRecord());
  r->kind = itemkind::kContact;
  r->contact = new ContactPart();
  return r;
}

TEST_F(FieldListTest, AContactWithoutFieldsListsEveryLabelWithEmptyValues) {
  for (int ansi = 0; ansi < 2; ++ansi) {
    List().DeleteAllItems();
    Record r = NewContact();
    EXPECT_EQ(ansi ? m_frame->FillContactFieldsAnsi(r.get()) : m_frame->FillContactFields(r.get()), 1);
    EXPECT_EQ(Labels(), kContactLabels);
    for (const auto& [label, value] : Fields()) EXPECT_EQ(value, "") << label;
  }
}

TEST_F(FieldListTest, ContactValuesInBothStoreWidths) {
  Record u = NewContact();
  ContactPart& c = *u->contact;
  c.givenName = U16(u"Ann");
  c.surname = U16(u"Lee");
  c.companyName = U16(u"Acme");
  c.value8011 = U16(u"second@example.com");
  c.email2OriginalDisplayName = U16(u"Ann (work)");
  c.businessHomePage = U16(u"http://example.com");
  c.generation = U16(u"Jr.");
  c.birthday = Time(FileTimeUtc(1980, 4, 9, 12, 0, 0));
  c.freeBusyLocation = U16(u"http://fb.example.com");
  u->envelope = new MessageEnvelope();
  u->envelope->body = U16(u"Met at the fair");
  ASSERT_EQ(m_frame->FillContactFields(u.get()), 1);
  EXPECT_EQ(Value("Full Name"), "Ann Lee Jr. ");
  EXPECT_EQ(Value("Company"), "Acme");
  EXPECT_EQ(Value("Email Address1"), "second@example.com");  // 0x8011 stands in
  EXPECT_EQ(Value("Email Address2"), "Ann (work)");
  EXPECT_EQ(Value("Home Page"), "http://example.com");
  EXPECT_EQ(Value("Note"), "Met at the fair");
  EXPECT_EQ(Value("Display Name Suffix"), "Jr.");
  EXPECT_EQ(Value("Birthday"), "1980,04,09");
  EXPECT_EQ(Value("Wedding Anniversary"), "");
  EXPECT_EQ(Value("Internet Free Busy Address"), "http://fb.example.com");

  List().DeleteAllItems();
  Record a = NewContact();
  a->contact->givenName = Ansi("J\xF6rg");  // 1252
  a->contact->surname = Ansi("Lee");
  a->contact->value8011 = Ansi("second@example.com");
  ASSERT_EQ(m_frame->FillContactFieldsAnsi(a.get()), 1);
  EXPECT_EQ(Value("Full Name"), "J\xC3\xB6rg Lee ");
  EXPECT_EQ(Value("Email Address1"), "");  // the 8-bit list has no stand-in
}

TEST_F(FieldListTest, AppointmentRowsAndTheirValueRules) {
  struct Case {
    std::int32_t busy;
    std::int32_t color;
    std::int32_t reminderSet;
    std::int32_t minutes;
    std::int32_t importance;
    const char* showAs;
    const char* label;
    const char* alarm;
    const char* importanceText;
  };
  for (const Case& c : {Case{0, 0, 1, 15, 2, "TRANSP:TRANSPARENT", "CATEGORIES:NONE", "15", "2"},
                        Case{1, 1, 1, 0, 0, "STATUS:TENTATIVE", "CATEGORIES:IMPORTANT", "", ""},
                        Case{2, 5, 0, 15, 1, "STATUS:CONFIRMED", "CATEGORIES:MUST-ATTEND", "", "1"},
                        Case{3, 10, 1, 30, 0, "STATUS:CONFIRMED", "CATEGORIES:PHONE-CALL", "30", ""},
                        Case{4, 11, 1, 5, 0, "", "", "5", ""},
                        Case{-1, -1, 1, 5, 0, "", "", "5", ""}}) {
    List().DeleteAllItems();
    Record r(new MessageRecord());
    r->kind = itemkind::kAppointment;
    r->appointment = new AppointmentPart();
    r->appointment->busyStatus = c.busy;
    r->appointment->appointmentColor = c.color;
    r->appointment->reminderSet = c.reminderSet;
    r->appointment->reminderDelta = c.minutes;
    r->envelope = new MessageEnvelope();
    r->envelope->importance = c.importance;
    ASSERT_EQ(m_frame->FillAppointmentFields(r.get()), 1);
    EXPECT_EQ(Labels(), kAppointmentLabels);
    EXPECT_EQ(Value("Show As"), c.showAs) << c.busy;
    EXPECT_EQ(Value("Label"), c.label) << c.color;
    EXPECT_EQ(Value("Alarm Minutes"), c.alarm) << c.minutes;
    EXPECT_EQ(Value("Importance"), c.importanceText) << c.importance;
  }
}

TEST_F(FieldListTest, AppointmentTextsAndTimes) {
  Record r(new MessageRecord());
  r->kind = itemkind::kAppointment;
  r->appointment = new AppointmentPart();
  AppointmentPart& a = *r->appointment;
  a.timeZoneDescription = U16(u"(UTC) Coordinated Universal Time");
  a.startTime = Time(FileTimeUtc(2021, 6, 2, 9, 0, 0));
  a.endTime = Time(0x8000000000000000ULL);
  a.location = U16(u"Room 4");
  r->envelope = new MessageEnvelope();
  r->envelope->subject = new SubjectRecord();
  r->envelope->subject->text = U16(u"Planning");
  r->envelope->body = U16(u"Agenda");
  r->creationTime = Time(FileTimeUtc(2021, 5, 1, 8, 30, 59));
  r->lastModificationTime = Time(FileTimeUtc(2021, 5, 3, 17, 5, 0));
  ASSERT_EQ(m_frame->FillAppointmentFields(r.get()), 1);
  EXPECT_EQ(Fields(), (Rows{{"Time Zone String", "(UTC) Coordinated Universal Time"},
                            {"Appointment Start", "2021/06/02 09:00:00"},
                            {"Appointment End", "Invalid DateTime"},
                            {"Location", "Room 4"},
                            {"Show As", "TRANSP:TRANSPARENT"},
                            {"Label", "CATEGORIES:NONE"},
                            {"Alarm Minutes", ""},
                            {"Importance", ""},
                            {"Summary", "Planning"},
                            {"Description", "Agenda"},
                            {"Date Created", "20210501T0830Z"},
                            {"Modify date", "20210503T1705Z"}}));

  // Without its parts an appointment lists its labels over empty values.
  List().DeleteAllItems();
  Record bare(new MessageRecord());
  ASSERT_EQ(m_frame->FillAppointmentFieldsAnsi(bare.get()), 1);
  EXPECT_EQ(Labels(), kAppointmentLabels);
  for (const auto& [label, value] : Fields()) EXPECT_EQ(value, "") << label;
}

TEST_F(FieldListTest, DistributionListMembersGoInBelowTheFirst) {
  Record r(new MessageRecord());
  r->oneOffMembers = new std::vector<OneOffEntry>{
      {CString("A"), CString("SMTP"), CString("a@example.com"), CString("Incoming Member")},
      {CString("B"), CString("SMTP"), CString("b@example.com"), CString("Incoming Member")},
      {CString("C"), CString("EX"), CString("c@example.com"), CString("Incoming Member")}};
  ASSERT_EQ(m_frame->FillDistListMembers(r.get()), 1);
  EXPECT_EQ(Fields(), (Rows{{"A", "SMTP a@example.com Incoming Member"},
                            {"C", "EX c@example.com Incoming Member"},
                            {"B", "SMTP b@example.com Incoming Member"}}));
}

TEST_F(FieldListTest, NothingToListGivesZeroAndNoRows) {
  EXPECT_EQ(m_frame->FillContactFields(nullptr), 0);
  EXPECT_EQ(m_frame->FillContactFieldsAnsi(nullptr), 0);
  EXPECT_EQ(m_frame->FillAppointmentFields(nullptr), 0);
  EXPECT_EQ(m_frame->FillAppointmentFieldsAnsi(nullptr), 0);
  EXPECT_EQ(m_frame->FillDistListMembers(nullptr), 0);
  Record noMembers(new MessageRecord());
  EXPECT_EQ(m_frame->FillDistListMembers(noMembers.get()), 0);
  EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(FieldListTest, TheLastRowIsScrolledIntoView) {
  m_frame->show();
  m_frame->GetOutputTabs()->setCurrentIndex(1);
  m_frame->GetViewer()->ShowFieldList(true);
  QCoreApplication::processEvents();
  ASSERT_LT(List().height(), 54 * 10);  // too small for every row
  Record r = NewContact();
  ASSERT_EQ(m_frame->FillContactFields(r.get()), 1);
  QCoreApplication::processEvents();
  EXPECT_GT(List().verticalScrollBar()->value(), 0);
  const QRect last = List().visualItemRect(List().topLevelItem(53));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), List().viewport()->rect().bottom());
}

TEST(SanitizeFileNameTest, ElevenCharactersAndTabsBecomeBlanks) {
  struct Case {
    const char16_t* name;
    const char16_t* sanitised;
  };
  for (const Case& c : {Case{u"a:b*c\t", u"a b c "}, Case{u"x\ny\rz", u"x y z"}, Case{u"../..\\etc/pw", u".. .. etc pw"},
                        Case{u"q?<>|\"", u"q     "}, Case{u"ContactPicture.jpg", u"ContactPicture.jpg"},
                        Case{u"", u""}, Case{u"\u00e9t\u00e9.txt", u"\u00e9t\u00e9.txt"}}) {
    const CString out = CVantrelToolsKestruneApp::SanitizeFileName(CString(c.name));
    EXPECT_EQ(out.str(), std::u16string(c.sanitised)) << CString(c.name).ToUtf8();
  }
}

}  // namespace
