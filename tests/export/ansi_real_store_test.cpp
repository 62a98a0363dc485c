// The ANSI writers on the real ANSI samples: every item of every store is
// written by each writer, and the contact card is checked against the card
// another tool exported from the same store.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "export/WriterSupport.h"
#include "mime/MimeMessage.h"
#include "platform/CodePage.h"
#include "store/Pst32Class.h"
#include "tests/export/AnsiRecordSupport.h"
#include "tests/store/MessageTestSupport.h"
#include "tests/support/ScopedCodePage.h"

namespace fs = std::filesystem;

namespace {

class AnsiRealStoreTest : public msgtest::MessageStoreTest {
 protected:
  testsupport::ScopedCodePage m_codePage;  // a test sets the store's own
};

// The card's lines by their name (the text before the first colon).
std::map<std::string, std::string> CardLines(const std::string& text) {
  std::map<std::string, std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) lines.emplace(line.substr(0, colon), line.substr(colon + 1));
  }
  return lines;
}

std::string Cp932ToUtf8(const std::string& bytes) { return MultiByteToCString(932, bytes.data(), bytes.size()).ToUtf8(); }

std::string LastComponents(const std::string& value, std::size_t count) {
  std::size_t at = value.size();
  for (std::size_t i = 0; i < count && at != std::string::npos; ++i) at = value.rfind(';', at - 1);
  return at == std::string::npos ? value : value.substr(at + 1);
}

}  // namespace

TEST_F(AnsiRealStoreTest, ContactCardMatchesTheExportedCard) {
  SetAnsiCodePage(932);
  auto store = OpenSample("pst_to_eml/contacts97-2002.pst", true);
  const fs::path exports = fs::path(OSTREC_TESTDATA_DIR) / "pst_to_eml" / "expected-exports" / "contacts97-2002.pst.export";
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(exports)) {
    if (entry.path().extension() != ".vcf") continue;
    const auto expected = CardLines(ansitest::ReadFile(entry.path()));
    msgtest::Record record(store->GetMessageRecord(std::stoull(entry.path().stem().string())));
    ASSERT_NE(record, nullptr);
    ansitest::TempFolder folder;
    const std::string path = folder.File("card.vcf");
    store->SaveItemAsVcf(record.get(), CString(path));
    const auto card = CardLines(Cp932ToUtf8(ansitest::ReadFile(path)));
    EXPECT_EQ(card.at("N"), expected.at("N"));
    EXPECT_EQ(card.at("ORG"), expected.at("ORG"));
    EXPECT_EQ(card.at("TITLE"), expected.at("TITLE"));
    EXPECT_EQ(card.at("TEL;TYPE=work,voice"), expected.at("TEL;WORK;VOICE"));
    EXPECT_EQ(card.at("TEL;TYPE=home,voice"), expected.at("TEL;HOME;VOICE"));
    EXPECT_EQ(card.at("TEL;TYPE=cell,voice"), expected.at("TEL;CELL;VOICE"));
    EXPECT_EQ(card.at("TEL;TYPE=work,fax"), expected.at("TEL;WORK;FAX"));
    EXPECT_EQ(card.at("URL;WORK"), expected.at("URL;WORK"));
    EXPECT_EQ(LastComponents(card.at("ADR;TYPE=work"), 5), expected.at("ADR;WORK;PREF"));
    ++compared;
  }
  EXPECT_EQ(compared, 1);
}

TEST_F(AnsiRealStoreTest, EveryItemGoesThroughEveryWriter) {
  for (const char* sample : {"pstsdk/test_ansi.pst", "pstsdk/sample2.pst", "go-pst/32-bit.pst",
                             "pst_to_msg/nonUnicodeCP932.pst", "pst_to_eml/contacts97-2002.pst"}) {
    SCOPED_TRACE(sample);
    auto store = OpenSample(sample, true);
    auto& ansi = static_cast<Pst32Class&>(*store);
    int written = 0;
    for (const std::uint64_t nid : msgtest::MessageNodes(*store)) {
      msgtest::Record record(store->GetMessageRecord(nid));
      if (!record) continue;
      ansitest::TempFolder folder;
      const std::string eml = folder.File("item.eml");
      ansi.SaveItemAsAnsiEml(record.get(), CString(eml), nid);
      const std::string text = ansitest::ReadFile(eml);
      mime::CMimeMessage message;
      EXPECT_EQ(message.Load(text.data(), text.size()), text.size());
      const std::uint8_t* subject = record->envelope ? writers::ItemSubject(*record->envelope) : nullptr;
      if (subject) {
        EXPECT_STREQ(message.GetFieldValue("Subject"), reinterpret_cast<const char*>(subject));
      }
      EXPECT_GE(message.GetPartCount(), 1u);
      ansi.SaveItemBodyAsMime(record.get(), CString(folder.File("body.eml")), nid);
      EXPECT_EQ(ansi.SaveItemAsText(record.get(), CString(folder.File("body.txt"))), 1);
      ansi.SaveItemAsVcf(record.get(), CString(folder.File("item.vcf")));
      ansi.SaveItemAsIcs(record.get(), CString(folder.File("item.ics")));
      EXPECT_EQ(ansi.FillItemRecord(record.get()), 1);
      // No temporary file of an embedded item stays behind.
      EXPECT_EQ(folder.Count(), 5u);
      EXPECT_EQ(ansi.m_attachmentBuffer, nullptr);
      EXPECT_EQ(ansi.m_bCopyAttachmentData, 0);
      ++written;
    }
    EXPECT_GT(written, 0);
  }
}
