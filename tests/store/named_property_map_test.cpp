// Building the named-property list from the entry and string streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "store/ByteOrder.h"
#include "store/PstClass.h"
#include "tests/fixtures/HeapBuilder.h"

using fixtures::Bytes;

namespace {

struct Record {
  std::uint32_t propertyId;
  std::uint16_t guidWord;
  std::uint16_t index;
};

Bytes EntryStream(const std::vector<Record>& records) {
  Bytes out(records.size() * 8);
  for (std::size_t i = 0; i < records.size(); ++i) {
    PutLe32(out.data() + 8 * i, records[i].propertyId);
    PutLe16(out.data() + 8 * i + 4, records[i].guidWord);
    PutLe16(out.data() + 8 * i + 6, records[i].index);
  }
  return out;
}

// Appends a name (u32 byte length, UTF-16LE) and returns its offset.
std::uint32_t AddName(Bytes& strings, std::u16string_view name) {
  const auto offset = static_cast<std::uint32_t>(strings.size());
  const Bytes text = fixtures::Utf16Le(name);
  const Bytes length = fixtures::Le32Bytes(static_cast<std::uint32_t>(text.size()));
  strings.insert(strings.end(), length.begin(), length.end());
  strings.insert(strings.end(), text.begin(), text.end());
  while (strings.size() % 4) strings.push_back(0);
  return offset;
}

struct List {
  NamedPropertyEntry* head;
  List(const Bytes& entries, const Bytes& strings, bool ansi = false)
      : head(ltp::BuildNamedPropertyList(entries.data(), entries.size(), strings.data(), strings.size(), ansi)) {}
  ~List() { PstClass::FreeNamedPropertyList(head); }
  std::vector<const NamedPropertyEntry*> All() const {
    std::vector<const NamedPropertyEntry*> out;
    for (const NamedPropertyEntry* e = head; e; e = e->next) out.push_back(e);
    return out;
  }
};

}  // namespace

TEST(NamedPropertyMapTest, NumericNamesSortedById) {
  List list(EntryStream({{0x8205, 2, 5}, {0x8501, 2, 1}}), {});
  const auto all = list.All();
  ASSERT_EQ(all.size(), 2u);  // the second record ends exactly at the stream's end
  EXPECT_EQ(all[0]->propertyId, 0x8001u);
  EXPECT_EQ(all[0]->kind, NamedPropertyEntry::kNumeric);
  EXPECT_EQ(all[0]->NumericName(), 0x8501u);
  EXPECT_EQ(all[1]->propertyId, 0x8005u);
  EXPECT_EQ(all[1]->NumericName(), 0x8205u);
}

TEST(NamedPropertyMapTest, StringNames) {
  Bytes strings;
  const std::uint32_t keywords = AddName(strings, u"Keywords");
  const std::uint32_t wide = AddName(strings, u"A\u0100B\u00E9");
  List list(EntryStream({{keywords, 3, 0x12}, {wide, 5, 0x13}}), strings);
  const auto all = list.All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->kind, NamedPropertyEntry::kString);
  EXPECT_STREQ(all[0]->StringName(), "Keywords");
  // A narrow name ends before the first character beyond Latin-1.
  EXPECT_STREQ(all[1]->StringName(), "A");
}

TEST(NamedPropertyMapTest, StringNamesOutsideTheStreamHaveNoName) {
  Bytes strings;
  AddName(strings, u"Keywords");
  Bytes huge = fixtures::Le32Bytes(0xFFFFFFF8);  // offset + 4 + length would wrap in 32 bits
  strings.insert(strings.end(), huge.begin(), huge.end());
  const auto hugeAt = static_cast<std::uint32_t>(strings.size() - 4);
  Bytes empty = fixtures::Le32Bytes(0);
  strings.insert(strings.end(), empty.begin(), empty.end());
  const auto emptyAt = static_cast<std::uint32_t>(strings.size() - 4);
  List list(EntryStream({{static_cast<std::uint32_t>(strings.size()), 3, 1},
                         {0xFFFFFFFC, 3, 2},
                         {hugeAt, 3, 3},
                         {emptyAt, 3, 4},
                         {2, 3, 5}}),
            strings);
  const auto all = list.All();
  ASSERT_EQ(all.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i]->kind, NamedPropertyEntry::kString);
    EXPECT_EQ(all[i]->StringName(), nullptr) << i;
  }
}

TEST(NamedPropertyMapTest, AnsiStoreTakesTheWholeStringOffset) {
  Bytes strings(0x10000, 0);
  const std::uint32_t at = AddName(strings, u"Far");
  ASSERT_GT(at, 0xFFFFu);
  AddName(strings, u"Near");  // what a 16-bit offset would have pointed near
  List ansi(EntryStream({{at, 3, 1}, {0x00018233, 2, 2}}), strings, true);
  const auto all = ansi.All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_STREQ(all[0]->StringName(), "Far");
  EXPECT_EQ(all[1]->NumericName(), 0x8233u);  // numeric names keep their low 16 bits
  List unicode(EntryStream({{0x00018233, 2, 2}}), strings, false);
  EXPECT_EQ(unicode.All()[0]->NumericName(), 0x00018233u);
}

TEST(NamedPropertyMapTest, WalkEndsAtGuidWordZero) {
  List list(EntryStream({{1, 2, 1}, {2, 0, 2}, {3, 2, 3}}), {});
  ASSERT_EQ(list.All().size(), 1u);
  EXPECT_EQ(list.All()[0]->NumericName(), 1u);
}

TEST(NamedPropertyMapTest, EqualIdsLaterRecordFirst) {
  List list(EntryStream({{0x10, 2, 4}, {0x20, 2, 4}, {0x30, 2, 1}}), {});
  const auto all = list.All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->NumericName(), 0x30u);
  EXPECT_EQ(all[1]->NumericName(), 0x20u);
  EXPECT_EQ(all[2]->NumericName(), 0x10u);
}

TEST(NamedPropertyMapTest, PartialRecordIsNotRead) {
  Bytes entries = EntryStream({{0x8233, 2, 1}, {0x8234, 2, 2}});
  entries.pop_back();
  List list(entries, {});
  EXPECT_EQ(list.All().size(), 1u);
}

TEST(NamedPropertyMapTest, WideToNarrow) {
  struct Case {
    std::u16string text;
    std::uint64_t byteCount;
    std::string narrow;
  };
  const Case cases[] = {
      {u"Keywords", 16, "Keywords"},
      {u"Key", 5, "Ke"},                 // an odd trailing byte is not a unit
      {std::u16string(u"ab\0cd", 5), 10, "ab"},
      {u"ab\u0100x", 8, "ab"},          // cut before the first character above U+00FF
      {u"a\u0141b", 6, "a"},
      {u"\u00e9t\u00e9", 6, "\xe9t\xe9"},  // Latin-1 stays
      {u"", 0, ""},
  };
  for (const Case& c : cases) {
    const Bytes bytes = fixtures::Utf16Le(c.text);
    char* narrow = PstClass::WideToNarrow(bytes.data(), c.byteCount);
    EXPECT_EQ(std::string(narrow), c.narrow);
    std::free(narrow);
  }
}
