// The Name/Value lists of the item viewer for contacts, appointments and
// distribution lists. The Unicode and ANSI variants differ only in how a
// record text becomes UTF-16 (and in one fallback of the contact list), so
// each pair shares one filler.
#include <cstdio>
#include <functional>

#include "app/MainFrame.h"
#include "app/controls/VantrelListCtrl.h"
#include "app/controls/VantrelStaticViewer.h"
#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "platform/FileTime.h"
#include "store/PstClass.h"

namespace {

using TextOf = std::function<CString(const std::uint8_t*)>;

CString UnicodeText(const std::uint8_t* text) { return writers::RecordText(text); }
CString AnsiText(const std::uint8_t* text) { return AnsiToCString(writers::RecordBytes(text)); }

// Rows go in at an index with the label, then the value into column 1 of the
// row the insertion gave.
class FieldRows {
 public:
  explicit FieldRows(CVantrelListCtrl* list) : m_list(list) {}

  void Insert(int index, const CString& label, const CString& value) {
    if (m_list == nullptr) return;
    const int row = m_list->InsertItem(index, label);
    m_list->SetItemText(row, 1, value);
  }
  // The last row entirely in view.
  void ScrollToEnd() {
    if (m_list == nullptr) return;
    const int count = m_list->GetItemCount();
    if (count > 0) m_list->EnsureVisible(count - 1);
  }

 private:
  CVantrelListCtrl* m_list;
};

CVantrelListCtrl* FieldListOf(const CMainFrame& frame) {
  return frame.m_pViewer != nullptr ? frame.m_pViewer->GetFieldList() : nullptr;
}

// A FILETIME field as a local date ("%Y,%m,%d"); empty when the field is absent.
CString LocalDate(const std::uint8_t* fileTime) {
  if (fileTime == nullptr) return CString();
  return PstClass::FileTimeToLocalTime(writers::RecordFileTime(fileTime)).Format("%Y,%m,%d");
}

// Appointment start and end: local time with seconds, "Invalid DateTime" for
// a time the date type cannot hold; empty when the field is absent.
CString AppointmentTime(const std::uint8_t* fileTime) {
  if (fileTime == nullptr) return CString();
  const std::uint64_t value = writers::RecordFileTime(fileTime);
  SYSTEMTIME local;
  if ((value >> 63) != 0 || !FileTimeToLocalSystemTime(value, local) || local.wYear < 100 || local.wYear > 9999) {
    return CString("Invalid DateTime");
  }
  CString text;
  text.Format("%04d/%02d/%02d %02d:%02d:%02d", local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
              local.wSecond);
  return text;
}

// Creation and modification: local time to the minute followed by the letter Z.
CString RecordTime(const std::uint8_t* fileTime) {
  if (fileTime == nullptr) return CString();
  return PstClass::FileTimeToLocalTime(writers::RecordFileTime(fileTime)).Format("%Y%m%dT%H%MZ");
}

const char* BusyStatusText(std::int32_t status) {
  switch (status) {
    case 0: return "TRANSP:TRANSPARENT";
    case 1: return "STATUS:TENTATIVE";
    case 2:
    case 3: return "STATUS:CONFIRMED";
    default: return "";
  }
}

const char* const kLabelTexts[] = {"CATEGORIES:NONE",       "CATEGORIES:IMPORTANT",     "CATEGORIES:BUSINESS",
                                   "CATEGORIES:PERSONAL",   "CATEGORIES:VACATION",      "CATEGORIES:MUST-ATTEND",
                                   "CATEGORIES:TRAVEL-REQUIRED", "CATEGORIES:NEEDS-PREPARATION",
                                   "CATEGORIES:BIRTHDAY",   "CATEGORIES:ANNIVERSARY",   "CATEGORIES:PHONE-CALL"};

const char* LabelText(std::int32_t color) {
  return color >= 0 && color < static_cast<std::int32_t>(std::size(kLabelTexts)) ? kLabelTexts[color] : "";
}

CString Number(std::int32_t value) {
  CString text;
  text.Format("%d", value);
  return text;
}

int FillContact(CVantrelListCtrl* list, MessageRecord* item, const TextOf& text, bool email1Fallback) {
  if (item == nullptr) return 0;
  const ContactPart empty;
  const ContactPart& c = item->contact != nullptr ? *item->contact : empty;
  FieldRows rows(list);

  CString fullName;
  for (const std::uint8_t* part : {c.displayNamePrefix, c.givenName, c.middleName, c.surname, c.generation}) {
    if (part != nullptr) fullName += text(part) + u' ';
  }
  const std::uint8_t* email1 = c.email1OriginalDisplayName;
  if (email1 == nullptr && email1Fallback) email1 = c.value8011;
  const CString note = item->envelope != nullptr ? text(item->envelope->body) : CString();

  struct Row {
    const char* label;
    CString value;
  };
  const Row table[] = {
      {"Full Name", fullName},
      {"Company", text(c.companyName)},
      {"Job Title", text(c.jobTitle)},
      {"Email Address1", text(email1)},
      {"Email Address2", text(c.email2OriginalDisplayName)},
      {"Email Address3", text(c.email3OriginalDisplayName)},
      {"Home Page", text(c.businessHomePage)},
      {"Note", note},
      {"Business Fax Number", text(c.businessFax)},
      {"Business Phone Number", text(c.businessPhone)},
      {"Business Phone Number 2", text(c.businessPhone2)},
      {"Car Phone Number", text(c.carPhone)},
      {"Home Fax Number", text(c.homeFax)},
      {"Home Phone Number", text(c.homePhone)},
      {"Home Phone Number 2", text(c.homePhone2)},
      {"ISDN Phone Number", text(c.isdnNumber)},
      {"Mobile Phone Number", text(c.mobilePhone)},
      {"Other Phone Number", text(c.otherPhone)},
      {"Pager phone Number", text(c.pagerPhone)},
      {"Primary Fax Number", text(c.primaryFax)},
      {"Primary Phone Number", text(c.primaryPhone)},
      {"Radio Phone Number", text(c.radioPhone)},
      {"Telex Number", text(c.telexNumber)},
      {"TTY/TDD Number", text(c.ttyTddPhone)},
      {"Callback Number", text(c.callbackPhone)},
      {"Company Main Phone Number", text(c.companyMainPhone)},
      {"Assistant Phone Number", text(c.assistantPhone)},
      {"Home Street", text(c.homeStreet)},
      {"Home City", text(c.homeCity)},
      {"Home State", text(c.homeState)},
      {"Home Postal Code", text(c.homePostalCode)},
      {"Home Country", text(c.homeCountry)},
      {"Business Street", text(c.businessStreet)},
      {"Business City", text(c.businessCity)},
      {"Business State", text(c.businessState)},
      {"Business Postal Code", text(c.businessPostalCode)},
      {"Business Country", text(c.businessCountry)},
      {"Other Street", text(c.otherStreet)},
      {"Other City", text(c.otherCity)},
      {"Other State", text(c.otherState)},
      {"Other Postal Code", text(c.otherPostalCode)},
      {"Other Country", text(c.otherCountry)},
      {"Department", text(c.department)},
      {"Manager Name", text(c.managerName)},
      {"Assistant Name", text(c.assistant)},
      {"Office Location", text(c.officeLocation)},
      {"Profession", text(c.profession)},
      {"NickName", text(c.nickname)},
      {"Spouse/Partner Name", text(c.spouseName)},
      {"Display Name prefix", text(c.displayNamePrefix)},
      {"Display Name Suffix", text(c.generation)},
      {"Birthday", LocalDate(c.birthday)},
      {"Wedding Anniversary", LocalDate(c.weddingAnniversary)},
      {"Internet Free Busy Address", text(c.freeBusyLocation)},
  };
  int index = 1;
  for (const Row& row : table) rows.Insert(index++, row.label, row.value);
  rows.ScrollToEnd();
  return 1;
}

int FillAppointment(CVantrelListCtrl* list, MessageRecord* item, const TextOf& text) {
  if (item == nullptr) return 0;
  FieldRows rows(list);
  const AppointmentPart* a = item->appointment;
  const MessageEnvelope* e = item->envelope;

  CString alarm;
  CString importance;
  if (a != nullptr && a->reminderSet != 0 && a->reminderDelta != 0) alarm = Number(a->reminderDelta);
  if (e != nullptr && e->importance != 0) importance = Number(e->importance);
  const CString summary = e != nullptr && e->subject != nullptr ? text(e->subject->text) : CString();

  rows.Insert(1, "Time Zone String", a ? text(a->timeZoneDescription) : CString());
  rows.Insert(2, "Appointment Start", a ? AppointmentTime(a->startTime) : CString());
  rows.Insert(3, "Appointment End", a ? AppointmentTime(a->endTime) : CString());
  rows.Insert(4, "Location", a ? text(a->location) : CString());
  rows.Insert(5, "Show As", CString(a ? BusyStatusText(a->busyStatus) : ""));
  rows.Insert(6, "Label", CString(a ? LabelText(a->appointmentColor) : ""));
  rows.Insert(7, "Alarm Minutes", alarm);
  rows.Insert(8, "Importance", importance);
  rows.Insert(9, "Summary", summary);
  rows.Insert(10, "Description", e ? text(e->body) : CString());
  rows.Insert(11, "Date Created", RecordTime(item->creationTime));
  rows.Insert(12, "Modify date", RecordTime(item->lastModificationTime));
  rows.ScrollToEnd();
  return 1;
}

}  // namespace

int CMainFrame::FillContactFields(MessageRecord* item) {
  return FillContact(FieldListOf(*this), item, UnicodeText, true);
}

int CMainFrame::FillContactFieldsAnsi(MessageRecord* item) {
  return FillContact(FieldListOf(*this), item, AnsiText, false);
}

int CMainFrame::FillAppointmentFields(MessageRecord* item) {
  return FillAppointment(FieldListOf(*this), item, UnicodeText);
}

int CMainFrame::FillAppointmentFieldsAnsi(MessageRecord* item) {
  return FillAppointment(FieldListOf(*this), item, AnsiText);
}

int CMainFrame::FillDistListMembers(MessageRecord* item) {
  if (item == nullptr || item->oneOffMembers == nullptr) return 0;
  const std::vector<OneOffEntry> members = *item->oneOffMembers;
  FieldRows rows(FieldListOf(*this));
  // Every member goes in at index 1: the first stays first and each later one
  // lands right below it.
  for (const OneOffEntry& member : members) {
    rows.Insert(1, member.displayName,
                member.addressType + u' ' + member.emailAddress + u' ' + member.label);
  }
  rows.ScrollToEnd();
  return 1;
}
