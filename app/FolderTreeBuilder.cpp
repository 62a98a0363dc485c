// Fills the folder tree from the store's linked node vector: one item per
// folder with its well-known icon, counts of the messages directly inside
// each folder, bold folders that hold messages.
#include "app/FolderTreeBuilder.h"

#include "app/MainFrame.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/controls/XHtmlTree.h"
#include "platform/Window.h"
#include "store/PstClass.h"
#include "store/FolderTreeStart.h"
#include "store/SiblingChain.h"

namespace {

struct FolderImage {
  const char* name;
  int image;
};
constexpr FolderImage kFolderImages[] = {
    {"Junk E-mail", 14}, {"Inbox", 3},          {"Outbox", 6},     {"RSS Feeds", 17},
    {"Sent Items", 7},   {"Drafts", 2},         {"Deleted Items", 16}, {"Large Mail", 15},
    {"Unread Mail", 15}, {"Categorized Mail", 15}, {"Search Folders", 15}, {"Search", 15},
    {"Calendar", 1},     {"Tasks", 8},          {"Journal", 4},    {"Notes", 5},
    {"Contacts", 11},
};
constexpr int kOtherFolderImage = 10;

constexpr int kNidTypeNormalFolder = 2;
constexpr int kNidTypeSearchFolder = 3;
constexpr int kNidTypeNormalMessage = 4;

// A node-type name other than the two folder types' (and the message type's,
// which the caller has handled before).
bool IsOtherNodeTypeName(const CString& name) {
  for (std::uint64_t type = 0; type < 32; ++type) {
    if (type == kNidTypeNormalFolder || type == kNidTypeSearchFolder) continue;
    if (name == PstClass::GetNidTypeName(type)) return true;
  }
  return false;
}

// Deeper folders are left out: real stores nest far less, and each level
// costs a frame of the recursion.
constexpr std::uint32_t kMaxFolderDepth = 1000;

}  // namespace

bool IsListedMessageClass(const CString& messageClass) {
  return messageClass == "IPM.Contact" || messageClass == "IPM.Note" || messageClass == "IPM.DistList";
}

std::int64_t NodeIndexOfItemData(const PstClass* store, DWORD_PTR data) {
  if (store == nullptr || data == 0 || store->m_nodes.empty()) return -1;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(store->m_nodes.data());
  const std::uintptr_t end = first + store->m_nodes.size() * sizeof(NodeEntry);
  if (data < first || data >= end || (data - first) % sizeof(NodeEntry) != 0) return -1;
  return static_cast<std::int64_t>((data - first) / sizeof(NodeEntry));
}

void CMainFrame::ResetTreeCounters() {
  m_nVisitedNodes = 0;
  m_nUnnamedFolders = 0;
}

void CMainFrame::ResetTreeWalk() {
  m_expandedNodes.clear();
  m_nTreeDepth = 0;
}

int FolderImageForName(const CString& name) {
  for (const FolderImage& entry : kFolderImages) {
    if (name.CompareNoCase(CString(entry.name)) == 0) return entry.image;
  }
  return kOtherFolderImage;
}

void CMainFrame::ReportTreeProgress() {
  const std::size_t size = m_pStore ? m_pStore->m_nodes.size() : 0;
  const std::uint64_t percent = size == 0 ? 0 : m_nVisitedNodes * 100 / size;
  SendMessageW(this, WM_SET_PROGRESS_POS, static_cast<WPARAM>(percent), 0);
}

std::uint32_t CMainFrame::InsertChildFolders(HTREEITEM parentItem, std::uint64_t nodeIndex) {
  ReportTreeProgress();
  PstClass* store = m_pStore;
  if (store == nullptr || nodeIndex >= store->m_nodes.size()) return 0;
  std::vector<NodeEntry>& nodes = store->m_nodes;
  // Links from a damaged store or a snapshot may form cycles: each node's
  // children are inserted once, and the nesting is bounded.
  if (m_expandedNodes.size() < nodes.size()) m_expandedNodes.resize(nodes.size(), 0);
  if (m_expandedNodes[nodeIndex] != 0 || m_nTreeDepth >= kMaxFolderDepth) return 0;
  m_expandedNodes[nodeIndex] = 1;

  std::uint64_t messages = 0;
  // Each sibling once, however the links come round: no folder is inserted
  // and no message counted twice.
  ForEachSibling(nodes, nodes[nodeIndex].firstChild, [&](std::size_t child) {
    if (theApp.GetProcessRunning() == 0) return false;
    const std::uint64_t nid = nodes[child].nid;
    const int type = PstClass::GetNidType(nid);
    if (type != kNidTypeNormalFolder && type != kNidTypeSearchFolder) {
      ++m_nVisitedNodes;
      if (type == kNidTypeNormalMessage) ++messages;
      ReportTreeProgress();
      return true;
    }
    CString name = store->GetFolderName(nid);
    if (name.IsEmpty()) {
      const MessageSummary* summary = store->ReadItemSummary(nid);
      if (!IsListedMessageClass(summary->messageClass) && summary->readFailed && !summary->messageClass.IsEmpty()) {
        ++m_nUnnamedFolders;
        name.Format("Folder #%u", m_nUnnamedFolders);
      }
    }
    if (name == "NID_TYPE_NORMAL_MESSAGE") {
      ++m_nVisitedNodes;
      ++messages;
      ReportTreeProgress();
      return true;
    }
    if (name.IsEmpty() || IsOtherNodeTypeName(name)) return true;

    ++m_nVisitedNodes;
    ReportTreeProgress();
    const MessageSummary* summary = store->ReadItemSummary(nid);
    if (IsListedMessageClass(summary->messageClass)) {
      ++messages;
    } else if (summary->readFailed && !summary->messageClass.IsEmpty()) {
      if (name == "NID_TYPE_NORMAL_FOLDER") {
        ++m_nUnnamedFolders;
        name.Format("Folder #%u", m_nUnnamedFolders);
      }
      name.TrimRight();
      const int image = FolderImageForName(name);
      HTREEITEM item = m_pTree->InsertItem(name, image, image, parentItem, TVI_FIRST);
      m_pTree->SetItemData(item, reinterpret_cast<DWORD_PTR>(&nodes[child]));
      m_pTree->Expand(parentItem, TVE_EXPAND);
      ++m_nTreeDepth;
      InsertChildFolders(item, child);
      --m_nTreeDepth;
    }
    return true;
  });
  if (messages != 0) {
    store->m_folderMessageCounts[parentItem] = messages;
    m_pTree->SetItemBold(parentItem, TRUE);
  }
  return static_cast<std::uint32_t>(messages);
}

void CMainFrame::FillStandardTree(bool showItems) {
  PstClass* store = m_pStore;
  if (store == nullptr || m_pTree == nullptr) return;
  ResetTreeWalk();
  std::vector<NodeEntry>& nodes = store->m_nodes;
  const FolderTreeStart start = FindFolderTreeStart(nodes, false);
  if (!start.rootFolder || theApp.GetProcessRunning() == 0) return;
  const std::size_t i = *start.rootFolder;
  ++m_nVisitedNodes;
  HTREEITEM root = m_pTree->InsertItem(m_strRunOstPath, kRootFolderImage, kRootFolderImage, TVI_ROOT, TVI_LAST);
  m_pTree->SetItemData(root, reinterpret_cast<DWORD_PTR>(&nodes[i]));
  if (showItems && m_pTree->GetCount() > 0) m_pTree->EnsureVisible(root);
  InsertChildFolders(root, i);
  m_pTree->Invalidate();
}

void CMainFrame::FillAdvancedTree(bool showItems) {
  PstClass* store = m_pStore;
  if (store == nullptr || m_pTree == nullptr) return;
  ResetTreeWalk();
  std::vector<NodeEntry>& nodes = store->m_nodes;
  auto insertRoot = [&](std::size_t i) {
    HTREEITEM root = m_pTree->InsertItem(m_strRunOstPath, kRootFolderImage, kRootFolderImage, TVI_ROOT, TVI_LAST);
    m_pTree->SetItemData(root, reinterpret_cast<DWORD_PTR>(&nodes[i]));
    if (showItems) {
      if (m_pTree->GetCount() > 0) m_pTree->EnsureVisible(root);
      m_pTree->SetCheck(root, TRUE);
    }
    return root;
  };
  auto insertLostAndFound = [&](HTREEITEM root, std::size_t dataIndex) {
    HTREEITEM lost = m_pTree->InsertItem(CString(kLostAndFoundText), kRootFolderImage, kRootFolderImage, root,
                                         TVI_FIRST);
    m_pTree->SetItemData(lost, reinterpret_cast<DWORD_PTR>(&nodes[dataIndex]));
    m_pTree->Expand(root, TVE_EXPAND);
    if (showItems) {
      if (m_pTree->GetCount() > 0) m_pTree->EnsureVisible(lost);
      m_pTree->SetCheck(lost, TRUE);
    }
    return lost;
  };

  const FolderTreeStart start = FindFolderTreeStart(nodes, true);
  if (theApp.GetProcessRunning() == 0) return;
  if (start.rootFolder) {
    HTREEITEM root = insertRoot(*start.rootFolder);
    InsertChildFolders(root, *start.rootFolder);
    m_pTree->Expand(root, TVE_EXPAND);
    HTREEITEM lost = insertLostAndFound(root, *start.lostAndFound);
    InsertChildFolders(lost, *start.lostAndFound);
  } else if (start.lostAndFound) {
    // No root folder with children: one node carries both items.
    HTREEITEM root = insertRoot(*start.lostAndFound);
    HTREEITEM lost = insertLostAndFound(root, *start.lostAndFound);
    InsertChildFolders(lost, *start.lostAndFound);
    m_pTree->Expand(root, TVE_EXPAND);
  }
}
