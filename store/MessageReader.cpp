// Reading one item completely: its property context mapped into a new message
// record, the rows of its attachment table and every attachment object; the
// record's entry id; an item found by the Deep scan; local time of a FILETIME.
#include <cstdlib>
#include <cstring>

#include "platform/FileTime.h"
#include "store/ByteOrder.h"
#include "store/MessageRecord.h"
#include "store/MessageSummary.h"
#include "store/PstClass.h"

namespace {

// Releases a subnode list when the reader leaves.
class SubnodeListHolder {
 public:
  SubnodeListHolder(PstClass& store, SubnodeListNode* list) : m_store(store), m_list(list) {}
  SubnodeListHolder(const SubnodeListHolder&) = delete;
  SubnodeListHolder& operator=(const SubnodeListHolder&) = delete;
  ~SubnodeListHolder() { m_store.FreeSubnodeList(m_list); }
  SubnodeListNode* get() const { return m_list; }

 private:
  PstClass& m_store;
  SubnodeListNode* m_list;
};

// Releases a row list when the reader leaves.
struct RowsHolder {
  PropertyRow* rows = nullptr;
  RowsHolder() = default;
  RowsHolder(const RowsHolder&) = delete;
  RowsHolder& operator=(const RowsHolder&) = delete;
  ~RowsHolder() { PstClass::FreePropertyRows(rows); }
};

}  // namespace

PropertyRow* PstClass::ReadNodeContext(const NamedPropertyCell* named, const BlockInfo& block,
                                        SubnodeListNode* subnodes) {
  MallocBuffer stored;
  std::uint64_t storedSize = 0;
  if (!ReadBlockCore(block, false, false, stored, storedSize)) return nullptr;
  // A context spread over a data tree: its root goes to the multi-block parser as stored.
  if (storedSize > 4 && GetLe16(stored.get()) == ltp::kDataTreeWord) {
    return ParseMultiBlockContext(named, stored.release(), storedSize, subnodes);
  }
  MallocBuffer plain;
  std::uint64_t plainSize = 0;
  if (m_b4KPages) {
    stored.reset();
    if (!ReadBlockCore(block, true, true, plain, plainSize)) return nullptr;
  } else {
    DecodeBlock(block.bid, stored.get(), storedSize, m_nCryptMethod);
    plain = std::move(stored);
    plainSize = storedSize;
  }
  return ParsePropertyContext(named, plain.release(), plainSize, subnodes);
}

MessageRecord* PstClass::ReadMessageRecord(const NamedPropertyCell* named, std::uint64_t nid) {
  try {
    SubnodeListNode* list = nullptr;
    std::uint64_t subnodeBid = 0;
    if (const std::optional<BlockInfo> subnodeBlock = GetNodeSubnodeBlock(nid)) {
      subnodeBid = subnodeBlock->bid;
      list = ReadSubnodeTree(&*subnodeBlock, nullptr);
    }
    const SubnodeListHolder subnodes(*this, list);

    const std::optional<BlockInfo> found = GetNodeDataBlock(nid);
    if (!found) return nullptr;
    MessageRecord* record = ReadItem(named, *found, subnodes.get());
    if (record) record->subnodeBlockId = subnodeBid;
    return record;
  } catch (...) {
    return nullptr;
  }
}

MessageRecord* PstClass::ReadItem(const NamedPropertyCell* named, const BlockInfo& dataBlock, SubnodeListNode* subnodes) {
  MessageRecord* record = nullptr;
  try {
    RowsHolder rows;
    rows.rows = ReadNodeContext(named, dataBlock, subnodes);
    if (!rows.rows) return nullptr;
    record = new MessageRecord();
    MapPropertiesToMessage(rows.rows, record);

    const BlockInfo* table = FindSubnode(subnodes, summary::kAttachmentTableNid);
    if (table) ReadAttachments(named, *table, subnodes, record);
    record->currentAttachment = record->attachments;
    return record;
  } catch (...) {
    FreeMessageRecord(record);
    return nullptr;
  }
}

bool PstClass::FindNestedSubnode(std::uint64_t subnodeBid, std::uint32_t nid, SubnodeEntry* out, TreeWalk& walk) {
  const BlockInfo* found = LookupBlock(subnodeBid);
  if (!found) return false;
  const BlockInfo block = *found;
  const TreeWalkStep step(walk, BlockKey(block.bid));
  if (!step.Entered()) return false;
  MallocBuffer bytes;
  std::uint64_t size = 0;
  if (!ReadBlockCore(block, false, false, bytes, size) || size < 4 || GetLe16(bytes.get()) != 0x0002) return false;
  const bool ansi = m_nFileType == 1;
  const std::uint64_t first = ansi ? 4 : 8;
  const std::uint64_t entrySize = ansi ? AnsiSubnodeEntry::kSize : SubnodeEntry::kSize;
  const std::uint64_t count = GetLe16(bytes.get() + 2);
  // The entries in the order the subnode lists give them: an entry, then the subnodes it owns.
  for (std::uint64_t i = 0; i < count && first + (i + 1) * entrySize <= size; ++i) {
    const std::uint8_t* e = bytes.get() + first + i * entrySize;
    SubnodeEntry entry;
    entry.subnodeId = GetLe32(e);
    entry.dataBid = ansi ? GetLe32(e + 4) : GetLe64(e + 8);
    entry.subnodeBid = ansi ? GetLe32(e + 8) : GetLe64(e + 16);
    if (entry.subnodeId == nid && LookupBlock(entry.dataBid)) {
      *out = entry;
      return true;
    }
    if (entry.subnodeBid != 0 && FindNestedSubnode(entry.subnodeBid, nid, out, walk)) return true;
  }
  return false;
}

MessageRecord* PstClass::ReadEmbeddedMessage(const NamedPropertyCell* named, const MessageRecord& container,
                                             const AttachmentRecord& attachment) {
  try {
    if (attachment.attachMethod != kAttachEmbeddedMessage) return nullptr;
    if (container.subnodeBlockId == 0 || attachment.subnodeId == 0) return nullptr;
    SubnodeEntry entry;
    TreeWalk walk(kMaxSubnodeDepth);
    if (!FindNestedSubnode(container.subnodeBlockId, attachment.subnodeId, &entry, walk)) return nullptr;
    SubnodeListNode* list = nullptr;
    if (entry.subnodeBid != 0) {
      if (const BlockInfo* found = LookupBlock(entry.subnodeBid)) {
        const BlockInfo copy = *found;
        list = ReadSubnodeTree(&copy, nullptr);
      }
    }
    const SubnodeListHolder subnodes(*this, list);
    const BlockInfo* data = LookupBlock(entry.dataBid);
    if (!data) return nullptr;
    const BlockInfo dataBlock = *data;
    MessageRecord* record = ReadItem(named, dataBlock, subnodes.get());
    if (record) record->subnodeBlockId = entry.subnodeBid;
    return record;
  } catch (...) {
    return nullptr;
  }
}

void PstClass::ReadAttachments(const NamedPropertyCell* named, const BlockInfo& tableBlock, SubnodeListNode* subnodes,
                               MessageRecord* record) {
  FreeAttachmentList(record->attachments);
  record->attachments = nullptr;
  RowsHolder rows;
  rows.rows = ReadNodeContext(named, tableBlock, subnodes);
  if (!rows.rows) return;

  // One record per table row, each put in front.
  const std::int32_t rowCount = rows.rows->rowCount;
  for (std::int32_t i = 0; i < rowCount; ++i) {
    auto* attachment = new AttachmentRecord();
    attachment->next = record->attachments;
    record->attachments = attachment;
  }
  record->currentAttachment = record->attachments;
  MapPropertiesToMessage(rows.rows, record);
  PstClass::FreePropertyRows(rows.rows);
  rows.rows = nullptr;

  for (AttachmentRecord* a = record->attachments; a; a = a->next) {
    const BlockInfo* object = FindSubnode(subnodes, a->subnodeId);
    if (!object) continue;
    RowsHolder objectRows;
    // The attachment object is read without a subnode list: a value it keeps in
    // a subnode arrives as that subnode's id, found below in the message's list.
    objectRows.rows = ReadNodeContext(named, *object, nullptr);
    if (!objectRows.rows) continue;
    record->currentAttachment = a;
    if (MapPropertiesToMessage(objectRows.rows, record) != 0) continue;
    if (const BlockInfo* data = FindSubnode(subnodes, a->subnodeId)) a->blockId = data->bid;
  }
}

MessageRecord* PstClass::GetMessageRecord(std::uint64_t nid) {
  MessageRecord* record = ReadMessageRecord(m_namedProperties.get(), nid);
  if (!record || !m_storeRecordKey.bytes) return record;
  // Entry id: four zero bytes, the store's record key, the node id (8 bytes
  // only in a Unicode store whose node id does not fit 32 bits).
  const std::uint64_t keyLength = m_storeRecordKey.length;
  const bool wideNid = m_nFileType == 2 && (nid >> 32) != 0;
  const std::uint64_t length = 4 + keyLength + (wideNid ? 8 : 4);
  std::vector<std::uint8_t> entryId(static_cast<std::size_t>(length), 0);
  std::memcpy(entryId.data() + 4, m_storeRecordKey.bytes, static_cast<std::size_t>(keyLength));
  if (wideNid) PutLe64(entryId.data() + 4 + keyLength, nid);
  else PutLe32(entryId.data() + 4 + keyLength, static_cast<std::uint32_t>(nid));

  static const char kHex[] = "0123456789ABCDEF";
  auto* text = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(4 * length)));
  if (!text) return record;
  for (std::uint64_t i = 0; i < length; ++i) {
    PutLe16(text + 4 * i, static_cast<std::uint16_t>(kHex[entryId[i] >> 4]));
    PutLe16(text + 4 * i + 2, static_cast<std::uint16_t>(kHex[entryId[i] & 0xF]));
  }
  std::free(record->entryIdText);
  record->entryIdText = text;
  record->entryIdTextSize = static_cast<std::uint32_t>(4 * length);
  return record;
}

MessageRecord* PstClass::ReadMessageAtOffset(std::uint64_t offset, std::uint32_t length) {
  MessageRecord* record = nullptr;
  try {
    // The length comes from a scan or a snapshot: it must lie within the file.
    const std::uint64_t fileLength = HasStoreSource() ? StoreSource().GetLength() : 0;
    if (offset > fileLength || length > fileLength - offset) return nullptr;
    MallocBuffer bytes(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(length) + 1, 1)));
    if (!bytes) return nullptr;
    ReadStoreAt(offset, bytes.get(), length);
    DecodeBlock(0, bytes.get(), length, m_nCryptMethod);
    RowsHolder rows;
    rows.rows = ParsePropertyContext(m_namedProperties.get(), bytes.release(), length, nullptr);
    if (!rows.rows) return nullptr;
    record = new MessageRecord();
    MapPropertiesToMessage(rows.rows, record);
    return record;
  } catch (...) {
    FreeMessageRecord(record);
    return nullptr;
  }
}

CTime PstClass::FileTimeToLocalTime(std::uint64_t fileTime) {
  // Local time with the offset in force at that date, not today's.
  return FileTimeToLocalCTime(fileTime);
}
