// Linking the node vector into the folder tree, the message store's record key
// and the node-type names.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/HeapWalk.h"
#include "store/PstClass.h"

namespace {

const char* const kNidTypeNames[32] = {
    "NID_TYPE_NONE",
    "NID_TYPE_INTERNAL",
    "NID_TYPE_NORMAL_FOLDER",
    "NID_TYPE_SEARCH_FOLDER",
    "NID_TYPE_NORMAL_MESSAGE",
    "NID_TYPE_ATTACHMENT",
    "NID_TYPE_SEARCH_UPDATE_QUEUE",
    "NID_TYPE_SEARCH_CRITERIA_OBJECT",
    "NID_TYPE_ASSOC_MESSAGE",
    "NID_TYPE_STORAGE",
    "NID_TYPE_CONTENTS_TABLE_INDEX",
    "NID_TYPE_RECEIVE_FOLDER_TABLE",
    "NID_TYPE_OUTGOING_QUEUE_TABLE",
    "NID_TYPE_HIERARCHY_TABLE",
    "NID_TYPE_CONTENTS_TABLE",
    "NID_TYPE_ASSOC_CONTENTS_TABLE",
    "NID_TYPE_SEARCH_CONTENTS_TABLE",
    "NID_TYPE_ATTACHMENT_TABLE",
    "NID_TYPE_RECIPIENT_TABLE",
    "NID_TYPE_SEARCH_TABLE_INDEX",
    "NID_TYPE_CONTENTS_SMP",
    "NID_TYPE_ASSOC_CONTENTS_SMP",
    "NID_TYPE_CHANGE_HISTORY_TABLE",
    "NID_TYPE_TOMBSTONE_TABLE",
    "NID_TYPE_TOMBSTONE_DATE_TABLE",
    "NID_TYPE_LREP_DUPS_TABLE",
    "Unknown Type 1A",
    "Unknown Type 1B",
    "Unknown Type 1C",
    "Unknown Type 1D",
    "Unknown Type 1E",
    "NID_TYPE_LTP",
};

bool IsNoLink(std::int64_t link) { return link == kNoLink; }

// The parent index each node will get, looked up as BuildFolderTree does.
std::vector<std::int64_t> PlannedParents(const std::vector<NodeEntry>& nodes,
                                         const CompactKeyMap<std::uint32_t>& nidMap) {
  std::vector<std::int64_t> parents(nodes.size(), 0);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!IsNoLink(nodes[i].parent)) {
      parents[i] = nodes[i].parent;
      continue;
    }
    const std::uint32_t* found = nidMap.Find(nodes[i].parentNid);
    parents[i] = found ? *found : 0;
  }
  return parents;
}

// Nodes whose parent chain runs in a circle never reach the root nor the
// placeholder; one node of each circle (the lowest index) is marked to be put
// under the placeholder, so that the whole circle stays reachable.
std::vector<bool> CutParentCycles(const std::vector<NodeEntry>& nodes, const std::vector<std::int64_t>& parents) {
  const std::size_t n = nodes.size();
  std::vector<bool> cut(n, false);
  std::vector<std::uint8_t> state(n, 0);  // 0 not seen, 1 on the current path, 2 done
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start]) continue;
    path.clear();
    std::size_t i = start;
    for (;;) {
      state[i] = 1;
      path.push_back(i);
      const std::int64_t p = parents[i];
      const bool terminal = p < 0 || static_cast<std::uint64_t>(p) >= n || static_cast<std::size_t>(p) == i ||
                            nodes[i].nid == nodes[i].parentNid;
      if (terminal || state[static_cast<std::size_t>(p)] == 2) break;
      if (state[static_cast<std::size_t>(p)] == 1) {
        // A circle: from p to the end of the path.
        std::size_t lowest = static_cast<std::size_t>(p);
        for (auto it = path.rbegin(); it != path.rend() && *it != static_cast<std::size_t>(p); ++it) {
          lowest = std::min(lowest, *it);
        }
        cut[lowest] = true;
        break;
      }
      i = static_cast<std::size_t>(p);
    }
    for (std::size_t k : path) state[k] = 2;
  }
  return cut;
}

}  // namespace

int PstClass::GetNidType(std::uint64_t nid) { return static_cast<int>(nid & 0x1F); }

CString PstClass::GetNidTypeName(std::uint64_t nid) { return CString(kNidTypeNames[nid & 0x1F]); }

std::vector<NodeEntry> PstClass::BuildFolderTree() {
  SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_RANGE, 0, 100);
  SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_POS, 0, 0);

  const std::uint64_t count = m_nodes.size();
  const std::vector<std::int64_t> parents = PlannedParents(m_nodes, m_nidMap);
  const std::vector<bool> cut = CutParentCycles(m_nodes, parents);
  bool storeKeyTried = false;
  for (std::uint64_t i = 0; i < count && AppCore().GetProcessRunning(); ++i) {
    SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_POS, static_cast<WPARAM>(i * 100 / count), 0);
    NodeEntry& node = m_nodes[i];
    if (node.nid == folders::kMessageStoreNid && !storeKeyTried) {
      storeKeyTried = true;
      LoadStoreRecordKey(folders::kMessageStoreNid);
    }
    if (node.nid == folders::kDeletedItemsNid) m_deletedItemsIndex = i;
    const std::uint32_t* found = m_nidMap.Find(node.parentNid);
    if (!found) {
      node.parent = 0;
    } else if (IsNoLink(node.parent)) {
      node.parent = *found;
    }
    if (cut[i]) node.parent = 0;
    LinkNodeToParent(i);
  }
  SendMessageW(m_hProgressWnd, WM_SET_PROGRESS_POS, 100, 0);
  m_nidMap.clear();
  // Linking leaves the ids as they were, so the index of m_nodes still holds;
  // the caller that stores the copy back indexes it there.
  return m_nodes;
}

void PstClass::LinkFolderTree() {
  m_nodes = BuildFolderTree();
  IndexNodes();
}

int PstClass::LinkNodeToParent(std::uint64_t index) {
  if (index >= m_nodes.size()) return 1;
  NodeEntry& node = m_nodes[index];
  const std::int64_t p = node.parent;
  if (node.nid == node.parentNid) return 1;  // the root folder hangs under nobody
  // A node is never its own child: the placeholder whose parent id is unknown
  // would otherwise head its own child chain and make that chain endless.
  if (p < 0 || static_cast<std::uint64_t>(p) >= m_nodes.size() || static_cast<std::uint64_t>(p) == index) return 1;
  NodeEntry& parent = m_nodes[static_cast<std::size_t>(p)];
  if (!IsNoLink(parent.firstChild)) node.nextSibling = parent.firstChild;
  parent.firstChild = static_cast<std::int64_t>(index);
  return 1;
}

int PstClass::LoadStoreRecordKey(std::uint64_t nid) {
  try {
    const std::optional<BlockInfo> found = GetNodeDataBlock(nid);
    if (!found) return 1;
    const BlockInfo block = *found;
    const std::uint64_t offset = AdjustOffset(block.offset);
    if (offset > m_fileLength) return 0;
    if (m_b4KPages) {
      // 4 KB layout: the block may be compressed; entry ids need the key, so inflate it.
      MallocBuffer data;
      const std::uint64_t size = ReadBlockByBid(block.bid, data);
      if (!size || !data) return 0;
      ParseStoreRecordKey(m_namedProperties.get(), data.release(), size);
      return 1;
    }
    MallocBuffer bytes(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(block.size) + 1, 1)));
    if (!bytes) return 0;
    ReadStoreAt(offset, bytes.get(), block.size);
    DecodeBlock(block.bid, bytes.get(), block.size, m_nCryptMethod);
    ParseStoreRecordKey(m_namedProperties.get(), bytes.release(), block.size);
    return 1;
  } catch (...) {
    return 0;  // an exception is a failure, not a loaded key
  }
}

namespace {

// Keeps the first binary record key (0x0FF9) the walk meets.
class RecordKeyFinder : public ltp::HeapVisitor {
 public:
  explicit RecordKeyFinder(StoreRecordKey& key) : m_key(key) {}
  ltp::WalkStep Visit(const ltp::HeapView& heap, const ltp::HeapRecord& record) override {
    if (!record.readable) return ltp::WalkStep::EndRow;
    if (record.id != folders::kRecordKeyId || record.value == 0) return ltp::WalkStep::Continue;
    const std::uint8_t* bytes = nullptr;
    std::uint64_t length = 0;
    // Only an allocation that lies wholly inside the block is copied.
    if (ltp::CheckHeapReference(heap, record.value, &bytes, &length) != ltp::HeapReference::Data)
      return ltp::WalkStep::Continue;
    if (record.type != 0x0102) return ltp::WalkStep::Continue;
    auto* copy = static_cast<std::uint8_t*>(std::malloc(length ? static_cast<std::size_t>(length) : 1));
    if (!copy) throw std::bad_alloc();
    if (length) std::memcpy(copy, bytes, static_cast<std::size_t>(length));
    m_key.Reset();
    m_key.bytes = copy;
    m_key.length = static_cast<std::uint16_t>(length);
    return ltp::WalkStep::Stop;
  }

 private:
  StoreRecordKey& m_key;
};

}  // namespace

StoreRecordKey* PstClass::ParseStoreRecordKey(const NamedPropertyCell* /*named*/, std::uint8_t* block,
                                              std::uint64_t size) {
  const MallocBuffer owned(block);
  ltp::HeapWalkOptions options;
  options.testPageMapOffset = false;
  HeapNodeHeader header;
  if (!header.Read(block, size)) return nullptr;
  if (header.signature != ltp::kPropertyContextSignature && header.signature != ltp::kTableContextSignature)
    return &m_storeRecordKey;  // another kind of heap: no rows, nothing to keep
  RecordKeyFinder finder(m_storeRecordKey);
  if (!ltp::WalkSingleHeap(block, size, options, nullptr, finder)) return nullptr;
  return &m_storeRecordKey;
}
