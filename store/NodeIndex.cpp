// The node B-tree: read from the root page the header names into the node
// vector (m_nodes) and the id map (m_nidMap).
#include <algorithm>
#include <array>
#include <exception>

#include "platform/AppCore.h"
#include "platform/MessageBox.h"
#include "store/ByteOrder.h"
#include "store/IndexMessages.h"
#include "store/Pst32Class.h"

using namespace storelayout;

namespace {

bool Busy() { return AppCore().GetProcessRunning() != 0; }

void AddPlaceholder(PstClass& store) {
  store.m_nodeEntry.nid = 0;
  store.m_nodeEntry.dataBid = 0;
  store.m_nodeEntry.subnodeBid = 0;
  store.m_nodeEntry.parentNid = 1;
  store.m_nidMap.emplace(0, 0);
  store.m_nodes.push_back(store.m_nodeEntry);
}

}  // namespace

void PstClass::AddNodeLeafEntry(std::uint64_t nid, std::uint64_t dataBid, std::uint64_t subnodeBid,
                                std::uint32_t parentNid) {
  // m_nodeEntry's links stay none, so every element added carries links of none.
  m_nodeEntry.nid = nid;
  m_nodeEntry.dataBid = dataBid;
  m_nodeEntry.subnodeBid = subnodeBid;
  m_nodeEntry.parentNid = parentNid;
  // the first entry of an id wins
  if (!m_nidMap.emplace(nid, static_cast<std::uint32_t>(m_nextNodeIndex))) return;
  m_nodes.push_back(m_nodeEntry);
  ++m_nextNodeIndex;
}

void PstClass::AddNodeLeafEntries(const std::uint8_t* page, std::uint32_t count, const BTreePageLayout& layout) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (layout.ansi && !Busy()) return;
    const NodeLeafEntry e = ParseNodeLeafEntry(layout, page + static_cast<std::size_t>(i) * layout.nodeLeafEntrySize);
    AddNodeLeafEntry(e.nid, e.dataBid, e.subnodeBid, e.parentNid);
  }
}

int PstClass::ReadNodePage(std::uint64_t offset, const BTreePageLayout& layout) {
  if (!Busy()) return 0;
  try {
    if (m_pageWalk.Depth() == 0) m_pageWalk.Reset();  // a call of its own starts a new walk
    const std::uint64_t page = AdjustOffset(offset);
    if (Beyond(page, layout.tailOffset, m_fileLength)) return -1;
    const TreeWalkStep step(m_pageWalk, page);
    if (step.Outcome() == TreeWalk::Refusal::AlreadySeen) return 0;  // nothing new below it
    if (step.Outcome() == TreeWalk::Refusal::TooDeep) return -1;

    // The whole page in one read; its tail tells how to take it.
    std::array<std::uint8_t, 4096> bytes{};
    ReadStoreAt(page, bytes.data(), layout.pageSize);
    const BTreePageTail tail = ParsePageTail(layout, bytes.data() + layout.tailOffset);
    if (tail.type != kNodePageType) return -1;

    if (tail.level != 0) {
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      for (std::uint32_t i = 0; i < count; ++i) {
        if (layout.ansi && !Busy()) break;
        const std::uint64_t child = BranchChildOffset(layout, bytes.data() + i * layout.branchEntrySize);
        const int rc = layout.pageSize == 4096 ? ReadNodeBTreePage4K(child) : ReadNodeBTreePage(child);
        if (rc == -1) break;  // an invalid child ends this page; its parent carries on
      }
      return 0;
    }

    const std::int64_t entries = LeafEntriesToRead(layout, layout.nodeLeafEntrySize, tail.count);
    if (entries < 0) return -1;
    AddNodeLeafEntries(bytes.data(), static_cast<std::uint32_t>(entries), layout);
    return 0;
  } catch (...) {
    return -1;
  }
}

int PstClass::ReadNodeBTreePage(std::uint64_t offset) { return ReadNodePage(offset, kUnicodePageLayout); }

int PstClass::ReadNodeBTreePage4K(std::uint64_t offset) { return ReadNodePage(offset, k4KPageLayout); }

int Pst32Class::ReadNodeBTreePage(std::uint64_t offset) { return ReadNodePage(offset, kAnsiPageLayout); }

int PstClass::LoadNodeBTree() {
  try {
    m_fileLength = StoreSource().GetLength();
    AddPlaceholder(*this);

    const BTreePageLayout& layout = m_b4KPages ? k4KPageLayout : kUnicodePageLayout;
    const std::uint64_t storedRoot = GetLe64(m_header + kUnicodeNodeRootOffset);
    const std::uint64_t root = AdjustOffset(storedRoot);
    PutLe64(m_header + kUnicodeNodeRootOffset, root);  // from now on the walk's cursor

    std::uint8_t* tailBytes = m_b4KPages ? m_pageTail4K : m_pageTail;
    std::fill_n(tailBytes, layout.tailSize, 0);
    if (!Beyond(root, layout.tailOffset + 1ULL, m_fileLength)) {
      ReadStoreAt(root + layout.tailOffset, tailBytes, layout.tailSize);
    }
    const BTreePageTail tail = ParsePageTail(layout, tailBytes);
    if (tail.type != kNodePageType) {
      ShowIndexRefusal(kCorruptedFileMessage);
      return 0;
    }

    if (tail.level == 0) {
      // A small store's root is itself a leaf page.
      const int rc = m_b4KPages ? ReadNodeBTreePage4K(storedRoot) : ReadNodeBTreePage(storedRoot);
      if (rc == -1) {
        ShowIndexRefusal(kCorruptedFileMessage);
        return 0;
      }
    } else {
      const TreeWalkRootLevel level(m_pageWalk, root);
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      std::array<std::uint8_t, 4096> entries{};
      ReadStoreAt(root, entries.data(), static_cast<std::uint64_t>(count) * layout.branchEntrySize);
      std::uint64_t cursor = root;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = entries.data() + i * layout.branchEntrySize;
        std::copy_n(entry, sizeof m_branchEntry, m_branchEntry);
        if (!Busy()) break;
        const std::uint64_t child = GetLe64(entry + 16);
        if (child > m_fileLength) return 0;
        const int rc = m_b4KPages ? ReadNodeBTreePage4K(child) : ReadNodeBTreePage(child);
        if (rc == -1) {
          ShowIndexRefusal(kCorruptedFileMessage);
          return 0;
        }
        cursor += layout.branchEntrySize;
        PutLe64(m_header + kUnicodeNodeRootOffset, cursor);
      }
    }
    m_nidMap.emplace(kSentinelKey, kSentinelNodeIndex);
    return 1;
  } catch (...) {
    return 0;
  }
}

int Pst32Class::LoadNodeBTree() {
  try {
    m_fileLength = StoreSource().GetLength();
    AddPlaceholder(*this);

    const BTreePageLayout& layout = kAnsiPageLayout;
    const auto storedRoot =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(GetLe32(m_ansiHeader + kAnsiNodeRootOffset))));
    const std::uint64_t root = AdjustOffset(storedRoot);
    PutLe32(m_ansiHeader + kAnsiNodeRootOffset, static_cast<std::uint32_t>(root));

    if (Beyond(root, layout.tailOffset, m_fileLength)) {
      ShowIndexRefusal(kAnsiRootBeyondFileMessage);
      return 0;
    }
    ReadStoreAt(root + layout.tailOffset, m_ansiPageTail, layout.tailSize);
    const BTreePageTail tail = ParsePageTail(layout, m_ansiPageTail);
    if (tail.maxCount > EntryCapacity(layout, layout.branchEntrySize)) {
      ShowIndexRefusal(kAnsiRootNotAnsiMessage);
      return 0;
    }

    int lastResult = 0;
    if (tail.level == 0 && tail.type == kNodePageType) {
      // A small store's root is itself a leaf page.
      lastResult = ReadNodeBTreePage(storedRoot);
    } else {
      const TreeWalkRootLevel level(m_pageWalk, root);
      const std::uint32_t count = std::min(tail.count, EntryCapacity(layout, layout.branchEntrySize));
      std::array<std::uint8_t, 512> entries{};
      ReadStoreAt(root, entries.data(), static_cast<std::uint64_t>(count) * layout.branchEntrySize);
      std::uint64_t cursor = root;
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!Busy()) break;
        const std::uint8_t* entry = entries.data() + i * layout.branchEntrySize;
        std::copy_n(entry, sizeof m_ansiBranchEntry, m_ansiBranchEntry);
        if (!Busy()) break;
        lastResult = ReadNodeBTreePage(GetLe32(entry + 8));
        if (lastResult == -1) break;
        cursor += layout.branchEntrySize;
        PutLe32(m_ansiHeader + kAnsiNodeRootOffset, static_cast<std::uint32_t>(cursor));
      }
    }
    if (lastResult == -1) return 0;
    m_nidMap.emplace(kSentinelKey, kSentinelNodeIndex);
    return 1;
  } catch (...) {
    return 0;
  }
}
