// The root-index loader both store classes share for their node and block
// indexes: the header names the root page; a leaf root is read as it is, a
// branch root child by child, and the header's root field then serves as the
// walk's cursor.
#include "store/RootIndex.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/PstClass.h"
#include "store/SpillFlushGuard.h"

namespace {

bool Busy() { return AppCore().GetProcessRunning() != 0; }

// A refusal: its box when the rule gives one, and a failed load.
int Refuse(const char* text) {
  if (text) ShowIndexRefusal(text);
  return 0;
}

// The node index starts with a placeholder entry of id 0.
void AddPlaceholder(PstClass& store) {
  store.m_nodeEntry.nid = 0;
  store.m_nodeEntry.dataBid = 0;
  store.m_nodeEntry.subnodeBid = 0;
  store.m_nodeEntry.parentNid = 1;
  store.m_nidMap.emplace(0, 0);
  store.m_nodes.push_back(store.m_nodeEntry);
}

// The root field of the header: u64, or a signed u32 in an ANSI header.
std::uint64_t GetRootField(const BTreePageLayout& layout, const std::uint8_t* field) {
  if (!layout.ansi) return GetLe64(field);
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(GetLe32(field))));
}

void PutRootField(const BTreePageLayout& layout, std::uint8_t* field, std::uint64_t value) {
  if (layout.ansi) {
    PutLe32(field, static_cast<std::uint32_t>(value));
  } else {
    PutLe64(field, value);
  }
}

}  // namespace

int PstClass::LoadRootIndex(const RootIndexRule& rule, const BTreePageLayout& layout, std::uint8_t* rootField) {
  try {
    const bool nodeIndex = rule.pageType == kNodePageType;
    const std::uint64_t length = StoreSource().GetLength();
    std::optional<SpillFlushGuard> flush;
    if (nodeIndex) {
      m_fileLength = length;
      AddPlaceholder(*this);
    } else {
      flush.emplace(*this);
    }
    const auto readPage = [&](std::uint64_t offset) {
      return nodeIndex ? ReadNodePage(offset, layout) : ReadBlockPage(offset, layout);
    };

    const std::uint64_t storedRoot = GetRootField(layout, rootField);
    const std::uint64_t root = AdjustOffset(storedRoot);
    PutRootField(layout, rootField, root);  // from now on the walk's cursor
    if (Beyond(root, layout.tailOffset, length)) return Refuse(rule.rootBeyondFile);

    std::array<std::uint8_t, 32> tailBytes{};
    ReadStoreAt(root + layout.tailOffset, tailBytes.data(), layout.tailSize);
    const BTreePageTail tail = ParsePageTail(layout, tailBytes.data());
    if (rule.rootTypeChecked && tail.type != rule.pageType) return Refuse(rule.rootOfOtherType);
    if (rule.rootTooManyEntries && tail.maxCount > EntryCapacity(layout, layout.branchEntrySize)) {
      return Refuse(rule.rootTooManyEntries);
    }

    if (tail.level == 0 && tail.type == rule.pageType) {
      // A small store's root is itself a leaf page.
      if (readPage(storedRoot) == -1) return Refuse(rule.pageRefused);
    } else {
      const TreeWalkRootLevel level(m_pageWalk, root);
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      std::array<std::uint8_t, 4096> entries{};
      ReadStoreAt(root, entries.data(), static_cast<std::uint64_t>(count) * layout.branchEntrySize);
      std::uint64_t cursor = root;
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!Busy()) break;
        const std::uint64_t child = BranchChildOffset(layout, entries.data() + i * layout.branchEntrySize);
        if (rule.quietChildPastEnd && child > length) return 0;
        if (readPage(child) == -1) return Refuse(rule.pageRefused);
        cursor += layout.branchEntrySize;
        PutRootField(layout, rootField, cursor);
      }
    }

    if (nodeIndex) {
      m_nidMap.emplace(kSentinelKey, kSentinelNodeIndex);
    } else {
      FlushSpillRecords();
      m_blockMap.emplace(kSentinelKey, m_nextBlockRecord);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}
