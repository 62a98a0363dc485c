#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mime/CodeBase.h"
#include "mime/CodeBase64.h"
#include "mime/CodeQuotedPrintable.h"

namespace mime {
namespace {

enum class Kind { kCopy, kQpText, kQpBinary, kBase64Lines, kBase64Flat };

std::unique_ptr<CMimeCodeBase> MakeCoder(Kind kind) {
  switch (kind) {
    case Kind::kCopy:
      return std::make_unique<CMimeCodeBase>();
    case Kind::kQpText:
      return std::make_unique<CMimeCodeQP>();
    case Kind::kQpBinary: {
      auto qp = std::make_unique<CMimeCodeQP>();
      qp->SetBinaryMode(true);
      return qp;
    }
    case Kind::kBase64Lines:
      return std::make_unique<CMimeCodeBase64>();
    case Kind::kBase64Flat: {
      auto base64 = std::make_unique<CMimeCodeBase64>();
      base64->SetLineBreaks(false);
      return base64;
    }
  }
  return nullptr;
}

// Runs one conversion the way every caller does: ask for the length, allocate, write.
std::string Convert(Kind kind, const std::string& input, bool encode) {
  auto coder = MakeCoder(kind);
  coder->SetInput(input.data(), input.size(), encode);
  std::string out(coder->GetOutputLength(), '\0');
  out.resize(coder->GetOutput(out.data(), out.size()));
  return out;
}

struct CodeRow {
  Kind kind;
  std::string input;
  std::string expected;
};

const std::string k100Letters(100, 'x');

TEST(TransferCoderTest, EncodesAsExpected) {
  const CodeRow rows[] = {
      CodeRow{Kind::kCopy, "any \r\n\xFF bytes", "any \r\n\xFF bytes"}, CodeRow{Kind::kQpText, "", ""},
      CodeRow{Kind::kBase64Lines, "", ""},
      // Trailing blanks are encoded; a blank inside a line is not.
      CodeRow{Kind::kQpText, "a ", "a=20"}, CodeRow{Kind::kQpText, "a\t\r\nb", "a=09\r\nb"},
      CodeRow{Kind::kQpText, "a b\r\n", "a b\r\n"},
      // A line holding a single dot.
      CodeRow{Kind::kQpText, "x\r\n.\r\ny", "x\r\n=2E\r\ny"}, CodeRow{Kind::kQpText, "a.b", "a.b"},
      CodeRow{Kind::kQpText, ".\r\n", ".\r\n"},
      CodeRow{Kind::kQpBinary, "x\r\n.\r\ny", "x=0D=0A.=0D=0Ay"},
      CodeRow{Kind::kQpText, "1=2 \xE9\x80", "1=3D2 =E9=80"},
      // 75 characters and "=" make a line.
      CodeRow{Kind::kQpText, k100Letters, std::string(75, 'x') + "=\r\n" + std::string(25, 'x')},
      // A long line breaks right after its last blank.
      CodeRow{Kind::kQpText, std::string(70, 'a') + " " + std::string(10, 'b'),
              std::string(70, 'a') + " =\r\n" + std::string(10, 'b')},
      CodeRow{Kind::kBase64Lines, "abc", "YWJj\r\n"}, CodeRow{Kind::kBase64Flat, "a", "YQ=="},
      CodeRow{Kind::kBase64Flat, "ab", "YWI="},
      CodeRow{Kind::kBase64Lines, std::string(57, '\0'), std::string(76, 'A') + "\r\n"},
      CodeRow{Kind::kBase64Lines, std::string(58, '\0'), std::string(76, 'A') + "\r\nAA==\r\n"}
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(Convert(rows[i].kind, rows[i].input, true), rows[i].expected) << "row " << i;
  }
}

TEST(TransferCoderTest, DecodesAsExpected) {
  const CodeRow rows[] = {
      CodeRow{Kind::kQpText, "=E9", "\xE9"},
      // A lower-case first digit is no digit; the second is taken as it is.
      CodeRow{Kind::kQpText, "=e9", "e9"}, CodeRow{Kind::kQpText, "=3d", "="},
      CodeRow{Kind::kQpText, "soft=\r\nbreak", "softbreak"},
      CodeRow{Kind::kQpText, "cut at =4", "cut at "}, CodeRow{Kind::kQpText, "ab=", "ab"},
      CodeRow{Kind::kBase64Lines, "YWJj", "abc"}, CodeRow{Kind::kBase64Lines, "YW\r\nJj", "abc"},
      // Decoding stops at the first "=" and at the first byte outside the alphabet.
      CodeRow{Kind::kBase64Lines, "YQ==YWJj", "a"}, CodeRow{Kind::kBase64Lines, "YW!Jj", "a"},
      CodeRow{Kind::kBase64Lines, "YWI", "ab"}, CodeRow{Kind::kBase64Lines, "", ""}
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(Convert(rows[i].kind, rows[i].input, false), rows[i].expected) << "row " << i;
  }
}

TEST(TransferCoderTest, EstimatesFollowTheirFormulas) {
  struct Row {
    Kind kind;
    std::string input;
    bool encode;
    std::size_t expected;
  };
  const Row rows[] = {
      {Kind::kQpText, "ab c=", true, 9},                        // 5 + 2 * 2
      {Kind::kQpText, std::string(80, '!'), true, 240 + 18},    // b = 240, 240 / 74 = 3
      {Kind::kBase64Lines, std::string(57, 'x'), true, 80},     // 76 + 2 + 2
      {Kind::kBase64Lines, "", true, 2},
      {Kind::kBase64Flat, std::string(4, 'x'), true, 8},
      {Kind::kBase64Lines, std::string(10, 'Q'), false, 9},     // 10 * 3 / 4 + 2
      {Kind::kQpText, std::string(10, 'Q'), false, 10},
  };
  for (const Row& row : rows) {
    auto coder = MakeCoder(row.kind);
    coder->SetInput(row.input.data(), row.input.size(), row.encode);
    EXPECT_EQ(coder->GetOutputLength(), row.expected) << row.input;
  }
}

std::string RandomBytes(std::mt19937& rng, std::size_t n, int flavour) {
  std::string s(n, '\0');
  for (char& c : s) {
    const unsigned r = rng();
    switch (flavour) {
      case 0:  // any byte
        c = static_cast<char>(r & 0xFF);
        break;
      case 1:  // text with blanks, dots and line ends
        c = "ab .\r\n\t=xyz"[r % 12];
        break;
      default:  // letters only, long lines
        c = static_cast<char>('a' + r % 26);
        break;
    }
  }
  return s;
}

// The estimate is an upper bound: a buffer of its size takes the whole output, and a larger
// buffer receives nothing more. Decoding gives the input back.
TEST(TransferCoderTest, EstimatesBoundTheOutputAndDecodingInverts) {
  std::mt19937 rng(20240611);
  for (Kind kind : {Kind::kQpText, Kind::kQpBinary, Kind::kBase64Lines, Kind::kBase64Flat}) {
    for (int round = 0; round < 300; ++round) {
      const std::string input = RandomBytes(rng, rng() % 400, round % 3);
      auto coder = MakeCoder(kind);
      coder->SetInput(input.data(), input.size(), true);
      const std::size_t estimate = coder->GetOutputLength();
      std::string exact(estimate, '\0');
      exact.resize(coder->GetOutput(exact.data(), exact.size()));
      std::string roomy(estimate * 2 + 16, '\0');
      roomy.resize(coder->GetOutput(roomy.data(), roomy.size()));
      ASSERT_EQ(exact, roomy) << "kind " << static_cast<int>(kind) << ", input of " << input.size();
      ASSERT_EQ(Convert(kind, exact, false), input) << "kind " << static_cast<int>(kind);
    }
  }
}

TEST(TransferCoderTest, QuotedPrintableLinesStayWithinSeventySixCharacters) {
  std::mt19937 rng(7);
  for (int round = 0; round < 100; ++round) {
    const std::string encoded = Convert(Kind::kQpText, RandomBytes(rng, 600, round % 3), true);
    // In text mode every CR and every LF of the input ends a line.
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      if (encoded[i] == '\r' || encoded[i] == '\n') {
        ASSERT_LE(i - lineStart, 76u) << encoded;
        lineStart = i + 1;
      }
    }
    ASSERT_LE(encoded.size() - lineStart, 76u) << encoded;
  }
}

// Base64 as RFC 2045 writes it: 76 characters a line, each line ended by CR LF.
std::string ReferenceBase64(const std::string& input, bool lineBreaks) {
  static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string flat;
  for (std::size_t i = 0; i < input.size(); i += 3) {
    unsigned v = 0;
    const std::size_t n = std::min<std::size_t>(3, input.size() - i);
    for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(input[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) flat += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3F] : '=';
  }
  if (!lineBreaks) return flat;
  std::string lines;
  for (std::size_t i = 0; i < flat.size(); i += 76) lines += flat.substr(i, 76) + "\r\n";
  return lines;
}

// Lengths around whole groups and whole lines: the output is the reference's,
// and a room too small for all of it takes a leading part of the same output.
TEST(TransferCoderTest, EncodingAtEdgeLengthsMatchesTheReferenceAndItsCutForm) {
  std::mt19937 rng(31);
  for (std::size_t length = 0; length <= 240; ++length) {
    for (int flavour = 0; flavour < 3; ++flavour) {
      const std::string input = RandomBytes(rng, length, flavour);
      ASSERT_EQ(Convert(Kind::kBase64Lines, input, true), ReferenceBase64(input, true)) << length;
      ASSERT_EQ(Convert(Kind::kBase64Flat, input, true), ReferenceBase64(input, false)) << length;
      // (A short room makes quoted-printable drop an encoded byte and go on, so only base64 is a prefix.)
      for (Kind kind : {Kind::kBase64Lines, Kind::kBase64Flat}) {
        const std::string whole = Convert(kind, input, true);
        for (std::size_t shortBy = 1; shortBy <= std::min<std::size_t>(4, whole.size()); ++shortBy) {
          auto coder = MakeCoder(kind);
          coder->SetInput(input.data(), input.size(), true);
          std::string cut(whole.size() - shortBy, '\0');
          cut.resize(coder->GetOutput(cut.data(), cut.size()));
          ASSERT_EQ(whole.substr(0, cut.size()), cut) << "kind " << static_cast<int>(kind) << ", " << length;
        }
      }
    }
  }
}

TEST(TransferCoderTest, QuotedPrintableRunsBreakAtTheLineEdge) {
  const CodeRow rows[] = {
      CodeRow{Kind::kQpText, std::string(75, 'x'), std::string(75, 'x')},
      CodeRow{Kind::kQpText, std::string(76, 'x'), std::string(75, 'x') + "=\r\nx"},
      CodeRow{Kind::kQpText, std::string(150, 'x'), std::string(75, 'x') + "=\r\n" + std::string(75, 'x')},
      CodeRow{Kind::kQpText, std::string(74, 'x') + "=y", std::string(74, 'x') + "=\r\n=3Dy"},
      CodeRow{Kind::kQpText, std::string(71, 'x') + "=y", std::string(71, 'x') + "=3Dy"},
      CodeRow{Kind::kQpText, std::string(40, 'x') + "\r\n" + std::string(75, 'y'),
              std::string(40, 'x') + "\r\n" + std::string(75, 'y')},
      CodeRow{Kind::kQpText, "a\r\n.\r\n" + std::string(80, 'b'), "a\r\n=2E\r\n" + std::string(75, 'b') + "=\r\nbbbbb"},
      CodeRow{Kind::kQpBinary, std::string(70, 'x') + "..\r\n" + std::string(5, 'z'),
              std::string(70, 'x') + "..=0D=\r\n=0Azzzzz"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(Convert(rows[i].kind, rows[i].input, true), rows[i].expected) << "row " << i;
  }
}

// Short rooms make a coder stop early; it never writes past the room it is given.
TEST(TransferCoderTest, NeverWritesPastTheRoom) {
  std::mt19937 rng(99);
  const std::string input = RandomBytes(rng, 300, 0) + RandomBytes(rng, 300, 1);
  for (Kind kind : {Kind::kCopy, Kind::kQpText, Kind::kQpBinary, Kind::kBase64Lines, Kind::kBase64Flat}) {
    for (bool encode : {true, false}) {
      for (std::size_t room = 0; room < 120; ++room) {
        std::string buffer(room + 8, '\x5A');
        auto coder = MakeCoder(kind);
        coder->SetInput(input.data(), input.size(), encode);
        EXPECT_LE(coder->GetOutput(buffer.data(), room), room);
        EXPECT_EQ(buffer.substr(room), std::string(8, '\x5A')) << "kind " << static_cast<int>(kind) << " room " << room;
      }
    }
  }
}

}  // namespace
}  // namespace mime
