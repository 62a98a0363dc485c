// Message summaries for the item grid: the summary readers of both store
// classes over a heap in one block or spread over a data tree, and the two
// text comparisons that classify a message by its class.
#include "store/MessageSummary.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/FileTime.h"
#include "store/ByteOrder.h"
#include "store/HeapWalk.h"
#include "store/MultiBlockContext.h"
#include "store/Pst32Class.h"
#include "store/StoredText.h"

void MessageSummary::Clear() {
  displayTo.Empty();
  sender.Empty();
  subject.Empty();
  hasAttachment = 0;
  messageClass.Empty();
  importance.Empty();
  creationTime.Empty();
  modificationTime.Empty();
  deliveryTime.Empty();
  submitTime.Empty();
  messageFlags.Empty();
  readFailed = false;
}

namespace {

constexpr std::uint16_t kSubjectId = 0x0037;
constexpr std::uint16_t kDisplayToId = 0x0E04;
constexpr std::uint16_t kFlagsId = 0x0E07;
constexpr std::uint16_t kSenderAddressId = 0x0C1F;
constexpr std::uint16_t kClassId = 0x001A;
constexpr std::uint16_t kImportanceId = 0x0017;
constexpr std::uint16_t kSubmitTimeId = 0x0039;
constexpr std::uint16_t kDeliveryTimeId = 0x0E06;
constexpr std::uint16_t kCreationTimeId = 0x3007;
constexpr std::uint16_t kModificationTimeId = 0x3008;
constexpr std::uint16_t kSenderNameId = 0x0042;

constexpr const char* kFlagNames[] = {"Read",   "Unmodified", "Submit",     "unsent",     "Attachment",
                                      "From Me", "Associated", "Resend", "NR Pending", "NRN pending"};

bool IsHandled(std::uint16_t id) {
  switch (id) {
    case kSubjectId: case kDisplayToId: case kFlagsId: case kSenderAddressId: case kClassId:
    case kImportanceId: case kSubmitTimeId: case kDeliveryTimeId: case kCreationTimeId:
    case kModificationTimeId: case kSenderNameId:
      return true;
    default:
      return false;
  }
}

// Which stored type holds UTF-16 text.
enum class TextRule {
  Unicode,  // 0x001F is UTF-16LE, anything else 8-bit
  Ansi,     // 0x001E is 8-bit, anything else UTF-16LE
};

bool IsUtf16(TextRule rule, std::uint16_t type) { return rule == TextRule::Unicode ? type == 0x001F : type != 0x001E; }

// A FILETIME as local time of the running system, with the offset in force at
// that date; "Invalid DateTime" for one the date type cannot hold.
CString FormatFileTime(std::uint64_t fileTime) {
  SYSTEMTIME local;
  if ((fileTime >> 63) != 0 || !FileTimeToLocalSystemTime(fileTime, local) || local.wYear < 100 || local.wYear > 9999) {
    return CString(summary::kInvalidTime);
  }
  CString text;
  text.Format("%04d-%02d-%02d T %02d:%02d:%02d", local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
              local.wSecond);
  return text;
}

// Fills the summary from the records a walk hands over; shared by the
// single-block and multi-block readers of both classes.
class SummaryFiller {
 public:
  SummaryFiller(MessageSummary& summary, TextRule rule, bool singleFlagNames)
      : m_summary(summary), m_rule(rule), m_singleFlagNames(singleFlagNames) {}

  // Importance and flags given inline; true when the record was one of them.
  bool TakeInline(const ltp::HeapRecord& record) {
    if ((record.id != kImportanceId && record.id != kFlagsId) || !ltp::IsInlineType(record.type)) return false;
    const std::uint32_t value = record.value;
    if (record.id == kImportanceId) {
      if (value == 0) m_summary.importance = "LOW";
      else if (value == 1) m_summary.importance = "Normal";
      else if (value == 2) m_summary.importance = "High";
    } else {
      TakeFlags(value);
    }
    return true;
  }

  // A handled record's data.
  void TakeData(const ltp::HeapRecord& record, const std::uint8_t* data, std::uint64_t length) {
    const bool utf16 = IsUtf16(m_rule, record.type);
    switch (record.id) {
      case kSubjectId: {
        const std::uint64_t start = storedtext::SubjectTextStart(data, length, utf16);
        m_summary.subject = start < length ? storedtext::From(data + start, length - start, utf16) : CString();
        m_haveSubject = true;
        break;
      }
      case kSenderNameId:
        m_summary.sender += storedtext::From(data, length, utf16);
        break;
      case kSenderAddressId: {
        const CString address = storedtext::From(data, length, utf16);
        if (address.IsEmpty() || address.GetAt(0) != u'.') m_summary.sender += CString(" <") + address + ">";
        m_haveAddress = true;
        break;
      }
      case kDisplayToId:
        m_summary.displayTo = storedtext::From(data, length, utf16);
        m_haveTo = true;
        break;
      case kClassId:
        m_summary.messageClass = storedtext::From(data, length, utf16);
        m_haveClass = true;
        break;
      case kSubmitTimeId: TakeTime(m_summary.submitTime, data, length, 0); break;
      case kDeliveryTimeId: TakeTime(m_summary.deliveryTime, data, length, 1); break;
      case kCreationTimeId: TakeTime(m_summary.creationTime, data, length, 2); break;
      case kModificationTimeId: TakeTime(m_summary.modificationTime, data, length, 3); break;
      default: break;  // importance and flags of another type take no action
    }
  }

  // The walk ends once the counted fields are all taken.
  bool Complete() const {
    return m_haveSubject && m_haveAddress && m_haveTo && m_haveClass && m_times[0] && m_times[1] && m_times[2] &&
           m_times[3];
  }

 private:
  void TakeFlags(std::uint32_t value) {
    if (m_singleFlagNames) {
      // ANSI stores name a value only when it is exactly one of the bits.
      for (std::size_t bit = 0; bit < std::size(kFlagNames); ++bit) {
        if (value == (1u << bit)) m_summary.messageFlags = kFlagNames[bit];
      }
      return;
    }
    CString& names = m_summary.messageFlags;
    for (std::size_t bit = 0; bit < std::size(kFlagNames); ++bit) {
      if (value & (1u << bit)) names += CString(kFlagNames[bit]) + ",";
    }
    while (!names.IsEmpty() && names.GetAt(names.GetLength() - 1) == u',') names = names.Left(names.GetLength() - 1);
  }

  void TakeTime(CString& field, const std::uint8_t* data, std::uint64_t length, int slot) {
    // A value shorter than a FILETIME gives nothing (the field then reads "N/A").
    if (!data || length < 8) return;
    field = FormatFileTime(GetLe64(data));
    m_times[slot] = true;
  }

  MessageSummary& m_summary;
  TextRule m_rule;
  bool m_singleFlagNames;
  bool m_haveSubject = false;
  bool m_haveAddress = false;
  bool m_haveTo = false;
  bool m_haveClass = false;
  bool m_times[4] = {false, false, false, false};
};

// The single-block walk's handling of each record.
class SingleBlockSummary : public ltp::HeapVisitor {
 public:
  explicit SingleBlockSummary(SummaryFiller& filler) : m_filler(filler) {}

  ltp::WalkStep Visit(const ltp::HeapView& heap, const ltp::HeapRecord& record) override {
    if (!record.readable) return ltp::WalkStep::Stop;
    if (!IsHandled(record.id) || m_filler.TakeInline(record)) return ltp::WalkStep::Continue;
    const std::uint8_t* data = record.wide;
    std::uint64_t length = record.wideSize;
    if (!data) {
      if (record.value == 0) return ltp::WalkStep::Continue;
      switch (ltp::CheckHeapReference(heap, record.value, &data, &length)) {
        case ltp::HeapReference::NoData:
        case ltp::HeapReference::Skip: return ltp::WalkStep::Continue;
        case ltp::HeapReference::EndRow: return ltp::WalkStep::EndRow;
        case ltp::HeapReference::Data: break;
      }
    }
    m_filler.TakeData(record, data, length);
    return m_filler.Complete() ? ltp::WalkStep::Stop : ltp::WalkStep::Continue;
  }

 private:
  SummaryFiller& m_filler;
};

class MultiBlockSummary : public ltp::MultiBlockVisitor {
 public:
  MultiBlockSummary(SummaryFiller& filler, const MultiBlockHeap& heap, std::uint32_t totalSize,
                    const ltp::SubnodeDataReader& readSubnode)
      : m_filler(filler), m_heap(heap), m_totalSize(totalSize), m_readSubnode(readSubnode) {}

  ltp::WalkStep Visit(const ltp::HeapRecord& record) override {
    if (!IsHandled(record.id) || m_filler.TakeInline(record)) return ltp::WalkStep::Continue;
    if (record.id == kImportanceId || record.id == kFlagsId) return ltp::WalkStep::Continue;
    if (!ltp::ResolveRecordValue(m_heap, m_totalSize, record, m_readSubnode, &m_data)) return ltp::WalkStep::Continue;
    m_filler.TakeData(record, m_data.data(), m_data.size());
    return m_filler.Complete() ? ltp::WalkStep::Stop : ltp::WalkStep::Continue;
  }

 private:
  SummaryFiller& m_filler;
  const MultiBlockHeap& m_heap;
  std::uint32_t m_totalSize;
  const ltp::SubnodeDataReader& m_readSubnode;
  std::vector<std::uint8_t> m_data;
};

// Why a table context could not be walked; the two classes answer some of
// these with an empty summary and others with none.
enum class TableFault { None, Other, InfoType, RowIndexOutside, RowIndexHeader };

TableFault ClassifyTableFault(const std::uint8_t* heap, std::uint64_t size) {
  HeapNodeHeader header;
  if (!header.Read(heap, size) || header.signature != ltp::kTableContextSignature) return TableFault::None;
  const ltp::HeapView view{heap, size, header.pageMapOffset};
  HeapAllocRange info;
  if (!view.Alloc(header.userRoot, &info) || !ltp::Inside(static_cast<std::uint64_t>(info.start), ltp::kTableInfoSize, size)) {
    return TableFault::Other;
  }
  const std::uint8_t* tcinfo = heap + info.start;
  if (tcinfo[0] != ltp::kTableInfoType) return TableFault::InfoType;
  HeapAllocRange index;
  if (!view.Alloc(GetLe32(tcinfo + 10), &index) ||
      !ltp::Inside(static_cast<std::uint64_t>(index.start), ltp::kBTreeHeaderSize, size)) {
    return TableFault::RowIndexOutside;
  }
  const std::uint8_t* indexHeader = heap + index.start;
  if (GetLe16(indexHeader) != ltp::kRowIndexHeaderWord || GetLe32(indexHeader + 4) == 0) return TableFault::RowIndexHeader;
  return TableFault::Other;
}

MessageSummary* ParseSingleBlockSummary(MessageSummary& summary, const std::uint8_t* block, std::uint64_t size,
                                        bool ansiStore) {
  summary.Clear();
  SummaryFiller filler(summary, ansiStore ? TextRule::Ansi : TextRule::Unicode, ansiStore);
  SingleBlockSummary visitor(filler);
  ltp::HeapWalkOptions options;
  options.testPageMapOffset = true;
  try {
    if (ltp::WalkSingleHeap(block, size, options, nullptr, visitor)) return &summary;
  } catch (const std::bad_alloc&) {
    return &summary;  // what was taken so far
  } catch (...) {
    return nullptr;
  }
  switch (ClassifyTableFault(block, size)) {
    case TableFault::InfoType:
    case TableFault::RowIndexHeader: return ansiStore ? nullptr : &summary;
    case TableFault::RowIndexOutside: return ansiStore ? &summary : nullptr;
    case TableFault::None:
    case TableFault::Other: break;
  }
  return &summary;
}

// Upper case by the default locale's single-byte mapping, compared as signed bytes.
int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
int Signed(std::uint8_t c) { return static_cast<std::int8_t>(c); }

// The stored text's character k: its low byte in UTF-16 texts, the byte otherwise.
std::uint8_t StoredChar(const std::uint8_t* b, std::size_t k, bool utf16) { return utf16 ? b[2 * k] : b[k]; }

int CompareNoCase(const char* a, const std::uint8_t* b, bool utf16) {
  if (!a || !b) return a == reinterpret_cast<const char*>(b) ? 0 : (a ? 1 : -1);
  std::size_t k = 0;
  while (a[k] != 0 && StoredChar(b, k, utf16) != 0 &&
         Upper(Signed(static_cast<std::uint8_t>(a[k]))) == Upper(Signed(StoredChar(b, k, utf16)))) {
    ++k;
  }
  const int ca = Upper(Signed(static_cast<std::uint8_t>(a[k])));
  const int cb = Upper(Signed(StoredChar(b, k, utf16)));
  return ca == cb ? 0 : (ca < cb ? -1 : 1);
}

int CompareNoCaseN(const char* a, const std::uint8_t* b, int n, bool utf16) {
  if (!a || !b) return a == reinterpret_cast<const char*>(b) ? 0 : (a ? 1 : -1);
  std::size_t k = 0;
  for (int step = 0; step < n; ++step, ++k) {
    if (a[k] == 0 || StoredChar(b, k, utf16) == 0) break;
    if (Upper(Signed(static_cast<std::uint8_t>(a[k]))) != Upper(Signed(StoredChar(b, k, utf16)))) break;
  }
  // The literal ending within the span matches every text that begins with it;
  // the stored text ending first does not match a longer literal.
  if (a[k] == 0) return 0;
  const int ca = Upper(Signed(static_cast<std::uint8_t>(a[k])));
  const int cb = Upper(Signed(StoredChar(b, k, utf16)));
  return ca == cb ? 0 : (ca < cb ? -1 : 1);
}

}  // namespace

MessageSummary* PstClass::ParseMessageSummary(const NamedPropertyCell* /*named*/, const std::uint8_t* block,
                                              std::uint64_t size, SubnodeListNode* /*subnodes*/) {
  return ParseSingleBlockSummary(m_summary, block, size, false);
}

MessageSummary* Pst32Class::ParseMessageSummary(const NamedPropertyCell* /*named*/, const std::uint8_t* block,
                                                std::uint64_t size, SubnodeListNode* /*subnodes*/) {
  return ParseSingleBlockSummary(m_summary, block, size, true);
}

MessageSummary* PstClass::ParseMultiBlockSummary(const NamedPropertyCell* named, std::uint8_t* root,
                                                 std::uint64_t size, SubnodeListNode* subnodes) {
  MallocBuffer owned(root);
  m_summary.Clear();
  if (m_nFileType == 1) return nullptr;  // Unicode stores only
  MultiBlockHeap table;
  try {
    std::uint32_t totalSize = 0;
    if (!ReadMultiBlockHeap(root, size, &table, &totalSize)) {
      ltp::FreeMultiBlockHeap(&table);
      return nullptr;
    }
    owned.reset();
    const ltp::SubnodeDataReader readSubnode = SubnodeReader(named, subnodes);
    SummaryFiller filler(m_summary, TextRule::Unicode, false);
    MultiBlockSummary visitor(filler, table, totalSize, readSubnode);
    const bool walked = ltp::WalkMultiBlockHeap(table, readSubnode, visitor);
    ltp::FreeMultiBlockHeap(&table);
    return walked ? &m_summary : nullptr;
  } catch (...) {
    ltp::FreeMultiBlockHeap(&table);
    return nullptr;
  }
}

void PstClass::FillSummaryFailure() {
  // Nothing of an earlier message may stay behind.
  m_summary.Clear();
  m_summary.displayTo = summary::kUnknownTo;
  m_summary.sender = summary::kUnknown;
  m_summary.subject = summary::kUnknown;
  m_summary.messageClass = summary::kUnknown;
  m_summary.readFailed = true;
}

MessageSummary* PstClass::ReadItemSummary(std::uint64_t nid) {
  SubnodeListNode* subnodes = nullptr;
  try {
    if (GetNidType(nid) != 0x04) {
      FillSummaryFailure();
      return &m_summary;
    }
    if (const std::optional<BlockInfo> subnodeBlock = GetNodeSubnodeBlock(nid)) {
      subnodes = ReadSubnodeTree(&*subnodeBlock, nullptr);
    }
    const std::optional<BlockInfo> found = GetNodeDataBlock(nid);
    if (!found) {
      FillSummaryFailure();
      FreeSubnodeList(subnodes);
      return &m_summary;
    }
    const BlockInfo block = *found;

    MessageSummary* result = nullptr;
    MallocBuffer stored;
    std::uint64_t storedSize = 0;
    if (!ReadBlockCore(block, false, false, stored, storedSize)) {
      FillSummaryFailure();
      FreeSubnodeList(subnodes);
      return &m_summary;
    }
    if (storedSize > 4 && GetLe16(stored.get()) == ltp::kDataTreeWord) {
      result = ParseMultiBlockSummary(m_namedProperties.get(), stored.release(), storedSize, subnodes);
    } else {
      MallocBuffer plain;
      std::uint64_t plainSize = 0;
      if (m_b4KPages) {
        stored.reset();
        if (!ReadBlockCore(block, true, true, plain, plainSize)) {
          FillSummaryFailure();
          FreeSubnodeList(subnodes);
          return &m_summary;
        }
      } else {
        DecodeBlock(block.bid, stored.get(), storedSize, m_nCryptMethod);
        plain = std::move(stored);
        plainSize = storedSize;
      }
      try {
        result = ParseMessageSummary(m_namedProperties.get(), plain.get(), plainSize, subnodes);
      } catch (...) {
        result = nullptr;
      }
    }
    if (!result) {
      FillSummaryFailure();
      FreeSubnodeList(subnodes);
      return &m_summary;
    }
    for (CString* time : {&m_summary.submitTime, &m_summary.deliveryTime, &m_summary.creationTime,
                          &m_summary.modificationTime}) {
      if (time->IsEmpty()) *time = summary::kNoTime;
    }
    m_summary.hasAttachment = FindSubnode(subnodes, summary::kAttachmentTableNid) ? 1 : 0;
    FreeSubnodeList(subnodes);
    return &m_summary;
  } catch (...) {
    FillSummaryFailure();
    FreeSubnodeList(subnodes);
    return &m_summary;
  }
}

int PstClass::CompareTextNoCase(const char* a, const void* b) {
  return CompareNoCase(a, static_cast<const std::uint8_t*>(b), true);
}

int Pst32Class::CompareTextNoCase(const char* a, const void* b) {
  return CompareNoCase(a, static_cast<const std::uint8_t*>(b), false);
}

int PstClass::CompareTextNoCaseN(const char* a, const void* b, int n) {
  return CompareNoCaseN(a, static_cast<const std::uint8_t*>(b), n, true);
}

int Pst32Class::CompareTextNoCaseN(const char* a, const void* b, int n) {
  return CompareNoCaseN(a, static_cast<const std::uint8_t*>(b), n, false);
}

bool IsSkippedDeepItem(const MessageSummary& summary) {
  if (summary.displayTo.IsEmpty() && summary.sender.IsEmpty() && summary.subject.IsEmpty() &&
      summary.messageClass.IsEmpty()) {
    return true;
  }
  static const CString kSkippedSubjects[] = {
      CString("\x01\x01IPM.Configuration.RssRule"),
      CString("Messages"),
      CString("IPM.Microsoft.PendingChange.MigrateLabels"),
      CString("IPM.Microsoft.MigrationStatus"),
  };
  for (const CString& skipped : kSkippedSubjects) {
    if (summary.subject == skipped) return true;
  }
  return false;
}
