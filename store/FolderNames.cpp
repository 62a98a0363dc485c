// A folder's display name (property 0x3001) from its property context, in one
// block or spread over a data tree; the node-type name when it has none.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "platform/CodePage.h"
#include "platform/Utf.h"
#include "store/ByteOrder.h"
#include "store/HeapWalk.h"
#include "store/Pst32Class.h"

namespace {

// Stored text up to its first NUL character: UTF-16LE or 8-bit through the ANSI code page.
CString StoredText(const std::uint8_t* bytes, std::uint64_t length, bool utf16) {
  if (!bytes || !length) return CString();
  if (utf16) {
    std::uint64_t units = 0;
    while (units < length / 2 && GetLe16(bytes + 2 * units) != 0) ++units;
    return CString(Utf16LeBytesToString(bytes, static_cast<std::size_t>(units * 2)));
  }
  const auto* text = reinterpret_cast<const char*>(bytes);
  const std::size_t n = strnlen(text, static_cast<std::size_t>(length));
  return MultiByteToCString(GetAnsiCodePage(), text, n);
}

// Which stored type holds the other text width.
enum class TextRule {
  Unicode,  // 0x001F is UTF-16LE, anything else 8-bit
  Ansi,     // 0x001E is 8-bit, anything else UTF-16LE
};

bool IsUtf16(TextRule rule, std::uint16_t type) {
  return rule == TextRule::Unicode ? type == 0x001F : type != 0x001E;
}

// Takes the display name; stops once it has the name and has seen the content count.
class FolderNameFinder : public ltp::HeapVisitor {
 public:
  explicit FolderNameFinder(TextRule rule) : m_rule(rule) {}

  ltp::WalkStep Visit(const ltp::HeapView& heap, const ltp::HeapRecord& record) override {
    if (!record.readable) return ltp::WalkStep::Stop;
    if (record.id == folders::kDisplayNameId && (record.value != 0 || record.wide)) {
      const std::uint8_t* bytes = record.wide;
      std::uint64_t length = record.wideSize;
      if (!bytes) {
        switch (ltp::CheckHeapReference(heap, record.value, &bytes, &length)) {
          case ltp::HeapReference::Skip: return ltp::WalkStep::Continue;
          case ltp::HeapReference::EndRow: return ltp::WalkStep::EndRow;
          default: break;
        }
      }
      name = StoredText(bytes, length, IsUtf16(m_rule, record.type));
      m_haveName = true;
    } else if (record.id == folders::kContentCountId && record.type == 0x0003) {
      m_haveCount = true;
    }
    return m_haveName && m_haveCount ? ltp::WalkStep::Stop : ltp::WalkStep::Continue;
  }

  CString name;

 private:
  TextRule m_rule;
  bool m_haveName = false;
  bool m_haveCount = false;
};

CString FolderNameFromHeap(std::uint8_t* block, std::uint64_t size, TextRule rule) {
  const MallocBuffer owned(block);
  FolderNameFinder finder(rule);
  try {
    ltp::HeapWalkOptions options;
    options.testPageMapOffset = false;
    ltp::WalkSingleHeap(block, size, options, nullptr, finder);
  } catch (...) {
  }
  return finder.name;
}

// The first display name that gets through value resolution ends the walk.
class MultiBlockNameFinder : public ltp::MultiBlockVisitor {
 public:
  MultiBlockNameFinder(const MultiBlockHeap& heap, std::uint32_t totalSize, const ltp::SubnodeDataReader& readSubnode)
      : m_heap(heap), m_totalSize(totalSize), m_readSubnode(readSubnode) {}

  ltp::WalkStep Visit(const ltp::HeapRecord& record) override {
    if (record.id != folders::kDisplayNameId) return ltp::WalkStep::Continue;
    std::vector<std::uint8_t> data;
    if (!ltp::ResolveRecordValue(m_heap, m_totalSize, record, m_readSubnode, &data)) return ltp::WalkStep::Continue;
    name = StoredText(data.data(), data.size(), IsUtf16(TextRule::Unicode, record.type));
    return ltp::WalkStep::Stop;
  }

  CString name;

 private:
  const MultiBlockHeap& m_heap;
  std::uint32_t m_totalSize;
  const ltp::SubnodeDataReader& m_readSubnode;
};

}  // namespace

CString PstClass::ParseFolderProperties(const NamedPropertyCell* /*named*/, std::uint8_t* block, std::uint64_t size,
                                        SubnodeListNode* /*subnodes*/) {
  return FolderNameFromHeap(block, size, TextRule::Unicode);
}

CString Pst32Class::ParseFolderProperties(const NamedPropertyCell* /*named*/, std::uint8_t* block,
                                          std::uint64_t size, SubnodeListNode* /*subnodes*/) {
  return FolderNameFromHeap(block, size, TextRule::Ansi);
}

CString PstClass::ParseMultiBlockFolderName(const NamedPropertyCell* named, std::uint8_t* root, std::uint64_t size,
                                            SubnodeListNode* subnodes) {
  MallocBuffer owned(root);
  if (m_nFileType == 1) return CString();  // Unicode stores only
  MultiBlockHeap table;
  std::uint32_t totalSize = 0;
  const ltp::SubnodeDataReader readSubnode = SubnodeReader(named, subnodes);
  CString name;
  try {
    if (ReadMultiBlockHeap(root, size, &table, &totalSize)) {
      owned.reset();
      MultiBlockNameFinder finder(table, totalSize, readSubnode);
      try {
        ltp::WalkMultiBlockHeap(table, readSubnode, finder);
      } catch (...) {
      }
      name = finder.name;
    }
  } catch (...) {
  }
  ltp::FreeMultiBlockHeap(&table);
  return name;
}

CString PstClass::GetFolderName(std::uint64_t nid) {
  try {
    const std::optional<BlockInfo> found = GetNodeDataBlock(nid);
    if (!found) return GetNidTypeName(nid);
    const BlockInfo block = *found;

    const std::uint64_t offset = AdjustOffset(block.offset);
    if (offset > m_fileLength) return CString();  // an offset equal to the length passes
    const std::uint32_t stored = block.size;
    std::uint64_t n = stored;
    if (m_b4KPages) n = ReadBlockTrailerSize(stored, offset);
    MallocBuffer bytes(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(n) + 1, 1)));
    if (!bytes) return CString();
    ReadStoreAt(offset, bytes.get(), n);

    CString name;
    if (n > 4 && GetLe16(bytes.get()) == ltp::kDataTreeWord) {
      name = ParseMultiBlockFolderName(m_namedProperties.get(), bytes.release(), n, nullptr);
    } else {
      if (m_b4KPages) {
        MallocBuffer storedBytes = AllocateBuffer(stored);
        if (!storedBytes) return CString();
        ReadStoreAt(offset, storedBytes.get(), stored);
        if (n == stored) {
          std::memcpy(bytes.get(), storedBytes.get(), stored);
        } else {
          uLongf produced = static_cast<uLongf>(n);
          ::uncompress(bytes.get(), &produced, storedBytes.get(), stored);  // a failed inflate leaves no name
        }
      } else {
        DecodeBlock(block.bid, bytes.get(), n, m_nCryptMethod);
      }
      name = ParseFolderProperties(m_namedProperties.get(), bytes.release(), n, nullptr);
    }
    return name.IsEmpty() ? GetNidTypeName(nid) : name;
  } catch (...) {
    return GetNidTypeName(nid);
  }
}
