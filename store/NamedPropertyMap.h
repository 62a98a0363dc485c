// The store's named-property list, built from the name-to-id map (node 0x61),
// and the id translation every property parser applies through it.
#pragma once

#include <cstddef>
#include <cstdint>

// One named property. The list and everything its entries point to belong to the store.
struct NamedPropertyEntry {
  static constexpr std::uint32_t kNumeric = 1;
  static constexpr std::uint32_t kString = 2;

  std::uint32_t guidWord = 0;    // bit 0 set: the name is a string
  std::uint32_t kind = 0;        // kNumeric or kString
  std::uint32_t propertyId = 0;  // 0x8000 + property index; the list is sorted by it
  void* nameRef = nullptr;       // kNumeric: a malloc'd u32; kString: a malloc'd narrow name or null
  NamedPropertyEntry* next = nullptr;

  std::uint32_t NumericName() const;  // 0 unless kNumeric
  const char* StringName() const;     // null unless kString with a readable name
};

// Holds the head of the list. Parsers receive the cell, not the head, so that a
// map loaded later is seen by every later parse. Releases the list with itself.
struct NamedPropertyCell {
  NamedPropertyEntry* head = nullptr;

  NamedPropertyCell() = default;
  NamedPropertyCell(const NamedPropertyCell&) = delete;
  NamedPropertyCell& operator=(const NamedPropertyCell&) = delete;
  ~NamedPropertyCell();
};

// One 8-byte NAMEID record of the entry stream, as read.
struct NameIdEntry {
  std::uint32_t propertyId = 0;  // numeric name, or the string name's offset in the string stream
  std::uint16_t guidWord = 0;
  std::uint16_t propertyIndex = 0;
};
struct AnsiNameIdEntry {
  std::uint32_t propertyId = 0;
  std::uint16_t guidWord = 0;
  std::uint16_t propertyIndex = 0;
};

namespace ltp {

constexpr std::uint32_t kNameToIdMapNid = 0x61;
constexpr std::uint16_t kEntryStreamId = 0x0003;
constexpr std::uint16_t kStringStreamId = 0x0004;
constexpr std::uint32_t kStringNamedId = 0xFFFFFFFF;
constexpr std::size_t kNameIdRecordSize = 8;

// Builds the sorted list from the entry and string streams. `ansiStore` keeps
// only the low 16 bits of a numeric name, as ANSI stores do.
NamedPropertyEntry* BuildNamedPropertyList(const std::uint8_t* entries, std::uint64_t entriesSize,
                                           const std::uint8_t* strings, std::uint64_t stringsSize, bool ansiStore);
void FreeNamedPropertyList(NamedPropertyEntry* head);

// UTF-16LE bytes to a malloc'd narrow NUL-terminated string: units up to U+00FF
// as their byte; ends before the first U+0000 unit or unit above U+00FF, or after
// the last whole unit.
char* WideToNarrow(const std::uint8_t* utf16, std::uint64_t byteCount);

// Translates a raw 16-bit property id: a numerically named property gives its
// numeric name, a string-named one 0xFFFFFFFF and its name; anything else stays raw.
// True when the list names the raw id.
bool MapPropertyId(const NamedPropertyCell* named, std::uint16_t rawId, std::uint32_t* id, const char** name);

}  // namespace ltp
