#include "export/WriterSupport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "export/AnsiAttachmentData.h"
#include "platform/CodePage.h"
#include "store/ByteOrder.h"
#include "store/Pst32Class.h"

namespace writers {

CString RecordText(const std::uint8_t* utf16) {
  CString text;
  if (!utf16) return text;
  std::u16string& s = text.str();
  for (const std::uint8_t* p = utf16; p[0] != 0 || p[1] != 0; p += 2) s += static_cast<char16_t>(p[0] | (p[1] << 8));
  return text;
}

std::string RecordTextAnsi(const std::uint8_t* utf16) { return CStringToAnsi(RecordText(utf16)); }
std::string RecordTextUtf8(const std::uint8_t* utf16) { return RecordText(utf16).ToUtf8(); }

bool HoldsAnsiTexts(const PstClass& store) { return dynamic_cast<const Pst32Class*>(&store) != nullptr; }

CString StoreText(const PstClass& store, const std::uint8_t* text) {
  if (!text) return CString();
  if (!HoldsAnsiTexts(store)) return RecordText(text);
  const char* bytes = reinterpret_cast<const char*>(text);
  return MultiByteToCString(GetAnsiCodePage(), bytes, std::strlen(bytes));
}

std::uint64_t RecordFileTime(const std::uint8_t* fileTime) { return fileTime ? GetLe64(fileTime) : 0; }

std::uint8_t* NewRecordUtf16(const char16_t* text) {
  const std::size_t units = std::char_traits<char16_t>::length(text) + 1;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(units * 2));
  if (!copy) throw std::bad_alloc();
  for (std::size_t i = 0; i < units; ++i) PutLe16(copy + 2 * i, static_cast<std::uint16_t>(text[i]));
  return copy;
}

const std::uint8_t* ItemSubject(const MessageEnvelope& env) {
  if (env.subject && env.subject->text) return env.subject->text;
  return env.conversationTopic;
}

namespace {

// Collect buffers are large and wanted once per attachment. Each thread maps
// them once and keeps a few spare: a returned buffer hands its pages back to
// the system, so that it reads as zeros when lent again, at a cost that
// follows the bytes written into it rather than its size.
class SpareBuffers {
 public:
  ~SpareBuffers() {
    for (const Spare& spare : m_spares) ::munmap(spare.data, spare.size);
  }
  std::uint8_t* Take(std::size_t size) {
    for (auto it = m_spares.begin(); it != m_spares.end(); ++it) {
      if (it->size != size) continue;
      std::uint8_t* data = it->data;
      m_spares.erase(it);
      return data;
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(data);
  }
  void Give(std::uint8_t* data, std::size_t size) {
    // Nested writers (embedded items) hold one buffer per level; only a few are kept.
    if (m_spares.size() < kKept && ::madvise(data, size, MADV_DONTNEED) == 0) {
      try {
        m_spares.push_back({data, size});
        return;
      } catch (...) {
      }
    }
    ::munmap(data, size);
  }

 private:
  struct Spare {
    std::uint8_t* data;
    std::size_t size;
  };
  static constexpr std::size_t kKept = 2;
  std::vector<Spare> m_spares;
};

thread_local SpareBuffers t_spareBuffers;

}  // namespace

AttachmentBuffer::AttachmentBuffer(PstClass& store, std::uint64_t capacity) : m_store(store), m_capacity(capacity) {}

AttachmentBuffer::~AttachmentBuffer() { Release(); }

bool AttachmentBuffer::Allocate() {
  Release();
  ++m_store.m_bCopyAttachmentData;
  m_buffer = m_capacity ? t_spareBuffers.Take(static_cast<std::size_t>(m_capacity)) : nullptr;
  if (!m_buffer) {
    m_store.m_bCopyAttachmentData = 0;
    return false;
  }
  m_store.m_attachmentBuffer = m_buffer;
  m_store.m_attachmentCursor = m_buffer;
  m_store.m_attachmentCapacity = m_capacity;
  return true;
}

int AttachmentBuffer::Load(AttachmentRecord& attachment, void* target) {
  if (!m_buffer) return -1;
  if (attachment.data) {
    std::memcpy(m_buffer, attachment.data, static_cast<std::size_t>(DataSize(attachment)));
    return 1;
  }
  return m_store.LoadAttachmentData(m_store.m_namedProperties.get(), &attachment, target);
}

std::uint64_t AttachmentBuffer::DataSize(const AttachmentRecord& attachment) const {
  // The writers take the low 32 bits of the size; the buffer bounds it either way.
  std::uint64_t size = attachment.dataSize & 0xFFFFFFFFu;
  if (attachment.data) size = std::min(size, attachment.dataLength);  // never past what the record holds
  return std::min(size, Capacity());
}

void AttachmentBuffer::Release() {
  if (m_buffer) {
    if (m_store.m_attachmentBuffer == m_buffer) {
      m_store.m_attachmentBuffer = nullptr;
      m_store.m_attachmentCursor = nullptr;
      m_store.m_attachmentCapacity = 0;
    }
    t_spareBuffers.Give(m_buffer, static_cast<std::size_t>(m_capacity));
    m_buffer = nullptr;
  }
  m_store.m_bCopyAttachmentData = 0;
}

void AttachmentBuffer::StopCopying() { m_store.m_bCopyAttachmentData = 0; }

int LoadAttachment(PstClass& store, AttachmentBuffer& buffer, AttachmentRecord& attachment, void* target,
                   std::uint64_t& count) {
  count = 0;
  if (HoldsAnsiTexts(store)) {
    const int result = LoadAnsiAttachment(store, buffer, attachment, target, count);
    if (!attachment.data && attachment.dataSize > buffer.Capacity()) count = attachment.dataSize;
    return result;
  }
  const int result = buffer.Load(attachment, target);
  count = attachment.dataSize > buffer.Capacity() ? attachment.dataSize : buffer.DataSize(attachment);
  return result;
}

namespace {
thread_local int t_embeddingDepth = 0;
}  // namespace

EmbeddingLevel::EmbeddingLevel() : m_allowed(++t_embeddingDepth <= kMaxDepth) {}
EmbeddingLevel::~EmbeddingLevel() { --t_embeddingDepth; }

const EmbeddedKind* EmbeddedKindOf(std::int32_t kind) {
  static constexpr EmbeddedKind kMessage{"7bit", "message/rfc822", ".eml", "unknown.eml", true};
  static constexpr EmbeddedKind kAppointment{"base64", "application/octet-stream", ".ics", "unknown.ics", false};
  static constexpr EmbeddedKind kContact{"7bit", "text/x-vcard", ".vcf", "unknown.vcf", false};
  switch (kind) {
    case itemkind::kMail:
    case itemkind::kJournal:
    case itemkind::kStickyNote:
    case itemkind::kTask:
    case itemkind::kOther:
    case itemkind::kReport:
      return &kMessage;
    case itemkind::kAppointment:
      return &kAppointment;
    case itemkind::kContact:
      return &kContact;
    default:
      return nullptr;
  }
}

namespace {

// Replaces a body of an embedded record by a subnode's data, two zero bytes behind.
void TakeBodyFromSubnode(PstClass& store, SubnodeListNode* list, std::uint32_t subnodeId, std::uint8_t*& body,
                         std::uint64_t& bodySize) {
  if (subnodeId == 0 || !list) return;
  MallocBuffer data;
  const std::uint64_t count = store.ReadSubnodeData(store.m_namedProperties.get(), subnodeId, list, data);
  if (count != 0 && data) {
    std::uint8_t* copy = NewCopyBuffer(data.get(), count);
    std::free(body);
    body = copy;
    bodySize = count;
  }
}

}  // namespace

EmbeddedItem::~EmbeddedItem() {
  PstClass::FreeMessageRecord(m_record);
  if (m_list) m_store.FreeSubnodeList(m_list);
}

MessageRecord* EmbeddedItem::Read(MessageRecord& container, AttachmentRecord& attachment, std::uint64_t nodeId,
                                  AttachmentBuffer& buffer) {
  // Reads below must not copy into the attachment buffer.
  buffer.StopCopying();
  if (ReadNested(container, attachment)) {
    buffer.Release();
    return m_record;
  }
  return ParseLoaded(attachment, nodeId, buffer);
}

MessageRecord* EmbeddedItem::ReadNested(MessageRecord& container, AttachmentRecord& attachment) {
  m_record = m_store.ReadEmbeddedMessage(m_store.m_namedProperties.get(), container, attachment);
  return m_record;
}

MessageRecord* EmbeddedItem::ParseLoaded(AttachmentRecord& attachment, std::uint64_t nodeId,
                                         AttachmentBuffer& buffer) {
  // Reads below must not copy into the attachment buffer.
  buffer.StopCopying();
  const NamedPropertyCell* named = m_store.m_namedProperties.get();
  if (nodeId != 0) {
    if (const std::optional<BlockInfo> subnodeBlock = m_store.GetNodeSubnodeBlock(nodeId)) {
      m_list = m_store.ReadSubnodeTree(&*subnodeBlock, nullptr);
    }
  }
  BodySubnodeIds bodies{};
  PropertyRow* rows = nullptr;
  if (buffer.Data()) {
    rows = m_store.ParsePropertyRows(named, buffer.Data(), buffer.DataSize(attachment), nullptr, &bodies);
  }
  buffer.Release();
  m_record = new MessageRecord();
  m_store.MapPropertiesToMessage(rows, m_record);
  PstClass::FreePropertyRows(rows);
  const EmbeddedKind* kind = EmbeddedKindOf(m_record->kind);
  if (MessageEnvelope* env = m_record->envelope; env && kind) {
    TakeBodyFromSubnode(m_store, m_list, bodies.plainBody, env->body, env->bodySize);
    if (kind->htmlBody) TakeBodyFromSubnode(m_store, m_list, bodies.htmlBody, env->html, env->htmlSize);
  }
  return m_record;
}

CString FolderOf(const CString& path) {
  const int cut = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
  return cut < 0 ? CString() : path.Left(cut);
}

CString EmbeddedItemPath(const CString& outputPath, long long n) {
  const int cut = std::max(outputPath.ReverseFind(u'/'), outputPath.ReverseFind(u'\\'));
  CString base = cut < 0 ? CString() : outputPath.Left(cut + 1);
  CString number;
  number.Format("%lld", n);
  CString candidate = base + number;
  for (int suffix = 1; PathExists(candidate) && suffix < 10000; ++suffix) {
    candidate = base + number;
    candidate.AppendFormat("_%d", suffix);
  }
  return candidate;
}

bool PathExists(const CString& path) { return ::access(path.ToUtf8().c_str(), F_OK) == 0; }

bool ReadBackAndDelete(const CString& path, std::vector<char>& bytes) {
  bytes.clear();
  bool ok = false;
  try {
    CFile file;
    if (file.Open(path, CFile::modeReadWrite | CFile::typeBinary)) {
      const std::uint64_t length = file.GetLength();
      bytes.resize(static_cast<std::size_t>(length));
      ok = length == 0 || file.Read(bytes.data(), length) == length;
      file.Close();
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) bytes.clear();
  if (PathExists(path)) std::remove(path.ToUtf8().c_str());
  return ok;
}

bool WriteWholeFile(const CString& path, const void* data, std::uint64_t size) {
  try {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
    if (size > 0) file.Write(data, size);
    file.Close();
    return true;
  } catch (...) {
    return false;
  }
}

CString SafeFileName(const CString& name, const CString& fallback) {
  CString safe;
  for (char16_t ch : name.str()) {
    const bool rejected = ch < 0x20 || ch == 0x7F || ch == u'/' || ch == u'\\' || ch == u':' || ch == u'*' ||
                          ch == u'?' || ch == u'"' || ch == u'<' || ch == u'>' || ch == u'|';
    safe += rejected ? u'_' : ch;
  }
  std::u16string& s = safe.str();
  const auto trimmed = [](char16_t ch) { return ch == u' ' || ch == u'.'; };
  while (!s.empty() && trimmed(s.back())) s.pop_back();
  std::size_t first = 0;
  while (first < s.size() && trimmed(s[first])) ++first;
  s.erase(0, first);
  if (s.size() > 200) {
    s.resize(200);
    // Do not leave half a surrogate pair at the cut.
    if (s.back() >= 0xD800 && s.back() <= 0xDBFF) s.pop_back();
  }
  if (s.empty()) return fallback;
  return safe;
}

}  // namespace writers
