// Subnode trees: a node's SLBLOCK (or SIBLOCK of SLBLOCKs) read into a flat
// subnode list, lookups in that list and reading a subnode's data.
#include <cstdlib>
#include <new>

#include "store/ByteOrder.h"
#include "store/Pst32Class.h"

namespace {

constexpr std::uint16_t kSubnodeLeafBlock = 0x0002;          // SLBLOCK: type 0x02, level 0
constexpr std::uint16_t kSubnodeIntermediateBlock = 0x0102;  // SIBLOCK: type 0x02, level 1

BlockInfo* CopyBlockInfo(const BlockInfo& info) {
  void* raw = std::malloc(sizeof(BlockInfo));
  return raw ? new (raw) BlockInfo(info) : nullptr;
}

}  // namespace

void PstClass::ReadSubnodeBlock(const BlockInfo& block, SubnodeListNode*& head, SubnodeListNode*& tail, bool ansi,
                                TreeWalk& walk) {
  // Copied first: `block` may be m_blockInfo, which every lookup overwrites.
  const std::uint64_t at = AdjustOffset(block.offset);
  const std::uint32_t size = block.size;
  const std::uint64_t key = BlockKey(block.bid);
  if (at > m_fileLength) return;
  // A subnode block that names itself or an ancestor, or is met again, is read once.
  const TreeWalkStep step(walk, key);
  if (!step.Entered()) return;

  // Subnode blocks are stored as they are: never encoded, never compressed.
  const MallocBuffer bytes = AllocateBuffer(size);
  if (!bytes) return;
  ReadStoreAt(at, bytes.get(), size);
  const std::uint32_t headerSize = ansi ? 4 : 8;
  if (size < headerSize) return;
  const std::uint16_t typeAndLevel = GetLe16(bytes.get());
  const auto count = static_cast<std::int16_t>(GetLe16(bytes.get() + 2));

  if (typeAndLevel == kSubnodeLeafBlock) {
    const std::uint32_t entrySize = ansi ? AnsiSubnodeEntry::kSize : SubnodeEntry::kSize;
    for (std::int32_t i = 0; i < count && headerSize + (static_cast<std::uint64_t>(i) + 1) * entrySize <= size; ++i) {
      const std::uint8_t* e = bytes.get() + headerSize + static_cast<std::size_t>(i) * entrySize;
      SubnodeEntry entry;
      entry.subnodeId = GetLe32(e);
      entry.dataBid = ansi ? GetLe32(e + 4) : GetLe64(e + 8);
      entry.subnodeBid = ansi ? GetLe32(e + 8) : GetLe64(e + 16);

      const BlockInfo* data = LookupBlock(entry.dataBid);
      if (!data) continue;
      auto* node = new (std::nothrow) SubnodeListNode;
      if (!node) return;
      node->subnodeId = entry.subnodeId;
      node->block = CopyBlockInfo(*data);
      if (!node->block) {
        delete node;
        return;
      }
      (tail ? tail->next : head) = node;
      tail = node;

      if (entry.subnodeBid != 0) {
        if (const BlockInfo* nested = LookupBlock(entry.subnodeBid)) {
          const BlockInfo nestedBlock = *nested;
          ReadSubnodeBlock(nestedBlock, head, tail, ansi, walk);
        }
      }
    }
  } else if (typeAndLevel == kSubnodeIntermediateBlock) {
    // Each entry names a subnode id range's SLBLOCK; their entries follow in order.
    const std::uint32_t entrySize = ansi ? 8 : 16;
    for (std::int32_t i = 0; i < count && headerSize + (static_cast<std::uint64_t>(i) + 1) * entrySize <= size; ++i) {
      const std::uint8_t* e = bytes.get() + headerSize + static_cast<std::size_t>(i) * entrySize;
      const std::uint64_t childBid = ansi ? GetLe32(e + 4) : GetLe64(e + 8);
      if (const BlockInfo* child = LookupBlock(childBid)) {
        const BlockInfo childBlock = *child;
        ReadSubnodeBlock(childBlock, head, tail, ansi, walk);
      }
    }
  }
}


namespace {

// Appends the entries of a subnode block to `list`; what was read before an
// exception stays in the list.
template <typename ReadBlock>
SubnodeListNode* ReadIntoList(const BlockInfo* block, SubnodeListNode* list, ReadBlock readBlock) {
  SubnodeListNode* head = list;
  SubnodeListNode* tail = list;
  while (tail && tail->next) tail = tail->next;
  if (!block) return head;
  try {
    TreeWalk walk(kMaxSubnodeDepth);
    readBlock(*block, head, tail, walk);
  } catch (...) {
  }
  return head;
}

}  // namespace

SubnodeListNode* PstClass::ReadSubnodeTree(const BlockInfo* block, SubnodeListNode* list) {
  return ReadIntoList(block, list, [this](const BlockInfo& b, SubnodeListNode*& head, SubnodeListNode*& tail,
                                          TreeWalk& walk) { ReadSubnodeBlock(b, head, tail, false, walk); });
}

SubnodeListNode* Pst32Class::ReadSubnodeTree(const BlockInfo* block, SubnodeListNode* list) {
  return ReadIntoList(block, list, [this](const BlockInfo& b, SubnodeListNode*& head, SubnodeListNode*& tail,
                                          TreeWalk& walk) { ReadSubnodeBlock(b, head, tail, true, walk); });
}

BlockInfo* PstClass::FindSubnode(SubnodeListNode* list, std::uint64_t subnodeId) {
  for (SubnodeListNode* node = list; node; node = node->next) {
    if (static_cast<std::uint64_t>(node->subnodeId) == subnodeId) return node->block;
  }
  return nullptr;
}

std::uint64_t PstClass::ReadSubnodeData(const NamedPropertyCell* /*namedProperties*/, std::uint64_t subnodeId,
                                        SubnodeListNode* list, MallocBuffer& data) {
  const BlockInfo* found = FindSubnode(list, subnodeId);
  if (!found) return 0;
  const BlockInfo block = *found;
  std::uint8_t* buffer = nullptr;
  BlockReadRequest request;
  request.bufferSlot = &buffer;
  std::uint64_t size = 0;
  try {
    size = static_cast<std::uint32_t>(ReadBlockData(block, request));
  } catch (...) {
    size = 0;
  }
  if (size == 0 || !buffer) {
    std::free(buffer);
    return 0;
  }
  data.reset(buffer);
  return size;
}

int PstClass::FreeSubnodeList(SubnodeListNode* list) {
  while (list) {
    SubnodeListNode* next = list->next;
    std::free(list->block);
    delete list;
    list = next;
  }
  return 1;
}
