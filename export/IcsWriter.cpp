// The iCalendar writer of both store kinds: one time-zone block, one event and
// its alarm, written line by line with CR LF line ends. Texts follow the
// store's text policy; only Unicode stores write the categories line.
#include <cstdio>
#include <string>

#include "export/TextPolicy.h"
#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "platform/FileTime.h"
#include "store/PstClass.h"

namespace {

class IcsLines {
 public:
  IcsLines(CFile& file, const writers::TextPolicy& text) : m_file(file), m_text(text) {}
  void Raw(const std::string& bytes) {
    if (!bytes.empty()) m_file.Write(bytes.data(), bytes.size());
  }
  // SUMMARY, DESCRIPTION and LOCATION: the value in the policy's encoding.
  void Option(const char* name, const std::string& value) { Raw(name + (m_text.ValueSeparator() + value) + "\r\n"); }

 private:
  CFile& m_file;
  const writers::TextPolicy& m_text;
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
  const writers::TextPolicy text(*this);
  const AppointmentPart* appointment = item ? item->appointment : nullptr;
  const MessageEnvelope* env = item ? item->envelope : nullptr;
  try {
    IcsLines out(file, text);
    out.Raw("BEGIN:VCALENDAR\r\n");
    out.Raw("BEGIN:VTIMEZONE\r\n");
    if (appointment && appointment->timeZoneDescription) {
      out.Raw("TZID:" + text.AnsiText(appointment->timeZoneDescription) + "\r\n");
    }
    out.Raw("END:VTIMEZONE\r\n");
    out.Raw("BEGIN:VEVENT\r\n");
    if (item && item->creationTime) out.Raw("CREATED:" + RecordTimeText(item->creationTime) + "\r\n");
    if (appointment) {
      std::string zone;
      if (appointment->timeZoneDescription) {
        zone = "TZID=\"" + text.AnsiText(appointment->timeZoneDescription) + "\"";
      }
      if (appointment->endTime) out.Raw("DTEND;" + zone + ":" + AppointmentTimeText(appointment->endTime) + "\r\n");
      if (appointment->startTime) {
        out.Raw("DTSTART;" + zone + ":" + AppointmentTimeText(appointment->startTime) + "\r\n");
      }
    }
    if (item && item->lastModificationTime) out.Raw("LAST-MOD:" + RecordTimeText(item->lastModificationTime) + "\r\n");
    if (env && env->subject && env->subject->text) out.Option("SUMMARY", text.Text(env->subject->text));
    if (env && (env->sentRepresentingName || env->sentRepresentingEmailAddress)) {
      std::string line = "ORGANIZER;CN=";
      if (env->sentRepresentingName) line += "\"" + text.AnsiText(env->sentRepresentingName) + "\"";
      if (env->sentRepresentingEmailAddress) line += ":mailto:" + text.AnsiText(env->sentRepresentingEmailAddress);
      out.Raw(line + "\r\n");
    }
    if (env && env->body) out.Option("DESCRIPTION", writers::ReplaceLineBreaks(text.Text(env->body), "\\n"));
    if (appointment) {
      if (appointment->location) out.Option("LOCATION", text.Text(appointment->location));
      out.Raw(BusyStatusLine(appointment->busyStatus));
      // The categories line belongs to Unicode stores only.
      if (!text.StoredBytes()) {
        const std::int32_t label = appointment->appointmentColor;
        if (label >= 1 && static_cast<std::size_t>(label) < m_categoryLines.size()) {
          out.Raw(CStringToAnsi(m_categoryLines[static_cast<std::size_t>(label)]) + "\r\n");
        } else {
          out.Raw("CATEGORIES:NONE\r\n");
        }
      }
    }
    if (env) out.Raw("X-MICROSOFT-CDO-IMPORTANCE:" + std::to_string(env->importance) + "\r\n");
    if (appointment && appointment->reminderSet) {
      out.Raw("BEGIN:VALARM\r\n");
      if (appointment->reminderDelta != 0) {
        out.Raw("TRIGGER:-PT" + std::to_string(appointment->reminderDelta) + "M\r\n");
      }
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
