// The index-tree walk both store classes share for their node and block
// indexes: the header names the root page; a leaf root is read as it is, a
// branch root child by child (the header's root field then serves as the
// walk's cursor), and each page below it the same way, its leaf entries going
// into the node vector or the block map and spill file.
#include "store/IndexTree.h"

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

int PstClass::LoadRootIndex(const IndexTreeRule& rule, const BTreePageLayout& layout, std::uint8_t* rootField) {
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
      if (ReadIndexPage(storedRoot, layout, rule) == -1) return Refuse(rule.pageRefused);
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
        if (ReadIndexPage(child, layout, rule) == -1) return Refuse(rule.pageRefused);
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

int PstClass::ReadIndexPage(std::uint64_t offset, const BTreePageLayout& layout, const IndexTreeRule& rule) {
  if (!Busy()) return 0;
  const bool nodeIndex = rule.pageType == kNodePageType;
  const bool ownWalk = m_pageWalk.Depth() == 0;  // a call of its own, not below a loader
  auto readPage = [&]() -> int {
    if (ownWalk) m_pageWalk.Reset();
    const std::uint64_t page = AdjustOffset(offset);
    if (Beyond(page, layout.tailOffset, m_fileLength)) return -1;
    const TreeWalkStep step(m_pageWalk, page);
    if (step.Outcome() == TreeWalk::Refusal::AlreadySeen) return 0;  // nothing new below it
    if (step.Outcome() == TreeWalk::Refusal::TooDeep) return -1;

    // The whole page in one read; its tail tells how to take it.
    std::array<std::uint8_t, 4096> bytes{};
    ReadStoreAt(page, bytes.data(), layout.pageSize);
    const BTreePageTail tail = ParsePageTail(layout, bytes.data() + layout.tailOffset);
    if (tail.type != rule.pageType) return rule.otherTypePage;

    if (tail.level != 0) {
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      for (std::uint32_t i = 0; i < count; ++i) {
        if (layout.ansi && !Busy()) break;
        const std::uint64_t child = BranchChildOffset(layout, bytes.data() + i * layout.branchEntrySize);
        if (ReadIndexPage(child, layout, rule) == -1) {
          if (rule.childFailsParent) return -1;
          break;  // the refused child ends this page; its parent carries on
        }
      }
      return 0;
    }

    const std::uint32_t entrySize = nodeIndex ? layout.nodeLeafEntrySize : layout.blockLeafEntrySize;
    const std::int64_t entries = LeafEntriesToRead(layout, entrySize, tail.count);
    if (entries < 0) return -1;
    if (nodeIndex) {
      AddNodeLeafEntries(bytes.data(), static_cast<std::uint32_t>(entries), layout);
    } else {
      AddBlockLeafEntries(bytes.data(), static_cast<std::uint32_t>(entries), layout);
    }
    return 0;
  };
  int result;
  try {
    result = readPage();
  } catch (...) {
    result = -1;
  }
  // Block records of a call of its own reach the spill file before it returns.
  if (ownWalk && !nodeIndex) {
    try {
      FlushSpillRecords();
    } catch (...) {
      result = -1;
    }
  }
  return result;
}
