#include "mime/CodeBase64.h"

#include <algorithm>

namespace mime {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;

int DigitValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Three bytes become four characters.
inline void EncodeGroup(const unsigned char* in, char* out) {
  const unsigned v = (unsigned{in[0]} << 16) | (unsigned{in[1]} << 8) | in[2];
  out[0] = kAlphabet[v >> 18];
  out[1] = kAlphabet[(v >> 12) & 0x3F];
  out[2] = kAlphabet[(v >> 6) & 0x3F];
  out[3] = kAlphabet[v & 0x3F];
}

}  // namespace

std::size_t CMimeCodeBase64::GetEncodeLength() const {
  const std::size_t a = (m_inputLength / 3 + (m_inputLength % 3 != 0 ? 1 : 0)) * 4;
  return m_lineBreaks ? a + (a / kLineLength) * 2 + 2 : a;
}

std::size_t CMimeCodeBase64::GetDecodeLength() const {
  return m_inputLength / 4 * 3 + (m_inputLength % 4) * 3 / 4 + 2;
}

std::size_t CMimeCodeBase64::Encode(char* output, std::size_t size) const {
  const std::size_t n = m_inputLength;
  const std::size_t characters = (n / 3 + (n % 3 != 0 ? 1 : 0)) * 4;
  const std::size_t lines = characters / kLineLength + (characters % kLineLength != 0 ? 1 : 0);
  if (size >= characters + (m_lineBreaks ? 2 * lines : 0)) return EncodeWhole(output);
  return EncodeCut(output, size);
}

std::size_t CMimeCodeBase64::EncodeWhole(char* output) const {
  const auto* in = reinterpret_cast<const unsigned char*>(m_input);
  const std::size_t n = m_inputLength;
  const std::size_t groupsPerLine = m_lineBreaks ? kLineLength / 4 : n / 3 + 1;
  char* out = output;
  std::size_t i = 0;
  while (n - i >= 3) {
    const std::size_t groups = std::min(groupsPerLine, (n - i) / 3);
    for (std::size_t g = 0; g < groups; ++g, i += 3, out += 4) EncodeGroup(in + i, out);
    if (m_lineBreaks && groups == groupsPerLine) {
      *out++ = '\r';
      *out++ = '\n';
    }
  }
  const std::size_t rest = n - i;
  if (rest != 0) {
    const unsigned char last[3] = {in[i], rest == 2 ? in[i + 1] : static_cast<unsigned char>(0), 0};
    EncodeGroup(last, out);
    out += 4;
    out[-1] = '=';
    if (rest == 1) out[-2] = '=';
  }
  // The last line ends with a break unless it is a full one, which has its break already.
  if (m_lineBreaks && out != output && out[-1] != '\n') {
    *out++ = '\r';
    *out++ = '\n';
  }
  return static_cast<std::size_t>(out - output);
}

std::size_t CMimeCodeBase64::EncodeCut(char* output, std::size_t size) const {
  // Byte by byte, so that a buffer too small for the whole output takes the
  // same leading characters as ever.
  const auto* in = reinterpret_cast<const unsigned char*>(m_input);
  const std::size_t n = m_inputLength;
  std::size_t pos = 0;
  std::size_t k = 0;  // characters on the current line
  unsigned carry = 0;
  std::size_t i = 0;
  for (; i < n && pos < size; ++i) {
    const unsigned c = in[i];
    switch (i % 3) {
      case 0:
        output[pos++] = kAlphabet[c >> 2];
        carry = (c & 0x03) << 4;
        break;
      case 1:
        output[pos++] = kAlphabet[carry | (c >> 4)];
        carry = (c & 0x0F) << 2;
        break;
      default:
        output[pos++] = kAlphabet[carry | (c >> 6)];
        if (pos < size) {
          output[pos++] = kAlphabet[c & 0x3F];
          ++k;
        }
        break;
    }
    ++k;
    if (m_lineBreaks && k >= kLineLength && size - pos >= 2) {
      output[pos++] = '\r';
      output[pos++] = '\n';
      k = 0;
    }
  }
  if (i == n && n % 3 != 0 && pos < size) {
    output[pos++] = kAlphabet[carry];
    ++k;
    const std::size_t padding = 3 - n % 3;
    if (size - pos >= padding) {
      for (std::size_t p = 0; p < padding; ++p) output[pos++] = '=';
      k += padding;
    }
  }
  if (m_lineBreaks && k != 0 && size - pos >= 2) {
    output[pos++] = '\r';
    output[pos++] = '\n';
  }
  return pos;
}

std::size_t CMimeCodeBase64::Decode(char* output, std::size_t size) {
  const auto* in = reinterpret_cast<const unsigned char*>(m_input);
  std::size_t pos = 0;
  unsigned acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < m_inputLength && pos < size; ++i) {
    const unsigned char c = in[i];
    if (c == '\r' || c == '\n') continue;
    const int value = DigitValue(c);
    if (value < 0) break;  // also the first "="
    acc = ((acc << 6) | static_cast<unsigned>(value)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      output[pos++] = static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return pos;
}

}  // namespace mime
