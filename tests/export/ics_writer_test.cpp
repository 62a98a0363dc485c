// The iCalendar writer of Unicode stores on hand-made items.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "tests/export/WriterTestSupport.h"
#include "tests/support/ScopedCodePage.h"

namespace writertest {
namespace {

Record NewAppointment() {
  Record r(new MessageRecord());
  r->kind = itemkind::kAppointment;
  r->appointment = new AppointmentPart();
  return r;
}

class IcsWriterTest : public WriterTest {
 protected:
  std::string Write(MessageRecord* item, const std::string& name = "item.ics") {
    EXPECT_EQ(store.SaveItemAsIcs(item, PathIn(name)), PathIn(name));
    return Read(name);
  }
  PstClass store;
  testsupport::ScopedCodePage m_codePage{1252};
};

TEST_F(IcsWriterTest, SkeletonWithRecordTimesOnly) {
  const ScopedTimeZone zone("UTC0");
  Record item(new MessageRecord());
  item->creationTime = Time(FileTimeUtc(2020, 5, 17, 14, 30, 59));
  item->lastModificationTime = Time(FileTimeUtc(2021, 1, 2, 3, 4, 5));
  EXPECT_EQ(Write(item.get()),
            "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\n"
            "CREATED:20200517T1430Z\r\nLAST-MOD:20210102T0304Z\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST_F(IcsWriterTest, AppointmentLinesInOrder) {
  const ScopedTimeZone zone("PST8PDT,M3.2.0,M11.1.0");
  Record item = NewAppointment();
  item->appointment->timeZoneDescription = U16(u"Pacific Standard Time");
  item->appointment->startTime = Time(FileTimeUtc(2020, 5, 17, 21, 30, 0));
  item->appointment->endTime = Time(FileTimeUtc(2020, 5, 17, 22, 0, 0));
  item->appointment->location = U16(u"Room 1");
  item->appointment->busyStatus = 2;
  item->appointment->appointmentColor = 8;
  item->appointment->reminderSet = 1;
  item->appointment->reminderDelta = 15;
  item->envelope = new MessageEnvelope();
  item->envelope->subject = new SubjectRecord();
  item->envelope->subject->text = U16(u"Meeting");
  item->envelope->sentRepresentingName = U16(u"Erika");
  item->envelope->sentRepresentingEmailAddress = U16(u"erika@example.org");
  item->envelope->body = U16(u"Hello\r\nWorld\nraw");
  item->envelope->importance = 2;
  EXPECT_EQ(Write(item.get()),
            "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Pacific Standard Time\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\n"
            "DTEND;TZID=\"Pacific Standard Time\":20200517T150000\r\n"
            "DTSTART;TZID=\"Pacific Standard Time\":20200517T143000\r\n"
            "SUMMARY:Meeting\r\n"
            "ORGANIZER;CN=\"Erika\":mailto:erika@example.org\r\n"
            "DESCRIPTION:Hello\\nWorld\nraw\r\n"
            "LOCATION:Room 1\r\n"
            "STATUS:CONFIRMED\r\n"
            "CATEGORIES:BIRTHDAY\r\n"
            "X-MICROSOFT-CDO-IMPORTANCE:2\r\n"
            "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST_F(IcsWriterTest, StartWithoutTimeZoneAndAlarmWithoutTrigger) {
  const ScopedTimeZone zone("UTC0");
  Record item = NewAppointment();
  item->appointment->startTime = Time(FileTimeUtc(2020, 5, 17, 14, 30, 0));
  item->appointment->reminderSet = 1;
  item->appointment->busyStatus = 4;
  const std::string text = Write(item.get());
  EXPECT_TRUE(Contains(text, "\r\nDTSTART;:20200517T143000\r\n")) << text;
  EXPECT_TRUE(Contains(text, "\r\nCATEGORIES:NONE\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n")) << text;
  EXPECT_FALSE(Contains(text, "STATUS"));
  EXPECT_FALSE(Contains(text, "TRANSP"));
  EXPECT_FALSE(Contains(text, "IMPORTANCE"));
}

struct LabelCase {
  std::int32_t busyStatus;
  std::int32_t label;
  const char* lines;
};

class IcsLabelTest : public IcsWriterTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(IcsLabelTest, BusyStatusAndCategory) {
  Record item = NewAppointment();
  item->appointment->busyStatus = GetParam().busyStatus;
  item->appointment->appointmentColor = GetParam().label;
  EXPECT_TRUE(Contains(Write(item.get()), std::string("\r\n") + GetParam().lines + "END:VEVENT\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Table, IcsLabelTest,
                         ::testing::Values(LabelCase{0, 0, "TRANSP:TRANSPARENT\r\nCATEGORIES:NONE\r\n"},
                                           LabelCase{1, 1, "STATUS:TENTATIVE\r\nCATEGORIES:IMPORTANT\r\n"},
                                           LabelCase{3, 10, "STATUS:CONFIRMED\r\nCATEGORIES:PHONE-CALL\r\n"},
                                           LabelCase{-1, 11, "CATEGORIES:NONE\r\n"},
                                           LabelCase{5, -1, "CATEGORIES:NONE\r\n"}));

TEST_F(IcsWriterTest, OptionAffectsSummaryDescriptionAndLocationOnly) {
  store.m_bNonEnglish = 1;
  Record item = NewAppointment();
  item->appointment->timeZoneDescription = U16(u"Z\u00fcrich");
  item->appointment->location = U16(u"K\u00f6ln");
  item->appointment->appointmentColor = 2;
  item->envelope = new MessageEnvelope();
  item->envelope->subject = new SubjectRecord();
  item->envelope->subject->text = U16(u"\u00c4");
  item->envelope->body = U16(u"\u00e9");
  item->envelope->sentRepresentingName = U16(u"\u00d6");
  const std::string text = Write(item.get());
  EXPECT_TRUE(Contains(text, "\r\nTZID:Z\xFCrich\r\n")) << text;
  EXPECT_TRUE(Contains(text, "\r\nSUMMARY;CHARSET=utf-8:\xC3\x84\r\n")) << text;
  EXPECT_TRUE(Contains(text, "\r\nORGANIZER;CN=\"\xD6\"\r\n")) << text;
  EXPECT_TRUE(Contains(text, "\r\nDESCRIPTION;CHARSET=utf-8:\xC3\xA9\r\n")) << text;
  EXPECT_TRUE(Contains(text, "\r\nLOCATION;CHARSET=utf-8:K\xC3\xB6ln\r\n")) << text;
  EXPECT_TRUE(Contains(text, "\r\nCATEGORIES:BUSINESS\r\nX-MICROSOFT-CDO-IMPORTANCE:0\r\n")) << text;
}

TEST_F(IcsWriterTest, OrganizerWithAddressOnlyAndNullItem) {
  Record item(new MessageRecord());
  item->envelope = new MessageEnvelope();
  item->envelope->sentRepresentingEmailAddress = U16(u"a@example.org");
  EXPECT_TRUE(Contains(Write(item.get(), "a.ics"), "\r\nORGANIZER;CN=:mailto:a@example.org\r\n"));
  EXPECT_EQ(Write(nullptr, "null.ics"),
            "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

}  // namespace
}  // namespace writertest
