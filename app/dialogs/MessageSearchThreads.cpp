// The two search threads of the message search dialog: the messages stored
// directly in each checked folder, or every item a Deep scan found. Each hit
// becomes a row of the dialog's result list; Stop (the busy flag cleared)
// ends the walk with the rows found so far.
#include <cstdint>
#include <vector>

#include "app/FolderTreeBuilder.h"
#include "app/MainFrame.h"
#include "app/MessageClassTable.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/controls/XHtmlTree.h"
#include "app/dialogs/VantrelSearchMessageDlg.h"
#include "store/PstClass.h"
#include "store/SiblingChain.h"

namespace {

constexpr const char* kNormalMessageTypeName = "NID_TYPE_NORMAL_MESSAGE";

bool Running() { return theApp.GetProcessRunning() != 0; }

PstClass* StoreOf(const CVantrelSearchMessageDlg& dlg) {
  return dlg.m_pMainFrame != nullptr ? dlg.m_pMainFrame->m_pStore : nullptr;
}

// Frees a full record when the scope ends.
struct RecordHolder {
  MessageRecord* record = nullptr;
  ~RecordHolder() {
    if (record != nullptr) PstClass::FreeMessageRecord(record);
  }
};

// Common start up to finding where to search: an empty list and the busy flag.
void BeginSearch(CVantrelSearchMessageDlg& dlg) {
  dlg.ClearResults();
  theApp.SetProcessRunning(1);
}

// Common start once there is something to search.
MessageSearchCriteria StartSearching(CVantrelSearchMessageDlg& dlg) {
  dlg.EnableSearchControls(FALSE, TRUE);
  dlg.SetStatusText(CString());
  return dlg.ReadCriteria();
}

UINT FinishSearch(CVantrelSearchMessageDlg& dlg) {
  dlg.EndSearch();
  dlg.ReleaseSearch();
  return 1;
}

// The messages stored directly in one folder. The chain of children comes
// from the node vector, whose links a damaged store or a snapshot may close
// into a cycle: each element is visited once.
void SearchFolder(CVantrelSearchMessageDlg& dlg, PstClass& store, std::int64_t folderIndex, const CString& folderText,
                  const MessageSearchCriteria& criteria) {
  std::vector<NodeEntry>& nodes = store.m_nodes;
  ForEachSibling(nodes, nodes[static_cast<std::size_t>(folderIndex)].firstChild, [&](std::size_t child) {
    if (!Running()) return false;
    const std::uint64_t nid = nodes[child].nid;
    const CString typeName = store.GetFolderName(nid);
    RecordHolder full{store.GetMessageRecord(nid)};
    if (full.record == nullptr) return true;
    const MessageSummary summary = *store.ReadItemSummary(nid);
    if (typeName != kNormalMessageTypeName && !IsListedMessageClass(summary.messageClass)) return true;
    if (IsUnreadSummary(summary)) return true;
    if (!MatchesSearchCriteria(summary, SearchItemDate(full.record), criteria)) return true;
    dlg.AddHitRow(summary, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(child)), folderText);
    return true;
  });
}

}  // namespace

UINT SearchFoldersThreadProc(void* param) {
  auto& dlg = *static_cast<CVantrelSearchMessageDlg*>(param);
  BeginSearch(dlg);
  CXHtmlTree& tree = *dlg.m_treeFolders;
  HTREEITEM checked = tree.GetFirstCheckedItem();
  PstClass* store = StoreOf(dlg);
  if (checked == nullptr || store == nullptr) return FinishSearch(dlg);
  const MessageSearchCriteria criteria = StartSearching(dlg);

  for (; checked != nullptr && Running(); checked = tree.GetNextCheckedItem(checked)) {
    // Only data that designates an element of this store's node vector.
    const std::int64_t folderIndex = NodeIndexOfItemData(store, tree.GetItemData(checked));
    if (folderIndex < 0) continue;
    SearchFolder(dlg, *store, folderIndex, tree.GetItemText(checked), criteria);
  }
  return FinishSearch(dlg);
}

UINT SearchLostAndFoundThreadProc(void* param) {
  auto& dlg = *static_cast<CVantrelSearchMessageDlg*>(param);
  BeginSearch(dlg);
  CXHtmlTree& tree = *dlg.m_treeFolders;
  // The root must count as checked, and an item after it be checked too
  // (after a Deep scan: "Lost & Found", which checks the root with it).
  HTREEITEM first = tree.GetFirstCheckedItem();
  PstClass* store = StoreOf(dlg);
  if (first == nullptr || first != tree.GetRootItem() || tree.GetNextCheckedItem(first) == nullptr ||
      store == nullptr) {
    return FinishSearch(dlg);
  }
  const MessageSearchCriteria criteria = StartSearching(dlg);
  const CString folder(kLostAndFoundText);

  const std::vector<DeepScanRecord>& records = store->m_deepScanRecords;
  for (std::size_t index = 0; index < records.size() && Running(); ++index) {
    const DeepScanRecord record = records[index];
    const MessageSummary* read = store->ReadSummaryAtOffset(record.heapOffset, record.heapLength);
    if (read == nullptr) continue;
    const MessageSummary summary = *read;
    if (IsSkippedDeepItem(summary)) continue;
    RecordHolder full{store->ReadMessageAtOffset(record.heapOffset, record.heapLength)};
    if (!MatchesSearchCriteria(summary, SearchItemDate(full.record), criteria)) continue;
    dlg.AddHitRow(summary, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(index)), folder);
  }
  return FinishSearch(dlg);
}
