// Bytes written as hex digits and read back from them, for expected values
// and for comparing with dumps that print payloads in hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Bytes as lower-case hex digits.
inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

// Two hex digits a byte; blanks between bytes are skipped.
inline std::vector<std::uint8_t> FromHex(const char* hex) {
  std::vector<std::uint8_t> out;
  for (const char* p = hex; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

}  // namespace testsupport
