// Expanding compressed RTF: the two worked examples of the published format,
// hand-made token streams, round trips through a small compressor, damaged
// streams, and every whole compressed RTF value found in the sample stores.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "store/PstClass.h"
#include "tests/fixtures/BlockEncoding.h"
#include "tests/fixtures/Crc32.h"
#include "tests/store/MessageTestSupport.h"
#include "tests/support/Hex.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kLzfu = 0x75465A4C;
constexpr std::uint32_t kMela = 0x414C454D;

const std::string kPreset =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript "
    "\\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

using testsupport::FromHex;

void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t Get32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A stream whose header tells the truth about `data`.
Bytes Stream(std::uint32_t rawSize, const Bytes& data, std::uint32_t type = kLzfu) {
  Bytes s;
  Put32(s, static_cast<std::uint32_t>(data.size() + 12));
  Put32(s, rawSize);
  Put32(s, type);
  Put32(s, type == kLzfu ? fixtures::ComputeCrc(data) : 0);
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

// The whole result buffer (raw size + 20 bytes), read from an input of exactly
// `length` bytes so that any read beyond it trips the sanitizer; "null" when null.
std::string Expand(const Bytes& stream, std::size_t length) {
  auto input = std::make_unique<std::uint8_t[]>(length);
  std::memcpy(input.get(), stream.data(), length);
  char* out = PstClass::DecompressRtf(input.get(), length);
  if (out == nullptr) return "null";
  const std::string result(out, Get32(stream.data() + 4) + 20);
  std::free(out);
  return result;
}
std::string Expand(const Bytes& stream) { return Expand(stream, stream.size()); }

// What a buffer of a stream with this raw size must hold after `text`.
std::string Framed(const std::string& text, std::uint32_t rawSize) {
  std::string s = text + "}}";
  s.resize(rawSize + 20, '\0');
  return s;
}

// A greedy compressor after the published description: longest match of 2 to
// 17 bytes among the dictionary positions written so far, then the end marker.
Bytes Compress(const std::string& text) {
  std::uint8_t dict[4096] = {};
  std::memcpy(dict, kPreset.data(), kPreset.size());
  std::size_t write = kPreset.size();
  std::size_t filled = kPreset.size();
  Bytes out;
  std::size_t i = 0;
  bool ended = false;
  while (!ended) {
    const std::size_t controlAt = out.size();
    out.push_back(0);
    for (int bit = 0; bit < 8; ++bit) {
      if (i == text.size()) {
        out[controlAt] |= static_cast<std::uint8_t>(1u << bit);
        out.push_back(static_cast<std::uint8_t>(write >> 4));
        out.push_back(static_cast<std::uint8_t>((write & 0xF) << 4));
        ended = true;
        break;
      }
      std::size_t bestOffset = 0, bestLength = 0;
      for (std::size_t o = 0; o < filled; ++o) {
        if (o == write) continue;
        std::size_t k = 0;
        while (k < 17 && i + k < text.size()) {
          // A byte this same copy has already written comes from the text itself.
          const std::size_t p = (o + k) & 0xFFF;
          const std::size_t j = (p - write) & 0xFFF;
          const std::uint8_t b = j < k ? static_cast<std::uint8_t>(text[i + j]) : dict[p];
          if (b != static_cast<std::uint8_t>(text[i + k])) break;
          ++k;
        }
        if (k > bestLength) bestOffset = o, bestLength = k;
      }
      std::size_t take = 1;
      if (bestLength >= 2) {
        out[controlAt] |= static_cast<std::uint8_t>(1u << bit);
        const unsigned v = static_cast<unsigned>(bestOffset << 4 | (bestLength - 2));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
        take = bestLength;
      } else {
        out.push_back(static_cast<std::uint8_t>(text[i]));
      }
      for (std::size_t k = 0; k < take; ++k) {
        dict[write] = static_cast<std::uint8_t>(text[i + k]);
        write = (write + 1) & 0xFFF;
        if (filled < 4096) ++filled;
      }
      i += take;
    }
  }
  return Stream(static_cast<std::uint32_t>(text.size()), out);
}

// Opening braces minus closing ones, ignoring escaped braces; -1 once it goes negative.
int BraceDepth(const std::string& rtf) {
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return -1;
    }
  }
  return depth;
}

// The worked examples, byte for byte; their CRCs prove the bytes.
TEST(CompressedRtfTest, PublishedExamples) {
  struct Case {
    const char* hex;
    std::string text;
  } cases[] = {
      {"2d 00 00 00 2b 00 00 00 4c 5a 46 75 f1 c5 c7 a7 03 00 0a 00 72 63 70 67 31 32 35 42 32 0a f3 20"
       " 68 65 6c 09 00 20 62 77 05 b0 6c 64 7d 0a 80 0f a0",
       "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n"},
      {"1a 00 00 00 1c 00 00 00 4c 5a 46 75 e2 d4 4b 51 41 00 04 20 57 58 59 5a 0d 6e 7d 01 0e b0",
       "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Bytes stream = FromHex(c.hex);
    ASSERT_EQ(Get32(stream.data()) + 4, stream.size());
    ASSERT_EQ(fixtures::ComputeCrc({stream.data() + 16, stream.size() - 16}), Get32(stream.data() + 12));
    EXPECT_EQ(Expand(stream), Framed(c.text, static_cast<std::uint32_t>(c.text.size())));
  }
}

// Single tokens against the dictionary, written by hand.
TEST(CompressedRtfTest, HandMadeTokens) {
  struct Case {
    const char* name;
    const char* data;
    std::uint32_t rawSize;
    std::string text;
  } cases[] = {
      {"eight literals", "00 61 62 63 64 65 66 67 68", 8, "abcdefgh"},
      {"literals enter the dictionary at 207", "00 61 62 63 64 65 66 67 68 01 0c f6", 16, "abcdefghabcdefgh"},
      {"shortest reference", "01 00 30", 2, "tf"},
      {"longest reference", "01 00 0f", 17, kPreset.substr(0, 17)},
      {"reference wraps around the ring", "01 ff f3", 5, kPreset.substr(0, 4).insert(0, 1, '\0')},
      {"never-written dictionary bytes are zeros", "01 cf 0f", 17, std::string(17, '\0')},
      {"overlapping copy repeats", "02 41 0c f5", 8, "AAAAAAAA"},
      {"end marker stops before later tokens", "02 41 0d 00 42 43", 3, "A"},
      {"output stops at the raw size", "03 00 0f 00 0f", 20, kPreset.substr(0, 17) + kPreset.substr(0, 3)},
      {"literal beyond the raw size is dropped", "00 61 62 63", 2, "ab"},
      {"reference cut in half by the data end", "02 41 0c", 9, "A"},
      {"no data", "", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Expand(Stream(c.rawSize, FromHex(c.data))), Framed(c.text, c.rawSize));
  }
}

TEST(CompressedRtfTest, RoundTripsThroughACompressor) {
  std::string longText = "{\\rtf1\\ansi\\deff0";
  for (int n = 0; longText.size() < 9000; ++n) {
    longText += "{\\par line " + std::to_string(n * 7919 % 1000) + " of a longer body\\tab}";
  }
  longText += "}";
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string texts[] = {
      "",
      "x",
      "{\\rtf1 short}",
      std::string(300, 'z'),
      allBytes + allBytes,
      longText,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(Expand(Compress(text)), Framed(text, static_cast<std::uint32_t>(text.size())));
  }
}

TEST(CompressedRtfTest, UncompressedStreamIsCopied) {
  const std::string text = "{\\rtf1 plain}";
  const Bytes data(text.begin(), text.end());
  EXPECT_EQ(Expand(Stream(static_cast<std::uint32_t>(text.size()), data, kMela)),
            Framed(text, static_cast<std::uint32_t>(text.size())));
  // A value shorter than its raw size gives what it holds.
  Bytes cut = Stream(static_cast<std::uint32_t>(text.size()), data, kMela);
  EXPECT_EQ(Expand(cut, cut.size() - 3), Framed(text.substr(0, text.size() - 3), static_cast<std::uint32_t>(text.size())));
}

// The header's sizes are not trusted beyond the value's real length.
TEST(CompressedRtfTest, DamagedHeaders) {
  const std::string text = "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n";
  const Bytes good = Compress(text);
  const std::uint32_t raw = static_cast<std::uint32_t>(text.size());

  Bytes inflated = good;
  inflated[0] = 0xFF, inflated[1] = 0xFF, inflated[2] = 0xFF, inflated[3] = 0xFF;
  EXPECT_EQ(Expand(inflated), Framed(text, raw));

  // Cut inside the data: what the remaining tokens give, and no read past the cut.
  const std::string cutResult = Expand(good, good.size() - 4);
  EXPECT_EQ(cutResult.substr(0, 5), "{\\rtf");
  EXPECT_EQ(cutResult.size(), raw + 20u);

  Bytes tooSmall = good;
  tooSmall[0] = 12, tooSmall[1] = 0, tooSmall[2] = 0, tooSmall[3] = 0;
  EXPECT_EQ(Expand(tooSmall), Framed("", raw));

  for (std::size_t length = 0; length < 16; ++length) EXPECT_EQ(PstClass::DecompressRtf(good.data(), length), nullptr);
  EXPECT_EQ(PstClass::DecompressRtf(nullptr, 100), nullptr);
}

TEST(CompressedRtfTest, RawSizeLimit) {
  const Bytes data = FromHex("00 61 62");
  const std::string accepted = Expand(Stream(0x1E00000, data));
  ASSERT_EQ(accepted.size(), 0x1E00000u + 20);
  EXPECT_EQ(accepted.substr(0, 5), std::string("ab}}\0", 5));
  EXPECT_EQ(accepted.find_first_not_of('\0', 4), std::string::npos);
  EXPECT_EQ(Expand(Stream(0x1E00001, data)), "null");
  EXPECT_EQ(Expand(Stream(0xFFFFFFFF, data)), "null");
}

// Every compressed RTF value that lies whole in one block of a sample store
// (found by its type word, proved by its CRC) expands to RTF text of its raw
// size whose braces balance. Values spread over several blocks fail the CRC
// here and are left to tests that read them through the property readers.
TEST(RealStoreCompressedRtfTest, EveryWholeValueInTheSamplesExpands) {
  const fs::path root(OSTREC_TESTDATA_DIR);
  std::ifstream inventory(root / "INVENTORY.md");
  ASSERT_TRUE(inventory) << "no inventory at " << root;
  const std::regex row(R"(^\| `([^`]+\.(pst|ost))` \|)");
  int found = 0;
  for (std::string line; std::getline(inventory, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    const fs::path path = root / m[1].str();
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    fixtures::PermuteDecode(bytes);  // every sample store is permutation-encoded
    for (std::size_t at = 8; at + 8 <= bytes.size(); ++at) {
      if (Get32(&bytes[at]) != kLzfu) continue;
      const std::size_t start = at - 8;
      const std::uint64_t length = std::uint64_t{Get32(&bytes[start])} + 4;
      if (length < 16 || start + length > bytes.size()) continue;
      if (fixtures::ComputeCrc({&bytes[start + 16], length - 16}) != Get32(&bytes[start + 12])) continue;
      SCOPED_TRACE(path.string() + " at " + std::to_string(start));
      const std::uint32_t raw = Get32(&bytes[start + 4]);
      ++found;
      const Bytes stream(bytes.begin() + start, bytes.begin() + start + length);
      const std::string out = Expand(stream);
      ASSERT_NE(out, "null");
      std::string text = out.substr(0, raw);
      if (!text.empty() && text.back() == '\0') text.pop_back();  // writers often count a terminating NUL
      EXPECT_EQ(text.substr(0, 5), "{\\rtf");
      EXPECT_EQ(text.find('\0'), std::string::npos);
      EXPECT_EQ(BraceDepth(text), 0);
      EXPECT_EQ(out.substr(raw, 3), std::string("}}\0", 3));
    }
  }
  EXPECT_GT(found, 0);
}

// Group depth at the end of an RTF text: escaped braces and the bytes of
// \binN data do not count; negative when more groups close than open.
long RtfGroupDepth(const std::string& rtf) {
  long depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == '\\' && i + 1 < rtf.size()) {
      if (rtf.compare(i + 1, 3, "bin") == 0) {
        std::size_t j = i + 4;
        std::uint64_t n = 0;
        while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) n = n * 10 + static_cast<std::uint64_t>(rtf[j++] - '0');
        if (j < rtf.size() && rtf[j] == ' ') ++j;
        i = j + n - 1;  // skips the binary bytes
      } else {
        ++i;  // an escaped character
      }
    }
  }
  return depth;
}

// Checks one RTF body as the record reader hands it over (property 0x1009 with
// its length), then the bodies of the items embedded in the record.
void ExpectRtfBodies(PstClass& store, const MessageRecord& record, int* found) {
  if (record.envelope && record.envelope->rtfCompressed) {
    const MessageEnvelope& e = *record.envelope;
    ASSERT_GE(e.rtfCompressedSize, 16u);
    char* out = PstClass::DecompressRtf(e.rtfCompressed, e.rtfCompressedSize);
    ASSERT_NE(out, nullptr);
    // Writers often count a terminating NUL in the raw size, and some state a
    // raw size beyond the text, which the expansion then ends with its two braces.
    std::string text(out, Get32(e.rtfCompressed + 4));
    std::free(out);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (RtfGroupDepth(text) == -2 && text.size() >= 2 && text.substr(text.size() - 2) == "}}") text.resize(text.size() - 2);
    EXPECT_EQ(text.substr(0, 5), "{\\rtf");
    EXPECT_EQ(RtfGroupDepth(text), 0);
    ++*found;
  }
  for (AttachmentRecord* a = record.attachments; a; a = a->next) {
    if (a->attachMethod != kAttachEmbeddedMessage) continue;
    msgtest::Record inner(store.ReadEmbeddedMessage(store.m_namedProperties.get(), record, *a));
    if (inner) ExpectRtfBodies(store, *inner, found);
  }
}

// Every RTF body of every item of the samples, read through the record reader
// (values spread over several blocks included), expands to balanced RTF text.
TEST(RealStoreCompressedRtfTest, EveryRtfBodyReadThroughTheRecordReader) {
  const fs::path root(OSTREC_TESTDATA_DIR);
  std::ifstream inventory(root / "INVENTORY.md");
  ASSERT_TRUE(inventory) << "no inventory at " << root;
  const std::regex row(R"(^\| `([^`]+\.(pst|ost))` \|.*\| (ANSI|Unicode) \()");
  const fs::path spill = fs::temp_directory_path() / ("ostrec_rtf_spill_" + std::to_string(::getpid()) + ".txt");
  int found = 0;
  for (std::string line; std::getline(inventory, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    SCOPED_TRACE(m[1].str());
    auto store = msgtest::OpenSampleStore((root / m[1].str()).string(), m[3].str() == "ANSI", spill.string());
    ASSERT_NE(store, nullptr);
    for (const std::uint64_t nid : msgtest::MessageNodes(*store)) {
      SCOPED_TRACE(nid);
      msgtest::Record record(store->GetMessageRecord(nid));
      ASSERT_NE(record, nullptr);
      ExpectRtfBodies(*store, *record, &found);
    }
  }
  AppCore().SetProcessRunning(0);
  std::error_code ignored;
  fs::remove(spill, ignored);
  RecordProperty("rtf_bodies", found);
  EXPECT_GT(found, 110);  // more than the values that lie whole in one block
}

}  // namespace
