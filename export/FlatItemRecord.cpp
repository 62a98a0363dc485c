// Clearing of the store's flat item record and the conversions both fillers share.
#include "store/FlatItemRecord.h"

#include "store/PstClass.h"

void PstClass::ClearItemRecord() {
  // A default-constructed record is the cleared one (importance 1).
  m_flatItem = FlatItemRecord();
}

namespace flatrecord {

CString HexText(const std::uint8_t* bytes, std::uint64_t count) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  CString text;
  if (!bytes) return text;
  std::u16string& out = text.str();
  out.reserve(static_cast<std::size_t>(count) * 2);
  for (std::uint64_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::uint64_t FileTimeValue(const std::uint8_t* time) {
  if (!time) return 0;
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | time[i];
  return value;
}

CString Utf16Text(const std::uint8_t* text, std::uint64_t maxUnits) {
  CString result;
  if (!text) return result;
  std::u16string& out = result.str();
  for (std::uint64_t i = 0; i < maxUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8));
    if (unit == 0) break;
    out += unit;
  }
  return result;
}

}  // namespace flatrecord
