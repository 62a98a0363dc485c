// The iCalendar writer of Unicode stores: one time-zone block, one event and
// its alarm, written line by line.
#include <cstdio>
#include <string>

#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "platform/FileTime.h"
#include "store/PstClass.h"

namespace {

class IcsLines {
 public:
  IcsLines(CFile& file, bool utf8) : m_file(file), m_utf8(utf8) {}
  void Raw(const std::string& bytes) {
    if (!bytes.empty()) m_file.Write(bytes.data(), bytes.size());
  }
  // SUMMARY, DESCRIPTION and LOCATION: ANSI, or UTF-8 with the non-English option.
  void Option(const char* name, const CString& value) {
    Raw(std::string(name) + (m_utf8 ? ";CHARSET=utf-8:" : ":") + (m_utf8 ? value.ToUtf8() : CStringToAnsi(value)) +
        "\r\n");
  }

 private:
  CFile& m_file;
  bool m_utf8;
};

// Creation and modification times: local time to the minute with a literal Z.
std::string RecordTimeText(const std::uint8_t* fileTime) {
  return CStringToAnsi(PstClass::FileTimeToLocalTime(writers::RecordFileTime(fileTime)).Format("%Y%m%dT%H%MZ"));
}

// Appointment times: local time with seconds, within the OLE date range.
std::string AppointmentTimeText(const std::uint8_t* fileTime) {
  SYSTEMTIME local;
  if (!FileTimeToLocalSystemTime(writers::RecordFileTime(fileTime), local) || local.wYear < 100 ||
      local.wYear > 9999) {
    return "Invalid DateTime";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", local.wYear, local.wMonth, local.wDay, local.wHour,
                local.wMinute, local.wSecond);
  return text;
}

const char* BusyStatusLine(std::int32_t status) {
  switch (status) {
    case 0: return "TRANSP:TRANSPARENT\r\n";
    case 1: return "STATUS:TENTATIVE\r\n";
    case 2:
    case 3: return "STATUS:CONFIRMED\r\n";
    default: return "";
  }
}

}  // namespace

CString PstClass::SaveItemAsIcs(MessageRecord* item, CString path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return path;
  try {
    IcsLines out(file, m_bNonEnglish != 0);
    const AppointmentPart* appointment = item ? item->appointment : nullptr;
    const MessageEnvelope* env = item ? item->envelope : nullptr;

    out.Raw("BEGIN:VCALENDAR\r\n");
    out.Raw("BEGIN:VTIMEZONE\r\n");
    if (appointment && appointment->timeZoneDescription) {
      out.Raw("TZID:" + writers::RecordTextAnsi(appointment->timeZoneDescription) + "\r\n");
    }
    out.Raw("END:VTIMEZONE\r\n");
    out.Raw("BEGIN:VEVENT\r\n");
    if (item && item->creationTime) out.Raw("CREATED:" + RecordTimeText(item->creationTime) + "\r\n");
    if (appointment) {
      std::string zone;
      if (appointment->timeZoneDescription) {
        zone = "TZID=\"" + writers::RecordTextAnsi(appointment->timeZoneDescription) + "\"";
      }
      if (appointment->endTime) out.Raw("DTEND;" + zone + ":" + AppointmentTimeText(appointment->endTime) + "\r\n");
      if (appointment->startTime) {
        out.Raw("DTSTART;" + zone + ":" + AppointmentTimeText(appointment->startTime) + "\r\n");
      }
    }
    if (item && item->lastModificationTime) out.Raw("LAST-MOD:" + RecordTimeText(item->lastModificationTime) + "\r\n");
    if (env && env->subject && env->subject->text) out.Option("SUMMARY", writers::RecordText(env->subject->text));
    if (env && (env->sentRepresentingName || env->sentRepresentingEmailAddress)) {
      std::string line = "ORGANIZER;CN=";
      if (env->sentRepresentingName) line += "\"" + writers::RecordTextAnsi(env->sentRepresentingName) + "\"";
      if (env->sentRepresentingEmailAddress) {
        line += ":mailto:" + writers::RecordTextAnsi(env->sentRepresentingEmailAddress);
      }
      out.Raw(line + "\r\n");
    }
    if (env && env->body) {
      CString description = writers::RecordText(env->body);
      description.Replace(CString("\r\n"), CString("\\n"));
      out.Option("DESCRIPTION", description);
    }
    if (appointment) {
      if (appointment->location) out.Option("LOCATION", writers::RecordText(appointment->location));
      out.Raw(BusyStatusLine(appointment->busyStatus));
      const std::int32_t label = appointment->appointmentColor;
      if (label >= 1 && static_cast<std::size_t>(label) < m_categoryLines.size()) {
        out.Raw(CStringToAnsi(m_categoryLines[static_cast<std::size_t>(label)]) + "\r\n");
      } else {
        out.Raw("CATEGORIES:NONE\r\n");
      }
    }
    if (env) out.Raw("X-MICROSOFT-CDO-IMPORTANCE:" + std::to_string(env->importance) + "\r\n");
    if (appointment && appointment->reminderSet) {
      out.Raw("BEGIN:VALARM\r\n");
      if (appointment->reminderDelta != 0) out.Raw("TRIGGER:-PT" + std::to_string(appointment->reminderDelta) + "M\r\n");
      out.Raw("ACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n");
      out.Raw("END:VALARM\r\n");
    }
    out.Raw("END:VEVENT\r\n");
    out.Raw("END:VCALENDAR\r\n");
    file.Close();
  } catch (...) {
    // A full disk ends the calendar; what was written stays (the file closes with its object).
  }
  return path;
}
