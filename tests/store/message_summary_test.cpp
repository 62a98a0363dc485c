// Message summaries: the parsers of both store classes on hand-made heaps, the
// class comparisons, and ReadItemSummary on builder stores of every layout.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "tests/store/MessageTestSupport.h"

using namespace msgtest;
using fixtures::Layout;

namespace {

// A property context of a message with the texts in the store's width.
class SummaryHeap {
 public:
  // Writes a property context with texts in the chosen store width; its calls chain and Build
  // returns the heap bytes.
  explicit SummaryHeap(bool ansi) : m_ansi(ansi) {}
  SummaryHeap& Text(std::uint16_t id, std::u16string_view text) {
    if (m_ansi) {
      Bytes b;
      // ANSI text is narrowed by keeping each code unit's low byte, so only code units up to 0xFF
      // round-trip, such as É as 0xC9.
      for (char16_t c : text) b.push_back(static_cast<std::uint8_t>(c));
      m_pc.AddHeapValue(id, 0x001E, b);
    } else {
      m_pc.AddHeapValue(id, 0x001F, fixtures::Utf16Le(text));
    }
    return *this;
  }
  SummaryHeap& Raw(std::uint16_t id, std::uint16_t type, const Bytes& bytes) {
    m_pc.AddHeapValue(id, type, bytes);
    return *this;
  }
  SummaryHeap& Int(std::uint16_t id, std::uint32_t v) {
    m_pc.AddInline(id, 0x0003, v);
    return *this;
  }
  // A time is written as an 8-byte little-endian heap value of type 0x0040.
  SummaryHeap& Time(std::uint16_t id, std::uint64_t ft) { return Raw(id, 0x0040, fixtures::Le64Bytes(ft)); }
  Bytes Build() { return m_pc.Build(); }

 private:
  bool m_ansi;
  fixtures::PropertyContextBuilder m_pc;
};

// Runs each parser test on a bare store, ANSI for true and Unicode for false.
class SummaryParserTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_ansi = GetParam();
    m_store = NewStore(m_ansi);
  }
  // A successful parse returns the store's own m_summary, so every parse overwrites the same
  // object.
  MessageSummary* Parse(const Bytes& heap) {
    return m_store->ParseMessageSummary(m_store->m_namedProperties.get(), heap.data(), heap.size(), nullptr);
  }
  bool m_ansi = false;
  std::unique_ptr<PstClass> m_store;
};

std::string StoreName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ansi" : "Unicode"; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothStores, SummaryParserTest, ::testing::Bool(), StoreName);

// Flag and importance values are mapped to text by each store class's parser.
TEST_P(SummaryParserTest, FlagsAndImportance) {
  const struct {
    std::uint32_t flags;
    const char* unicode;
    const char* ansi;
  } flagCases[] = {{0x9, "Read,unsent", ""}, {0x8, "unsent", "unsent"}, {0x0, "", ""},
                   {0x200, "NRN pending", "NRN pending"}, {0x3FF, "Read,Unmodified,Submit,unsent,Attachment,From Me,Associated,Resend,NR Pending,NRN pending", ""}};
  // The ANSI parser names 0x8 and 0x200 but leaves 0x9 and 0x3FF empty, while the Unicode parser
  // lists every set flag joined by commas.
  for (const auto& c : flagCases) {
    SCOPED_TRACE(c.flags);
    const Bytes heap = SummaryHeap(m_ansi).Int(0x0E07, c.flags).Build();
    ASSERT_EQ(Parse(heap), &m_store->m_summary);
    EXPECT_EQ(Utf8(m_store->m_summary.messageFlags), m_ansi ? c.ansi : c.unicode);
  }
  // Importance 0, 1 and 2 give LOW, Normal and High; 3 has no name.
  const char* importance[] = {"LOW", "Normal", "High", ""};
  for (std::uint32_t v = 0; v < 4; ++v) {
    const Bytes heap = SummaryHeap(m_ansi).Int(0x0017, v).Build();
    ASSERT_NE(Parse(heap), nullptr);
    EXPECT_EQ(Utf8(m_store->m_summary.importance), importance[v]);
  }
}

// A subject that opens with U+0001 and one more character loses those two characters; characters
// whose first byte is only 0x01 are kept.
TEST_P(SummaryParserTest, SubjectKeepsEveryCharacterButThePrefixMarker) {
  struct Case {
    std::u16string stored;
    std::u16string shown;
  };
  std::vector<Case> cases = {{std::u16string(u"\u0001\u0004RE: Hello"), u"RE: Hello"}, {u"Plain", u"Plain"}};
  if (!m_ansi) {
    // First bytes 0x01 (U+0401, U+4E01) and other non-ASCII first characters stay.
    cases.push_back({u"\u0401\u0436", u"\u0401\u0436"});
    cases.push_back({u"\u4E01\u4E00", u"\u4E01\u4E00"});
    cases.push_back({u"\u041F\u0440\u0438", u"\u041F\u0440\u0438"});
  } else {
    // Code page 1252 makes the narrowed É byte read back as É.
    SetAnsiCodePage(1252);
    cases.push_back({u"\u00C9mile", u"\u00C9mile"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.shown).ToUtf8());
    const Bytes heap = SummaryHeap(m_ansi).Text(0x0037, c.stored).Build();
    ASSERT_NE(Parse(heap), nullptr);
    EXPECT_EQ(m_store->m_summary.subject, CString(c.shown));
  }
}

// The sender is "name <address>". An address starting with '.' is left out, a missing name leaves
// a leading space, and an empty address still gives "<>".
TEST_P(SummaryParserTest, SenderNameAndAddress) {
  const struct {
    const char16_t* name;
    const char16_t* address;
    const char* sender;
  } cases[] = {
      {u"Ann", u"ann@example.com", "Ann <ann@example.com>"},
      {u"Ann", u".hidden", "Ann"},
      {nullptr, u"ann@example.com", " <ann@example.com>"},
      {u"Ann", u"", "Ann <>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    SummaryHeap heap(m_ansi);
    if (c.name) heap.Text(0x0042, c.name);
    heap.Text(0x0C1F, c.address);
    const Bytes bytes = heap.Build();
    ASSERT_NE(Parse(bytes), nullptr);
    EXPECT_EQ(Utf8(m_store->m_summary.sender), c.sender);
  }
}

// Local times use the offset in force at the date, not today's.
TEST_P(SummaryParserTest, TimesInLocalTimeOfTheirDate) {
  // March and July fall on either side of the change to summer time, so the same noon UTC shows
  // 13:00 and 14:00.
  ScopedTimeZone zone("Europe/Berlin");
  const Bytes heap = SummaryHeap(m_ansi)
                         .Time(0x0039, fixtures::FileTimeUtc(2017, 3, 5, 12, 0, 0))
                         .Time(0x0E06, fixtures::FileTimeUtc(2017, 7, 5, 12, 0, 0))
                         .Raw(0x3007, 0x0040, Bytes{1, 2, 3, 4})  // too short for a FILETIME
                         .Time(0x3008, 0xFFFFFFFFFFFFFFFFULL)
                         .Build();
  ASSERT_NE(Parse(heap), nullptr);
  EXPECT_EQ(Utf8(m_store->m_summary.submitTime), "2017-03-05 T 13:00:00");
  EXPECT_EQ(Utf8(m_store->m_summary.deliveryTime), "2017-07-05 T 14:00:00");
  // A time value too short for a FILETIME gives an empty field, while the largest FILETIME gives
  // "Invalid DateTime".
  EXPECT_EQ(Utf8(m_store->m_summary.creationTime), "");
  EXPECT_EQ(Utf8(m_store->m_summary.modificationTime), "Invalid DateTime");
}

// A heap that is not a property context still returns the summary object, left empty.
TEST_P(SummaryParserTest, HeapsThatCannotBeWalked) {
  Bytes other = SummaryHeap(m_ansi).Text(0x0037, u"x").Build();
  other[2] = 0x99;  // neither context signature
  EXPECT_EQ(Parse(other), &m_store->m_summary);
  EXPECT_TRUE(m_store->m_summary.subject.IsEmpty());

  // A table whose TCINFO type is wrong: an empty summary here, none in ANSI stores.
  fixtures::TableContextBuilder table(m_ansi);
  table.AddColumn(0x0037, 0x0003, 4);
  table.AddRow(1, {fixtures::Le32Bytes(0)});
  Bytes tc = table.Build();
  // Reads the page map offset and the root heap id from the heap header.
  const std::uint16_t pageMap = GetLe16(tc.data());
  const std::uint32_t root = GetLe32(tc.data() + 4);
  // root >> 4 is twice the root's allocation index, so this reads that allocation's start offset
  // from the page map; for example, root 0x20 gives pageMap + 4.
  const std::uint16_t start = GetLe16(tc.data() + pageMap + 2 + (root >> 4));
  // Overwrites the first byte of the table's header allocation, so the table's type check fails.
  tc[start] = 0x7D;
  EXPECT_EQ(Parse(tc), m_ansi ? nullptr : &m_store->m_summary);
}

// Compares literal class names with stored class texts, ignoring case; n = 0 compares whole texts
// and any other n limits the comparison to a prefix length.
TEST_P(SummaryParserTest, ClassComparisons) {
  // ANSI text is narrowed and zero-terminated here; Unicode text comes from Utf16Le with its
  // second argument true.
  auto stored = [&](std::u16string_view text) {
    Bytes b = m_ansi ? Bytes() : fixtures::Utf16Le(text, true);
    if (m_ansi) {
      for (char16_t c : text) b.push_back(static_cast<std::uint8_t>(c));
      b.push_back(0);
    }
    return b;
  };
  const struct {
    const char* a;
    std::u16string b;
    int n;  // 0: CompareTextNoCase
    int result;
  } cases[] = {
      {"IPM.Note", u"ipm.note", 0, 0},
      {"IPM.Note", u"IPM.Note2", 0, -1},
      {"IPM.Note", u"IPM.Not", 0, 1},
      {"IPM.Task", u"IPM.TaskRequest", 8, 0},
      {"IPM.Contact", u"IPM.ContaX", 9, -1},
      {"IPM.Contact", u"ipm.contact.x", 9, 0},
      // The stored text ending first is no match.
      {"IPM.StickyNote", u"", 11, 1},
      {"IPM.StickyNote", u"IPM", 11, 1},
      {"IPM.StickyNote", u"IPM.Sticky", 11, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + CString(c.b).ToUtf8());
    const Bytes b = stored(c.b);
    // Each case checks only the sign the parser returns: 0 for a match, -1 or 1 otherwise.
    const int result = c.n == 0 ? m_store->CompareTextNoCase(c.a, b.data()) : m_store->CompareTextNoCaseN(c.a, b.data(), c.n);
    EXPECT_EQ(result, c.result);
  }
}

// ---- ReadItemSummary on builder stores ----

namespace {

// Builds a real store per layout: Unicode uses Cyclic and every other layout uses Permute.
class ItemSummaryTest : public MessageStoreTest, public ::testing::WithParamInterface<Layout> {
 protected:
  fixtures::StoreOptions Options() const {
    fixtures::StoreOptions o;
    o.layout = GetParam();
    o.encryption = GetParam() == Layout::Unicode ? fixtures::Encryption::Cyclic : fixtures::Encryption::Permute;
    return o;
  }
};

// Every summary field is set, and the four times differ by one second, 5 to 8, so a swapped field
// shows.
fixtures::MessageSpec FullMessage(const fixtures::MessageStoreBuilder& b) {
  fixtures::MessageSpec m;
  m.properties = {b.Text(0x0037, u"Quarterly report"),
                  b.Text(0x0E04, u"Bob"),
                  b.Text(0x0042, u"Ann"),
                  b.Text(0x0C1F, u"ann@example.com"),
                  b.Text(0x001A, u"IPM.Note"),
                  fixtures::Int32Prop(0x0017, 2),
                  fixtures::Int32Prop(0x0E07, 0x11),
                  fixtures::TimeProp(0x0039, fixtures::FileTimeUtc(2020, 1, 2, 3, 4, 5)),
                  fixtures::TimeProp(0x0E06, fixtures::FileTimeUtc(2020, 1, 2, 3, 4, 6)),
                  fixtures::TimeProp(0x3007, fixtures::FileTimeUtc(2020, 1, 2, 3, 4, 7)),
                  fixtures::TimeProp(0x3008, fixtures::FileTimeUtc(2020, 1, 2, 3, 4, 8))};
  return m;
}

}  // namespace

// Each ReadItemSummary test runs once for every layout.
INSTANTIATE_TEST_SUITE_P(AllLayouts, ItemSummaryTest, ::testing::ValuesIn(indextest::kAllLayouts), LayoutLabel);

TEST_P(ItemSummaryTest, SummaryOfAMessage) {
  // With UTC as the zone, the stored times print unchanged.
  ScopedTimeZone zone("UTC");
  fixtures::MessageStoreBuilder b(Options());
  fixtures::MessageSpec m = FullMessage(b);
  fixtures::AttachmentSpec attachment;
  attachment.properties = {fixtures::BinaryProp(0x3701, Bytes{1, 2, 3}), fixtures::Int32Prop(0x3705, 1)};
  m.attachments.push_back(attachment);
  const std::uint32_t nid = b.AddMessage(m);
  auto store = OpenBuilt(b.Build());
  const MessageSummary* s = store->ReadItemSummary(nid);
  ASSERT_EQ(s, &store->m_summary);
  EXPECT_EQ(Utf8(s->subject), "Quarterly report");
  EXPECT_EQ(Utf8(s->displayTo), "Bob");
  EXPECT_EQ(Utf8(s->sender), "Ann <ann@example.com>");
  EXPECT_EQ(Utf8(s->messageClass), "IPM.Note");
  EXPECT_EQ(Utf8(s->importance), "High");
  // Flags 0x11 read "Read,Attachment" in Unicode stores; the ANSI parser leaves this combination
  // empty.
  EXPECT_EQ(Utf8(s->messageFlags), GetParam() == Layout::Ansi ? "" : "Read,Attachment");
  EXPECT_EQ(Utf8(s->submitTime), "2020-01-02 T 03:04:05");
  EXPECT_EQ(Utf8(s->deliveryTime), "2020-01-02 T 03:04:06");
  EXPECT_EQ(Utf8(s->creationTime), "2020-01-02 T 03:04:07");
  EXPECT_EQ(Utf8(s->modificationTime), "2020-01-02 T 03:04:08");
  // The one attachment in the table sets hasAttachment to 1.
  EXPECT_EQ(s->hasAttachment, 1);
}

// The failure fill is a text a real message may carry: only the mark tells them apart.
TEST_P(ItemSummaryTest, AMessageTitledUnknownIsNoFailure) {
  fixtures::MessageStoreBuilder b(Options());
  fixtures::MessageSpec m;
  m.properties = {b.Text(0x0037, u"unknown"), b.Text(0x0E04, u"Unknown"), b.Text(0x001A, u"unknown")};
  const std::uint32_t nid = b.AddMessage(m);
  auto store = OpenBuilt(b.Build());
  // The subject and class equal the failure fill, so only readFailed shows that this read
  // succeeded.
  const MessageSummary* s = store->ReadItemSummary(nid);
  EXPECT_EQ(Utf8(s->subject), "unknown");
  EXPECT_EQ(Utf8(s->messageClass), "unknown");
  EXPECT_FALSE(s->readFailed);
}

// A summary that fails keeps nothing of the message read before it.
TEST_P(ItemSummaryTest, FailuresLeaveNothingOfTheLastMessage) {
  fixtures::MessageStoreBuilder b(Options());
  fixtures::MessageSpec m = FullMessage(b);
  // An empty attachment gives the good message an attachment table, so a stale hasAttachment of 1
  // would show after a failure.
  m.attachments.push_back({});
  const std::uint32_t nid = b.AddMessage(m);
  const std::uint32_t folder = b.AddFolder(u"Inbox");
  // A message node whose data block the index does not know.
  const std::uint32_t lost = fixtures::MakeNid(fixtures::NidType::NormalMessage, 0x777);
  // A message node whose data block id is missing from the index.
  b.Store().AddNode({.nid = lost, .bidData = 0x7F7F4, .nidParent = fixtures::kNidRootFolder});
  auto store = OpenBuilt(b.Build());

  // Each failing case is a folder node or the lost node, each read right after a good summary.
  for (const std::uint64_t failing : {std::uint64_t{folder}, std::uint64_t{lost}}) {
    SCOPED_TRACE(failing);
    ASSERT_EQ(Utf8(store->ReadItemSummary(nid)->importance), "High");
    EXPECT_FALSE(store->m_summary.readFailed);  // a read after a failure clears the mark
    const MessageSummary* s = store->ReadItemSummary(failing);
    EXPECT_TRUE(s->readFailed);
    // A failed read fills the display-to with "Unknown" and the sender, subject and class with
    // "unknown", and clears everything else.
    EXPECT_EQ(Utf8(s->displayTo), "Unknown");
    EXPECT_EQ(Utf8(s->sender), "unknown");
    EXPECT_EQ(Utf8(s->subject), "unknown");
    EXPECT_EQ(Utf8(s->messageClass), "unknown");
    EXPECT_TRUE(s->importance.IsEmpty());
    EXPECT_TRUE(s->messageFlags.IsEmpty());
    EXPECT_TRUE(s->submitTime.IsEmpty());
    EXPECT_TRUE(s->creationTime.IsEmpty());
    EXPECT_EQ(s->hasAttachment, 0);
  }
}

// A message without properties still reports its attachment table.
TEST_P(ItemSummaryTest, MessageWithoutPropertiesButAnAttachmentTable) {
  fixtures::MessageStoreBuilder b(Options());
  fixtures::MessageSpec m;
  m.attachments.push_back({});
  const std::uint32_t nid = b.AddMessage(m);
  auto store = OpenBuilt(b.Build());
  const MessageSummary* s = store->ReadItemSummary(nid);
  EXPECT_EQ(s->hasAttachment, 1);
  // Missing times show "N/A", while missing texts stay empty.
  EXPECT_EQ(Utf8(s->submitTime), "N/A");
  EXPECT_EQ(Utf8(s->deliveryTime), "N/A");
  EXPECT_EQ(Utf8(s->creationTime), "N/A");
  EXPECT_EQ(Utf8(s->modificationTime), "N/A");
  EXPECT_TRUE(s->subject.IsEmpty());
  EXPECT_TRUE(s->displayTo.IsEmpty());
}

TEST_P(ItemSummaryTest, ContextSpreadOverADataTree) {
  fixtures::MessageStoreBuilder b(Options());
  fixtures::MessageSpec m = FullMessage(b);
  m.contextAsDataTree = true;
  const std::uint32_t nid = b.AddMessage(m);
  auto store = OpenBuilt(b.Build());
  const MessageSummary* s = store->ReadItemSummary(nid);
  // In ANSI stores the multi-block context fails and gives the failure fill with readFailed set.
  if (GetParam() == Layout::Ansi) {
    EXPECT_EQ(Utf8(s->subject), "unknown");  // ANSI stores read no multi-block heaps
    EXPECT_TRUE(s->readFailed);
  } else {
    EXPECT_FALSE(s->readFailed);
    EXPECT_EQ(Utf8(s->subject), "Quarterly report");
    EXPECT_EQ(Utf8(s->sender), "Ann <ann@example.com>");
  }
}
