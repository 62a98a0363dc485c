// An independent reader of what we write: Python's standard email package parses stored
// messages, and what it finds is compared with what the messages were built from.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mime_test_support.h"
#include "tests/support/PythonEmail.h"
#include "tests/support/TempFolder.h"
#include "sample_messages.h"

namespace mime {
namespace {

using test::ScopedTimeZone;
using test::StoreChecked;

using testsupport::Hex;

// The email package hands text back with LF line ends, unless it was base64-encoded.
std::string LfLines(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

class PythonEmailTest : public testsupport::TempFolderTest {
 protected:
  PythonEmailTest() : TempFolderTest("mime_python") {}

  // What the email package finds in the stored message, one fact per line.
  std::string ReadWithPython(const std::string& stored) {
    const std::string python = MIME_TEST_PYTHON3;
    if (python.empty() || python.find("NOTFOUND") != std::string::npos) {
      ADD_FAILURE() << "python3 was not found when the tests were configured";
      return {};
    }
    const auto eml = m_dir / "message.eml";
    std::ofstream(eml, std::ios::binary).write(stored.data(), static_cast<std::streamsize>(stored.size()));
    return testsupport::DumpWithPython(eml, python);
  }
};

TEST_F(PythonEmailTest, ReadsAMessageAsTheWritersBuildIt) {
  const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const std::string dump = ReadWithPython(StoreChecked(*test::WriterStyleMessage()));
  EXPECT_EQ(dump,
            "m type multipart/mixed\n"
            "m address From: Erika Mustermann <erika@example.com>\n"
            "m address To: Max <max@example.com>\n"
            "m address To:  <team@example.com>\n"
            "m address CC:  <cc@example.com>\n"
            "m address BCC:  <hidden@example.com>\n"
            "m header Subject: Quarterly report\n"
            "m date 2014-07-15T12:00:00+02:00\n"
            "m.0 type text/plain\n"
            "m.0 param charset=UTF-8\n"
            "m.0 header Content-Transfer-Encoding: quoted-printable\n"
            "m.0 payload " + Hex(LfLines(test::SampleText())) + "\n"
            "m.1 type text/html\n"
            "m.1 param charset=UTF-8\n"
            "m.1 header Content-Transfer-Encoding: base64\n"
            "m.1 payload " + Hex(test::SampleHtml()) + "\n"
            "m.2 type application/pdf\n"
            "m.2 param name=report.pdf\n"
            "m.2 header Content-Transfer-Encoding: base64\n"
            "m.2 header Content-ID: <report@example.com>\n"
            "m.2 payload " + Hex(test::SampleBytes(5000, 7)) + "\n"
            "m.3 type message/rfc822\n"
            "m.3 header Content-Transfer-Encoding: 7bit\n"
            "m.3.msg type text/plain\n"
            "m.3.msg address From: Inner Sender <inner@example.com>\n"
            "m.3.msg header Subject: inner\n"
            "m.3.msg payload " + Hex(LfLines("embedded body\r\n")) + "\n");
}

TEST_F(PythonEmailTest, ReadsNestedPartsAndEncodedWords) {
  const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const std::string dump = ReadWithPython(StoreChecked(*test::NestedMessage()));
  EXPECT_EQ(dump,
            "m type multipart/mixed\n"
            "m address From: J\xC3\xB6rg M\xC3\xBCller <joerg@example.com>\n"
            "m address To: Zo\xC3\xAB <zoe@example.com>\n"
            "m address To: \xC3\x84rger Team <team@example.com>\n"
            "m header Subject: " + std::string(test::kSampleSubject) + "\n"
            "m date 2013-12-24T18:30:00+01:00\n"
            "m.0 type multipart/alternative\n"
            "m.0.0 type text/plain\n"
            "m.0.0 param charset=UTF-8\n"
            "m.0.0 header Content-Transfer-Encoding: quoted-printable\n"
            "m.0.0 payload " + Hex(LfLines(test::SampleText())) + "\n"
            "m.0.1 type text/html\n"
            "m.0.1 param charset=UTF-8\n"
            "m.0.1 header Content-Transfer-Encoding: base64\n"
            "m.0.1 payload " + Hex(test::SampleHtml()) + "\n"
            "m.1 type multipart/related\n"
            "m.1.0 type text/html\n"
            "m.1.0 param charset=UTF-8\n"
            "m.1.0 header Content-Transfer-Encoding: 8bit\n"
            "m.1.0 payload " + Hex(LfLines(test::SampleHtml())) + "\n"
            "m.1.1 type image/gif\n"
            "m.1.1 param name=dot.gif\n"
            "m.1.1 header Content-Transfer-Encoding: base64\n"
            "m.1.1 header Content-ID: <dot@example.com>\n"
            "m.1.1 payload " + Hex(test::SampleBytes(300, 11)) + "\n"
            "m.2 type application/zip\n"
            "m.2 param name=data.zip\n"
            "m.2 header Content-Transfer-Encoding: base64\n"
            "m.2 payload " + Hex(test::SampleBytes(57 * 3, 13)) + "\n");
}

TEST_F(PythonEmailTest, ReadsASinglePartMessage) {
  const std::string dump = ReadWithPython(StoreChecked(*test::SinglePartMessage()));
  EXPECT_EQ(dump,
            "m type text/plain\n"
            "m param charset=ISO-8859-1\n"
            "m address From:  <a@example.com>\n"
            "m header Subject: plain\n"
            "m header Content-Transfer-Encoding: quoted-printable\n"
            "m payload " + Hex("Caf\xE9 \xE0 la cr\xE8me\n") + "\n");
}

}  // namespace
}  // namespace mime
