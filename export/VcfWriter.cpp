// The vCard writer of Unicode stores: the contact part of an item as vCard
// lines, text in the ANSI code page or, with the non-English option, in UTF-8.
#include <string>

#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "platform/FileTime.h"
#include "store/PstClass.h"

namespace {

class VcfLines {
 public:
  VcfLines(CFile& file, bool utf8) : m_file(file), m_utf8(utf8) {}

  void Raw(const std::string& bytes) {
    if (!bytes.empty()) m_file.Write(bytes.data(), bytes.size());
  }
  std::string Convert(const CString& text) const { return m_utf8 ? text.ToUtf8() : CStringToAnsi(text); }
  // A line that follows the non-English option: "NAME:" and ANSI text, or
  // "NAME;CHARSET=utf-8:" and UTF-8 text.
  void Option(const char* name, const CString& value) {
    Raw(std::string(name) + (m_utf8 ? ";CHARSET=utf-8:" : ":") + Convert(value) + "\r\n");
  }
  void OptionIf(const char* name, const std::uint8_t* field) {
    if (field) Option(name, writers::RecordText(field));
  }
  // A line always in ANSI with a colon (the literal carries it).
  void AnsiIf(const char* literal, const std::uint8_t* field) {
    if (field) Raw(std::string(literal) + writers::RecordTextAnsi(field) + "\r\n");
  }

 private:
  CFile& m_file;
  bool m_utf8;
};

CString Text(const std::uint8_t* field) { return writers::RecordText(field); }

// Components joined by ';', absent ones empty.
CString Joined(std::initializer_list<const std::uint8_t*> fields) {
  CString out;
  bool first = true;
  for (const std::uint8_t* f : fields) {
    if (!first) out += u';';
    out += Text(f);
    first = false;
  }
  return out;
}

// Line breaks of a LABEL or NOTE value as quoted-printable breaks.
CString Folded(const std::uint8_t* field) {
  CString text = Text(field);
  text.Replace(CString("\r\n"), CString("=0D=0A=\r\n"));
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

// The contact picture: the first attachment whose name holds "ContactPicture".
void WritePicture(PstClass& store, VcfLines& out, MessageRecord& item, CFile& file) {
  AttachmentRecord* picture = nullptr;
  for (AttachmentRecord* a = item.attachments; a && !picture; a = a->next) {
    if (a->longFileName && writers::RecordText(a->longFileName).Find(CString("ContactPicture")) >= 0) picture = a;
  }
  if (!picture) return;
  out.Raw("PHOTO;ENCODING=BASE64:\r\n");
  writers::AttachmentBuffer buffer(store, writers::kPictureBufferSize);
  if (!buffer.Allocate()) return;
  buffer.Load(*picture, &file);
  // A picture larger than the buffer is left out rather than cut.
  if (picture->dataSize <= buffer.Capacity()) {
    const int length = store.Base64EncodeToMember(reinterpret_cast<const char*>(buffer.Data()),
                                                  static_cast<int>(buffer.DataSize(*picture)));
    out.Raw(store.m_base64Text.substr(0, static_cast<std::size_t>(length)));
  }
  buffer.Release();
  out.Raw("\r\n\r\n");
}

}  // namespace

CString PstClass::SaveItemAsVcf(MessageRecord* item, CString path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return path;
  if (!item || !item->contact) return path;
  try {
    const ContactPart& c = *item->contact;
    VcfLines out(file, m_bNonEnglish != 0);

    out.Raw("BEGIN:VCARD\r\n");
    if (c.givenName) {
      CString surname = Text(c.surname);
      surname.Replace(u',', u';');
      out.Option("N", surname + u';' + Joined({c.givenName, c.middleName, c.displayNamePrefix, c.generation}));
      CString full;
      for (const std::uint8_t* f : {c.displayNamePrefix, c.givenName, c.middleName, c.surname}) {
        if (f) full += Text(f) + u' ';
      }
      if (c.generation) full += Text(c.generation);
      out.Option("FN", full);
    }
    if (c.companyName) out.Option("ORG", Joined({c.companyName, c.department}));
    out.OptionIf("NICKNAME", c.nickname);
    if (const std::uint8_t* email1 = c.email1OriginalDisplayName ? c.email1OriginalDisplayName : c.value8011) {
      out.Option("EMAIL", Text(email1));
    }
    out.OptionIf("EMAIL", c.email2OriginalDisplayName);
    out.OptionIf("EMAIL", c.email3OriginalDisplayName);
    out.Option("ADR;TYPE=home", Joined({c.homePostOfficeBox, c.homeStreet, c.homeCity, c.homeState,
                                        c.homePostalCode, c.homeCountry}));
    if (c.homeAddress) out.Option("LABEL;TYPE=home;ENCODING=QUOTED-PRINTABLE", Folded(c.homeAddress));
    out.Option("ADR;TYPE=work", Joined({c.businessPostOfficeBox, c.officeLocation, c.businessStreet, c.businessCity,
                                        c.businessState, c.businessPostalCode, c.businessCountry}));
    if (c.workAddress) out.Option("LABEL;TYPE=work;ENCODING=QUOTED-PRINTABLE", Folded(c.workAddress));
    out.Option("ADR;TYPE=postal", Joined({c.otherPostOfficeBox, c.otherStreet, c.otherCity, c.otherState,
                                          c.otherPostalCode, c.otherCountry}));
    if (c.otherAddress) out.Option("LABEL;TYPE=postal;ENCODING=QUOTED-PRINTABLE", Folded(c.otherAddress));
    WriteTelephones(out, c);
    out.OptionIf("TITLE", c.jobTitle);
    out.OptionIf("ROLE", c.profession);
    out.OptionIf("URL;WORK", c.businessHomePage);
    out.OptionIf("X-MS-ASSISTANT", c.assistant);
    out.OptionIf("X-MS-MANAGER", c.managerName);
    out.OptionIf("X-MS-SPOUSE", c.spouseName);
    out.OptionIf("X-MS-IMADDRESS", c.instantMessagingAddress);
    try {
      if (c.birthday) out.Raw("BDAY:" + BirthdayText(writers::RecordFileTime(c.birthday)) + "\r\n");
      if (c.weddingAnniversary) {
        const CTime local = FileTimeToLocalTime(writers::RecordFileTime(c.weddingAnniversary));
        out.Raw("X-MS-ANNIVERSARY:" + CStringToAnsi(local.Format("%Y,%m,%d")) + "\r\n");
      }
    } catch (...) {
      // The date lines are given up; the card goes on.
    }
    if (c.freeBusyLocation) out.Raw("FBURL;CHARSET=utf-8:" + writers::RecordTextUtf8(c.freeBusyLocation) + "\r\n");
    if (item->envelope && item->envelope->body) {
      const CString note = Folded(item->envelope->body);
      out.Raw((m_bNonEnglish ? "NOTE;CHARSET=utf-8;ENCODING=QUOTED-PRINTABLE:" : "NOTE;ENCODING=QUOTED-PRINTABLE:") +
              out.Convert(note) + "\r\n");
    }
    WritePicture(*this, out, *item, file);
    out.Raw("END:VCARD\r\n");
    file.Close();
  } catch (...) {
    // A full disk ends the card; what was written stays (the file closes with its object).
  }
  return path;
}
