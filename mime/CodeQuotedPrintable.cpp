#include "mime/CodeQuotedPrintable.h"

#include <algorithm>
#include <cstring>

#include "mime/CharClasses.h"

namespace mime {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr long long kMaxLine = 75;  // characters before the "=" of a soft break

// Bytes that always go out as they are: printable, neither "=" nor a blank,
// and (in text) neither a line end nor the dot of an SMTP end line.
bool IsPlain(unsigned char c, bool binary) { return c >= 0x21 && c <= 0x7E && c != '=' && (binary || c != '.'); }

}  // namespace

std::size_t CMimeCodeQP::GetEncodeLength() const {
  // Every byte that is not a letter or digit may take three characters; two soft breaks
  // are allowed for every 74 characters.
  std::size_t b = m_inputLength;
  for (std::size_t i = 0; i < m_inputLength; ++i) {
    if (!IsAlnumChar(m_input[i])) b += 2;
  }
  return b + (b / 74) * 6;
}

std::size_t CMimeCodeQP::Encode(char* output, std::size_t size) const {
  const auto* in = reinterpret_cast<const unsigned char*>(m_input);
  const std::size_t n = m_inputLength;
  std::size_t pos = 0;
  long long line = 0;  // characters on the current output line
  bool haveBlank = false;
  std::size_t blank = 0;  // output position of the last blank on the line

  for (std::size_t i = 0; i < n && pos < size; ++i) {
    // A run of plain bytes that fits on the line is copied whole.
    if (line < kMaxLine && IsPlain(in[i], m_binary)) {
      const std::size_t room = std::min(static_cast<std::size_t>(kMaxLine - line), size - pos);
      std::size_t run = 1;
      while (run < room && i + run < n && IsPlain(in[i + run], m_binary)) ++run;
      std::memcpy(output + pos, in + i, run);
      pos += run;
      line += static_cast<long long>(run);
      i += run - 1;
      continue;
    }
    const unsigned char c = in[i];
    bool encoded;
    if (c == ' ' || c == '\t') {
      // Trailing white space would be lost by decoders, so it is encoded.
      encoded = i + 1 == n || (!m_binary && in[i + 1] == '\r');
      if (line > 0) {
        haveBlank = true;
        blank = pos;
      }
    } else if (!m_binary && (c == '\r' || c == '\n')) {
      encoded = false;
      line = -1;
      haveBlank = false;
    } else if (!m_binary && c == '.') {
      // A line holding a single dot would end an SMTP transfer.
      encoded = i >= 2 && in[i - 2] == '\r' && in[i - 1] == '\n' && i + 2 < n && in[i + 1] == '\r' &&
                in[i + 2] == '\n';
    } else {
      encoded = c < 0x21 || c > 0x7E || c == '=';
    }
    const long long width = encoded ? 3 : 1;

    if (line + width > kMaxLine && size - pos >= 3) {
      if (haveBlank && blank < pos) {
        // Break right after the blank; what followed it moves to the next line.
        const std::size_t moved = pos - (blank + 1);
        std::memmove(output + blank + 4, output + blank + 1, moved);
        std::memcpy(output + blank + 1, "=\r\n", 3);
        line = static_cast<long long>(moved);
      } else {
        std::memcpy(output + pos, "=\r\n", 3);
        line = 0;
      }
      pos += 3;
      haveBlank = false;
    }

    if (encoded) {
      if (size - pos < 3) continue;  // no room: the byte is dropped
      output[pos++] = '=';
      output[pos++] = kHexDigits[c >> 4];
      output[pos++] = kHexDigits[c & 0x0F];
      line += 3;
    } else {
      if (pos >= size) break;
      output[pos++] = static_cast<char>(c);
      line += 1;
    }
  }
  return pos;
}

std::size_t CMimeCodeQP::Decode(char* output, std::size_t size) {
  const auto* in = reinterpret_cast<const unsigned char*>(m_input);
  const std::size_t n = m_inputLength;
  std::size_t pos = 0;
  std::size_t i = 0;
  while (i < n && pos < size) {
    const unsigned char c = in[i];
    if (c != '=') {
      output[pos++] = static_cast<char>(c);
      ++i;
      continue;
    }
    if (n - i - 1 < 2) break;
    const unsigned char first = in[i + 1];
    const unsigned char second = in[i + 2];
    if (IsHexDigitChar(static_cast<char>(first))) {
      // The second digit is taken without a test, as lenient decoders do.
      const int high = first <= '9' ? first - '0' : first - 'A' + 10;
      const int low = (second <= '9' ? second - 0x30 : second - 0x37) & 0x0F;
      output[pos++] = static_cast<char>((high << 4) | low);
      i += 3;
    } else if (first == '\r' && second == '\n') {
      i += 3;  // soft break
    } else {
      output[pos++] = static_cast<char>(first);
      i += 2;
    }
  }
  return pos;
}

}  // namespace mime
