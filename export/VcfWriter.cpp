// The vCard writer of both store kinds: the contact part of an item as vCard
// lines with CR LF line ends, texts after the store's text policy. Where the
// kinds' cards differ, a row of kCardStyles says how.
#include <cstdio>
#include <string>

#include "export/TextPolicy.h"
#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "platform/FileTime.h"
#include "store/PstClass.h"

namespace {

// The places where an ANSI store's card and a Unicode store's card differ.
struct CardStyle {
  bool surnameCommasAsSemicolons;  // N: the surname's commas split it into components
  bool email1FallsBackTo8011;      // the first EMAIL line takes the 0x8011 value without an address
  bool quotedPrintableLabels;      // LABEL values quoted-printable on one line, else on a line of their own
  bool datesFromCalendarFields;    // BDAY and anniversary from the calendar date (before 1970 too)
  bool freeBusyUrlInUtf8;          // FBURL always in UTF-8 with its charset
};
constexpr CardStyle kAnsiCard{false, false, false, true, false};
constexpr CardStyle kUnicodeCard{true, true, true, false, true};

class VcfLines {
 public:
  VcfLines(CFile& file, const writers::TextPolicy& text) : m_file(file), m_text(text) {}

  void Raw(const std::string& bytes) {
    if (!bytes.empty()) m_file.Write(bytes.data(), bytes.size());
  }
  // A line in the policy's encoding: "NAME:" or "NAME;CHARSET=utf-8:" and the value.
  void Option(const char* name, const std::string& value) { Raw(name + (m_text.ValueSeparator() + value) + "\r\n"); }
  void OptionIf(const char* name, const std::uint8_t* field) {
    if (field) Option(name, m_text.Text(field));
  }
  // A line always in ANSI with a colon (the literal carries it).
  void AnsiIf(const char* literal, const std::uint8_t* field) {
    if (field) Raw(std::string(literal) + m_text.AnsiText(field) + "\r\n");
  }

 private:
  CFile& m_file;
  const writers::TextPolicy& m_text;
};

// Components joined by ';', absent ones empty.
std::string Joined(const writers::TextPolicy& text, std::initializer_list<const std::uint8_t*> fields) {
  std::string out;
  bool first = true;
  for (const std::uint8_t* f : fields) {
    if (!first) out += ';';
    out += text.Text(f);
    first = false;
  }
  return out;
}

// Line breaks of a LABEL or NOTE value as quoted-printable breaks.
std::string Folded(const writers::TextPolicy& text, const std::uint8_t* field) {
  return writers::ReplaceLineBreaks(text.Text(field), "=0D=0A=\r\n");
}

// The calendar date of a FILETIME in local time; empty when it has none.
std::string CalendarDate(std::uint64_t fileTime) {
  SYSTEMTIME local;
  if (!FileTimeToLocalSystemTime(fileTime, local)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%04d,%02d,%02d", local.wYear, local.wMonth, local.wDay);
  return text;
}

// The birthday's date; "UNKNOWN" outside the framework's time range (1970 to 3000).
std::string BirthdayText(std::uint64_t fileTime) {
  SYSTEMTIME local;
  if (!FileTimeToLocalSystemTime(fileTime, local)) return "UNKNOWN";
  if (local.wYear < 1970 || local.wYear > 3000) return "UNKNOWN";
  const CTime time(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
  if (time.GetTime() < 0) return "UNKNOWN";
  return CStringToAnsi(time.Format("%Y,%m,%d"));
}

void WriteDates(VcfLines& out, const ContactPart& c, const CardStyle& style) {
  if (style.datesFromCalendarFields) {
    if (c.birthday) out.Raw("BDAY:" + CalendarDate(writers::RecordFileTime(c.birthday)) + "\r\n");
    if (c.weddingAnniversary) {
      out.Raw("X-MS-ANNIVERSARY:" + CalendarDate(writers::RecordFileTime(c.weddingAnniversary)) + "\r\n");
    }
    return;
  }
  try {
    if (c.birthday) out.Raw("BDAY:" + BirthdayText(writers::RecordFileTime(c.birthday)) + "\r\n");
    if (c.weddingAnniversary) {
      const CTime local = PstClass::FileTimeToLocalTime(writers::RecordFileTime(c.weddingAnniversary));
      out.Raw("X-MS-ANNIVERSARY:" + CStringToAnsi(local.Format("%Y,%m,%d")) + "\r\n");
    }
  } catch (...) {
    // The date lines are given up; the card goes on.
  }
}

void WriteTelephones(VcfLines& out, const ContactPart& c) {
  const std::pair<const char*, const std::uint8_t*> lines[] = {
      {"TEL;TYPE=work,fax:", c.businessFax},     {"TEL;TYPE=work,voice:", c.businessPhone},
      {"TEL;TYPE=work,voice:", c.businessPhone2}, {"TEL;TYPE=car,voice:", c.carPhone},
      {"TEL;TYPE=home,fax:", c.homeFax},          {"TEL;TYPE=home,voice:", c.homePhone},
      {"TEL;TYPE=home,voice:", c.homePhone2},     {"TEL;TYPE=isdn:", c.isdnNumber},
      {"TEL;TYPE=cell,voice:", c.mobilePhone},    {"TEL;TYPE=msg:", c.otherPhone},
      {"TEL;TYPE=pager:", c.pagerPhone},          {"TEL;TYPE=fax,pref:", c.primaryFax},
      {"TEL;TYPE=phone,pref:", c.primaryPhone},   {"TEL;VOICE;RADIO:", c.radioPhone},
      {"EMAIL;TLX:", c.telexNumber},              {"TEL;TTYTDD:", c.ttyTddPhone},
      {"TEL;VOICE;CALLBACK:", c.callbackPhone},   {"TEL;VOICE;COMPANY:", c.companyMainPhone},
      {"TEL;VOICE;ASSISTANT:", c.assistantPhone},
  };
  for (const auto& [literal, field] : lines) out.AnsiIf(literal, field);
}

void WriteLabel(VcfLines& out, const writers::TextPolicy& text, const CardStyle& style, const char* type,
                const std::uint8_t* field) {
  if (!field) return;
  const std::string name = std::string("LABEL;TYPE=") + type;
  if (style.quotedPrintableLabels) {
    out.Option((name + ";ENCODING=QUOTED-PRINTABLE").c_str(), Folded(text, field));
  } else {
    out.Raw(name + ":\r\n" + text.Text(field) + "\r\n");
  }
}

// The contact picture: the first attachment whose name holds "ContactPicture".
void WritePicture(PstClass& store, VcfLines& out, MessageRecord& item, CFile& file) {
  AttachmentRecord* picture = nullptr;
  for (AttachmentRecord* a = item.attachments; a && !picture; a = a->next) {
    if (a->longFileName && writers::RecordText(a->longFileName).Find(CString("ContactPicture")) >= 0) picture = a;
  }
  if (!picture) return;
  out.Raw("PHOTO;ENCODING=BASE64:\r\n");
  writers::AttachmentBuffer buffer(store, writers::kPictureBufferSize);
  if (buffer.Allocate()) {
    buffer.Load(*picture, &file);
    // A picture larger than the buffer is left out rather than cut to a broken image.
    if (picture->dataSize <= buffer.Capacity()) {
      const int length = store.Base64EncodeToMember(reinterpret_cast<const char*>(buffer.Data()),
                                                    static_cast<int>(buffer.DataSize(*picture)));
      out.Raw(store.m_base64Text.substr(0, static_cast<std::size_t>(length)));
    }
    buffer.Release();
  }
  out.Raw("\r\n\r\n");
}

}  // namespace

CString PstClass::SaveItemAsVcf(MessageRecord* item, CString path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return path;
  if (!item || !item->contact) return path;
  const ContactPart& c = *item->contact;
  const writers::TextPolicy text(*this);
  const CardStyle& style = text.StoredBytes() ? kAnsiCard : kUnicodeCard;
  try {
    VcfLines out(file, text);
    out.Raw("BEGIN:VCARD\r\n");
    if (c.givenName) {
      std::string surname = text.Text(c.surname);
      if (style.surnameCommasAsSemicolons) {
        for (char& ch : surname) {
          if (ch == ',') ch = ';';
        }
      }
      out.Option("N", surname + ';' + Joined(text, {c.givenName, c.middleName, c.displayNamePrefix, c.generation}));
      std::string full;
      for (const std::uint8_t* f : {c.displayNamePrefix, c.givenName, c.middleName, c.surname}) {
        if (f) full += text.Text(f) + ' ';
      }
      if (c.generation) full += text.Text(c.generation);
      out.Option("FN", full);
    }
    if (c.companyName) out.Option("ORG", Joined(text, {c.companyName, c.department}));
    out.OptionIf("NICKNAME", c.nickname);
    out.OptionIf("EMAIL", c.email1OriginalDisplayName || !style.email1FallsBackTo8011 ? c.email1OriginalDisplayName
                                                                                       : c.value8011);
    out.OptionIf("EMAIL", c.email2OriginalDisplayName);
    out.OptionIf("EMAIL", c.email3OriginalDisplayName);
    out.Option("ADR;TYPE=home", Joined(text, {c.homePostOfficeBox, c.homeStreet, c.homeCity, c.homeState,
                                              c.homePostalCode, c.homeCountry}));
    WriteLabel(out, text, style, "home", c.homeAddress);
    out.Option("ADR;TYPE=work", Joined(text, {c.businessPostOfficeBox, c.officeLocation, c.businessStreet,
                                              c.businessCity, c.businessState, c.businessPostalCode,
                                              c.businessCountry}));
    WriteLabel(out, text, style, "work", c.workAddress);
    out.Option("ADR;TYPE=postal", Joined(text, {c.otherPostOfficeBox, c.otherStreet, c.otherCity, c.otherState,
                                                c.otherPostalCode, c.otherCountry}));
    WriteLabel(out, text, style, "postal", c.otherAddress);
    WriteTelephones(out, c);
    out.OptionIf("TITLE", c.jobTitle);
    out.OptionIf("ROLE", c.profession);
    out.OptionIf("URL;WORK", c.businessHomePage);
    out.OptionIf("X-MS-ASSISTANT", c.assistant);
    out.OptionIf("X-MS-MANAGER", c.managerName);
    out.OptionIf("X-MS-SPOUSE", c.spouseName);
    out.OptionIf("X-MS-IMADDRESS", c.instantMessagingAddress);
    WriteDates(out, c, style);
    if (c.freeBusyLocation) {
      out.Raw(style.freeBusyUrlInUtf8 ? "FBURL;CHARSET=utf-8:" + writers::RecordTextUtf8(c.freeBusyLocation) + "\r\n"
                                      : "FBURL:" + text.Text(c.freeBusyLocation) + "\r\n");
    }
    if (item->envelope && item->envelope->body) {
      out.Raw((text.Utf8() ? "NOTE;CHARSET=utf-8;ENCODING=QUOTED-PRINTABLE:" : "NOTE;ENCODING=QUOTED-PRINTABLE:") +
              Folded(text, item->envelope->body) + "\r\n");
    }
    WritePicture(*this, out, *item, file);
    out.Raw("END:VCARD\r\n");
    file.Close();
  } catch (...) {
    // A full disk ends the card; what was written stays (the file closes with its object).
  }
  return path;
}
