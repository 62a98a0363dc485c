// Texts of odd byte length, as damaged stores give them: the mapper's copies
// end in a zero character on a UTF-16 unit boundary, so the readers that stop
// at one (the flat record's and the writers') stay inside the buffer and keep
// every byte of the value. Under AddressSanitizer a terminator off the
// boundary is a read past the buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "store/FlatItemRecord.h"
#include "tests/store/MessageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using msgtest::Bytes;
using msgtest::Record;
using msgtest::RowList;

// UTF-16LE of the text with one stray byte behind it.
Bytes OddUtf16(std::u16string_view text, std::uint8_t stray) {
  Bytes bytes = fixtures::Utf16Le(text);
  bytes.push_back(stray);
  return bytes;
}

// A multi-valued string value of one element: the mapper keeps what follows byte 8.
Bytes ListOfOne(const Bytes& element) {
  Bytes bytes = fixtures::Le32Bytes(1);
  const Bytes offset = fixtures::Le32Bytes(8);
  bytes.insert(bytes.end(), offset.begin(), offset.end());
  bytes.insert(bytes.end(), element.begin(), element.end());
  return bytes;
}

struct OddTextCase {
  const char* name;
  std::uint32_t id;
  std::uint32_t type;
  Bytes value;
  std::function<const std::uint8_t*(const MessageRecord&)> field;
  std::function<const CString*(const FlatItemRecord&)> flat;  // null: the flat record does not copy it
  std::u16string expected;
};

const std::vector<OddTextCase>& Cases() {
  static const std::vector<OddTextCase> cases = {
      {"body", 0x1000, 0x001F, OddUtf16(u"Hi", 'X'), [](const MessageRecord& r) { return r.envelope->body; },
       [](const FlatItemRecord& f) { return &f.mail.body; }, u"HiX"},
      {"one byte", 0x0E04, 0x001F, Bytes{'Y'}, [](const MessageRecord& r) { return r.envelope->displayTo; },
       [](const FlatItemRecord& f) { return &f.mail.displayTo; }, u"Y"},
      {"subject", 0x0037, 0x001F, OddUtf16(u"Re", 0xE9),
       [](const MessageRecord& r) { return r.envelope->subject->text; },
       [](const FlatItemRecord& f) { return &f.mail.subject.text; }, u"Re\u00E9"},
      {"message class", 0x001A, 0x001F, OddUtf16(u"IPM.Note", '!'),
       [](const MessageRecord& r) { return r.messageClass; },
       [](const FlatItemRecord& f) { return &f.messageClass; }, u"IPM.Note!"},
      {"companies", 0x8539, 0x101F, ListOfOne(OddUtf16(u"Acme", 'Z')),
       [](const MessageRecord& r) { return r.companies; }, [](const FlatItemRecord& f) { return &f.companies; },
       u"AcmeZ"},
      {"children's names", 0x3A58, 0x101F, ListOfOne(OddUtf16(u"Ann", 'B')),
       [](const MessageRecord& r) { return r.contact->childrensNames; },
       [](const FlatItemRecord& f) { return &f.contact.childrensNames; }, u"AnnB"},
      {"attachment name", 0x3707, 0x001F, OddUtf16(u"a.txt", 'Q'),
       [](const MessageRecord& r) { return r.attachments->longFileName; }, nullptr, u"a.txtQ"},
  };
  return cases;
}

TEST(OddLengthTextTest, BothReadersStopInsideTheCopy) {
  const std::unique_ptr<PstClass> store = msgtest::NewStore(false);
  for (const OddTextCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.value.size() % 2, 1u);
    Record record = msgtest::NewRecord();
    record->attachments = record->currentAttachment = new AttachmentRecord();
    RowList rows;
    rows.Add(c.id, c.type, c.value);
    ASSERT_EQ(store->MapPropertiesToMessage(rows.get(), record.get()), 0);
    const std::uint8_t* text = c.field(*record);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(store->FillItemRecord(record.get()), 1);
    if (c.flat) {
      EXPECT_EQ(c.flat(store->m_flatItem)->str(), c.expected);
    }
    EXPECT_EQ(writers::RecordText(text).str(), c.expected);
  }
}

// The size a copy records stays the value's own; an 8-bit text reads as before.
TEST(OddLengthTextTest, SizesStayTheValuesAndEightBitTextsReadAsBefore) {
  const std::unique_ptr<PstClass> unicode = msgtest::NewStore(false);
  RowList rows;
  rows.Add(0x1000, 0x001F, OddUtf16(u"Hi", 'X')).Add(0x1013, 0x0102, Bytes{'<', 'p', '>'});
  Record record = msgtest::NewRecord();
  ASSERT_EQ(unicode->MapPropertiesToMessage(rows.get(), record.get()), 0);
  EXPECT_EQ(record->envelope->bodySize, 5u);
  EXPECT_EQ(record->envelope->htmlSize, 3u);
  ASSERT_EQ(unicode->FillItemRecord(record.get()), 1);
  EXPECT_EQ(unicode->m_flatItem.mail.bodyLength, 3u);
  EXPECT_EQ(unicode->m_flatItem.mail.html.str(), u"<p>");

  const UINT saved = GetAnsiCodePage();
  SetAnsiCodePage(1252);
  const std::unique_ptr<PstClass> ansi = msgtest::NewStore(true);
  RowList narrow;
  narrow.Add8(0x1000, "abc").Add8(0x0037, "Odd");
  Record item = msgtest::NewRecord();
  ASSERT_EQ(ansi->MapPropertiesToMessage(narrow.get(), item.get()), 0);
  EXPECT_EQ(item->envelope->bodySize, 3u);
  ASSERT_EQ(ansi->FillItemRecord(item.get()), 1);
  SetAnsiCodePage(saved);
  EXPECT_EQ(ansi->m_flatItem.mail.body.str(), u"abc");
  EXPECT_EQ(ansi->m_flatItem.mail.bodyLength, 3u);
  EXPECT_EQ(ansi->m_flatItem.mail.subject.text.str(), u"Odd");
}

// A store's body of odd length, held in a subnode as a long body is, reaches
// the preview's and the writers' reader whole.
class OddLengthStoreTextTest : public msgtest::MessageStoreTest {};

TEST_F(OddLengthStoreTextTest, BodyFromASubnodeReadsWhole) {
  fixtures::MessageStoreBuilder b({.layout = fixtures::Layout::Unicode});
  fixtures::MessageSpec mail;
  mail.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Odd"),
                     {0x1000, 0x001F, OddUtf16(u"body", 'X'), fixtures::ValuePlace::Subnode}};
  const std::uint32_t nid = b.AddMessage(mail);
  std::unique_ptr<PstClass> store = OpenBuilt(b.Build());
  Record record(store->GetMessageRecord(nid));
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->envelope, nullptr);
  EXPECT_EQ(record->envelope->bodySize, 9u);
  ASSERT_EQ(store->FillItemRecord(record.get()), 1);
  EXPECT_EQ(store->m_flatItem.mail.body.str(), u"bodyX");

  const std::filesystem::path path = m_dir / "odd.eml";
  const CString written = store->SaveItemAsEml(record.get(), CString(path.string()), nid, 0, CString());
  EXPECT_EQ(written, CString(path.string()));
  EXPECT_NE(testsupport::ReadFile(path).find("\r\n\r\nbodyX"), std::string::npos) << testsupport::ReadFile(path);
}

}  // namespace
