#include "store/SnapshotStoreCheck.h"

#include <vector>

#include "store/ByteOrder.h"
#include "store/FolderTreeStart.h"
#include "store/HeapOnNode.h"
#include "store/PstClass.h"

namespace {

constexpr std::uint32_t kStandardMode = 1;
constexpr std::uint32_t kAdvancedMode = 2;
constexpr int kNidTypeNormalFolder = 2;
constexpr int kNidTypeSearchFolder = 3;

bool IsFolder(const NodeEntry& node) {
  const int type = PstClass::GetNidType(node.nid);
  return type == kNidTypeNormalFolder || type == kNidTypeSearchFolder;
}

// The folder's property context, in one block or spread over a data tree,
// parses from the bytes the restored maps lead to, read as the item reader
// reads it.
bool FolderContextReads(PstClass& store, const NodeEntry& node) {
  const BlockInfo* found = store.LookupBlock(node.dataBid);
  if (found == nullptr) return false;
  const BlockInfo block = *found;
  PropertyRow* rows = store.ReadNodeContext(store.m_namedProperties.get(), block, nullptr);
  PstClass::FreePropertyRows(rows);
  return rows != nullptr;
}

// Walks the folders below the nodes the tree starts from, nearest first and
// each once whatever the links say, until one whose context reads.
class FolderProbe {
 public:
  explicit FolderProbe(PstClass& store) : m_store(store), m_queued(store.m_nodes.size(), false) {}

  // Queues the node itself (when `withSelf`) or the folders directly below it.
  void Start(std::size_t index, bool withSelf) {
    if (withSelf) {
      Queue(index);
    } else {
      QueueFoldersBelow(index);
    }
  }
  bool SomeReads() {
    for (std::size_t next = 0; next < m_queue.size(); ++next) {
      const std::size_t index = m_queue[next];
      const NodeEntry& node = m_store.m_nodes[index];
      // Only a start node may be another kind (the placeholder): the tree shows what lies below it.
      if (IsFolder(node)) {
        m_sawFolder = true;
        if (FolderContextReads(m_store, node)) return true;
      }
      QueueFoldersBelow(index);
    }
    return false;
  }
  // Whether any folder was there to read.
  bool SawFolder() const { return m_sawFolder; }

 private:
  void Queue(std::size_t index) {
    if (m_queued[index]) return;
    m_queued[index] = true;
    m_queue.push_back(index);
  }
  void QueueFoldersBelow(std::size_t index) {
    const std::vector<NodeEntry>& nodes = m_store.m_nodes;
    // A sibling chain that comes round again ends at a node already queued.
    for (std::int64_t child = nodes[index].firstChild; IsLink(child, nodes.size());
         child = nodes[static_cast<std::size_t>(child)].nextSibling) {
      const std::size_t at = static_cast<std::size_t>(child);
      if (m_queued[at]) break;
      if (IsFolder(nodes[at])) {
        Queue(at);
      } else {
        m_queued[at] = true;
      }
    }
  }

  PstClass& m_store;
  std::vector<bool> m_queued;
  std::vector<std::size_t> m_queue;
  bool m_sawFolder = false;
};

}  // namespace

bool IndexStateMatchesStore(PstClass& store, std::uint32_t recoveryMode) {
  if (recoveryMode != kStandardMode && recoveryMode != kAdvancedMode) return true;
  try {
    if (recoveryMode == kStandardMode && !store.ReadHeaderVersion()) return false;
    const FolderTreeStart start = FindFolderTreeStart(store.m_nodes, recoveryMode == kAdvancedMode);
    FolderProbe probe(store);
    if (start.rootFolder) probe.Start(*start.rootFolder, true);
    // Without a root folder that has children, the top item and "Lost & Found" stand for one node.
    if (start.lostAndFound) probe.Start(*start.lostAndFound, !start.rootFolder);
    return probe.SomeReads() || !probe.SawFolder();
  } catch (...) {
    return false;
  }
}

bool DeepRecordHoldsHeap(PstClass& store, const DeepScanRecord& record) {
  try {
    const std::uint64_t length = store.StoreSource().GetLength();
    std::uint8_t start[4] = {};
    if (record.heapOffset > length || length - record.heapOffset < sizeof start) return false;
    store.ReadStoreAt(record.heapOffset, start, sizeof start);
    store.DecodeBlock(0, start, sizeof start, store.m_nCryptMethod);
    return GetLe16(start + 2) == ltp::kPropertyContextSignature;
  } catch (...) {
    return false;
  }
}
