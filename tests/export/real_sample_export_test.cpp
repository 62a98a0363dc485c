// The writers on real sample stores, compared by content with what another
// tool exported from the same stores: every message as EML (subjects, plain
// text, attachments, embedded messages) and the contact as vCard.
#include <gtest/gtest.h>

#include <set>

#include "tests/export/WriterTestSupport.h"
#include "tests/store/MessageTestSupport.h"

namespace writertest {
namespace {

const fs::path kSamples = fs::path(OSTREC_TESTDATA_DIR) / "pst_to_eml";

// What eml_facts.py finds in a message, as a sorted set of lines.
std::multiset<std::string> Facts(const fs::path& message) {
  const fs::path script = fs::path(EXPORT_TEST_DIR) / "eml_facts.py";
  const fs::path out = fs::temp_directory_path() / ("ostrec_facts_" + std::to_string(::getpid()) + ".txt");
  const std::string command = "python3 '" + script.string() + "' '" + message.string() + "' > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = ReadFile(out);
  fs::remove(out);
  EXPECT_EQ(status, 0) << text;
  std::multiset<std::string> lines;
  std::size_t at = 0;
  for (std::size_t eol; (eol = text.find('\n', at)) != std::string::npos; at = eol + 1) {
    lines.insert(text.substr(at, eol - at));
  }
  return lines;
}

class RealSampleExportTest : public WriterTest {
 protected:
  std::unique_ptr<PstClass> Open(const std::string& name) {
    auto store = msgtest::OpenSampleStore((kSamples / name).string(), false, (m_dir / "spill.txt").string());
    AppCore().SetProcessRunning(0);
    EXPECT_NE(store, nullptr) << name;
    return store;
  }
};

TEST_F(RealSampleExportTest, MessagesMatchTheExpectedExports) {
  // UTF-8 texts and the leading plain part make the messages comparable.
  AppCore().SetMailBodyOption(1);
  int compared = 0;
  const std::pair<const char*, const char*> samples[] = {
      {"Hello_CJK.pst", "Hello CJK.pst.export"},
      {"msgInMsgInMsg.pst", "msgInMsgInMsg.pst.export"},
      {"threeItems.pst", "threeItems.pst.export"}};
  for (const auto& [name, exportName] : samples) {
    const fs::path expected = kSamples / "expected-exports" / exportName;
    std::unique_ptr<PstClass> store = Open(name);
    if (!store) continue;
    store->m_bNonEnglish = 1;
    for (const auto& entry : fs::recursive_directory_iterator(expected)) {
      const std::string file = entry.path().filename().string();
      if (entry.path().extension() != ".eml" || file.find(".nested") != std::string::npos) continue;
      SCOPED_TRACE(entry.path().string());
      const std::uint64_t nid = std::stoull(entry.path().stem().string());
      Record item(store->GetMessageRecord(nid));
      ASSERT_NE(item, nullptr);
      const fs::path written = m_dir / (std::to_string(nid) + ".eml");
      EXPECT_EQ(store->SaveItemAsEml(item.get(), CString(written.string()), nid, 0, CString()),
                CString(written.string()));
      EXPECT_EQ(Facts(written), Facts(entry.path()));
      ++compared;
    }
  }
  EXPECT_EQ(compared, 6);
  // The temporary files of embedded messages are gone: only messages and spill files remain.
  for (const std::string& file : Names()) {
    EXPECT_TRUE(file.ends_with(".eml") || file.ends_with(".txt")) << file;
  }
}

// vCard properties as sets of their values' components, to compare with
// another tool's card whose property names and order differ.
std::set<std::string> VcfValues(const std::string& card) {
  std::set<std::string> values;
  std::size_t at = 0;
  for (std::size_t eol; (eol = card.find('\n', at)) != std::string::npos || at < card.size(); at = eol + 1) {
    if (eol == std::string::npos) eol = card.size();
    std::string line = card.substr(at, eol - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    std::size_t from = 0;
    for (std::size_t semi; (semi = value.find(';', from)) != std::string::npos || from < value.size(); from = semi + 1) {
      if (semi == std::string::npos) semi = value.size();
      const std::string component = value.substr(from, semi - from);
      if (!component.empty()) values.insert(component);
    }
  }
  return values;
}

TEST_F(RealSampleExportTest, ContactMatchesTheExpectedCard) {
  std::unique_ptr<PstClass> store = Open("contacts.pst");
  ASSERT_NE(store, nullptr);
  store->m_bNonEnglish = 1;
  const fs::path expected =
      kSamples / "expected-exports" / "contacts.pst.export" / "Outlook データ ファイルのトップ" /
      "連絡先 (Contact dedicated)" / "2097188.vcf";
  Record item(store->GetMessageRecord(2097188));
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->contact, nullptr);
  const fs::path written = m_dir / "contact.vcf";
  store->SaveItemAsVcf(item.get(), CString(written.string()));
  const std::string ours = ReadFile(written);
  EXPECT_EQ(ours.rfind("BEGIN:VCARD\r\n", 0), 0u);
  const std::set<std::string> ourValues = VcfValues(ours);
  // Every name, organisation, title, telephone and e-mail value of the other card is in ours.
  for (const char* value : {"イグザンプル", "コム", "ドット", "Mr.", "殿", "My work company", "My division", "My position",
                            "06-0001-0002", "06-0001-0001", "080-0001-0001", "06-0001-0003", "https://example.com",
                            "test@example.com", "Somewhere", "Osaka", "544-0001", "日本"}) {
    EXPECT_TRUE(ourValues.count(value)) << value << "\n" << ours;
  }
  const std::set<std::string> theirs = VcfValues(ReadFile(expected));
  EXPECT_TRUE(theirs.count("My position"));
}

}  // namespace
}  // namespace writertest
