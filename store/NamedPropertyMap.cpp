// Building the named-property list from the name-to-id map's streams.
#include "store/NamedPropertyMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/HeapOnNode.h"
#include "store/Pst32Class.h"

std::uint32_t NamedPropertyEntry::NumericName() const {
  if (kind != kNumeric || !nameRef) return 0;
  return *static_cast<const std::uint32_t*>(nameRef);
}

const char* NamedPropertyEntry::StringName() const {
  return kind == kString ? static_cast<const char*>(nameRef) : nullptr;
}

NamedPropertyCell::~NamedPropertyCell() { ltp::FreeNamedPropertyList(head); }

namespace ltp {

void FreeNamedPropertyList(NamedPropertyEntry* head) {
  while (head) {
    NamedPropertyEntry* next = head->next;
    std::free(head->nameRef);
    delete head;
    head = next;
  }
}

char* WideToNarrow(const std::uint8_t* utf16, std::uint64_t byteCount) {
  const std::uint64_t units = utf16 ? byteCount / 2 : 0;
  auto* narrow = static_cast<char*>(std::malloc(static_cast<std::size_t>(units) + 1));
  if (!narrow) throw std::bad_alloc();
  std::uint64_t n = 0;
  for (; n < units; ++n) {
    const std::uint16_t unit = GetLe16(utf16 + 2 * n);
    // A narrow name has room for Latin-1 only: the name ends before anything wider.
    if (unit == 0 || unit > 0xFF) break;
    narrow[n] = static_cast<char>(unit);
  }
  narrow[n] = '\0';
  return narrow;
}

namespace {

// The name at `offset` of the string stream: a u32 byte length, then UTF-16LE text.
char* ReadStringName(const std::uint8_t* strings, std::uint64_t stringsSize, std::uint64_t offset) {
  if (!strings || !Inside(offset, 4, stringsSize)) return nullptr;
  const std::uint32_t length = GetLe32(strings + offset);
  // 64-bit arithmetic: offset + 4 + length cannot wrap.
  if (length == 0 || !Inside(offset + 4, length, stringsSize)) return nullptr;
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(length) + 2, 0);
  std::memcpy(copy.data(), strings + offset + 4, length);
  return WideToNarrow(copy.data(), copy.size());
}

}  // namespace

NamedPropertyEntry* BuildNamedPropertyList(const std::uint8_t* entries, std::uint64_t entriesSize,
                                           const std::uint8_t* strings, std::uint64_t stringsSize, bool ansiStore) {
  std::vector<NamedPropertyEntry*> list;
  try {
    for (std::uint64_t pos = 0; entries && Inside(pos, kNameIdRecordSize, entriesSize); pos += kNameIdRecordSize) {
      NameIdEntry record;
      record.propertyId = GetLe32(entries + pos);
      record.guidWord = GetLe16(entries + pos + 4);
      record.propertyIndex = GetLe16(entries + pos + 6);
      if (record.guidWord == 0) break;

      auto* entry = new NamedPropertyEntry();
      list.push_back(entry);
      entry->guidWord = record.guidWord;
      entry->propertyId = 0x8000u + record.propertyIndex;
      if (record.guidWord & 1) {
        entry->kind = NamedPropertyEntry::kString;
        entry->nameRef = ReadStringName(strings, stringsSize, record.propertyId);
      } else {
        entry->kind = NamedPropertyEntry::kNumeric;
        auto* numeric = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t)));
        if (!numeric) throw std::bad_alloc();
        // ANSI stores keep the numeric name's low 16 bits.
        *numeric = ansiStore ? (record.propertyId & 0xFFFF) : record.propertyId;
        entry->nameRef = numeric;
      }
    }
  } catch (...) {
    for (NamedPropertyEntry* e : list) {
      std::free(e->nameRef);
      delete e;
    }
    throw;
  }
  // Ascending by property id; among equal ids the later record comes first.
  std::vector<std::size_t> order(list.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (list[a]->propertyId != list[b]->propertyId) return list[a]->propertyId < list[b]->propertyId;
    return a > b;
  });
  NamedPropertyEntry* head = nullptr;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    list[*it]->next = head;
    head = list[*it];
  }
  return head;
}

}  // namespace ltp

// ---- loading the map from node 0x61 ----

char* PstClass::WideToNarrow(const std::uint8_t* utf16, std::uint64_t byteCount) {
  return ltp::WideToNarrow(utf16, byteCount);
}

void PstClass::FreeNamedPropertyList(NamedPropertyEntry* head) { ltp::FreeNamedPropertyList(head); }

int PstClass::LoadNamedPropertyMap() { return LoadNameToIdMap(false); }

int Pst32Class::LoadNamedPropertyMap() { return LoadNameToIdMap(true); }

namespace {

struct ScopedSubnodes {
  PstClass& store;
  SubnodeListNode* list = nullptr;
  ~ScopedSubnodes() { store.FreeSubnodeList(list); }
};

struct ScopedRows {
  PropertyRow* rows = nullptr;
  ~ScopedRows() { ltp::FreePropertyRows(rows); }
};

}  // namespace

int PstClass::LoadNameToIdMap(bool ansiStore) {
  try {
    ScopedSubnodes subnodes{*this};
    if (const std::optional<BlockInfo> subnodeBlock = LookupNodeSubnodeBlock(ltp::kNameToIdMapNid)) {
      subnodes.list = ReadSubnodeTree(&*subnodeBlock, nullptr);
    }

    // The first node 0x61 whose data block the block map knows; an ANSI store
    // reads the busy flag before each one it tries.
    const NodeEntry* node = nullptr;
    bool stopped = false;
    VisitNodesWithId(ltp::kNameToIdMapNid, [&](const NodeEntry& candidate) {
      stopped = ansiStore && !AppCore().GetProcessRunning();
      if (!stopped && LookupBlock(candidate.dataBid)) node = &candidate;
      return stopped || node != nullptr;
    });
    if (stopped || !node) return 0;

    ScopedRows rows;
    const BlockInfo block = *LookupBlock(node->dataBid);
    // A map held in a data tree is parsed across its blocks; its root is never encoded.
    std::uint8_t head[2] = {0, 0};
    if (block.size > 4 && AdjustOffset(block.offset) <= m_fileLength) ReadStoreAt(AdjustOffset(block.offset), head, 2);
    if (GetLe16(head) == ltp::kDataTreeWord) {
      MallocBuffer root = AllocateBuffer(block.size);
      if (!root) return 0;
      ReadStoreAt(AdjustOffset(block.offset), root.get(), block.size);
      MultiBlockHeap table;
      std::uint32_t totalSize = 0;
      const auto readBlock = [this](std::uint64_t bid, MallocBuffer& out) { return ReadBlockByBid(bid, out); };
      if (ltp::BuildMultiBlockHeap(root.get(), block.size, ansiStore ? 4 : 8, readBlock, &table, &totalSize)) {
        try {
          rows.rows = ltp::ParseMultiBlockRows(m_namedProperties.get(), table, totalSize,
                                               SubnodeReader(m_namedProperties.get(), subnodes.list));
        } catch (...) {
          ltp::FreeMultiBlockHeap(&table);
          throw;
        }
      }
      ltp::FreeMultiBlockHeap(&table);
    } else {
      rows.rows = ReadPropertyContext(m_namedProperties.get(), node->dataBid, subnodes.list);
    }
    if (!rows.rows) return 0;

    const PropertyValue* entries = rows.rows->Find(ltp::kEntryStreamId);
    const PropertyValue* strings = rows.rows->Find(ltp::kStringStreamId);
    if (!entries) return 0;
    NamedPropertyEntry* list = ltp::BuildNamedPropertyList(entries->data, entries->size, strings ? strings->data : nullptr,
                                                           strings ? strings->size : 0, ansiStore);
    ltp::FreeNamedPropertyList(m_namedProperties->head);
    m_namedProperties->head = list;
    return 1;
  } catch (const CFileException&) {
    // A map that cannot be read is a missing map, as a block the map does not
    // know is: the items are still read, without the names of their values.
    return 0;
  } catch (...) {
    return -1;
  }
}
