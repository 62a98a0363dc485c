// The in-memory form of a parsed property or table context: a list of rows of
// property values with copies of their bytes, and the parser core shared by
// the single-block readers of both store classes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "store/HeapOnNode.h"
#include "store/HeapWalk.h"
#include "store/NamedPropertyMap.h"

// One property of a row; the row owns it and its bytes.
struct PropertyValue {
  std::uint32_t id = 0;             // after the named-property mapping; 0xFFFFFFFF for a string name
  std::uint8_t* data = nullptr;     // malloc'd copy of the value's bytes (NUL-terminated), or null
  std::uint32_t type = 0;           // property type; the subnode id for a subnode value that could not be read
  std::uint64_t size = 0;           // bytes at data
  const char* name = nullptr;       // string name; belongs to the named-property list
  // The id is a numeric name that the store's named-property list gave the raw
  // id; false for a raw id that the list does not resolve.
  bool numericName = false;
};

// One row of a parsed context. Rows form a list that runs from the context's
// last row to its first and is released with PstClass::FreePropertyRows.
struct PropertyRow {
  std::int32_t valueCount = 0;                // slots in use, in record or column order
  std::int32_t rowCount = 0;                  // rows of the whole context; 1 for a property context
  std::vector<PropertyValue*> values;         // one slot per record or column
  PropertyRow* next = nullptr;

  // The first value with this id, or null.
  const PropertyValue* Find(std::uint32_t id) const;
};

// Subnode ids of the plain-text (0x1000) and HTML (0x1013) bodies held in subnodes.
struct BodySubnodeIds {
  std::uint32_t plainBody = 0;
  std::uint32_t htmlBody = 0;
};

namespace ltp {

constexpr std::uint16_t kPlainBodyId = 0x1000;
constexpr std::uint16_t kHtmlBodyId = 0x1013;

// Where the single-block parsers differ.
struct HeapParseOptions {
  HeapWalkOptions walk;
  bool unicodeArrayIsHnid = false;   // type 0x101F is an HNID (else kept without data)
  bool keepRawSpecialIds = false;    // raw ids 0x807F and 0x800F keep their ids
  BodySubnodeIds* bodyIds = nullptr; // receives the body subnode ids when set
};

// Turns records and cells into PropertyValues. The single-block and multi-block
// parsers differ only in how a HID is resolved.
class ValueBuilder {
 public:
  virtual ~ValueBuilder() = default;

  const NamedPropertyCell* named = nullptr;
  SubnodeDataReader readSubnode;
  BodySubnodeIds* bodyIds = nullptr;
  bool unicodeArrayIsHnid = false;
  bool keepRawSpecialIds = false;

  // Adds the record's value to the row's next free slot, or leaves it out (the
  // row's valueCount then drops by one).
  void Append(PropertyRow* row, std::size_t* filled, const HeapRecord& record) const;

 protected:
  // Copies the bytes of HID v into `value` (data and size); false leaves the value out.
  virtual bool ResolveHid(std::uint32_t v, PropertyValue* value) const = 0;

 private:
  bool Materialise(const HeapRecord& record, PropertyValue* value) const;
};

// Parses a heap held in one buffer. The heap stays the caller's. Null when the
// heap holds no readable context.
PropertyRow* ParseHeapContext(const HeapParseOptions& options, const NamedPropertyCell* named,
                              const std::uint8_t* heap, std::uint64_t heapSize, const SubnodeDataReader& readSubnode);

void FreePropertyRows(PropertyRow* rows);

// A type whose 32-bit value is stored inline (16/32-bit integer, boolean).
bool IsInlineType(std::uint32_t type);
// A type whose value is an HNID (or, in a table, a wide cell) in the parsers.
bool IsHnidType(std::uint32_t type);

// Helpers shared with the multi-block parser.
PropertyRow* NewRow(std::size_t slots, std::int32_t rowCount);
std::uint8_t* CopyWithNul(const std::uint8_t* bytes, std::uint64_t count);

// The rows a parser builds, newest first, and how many slots of the newest are
// filled; freed unless released.
class RowList {
 public:
  RowList() = default;
  ~RowList() { FreePropertyRows(m_head); }
  RowList(const RowList&) = delete;
  RowList& operator=(const RowList&) = delete;

  void BeginRow(std::size_t slotCount, std::int32_t rowCount) {
    PropertyRow* row = NewRow(slotCount, rowCount);
    row->next = m_head;  // new rows go in front
    m_head = row;
    m_filled = 0;
  }
  void Append(const ValueBuilder& values, const HeapRecord& record) { values.Append(m_head, &m_filled, record); }
  PropertyRow* Release() {
    PropertyRow* head = m_head;
    m_head = nullptr;
    return head;
  }

 private:
  PropertyRow* m_head = nullptr;
  std::size_t m_filled = 0;
};

}  // namespace ltp
