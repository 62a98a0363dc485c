// The vCard writer of ANSI stores: one card with CR LF line ends, the
// contact's 8-bit texts written as stored (no escaping, folding or charset).
#include <cstdio>
#include <string>

#include "export/AnsiAttachmentData.h"
#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "store/Pst32Class.h"

namespace {

// Collects the card's lines; the file gets them with one write per line.
class CardWriter {
 public:
  explicit CardWriter(CFile& file) : m_file(file) {}

  void Line(const std::string& text) { Raw(text + "\r\n"); }
  void Raw(const std::string& text) {
    if (!text.empty()) m_file.Write(text.data(), text.size());
  }
  // The literal and the value when the field is present.
  void Field(const char* literal, const std::uint8_t* value) {
    if (value) Line(literal + writers::RecordBytes(value));
  }

 private:
  CFile& m_file;
};

std::string Joined(std::initializer_list<const std::uint8_t*> parts) {
  std::string text;
  bool first = true;
  for (const std::uint8_t* part : parts) {
    if (!first) text += ';';
    first = false;
    text += writers::RecordBytes(part);
  }
  return text;
}

// Birthdays and anniversaries lie before 1970 as often as after, so the date
// is taken from the calendar fields, not from a time that starts at 1970.
std::string LocalDate(const std::uint8_t* fileTime) {
  SYSTEMTIME local;
  if (!FileTimeToLocalSystemTime(writers::RecordFileTime(fileTime), local)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%04d,%02d,%02d", local.wYear, local.wMonth, local.wDay);
  return text;
}

// The quoted-printable soft line break the card puts at each CR LF of the note.
std::string NoteText(const std::uint8_t* body) {
  const std::string text = writers::RecordBytes(body);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "=0D=0A=\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct PhoneLine {
  const char* literal;
  std::uint8_t* ContactPart::*field;
};

constexpr PhoneLine kPhoneLines[] = {
    {"TEL;TYPE=work,fax:", &ContactPart::businessFax},
    {"TEL;TYPE=work,voice:", &ContactPart::businessPhone},
    {"TEL;TYPE=work,voice:", &ContactPart::businessPhone2},
    {"TEL;TYPE=car,voice:", &ContactPart::carPhone},
    {"TEL;TYPE=home,fax:", &ContactPart::homeFax},
    {"TEL;TYPE=home,voice:", &ContactPart::homePhone},
    {"TEL;TYPE=home,voice:", &ContactPart::homePhone2},
    {"TEL;TYPE=isdn:", &ContactPart::isdnNumber},
    {"TEL;TYPE=cell,voice:", &ContactPart::mobilePhone},
    {"TEL;TYPE=msg:", &ContactPart::otherPhone},
    {"TEL;TYPE=pager:", &ContactPart::pagerPhone},
    {"TEL;TYPE=fax,pref:", &ContactPart::primaryFax},
    {"TEL;TYPE=phone,pref:", &ContactPart::primaryPhone},
    {"TEL;VOICE;RADIO:", &ContactPart::radioPhone},
    {"EMAIL;TLX:", &ContactPart::telexNumber},
    {"TEL;TTYTDD:", &ContactPart::ttyTddPhone},
    {"TEL;VOICE;CALLBACK:", &ContactPart::callbackPhone},
    {"TEL;VOICE;COMPANY:", &ContactPart::companyMainPhone},
    {"TEL;VOICE;ASSISTANT:", &ContactPart::assistantPhone},
};

AttachmentRecord* FindPicture(AttachmentRecord* head) {
  for (AttachmentRecord* a = head; a; a = a->next) {
    if (!a->longFileName) continue;
    if (writers::RecordText(a->longFileName).Find(CString(u"ContactPicture")) >= 0) return a;
  }
  return nullptr;
}

}  // namespace

CString Pst32Class::SaveItemAsVcf(MessageRecord* item, CString path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return path;
  try {
    const ContactPart* c = item ? item->contact : nullptr;
    if (!c) {
      file.Close();
      return path;
    }
    CardWriter card(file);
    card.Line("BEGIN:VCARD");
    if (c->givenName) {
      card.Line("N:" + Joined({c->surname, c->givenName, c->middleName, c->displayNamePrefix, c->generation}));
      std::string full;
      for (const std::uint8_t* part : {c->displayNamePrefix, c->givenName, c->middleName, c->surname}) {
        if (part) full += writers::RecordBytes(part) + " ";
      }
      if (c->generation) full += writers::RecordBytes(c->generation);
      card.Line("FN:" + full);
    }
    if (c->companyName) card.Line("ORG:" + Joined({c->companyName, c->department}));
    card.Field("NICKNAME:", c->nickname);
    card.Field("EMAIL:", c->email1OriginalDisplayName);
    card.Field("EMAIL:", c->email2OriginalDisplayName);
    card.Field("EMAIL:", c->email3OriginalDisplayName);
    card.Line("ADR;TYPE=home:" + Joined({c->homePostOfficeBox, c->homeStreet, c->homeCity, c->homeState,
                                         c->homePostalCode, c->homeCountry}));
    if (c->homeAddress) card.Line("LABEL;TYPE=home:\r\n" + writers::RecordBytes(c->homeAddress));
    card.Line("ADR;TYPE=work:" + Joined({c->businessPostOfficeBox, c->officeLocation, c->businessStreet,
                                         c->businessCity, c->businessState, c->businessPostalCode,
                                         c->businessCountry}));
    if (c->workAddress) card.Line("LABEL;TYPE=work:\r\n" + writers::RecordBytes(c->workAddress));
    card.Line("ADR;TYPE=postal:" + Joined({c->otherPostOfficeBox, c->otherStreet, c->otherCity, c->otherState,
                                           c->otherPostalCode, c->otherCountry}));
    if (c->otherAddress) card.Line("LABEL;TYPE=postal:\r\n" + writers::RecordBytes(c->otherAddress));
    for (const PhoneLine& phone : kPhoneLines) card.Field(phone.literal, c->*phone.field);
    card.Field("TITLE:", c->jobTitle);
    card.Field("ROLE:", c->profession);
    card.Field("URL;WORK:", c->businessHomePage);
    card.Field("X-MS-ASSISTANT:", c->assistant);
    card.Field("X-MS-MANAGER:", c->managerName);
    card.Field("X-MS-SPOUSE:", c->spouseName);
    card.Field("X-MS-IMADDRESS:", c->instantMessagingAddress);
    if (c->birthday) card.Line("BDAY:" + LocalDate(c->birthday));
    if (c->weddingAnniversary) card.Line("X-MS-ANNIVERSARY:" + LocalDate(c->weddingAnniversary));
    card.Field("FBURL:", c->freeBusyLocation);
    if (item->envelope && item->envelope->body) {
      card.Line("NOTE;ENCODING=QUOTED-PRINTABLE:" + NoteText(item->envelope->body));
    }
    if (AttachmentRecord* picture = FindPicture(item->attachments)) {
      card.Line("PHOTO;ENCODING=BASE64:");
      writers::AttachmentBuffer buffer(*this, writers::kPictureBufferSize);
      if (buffer.Allocate()) {
        std::uint64_t loaded = 0;
        writers::LoadAnsiAttachment(*this, buffer, *picture, &file, loaded);
        // A picture larger than the buffer is left out rather than cut to a broken image.
        if (picture->dataSize <= buffer.Capacity()) {
          const int count =
              Base64EncodeToMember(reinterpret_cast<const char*>(buffer.Data()), static_cast<int>(loaded));
          card.Raw(m_base64Text.substr(0, static_cast<std::size_t>(count)));
        }
        buffer.Release();
      }
      card.Raw("\r\n\r\n");
    }
    card.Line("END:VCARD");
    file.Close();
  } catch (...) {
    // What was written stays; the file closes with its object.
    m_bCopyAttachmentData = 0;
  }
  return path;
}
