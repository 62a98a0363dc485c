// Summaries and message records of the sample stores against the exports that
// ship with them (decoded header fields, bodies, attachment names and sizes,
// nested messages and contact fields), a distribution list, and every item of
// every sample read without failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/CodePage.h"
#include "platform/Utf.h"
#include "tests/store/MessageTestSupport.h"
#include "tests/support/ScopedCodePage.h"

using namespace msgtest;
namespace fs = std::filesystem;

namespace {

// ---- a small reader of the exported EML and VCF files ----

std::string ReadFile(const fs::path& path) {
  // Reads in binary mode so CRLF pairs stay intact for ParseEntity; a missing file yields an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Collects 6 bits per alphabet character and emits a byte whenever 8 or more are pending.
// Characters outside the alphabet, such as '=' padding and line breaks, are skipped. For example,
// "TWE=": T(19) and W(22) give 12 bits, emitting 77 ('M') with 4 bits left; E(4) brings it to 10
// bits, emitting 97 ('a'); '=' is ignored, so the result is "Ma".
std::string Base64Decode(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const std::size_t v = kAlphabet.find(c);
    if (v == std::string::npos) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Encoded words of the form =?utf-8?B?...?=.
std::string DecodeWords(const std::string& text) {
  // Matches the charset and encoding letters in any case, but only base64 words; any other encoded
  // form passes through unchanged.
  static const std::regex word(R"(=\?[Uu][Tt][Ff]-8\?[Bb]\?([^?]*)\?=)");
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), word);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    // Text between encoded words is copied verbatim, including any whitespace between two adjacent
    // words.
    out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
    out += Base64Decode((*it)[1].str());
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  return out + text.substr(last);
}

struct Entity {
  std::map<std::string, std::string> headers;  // lower-case names, unfolded values
  std::string body;
};

Entity ParseEntity(const std::string& raw) {
  Entity e;
  // Without a blank line, the whole input counts as headers and the body is empty.
  std::size_t end = raw.find("\r\n\r\n");
  std::size_t bodyStart = end == std::string::npos ? raw.size() : end + 4;
  if (end == std::string::npos) end = raw.size();
  std::istringstream lines(raw.substr(0, end));
  std::string line, name;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A continuation line is appended to the previous header, with only its first space or tab
    // removed.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !name.empty()) {
      e.headers[name] += line.substr(1);
      continue;
    }
    const std::size_t colon = line.find(':');
    // Lines without a colon, such as a stray first line, are ignored.
    if (colon == std::string::npos) continue;
    name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    // If a header name repeats, the later value replaces the earlier one.
    e.headers[name] = value;
  }
  e.body = raw.substr(bodyStart);
  return e;
}

std::string Parameter(const std::string& header, const std::string& name) {
  // Only quoted values match, so an unquoted parameter yields an empty string; the name is used as
  // part of the regex.
  const std::regex param(name + R"(=\"([^\"]*)\")");
  std::smatch m;
  return std::regex_search(header, m, param) ? m[1].str() : std::string();
}

// Each part begins two characters (the CRLF) after a marker and ends just before the next one, and
// splitting stops at the closing "--boundary--". For example, "--b\r\nA\r\n--b--" yields a single
// part, "A\r\n". If there is no closing marker, the last part runs to the end of the body.
std::vector<std::string> SplitParts(const std::string& body, const std::string& boundary) {
  std::vector<std::string> parts;
  const std::string marker = "--" + boundary;
  std::size_t pos = body.find(marker);
  while (pos != std::string::npos) {
    pos += marker.size();
    if (body.compare(pos, 2, "--") == 0) break;
    const std::size_t next = body.find(marker, pos);
    parts.push_back(body.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2));
    pos = next;
  }
  return parts;
}

struct Eml {
  std::string subject, from, to, date, text;
  std::vector<std::pair<std::string, std::string>> attachments;  // name, bytes
};

Eml ParseEml(const std::string& raw) {
  const Entity top = ParseEntity(raw);
  Eml eml;
  // The at() calls throw if a required header is absent, which fails the test rather than
  // comparing against empty text.
  eml.subject = DecodeWords(top.headers.at("subject"));
  eml.from = DecodeWords(top.headers.at("from"));
  eml.to = DecodeWords(top.headers.at("to"));
  eml.date = DecodeWords(top.headers.at("date"));
  for (const std::string& part : SplitParts(top.body, Parameter(top.headers.at("content-type"), "boundary"))) {
    const Entity e = ParseEntity(part);
    const std::string type = e.headers.count("content-type") ? e.headers.at("content-type") : "";
    // A nested multipart part is searched for its text/plain body, which is assumed to be base64.
    // Every other top-level part, including one without a Content-Type, counts as an attachment.
    if (type.rfind("multipart/", 0) == 0) {
      for (const std::string& inner : SplitParts(e.body, Parameter(type, "boundary"))) {
        const Entity t = ParseEntity(inner);
        // If several text/plain parts exist, the last one wins.
        if (t.headers.at("content-type").rfind("text/plain", 0) == 0) eml.text = Base64Decode(t.body);
      }
    } else {
      eml.attachments.emplace_back(DecodeWords(Parameter(type, "name")), Base64Decode(e.body));
    }
  }
  return eml;
}

// "Sat Feb 28 2026 23:00:26 GMT+0900 (...)" as the summary writes local times.
std::string SummaryTime(const std::string& jsDate) {
  // Rewrites the date to the "YYYY-MM-DD T HH:MM:SS" form the summary uses. The month name maps to
  // 1..12 (00 if unknown) and the day is zero-padded via stoi. The zone offset is left unread, so
  // matching depends on the test running in the zone the exports were written in.
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::istringstream in(jsDate);
  std::string weekday, month, day, year, time;
  in >> weekday >> month >> day >> year >> time;
  int m = 0;
  for (int i = 0; i < 12; ++i) {
    if (month == months[i]) m = i + 1;
  }
  char out[32];
  std::snprintf(out, sizeof out, "%s-%02d-%02d T %s", year.c_str(), m, std::stoi(day), time.c_str());
  return out;
}

fs::path ExportsRoot() { return fs::path(OSTREC_TESTDATA_DIR) / "pst_to_eml" / "expected-exports"; }

// The exports of one store, by node id (file name), without the ".nested" variants.
std::map<std::uint64_t, fs::path> Exports(const std::string& store, const std::string& extension) {
  std::map<std::uint64_t, fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(ExportsRoot() / (store + ".export"))) {
    const fs::path& p = entry.path();
    // A stem such as "12.nested" has the extension ".nested" and is skipped. Other stems must be
    // decimal node ids, or stoull throws.
    if (p.extension() != extension || p.stem().extension() == ".nested") continue;
    out[std::stoull(p.stem().string())] = p;
  }
  return out;
}

class RealStoreMessageTest : public MessageStoreTest {
 protected:
  // Compares a record (and, at the top, the summary) with an exported message,
  // embedded messages included.
  void ExpectMatches(PstClass& store, const MessageRecord& record, const Eml& eml, int depth) {
    SCOPED_TRACE("level " + std::to_string(depth) + ": " + eml.subject);
    ASSERT_NE(record.envelope, nullptr);
    const MessageEnvelope& e = *record.envelope;
    ASSERT_NE(e.subject, nullptr);
    // The record keeps the subject as UTF-16 text, converted here to UTF-8 for comparison.
    EXPECT_EQ(Utf8(CString(Utf16(e.subject->text))), eml.subject);
    EXPECT_EQ(Utf8(CString(Utf16(e.body, e.bodySize))), eml.text);
    const std::string name = Utf8(CString(Utf16(e.sentRepresentingName)));
    const std::string address = Utf8(CString(Utf16(e.senderEmailAddress)));
    // The export writes the sender as "name <address>", or as nothing when both parts are empty.
    EXPECT_EQ(eml.from, name.empty() && address.empty() ? "" : name + " <" + address + ">");
    // The delivery time is optional; when present, it is formatted in local time to match
    // SummaryTime's output.
    if (e.deliveryTime) {
      EXPECT_EQ(Utf8(PstClass::FileTimeToLocalTime(GetLe64(e.deliveryTime)).Format("%Y-%m-%d T %H:%M:%S")),
                SummaryTime(eml.date));
    }

    // Attachments are compared as sorted (name, size) lists, so their order in the record does not
    // matter.
    std::vector<std::pair<std::string, std::size_t>> expected, actual;
    for (const auto& [n, bytes] : eml.attachments) expected.emplace_back(n, bytes.size());
    for (AttachmentRecord* a = record.attachments; a; a = a->next) {
      const std::string fileName = Utf8(CString(Utf16(a->longFileName)));
      if (a->attachMethod == kAttachEmbeddedMessage) {
        Record inner(store.ReadEmbeddedMessage(store.m_namedProperties.get(), record, *a));
        ASSERT_NE(inner, nullptr) << fileName;
        const auto found = std::find_if(eml.attachments.begin(), eml.attachments.end(),
                                        [&](const auto& x) { return x.first == fileName + ".eml"; });
        ASSERT_NE(found, eml.attachments.end()) << fileName;
        actual.emplace_back(fileName + ".eml", found->second.size());
        ExpectMatches(store, *inner, ParseEml(found->second), depth + 1);
        continue;
      }
      std::size_t size = 0;
      if (a->data) {
        size = static_cast<std::size_t>(a->dataSize);
      } else {
        // Data not yet loaded is copied into a 1 MiB buffer lent through the store's fields. The
        // fields are reset right after the load, because the vector is destroyed at the end of
        // this block.
        Bytes buffer(1 << 20, 0);
        store.m_attachmentBuffer = buffer.data();
        store.m_attachmentCapacity = buffer.size();
        store.m_bCopyAttachmentData = 1;
        EXPECT_EQ(store.LoadAttachmentData(store.m_namedProperties.get(), a, nullptr), 1);
        store.m_bCopyAttachmentData = 0;
        store.m_attachmentBuffer = nullptr;
        store.m_attachmentCapacity = 0;
        size = static_cast<std::size_t>(a->dataSize);
      }
      actual.emplace_back(fileName, size);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
  }

  testsupport::ScopedCodePage m_codePage;  // a test sets the store's own
};

}  // namespace

TEST_F(RealStoreMessageTest, MessagesMatchTheirExports) {
  ScopedTimeZone zone("Asia/Tokyo");  // the exports were written in Japan
  int compared = 0;
  for (const std::string name : {"Hello CJK.pst", "msgInMsgInMsg.pst", "threeItems.pst"}) {
    SCOPED_TRACE(name);
    std::string file = name;
    // Sample files on disk use underscores, while the export folders keep the original names with
    // spaces.
    std::replace(file.begin(), file.end(), ' ', '_');
    auto store = OpenSample("pst_to_eml/" + file, false);
    const auto exports = Exports(name, ".eml");
    std::vector<std::uint64_t> messages = MessageNodes(*store);
    std::sort(messages.begin(), messages.end());
    std::vector<std::uint64_t> exported;
    for (const auto& [nid, path] : exports) exported.push_back(nid);
    // The set of message nodes must equal the set of exported node ids exactly, with none extra or
    // missing.
    EXPECT_EQ(messages, exported);

    for (const auto& [nid, path] : exports) {
      SCOPED_TRACE(nid);
      const Eml eml = ParseEml(ReadFile(path));
      const MessageSummary* s = store->ReadItemSummary(nid);
      EXPECT_EQ(Utf8(s->subject), eml.subject);
      EXPECT_EQ(Utf8(s->sender), eml.from);
      // An empty display-to appears in the export as "undisclosed-recipients". Otherwise the
      // export's To header must start with the display-to text.
      if (s->displayTo.IsEmpty()) {
        EXPECT_EQ(eml.to, "undisclosed-recipients");
      } else {
        EXPECT_EQ(eml.to.rfind(Utf8(s->displayTo), 0), 0u) << eml.to;
      }
      EXPECT_EQ(Utf8(s->deliveryTime), SummaryTime(eml.date));
      EXPECT_EQ(Utf8(s->messageClass), "IPM.Note");
      // The summary flag must be 1 exactly when the export has at least one attachment part.
      EXPECT_EQ(s->hasAttachment, eml.attachments.empty() ? 0 : 1);

      Record record(store->GetMessageRecord(nid));
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->kind, 1);
      ExpectMatches(*store, *record, eml, 0);
      ++compared;
    }
  }
  // The three stores together hold six exported messages; any other count means messages were
  // skipped or added.
  EXPECT_EQ(compared, 6);
}

TEST_F(RealStoreMessageTest, NonAsciiSubjectsStayWhole) {
  auto cjk = OpenSample("pst_to_eml/Hello_CJK.pst", false);
  const std::uint64_t nid = MessageNodes(*cjk).at(0);
  EXPECT_EQ(Utf8(cjk->ReadItemSummary(nid)->subject), "Hello +CJK");
  Record record(cjk->GetMessageRecord(nid));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Utf8(CString(Utf16(record->envelope->subject->text))), "Hello +CJK");
  std::vector<std::string> names;
  for (AttachmentRecord* a = record->attachments; a; a = a->next) names.push_back(Utf8(CString(Utf16(a->longFileName))));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"C \u4F60\u597D.png", "J \u3053\u3093\u306B\u3061\u306F.png",
                                             "K \uC548\uB155\uD558\uC138\uC694.png"}));

  // A subject that begins with a CJK character, in a Unicode and an ANSI (code page 932) store.
  const std::string contactName = "\u30B3\u30E0 \u30C9\u30C3\u30C8 \u30A4\u30B0\u30B6\u30F3\u30D7\u30EB \u6BBF";
  // Set before the stores open, so the ANSI store's bytes are read as code page 932.
  SetAnsiCodePage(932);
  for (const bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "Unicode");
    auto store = OpenSample(ansi ? "pst_to_eml/contacts97-2002.pst" : "pst_to_eml/contacts.pst", ansi);
    const std::uint64_t contact = MessageNodes(*store).at(0);
    EXPECT_EQ(Utf8(store->ReadItemSummary(contact)->subject), contactName);
    Record r(store->GetMessageRecord(contact));
    ASSERT_NE(r, nullptr);
    const std::uint8_t* text = r->envelope->subject->text;
    // ANSI text is NUL-terminated code page 932 bytes; Unicode text is UTF-16.
    const CString subject = ansi ? MultiByteToCString(932, reinterpret_cast<const char*>(text),
                                                      std::strlen(reinterpret_cast<const char*>(text)))
                                 : CString(Utf16(text));
    EXPECT_EQ(Utf8(subject), contactName);
  }
}

TEST_F(RealStoreMessageTest, ContactsMatchTheirCards) {
  SetAnsiCodePage(932);
  for (const bool ansi : {false, true}) {
    const std::string name = ansi ? "contacts97-2002.pst" : "contacts.pst";
    SCOPED_TRACE(name);
    auto store = OpenSample("pst_to_eml/" + name, ansi);
    for (const auto& [nid, path] : Exports(name, ".vcf")) {
      std::map<std::string, std::string> card;
      std::istringstream lines(ReadFile(path));
      // Each card line is split at its first colon into a key (with its parameters) and a value; a
      // repeated key keeps its last value.
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) card[line.substr(0, colon)] = line.substr(colon + 1);
      }
      Record r(store->GetMessageRecord(nid));
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->kind, 9);
      ASSERT_NE(r->contact, nullptr);
      auto text = [&](const std::uint8_t* p) {
        if (!p) return std::string();
        if (!ansi) return Utf8(CString(Utf16(p)));
        return Utf8(MultiByteToCString(932, reinterpret_cast<const char*>(p), std::strlen(reinterpret_cast<const char*>(p))));
      };
      const ContactPart& c = *r->contact;
      // Joined in the vCard N order: surname, given name, middle name, prefix, generation.
      EXPECT_EQ(text(c.surname) + ";" + text(c.givenName) + ";" + text(c.middleName) + ";" + text(c.displayNamePrefix) +
                    ";" + text(c.generation),
                card.at("N"));
      EXPECT_EQ(text(c.companyName) + ";" + text(c.department), card.at("ORG"));
      EXPECT_EQ(text(c.jobTitle), card.at("TITLE"));
      EXPECT_EQ(text(c.businessPhone), card.at("TEL;WORK;VOICE"));
      EXPECT_EQ(text(c.homePhone), card.at("TEL;HOME;VOICE"));
      EXPECT_EQ(text(c.mobilePhone), card.at("TEL;CELL;VOICE"));
      EXPECT_EQ(text(c.businessFax), card.at("TEL;WORK;FAX"));
      // The e-mail display name only needs to contain the address.
      EXPECT_NE(text(c.email1DisplayName).find(card.at("EMAIL;PREF;INTERNET")), std::string::npos);
      // Named properties whose numbers equal the e-mail fields' raw-id fallbacks
      // (an address-book list, the work country) stay out of the addresses.
      EXPECT_EQ(text(c.email1Address), card.at("EMAIL;PREF;INTERNET"));
      EXPECT_EQ(text(c.email1OriginalDisplayName), card.at("EMAIL;PREF;INTERNET"));
      EXPECT_EQ(c.email2Address, nullptr);
      EXPECT_EQ(c.email3Address, nullptr);
    }
  }
}

// Follows the last embedded-message attachment of each level until a level has none, collecting
// subjects along the way; exactly three levels are expected.
TEST_F(RealStoreMessageTest, NestedMessagesOfMsgInMsgInMsg) {
  auto store = OpenSample("pst_to_eml/msgInMsgInMsg.pst", false);
  Record top(store->GetMessageRecord(MessageNodes(*store).at(0)));
  ASSERT_NE(top, nullptr);
  std::vector<std::string> subjects;
  Record current = std::move(top);
  while (current) {
    subjects.push_back(Utf8(CString(Utf16(current->envelope->subject->text))));
    AttachmentRecord* embedded = nullptr;
    for (AttachmentRecord* a = current->attachments; a; a = a->next) {
      if (a->attachMethod == kAttachEmbeddedMessage) embedded = a;
    }
    if (!embedded) break;
    Record next(store->ReadEmbeddedMessage(store->m_namedProperties.get(), *current, *embedded));
    ASSERT_NE(next, nullptr);
    current = std::move(next);
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"I have sub attachments!", "I have attachments!",
                                                "Microsoft Outlook \u30C6\u30B9\u30C8 \u30E1\u30C3\u30BB\u30FC\u30B8"}));
}

TEST_F(RealStoreMessageTest, DistributionListMembers) {
  auto store = OpenSample("java-libpst/dist-list.pst", false);
  EXPECT_EQ(Utf8(store->ReadItemSummary(2097188)->messageClass), "IPM.DistList");
  Record list(store->GetMessageRecord(2097188));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, 13);
  ASSERT_NE(list->oneOffMembers, nullptr);
  std::vector<std::string> members;
  for (const OneOffEntry& m : *list->oneOffMembers) {
    EXPECT_EQ(Utf8(m.addressType), "SMTP");
    EXPECT_EQ(Utf8(m.label), "Incoming Member");
    members.push_back(Utf8(m.emailAddress));
  }
  std::sort(members.begin(), members.end());
  EXPECT_EQ(members, (std::vector<std::string>{"contact1@rjohnson.id.au", "dist1@rjohnson.id.au", "dist2@rjohnson.id.au"}));
}

// Every item of every sample gives a summary and a record, embedded items included.
TEST_F(RealStoreMessageTest, EveryItemOfEverySampleReads) {
  std::ifstream inventory(fs::path(OSTREC_TESTDATA_DIR) / "INVENTORY.md");
  ASSERT_TRUE(inventory);
  // Matches inventory table rows that hold a backticked .pst or .ost path and a format cell
  // starting with "ANSI (" or "Unicode ("; group 1 is the path and group 3 the format.
  const std::regex row(R"(^\| `([^`]+\.(pst|ost))` \|.*\| (ANSI|Unicode) \()");
  int items = 0;
  for (std::string line; std::getline(inventory, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    SCOPED_TRACE(m[1].str());
    auto store = OpenSample(m[1].str(), m[3].str() == "ANSI");
    for (const std::uint64_t nid : MessageNodes(*store)) {
      const MessageSummary* s = store->ReadItemSummary(nid);
      // A subject of "unknown" counts as a failed summary here.
      EXPECT_NE(Utf8(s->subject), "unknown") << nid;
      Record r(store->GetMessageRecord(nid));
      ASSERT_NE(r, nullptr) << nid;
      EXPECT_NE(r->kind, 0) << nid;
      for (AttachmentRecord* a = r->attachments; a; a = a->next) {
        if (a->attachMethod != kAttachEmbeddedMessage) continue;
        Record inner(store->ReadEmbeddedMessage(store->m_namedProperties.get(), *r, *a));
        EXPECT_NE(inner, nullptr) << nid;
      }
      ++items;
    }
  }
  // Across all samples, more than 300 items must be read, so the loop cannot pass on a nearly
  // empty inventory.
  EXPECT_GT(items, 300);
}
