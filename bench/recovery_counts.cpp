// Recovery counts: for every whole store file under a folder (the sample
// stores by default), how many messages each recovery mode brings to the item
// grid, and whether Advanced mode shows the folder names Standard mode shows.
// The rules are those of the application's scan workers, folder tree and item
// listings, run here without the user interface.
//
//   recovery_counts [folder]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/AppCore.h"
#include "platform/MessageBox.h"
#include "store/Pst32Class.h"
#include "store/PstClass.h"
#include "store/SiblingChain.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNidTypeNormalFolder = 2;
constexpr int kNidTypeSearchFolder = 3;
constexpr int kNidTypeNormalMessage = 4;

// What ReadFormat takes from the header: `ansi` chooses Pst32Class and file type 1 in NewStore,
// and `crypt` is handed to ReadHeader, the page scan, the Deep scan and m_nEncryption.
struct StoreFormat {
  bool ansi = false;
  std::uint8_t crypt = 0;
};

// Whole stores only: fragments and other files lack the magic and a known version.
bool ReadFormat(const fs::path& path, StoreFormat* format) {
  std::ifstream in(path, std::ios::binary);
  char header[564] = {};
  in.read(header, sizeof header);
  // A file shorter than the whole header buffer is refused before any byte of it is looked at.
  if (in.gcount() < static_cast<std::streamsize>(sizeof header)) return false;
  if (header[0] != '!' || header[1] != 'B' || header[2] != 'D' || header[3] != 'N') return false;
  const int version = static_cast<std::uint8_t>(header[10]);
  // Versions 14 and 15 read as ANSI; any other version below 23 is refused, so version 20 returns
  // false, while version 23 is Unicode with `crypt` taken from byte 513.
  format->ansi = version == 14 || version == 15;
  if (!format->ansi && version < 23) return false;
  format->crypt = static_cast<std::uint8_t>(header[format->ansi ? 461 : 513]);
  if (version >= 36) format->crypt = 3;  // the 4 KB-page layout
  return true;
}

bool IsListedClass(const CString& messageClass) {
  return messageClass == "IPM.Contact" || messageClass == "IPM.Note" || messageClass == "IPM.DistList";
}

// Types 2 and 3 are skipped, so a folder named after either of those types is kept, while a name
// equal to any of the other 30 type names is treated as a bare node type.
bool IsOtherNodeTypeName(const CString& name) {
  for (std::uint64_t type = 0; type < 32; ++type) {
    if (type == kNidTypeNormalFolder || type == kNidTypeSearchFolder) continue;
    if (name == PstClass::GetNidTypeName(type)) return true;
  }
  return false;
}

// What the folder tree and the item listings of a Standard or Advanced run show.
struct TreeCounts {
  std::uint64_t messages = 0;
  std::multiset<std::string> folderNames;
  // Compared with the Deep scan's heap offsets in DeepCount to count the Deep rows that Standard
  // also lists.
  std::set<std::uint64_t> heapOffsets;  // file offsets of the listed messages' first data blocks
};

// The file offset of the block holding the start of a node's data: the block
// itself, or the first leaf of its data tree; 0 when it cannot be found.
std::uint64_t FirstDataBlockOffset(PstClass& store, std::uint64_t bid, bool ansi) {
  // Follows at most three levels of data tree; a node deeper than that, or any block missing from
  // the block lookup, gives 0.
  for (int level = 0; level < 3; ++level) {
    const BlockInfo* info = store.LookupBlock(bid);
    if (info == nullptr) return 0;
    const std::uint64_t at = store.AdjustOffset(info->offset);
    // A block id without bit 2 is taken as the data block itself; with bit 2 it is a tree block
    // whose first child id is read from its bytes 8 onward.
    if ((bid & 2) == 0) return at;
    std::uint8_t tree[16] = {};
    store.ReadStoreAt(at, tree, sizeof tree);
    bid = 0;
    // The child id is assembled little-endian from 4 bytes for ANSI or 8 for Unicode: tree[8]
    // becomes the lowest byte, tree[11] or tree[15] the highest.
    for (int i = ansi ? 3 : 7; i >= 0; --i) bid = (bid << 8) | tree[8 + i];
  }
  return 0;
}

// Replays, over one opened store, the folder tree's and the listings' filters; `m_unnamedFolders`
// numbers "Folder #n" across every call on the same walk, so the root pass and the Lost & Found
// pass share one sequence.
class TreeWalk {
 public:
  explicit TreeWalk(PstClass& store) : m_store(store) {}

  // The rows a click on the folder at `index` lists.
  std::uint64_t ListedMessages(std::size_t index, std::set<std::uint64_t>* heapOffsets = nullptr) {
    std::vector<NodeEntry>& nodes = m_store.m_nodes;
    std::uint64_t rows = 0;
    ForEachSibling(nodes, nodes[index].firstChild, [&](std::size_t child) {
      const std::uint64_t nid = nodes[child].nid;
      const CString name = m_store.GetFolderName(nid);
      const MessageSummary summary = *m_store.ReadItemSummary(nid);
      // A child is a row when it is named as a normal message or has a listed class, and also has
      // a read subject and a non-empty class.
      if (name != "NID_TYPE_NORMAL_MESSAGE" && !IsListedClass(summary.messageClass)) return true;
      if (summary.subject == "unknown" || summary.messageClass.IsEmpty()) return true;
      ++rows;
      if (heapOffsets != nullptr) {
        // The file type picks the 4-byte or 8-byte child id when following data trees.
        heapOffsets->insert(FirstDataBlockOffset(m_store, nodes[child].dataBid, m_store.m_nFileType == 1));
      }
      return true;
    });
    return rows;
  }

  // The folder tree's insertion of the folders under `index`, each listed.
  void InsertChildFolders(std::size_t index, TreeCounts& counts, int depth = 0) {
    std::vector<NodeEntry>& nodes = m_store.m_nodes;
    // Caps recursion at 200 levels, so a chain that loops back into an ancestor ends instead of
    // overflowing the stack.
    if (depth > 200) return;
    ForEachSibling(nodes, nodes[index].firstChild, [&](std::size_t child) {
      const std::uint64_t nid = nodes[child].nid;
      const int type = PstClass::GetNidType(nid);
      if (type != kNidTypeNormalFolder && type != kNidTypeSearchFolder) return true;
      CString name = m_store.GetFolderName(nid);
      // A folder without a name still gets a numbered name when its summary looks like a folder's:
      // class not listed, subject "unknown", class present.
      if (name.IsEmpty()) {
        const MessageSummary summary = *m_store.ReadItemSummary(nid);
        if (!IsListedClass(summary.messageClass) && summary.subject == "unknown" && !summary.messageClass.IsEmpty()) {
          name.Format("Folder #%u", ++m_unnamedFolders);
        }
      }
      if (name == "NID_TYPE_NORMAL_MESSAGE") return true;
      if (name.IsEmpty() || IsOtherNodeTypeName(name)) return true;
      const MessageSummary summary = *m_store.ReadItemSummary(nid);
      if (IsListedClass(summary.messageClass)) return true;
      // Only nodes whose summary subject is "unknown" and whose class is present go on as folders;
      // anything with a read subject is an item, not a folder.
      if (summary.subject != "unknown" || summary.messageClass.IsEmpty()) return true;
      if (name == "NID_TYPE_NORMAL_FOLDER") name.Format("Folder #%u", ++m_unnamedFolders);
      name.TrimRight();
      // Trailing blanks are trimmed first, so "Inbox " and "Inbox" compare equal between the
      // modes.
      counts.folderNames.insert(name.ToUtf8());
      counts.messages += ListedMessages(child, &counts.heapOffsets);
      InsertChildFolders(child, counts, depth + 1);
      return true;
    });
  }

 private:
  PstClass& m_store;
  unsigned m_unnamedFolders = 0;
};

std::unique_ptr<PstClass> NewStore(const fs::path& path, const StoreFormat& format, const fs::path& spill) {
  // The ANSI store is built as Pst32Class but held and used through the PstClass interface.
  std::unique_ptr<PstClass> store = format.ansi ? std::unique_ptr<PstClass>(new Pst32Class) : std::make_unique<PstClass>();
  store->m_nFileType = format.ansi ? 1 : 2;
  store->m_nEncryption = format.crypt;
  if (!store->OpenStoreFile(CString(path.string()))) return nullptr;
  // An empty spill path, as DeepCount passes, leaves the spill file unopened.
  if (!spill.empty() && !store->m_spillFile.Open(CString(spill.string()), CFile::modeCreate | CFile::modeReadWrite)) {
    return nullptr;
  }
  return store;
}

// -1 when the mode refuses the store.
std::int64_t StandardCounts(const fs::path& path, const StoreFormat& format, const fs::path& spill, TreeCounts& out) {
  std::unique_ptr<PstClass> store = NewStore(path, format, spill);
  // The steps run in the order the Standard worker runs them, stopping at the first failure; the
  // named-property map fails only with -1, the others with 0.
  if (!store || store->ReadHeader(format.crypt) == 0 || store->LoadNodeBTree() == 0 || store->LoadBlockBTree() == 0 ||
      store->LoadNamedPropertyMap() == -1) {
    return -1;
  }
  store->LinkFolderTree();
  std::vector<NodeEntry>& nodes = store->m_nodes;
  TreeWalk walk(*store);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // The root is the first node that is its own parent with a nonzero id; only its messages and
    // its folder subtree are counted, not its own name.
    if (nodes[i].nid != static_cast<std::uint64_t>(nodes[i].parentNid) || nodes[i].nid == 0) continue;
    out.messages += walk.ListedMessages(i, &out.heapOffsets);
    walk.InsertChildFolders(i, out);
    break;
  }
  return static_cast<std::int64_t>(out.messages);
}

std::int64_t AdvancedCounts(const fs::path& path, const StoreFormat& format, const fs::path& spill, TreeCounts& out) {
  std::unique_ptr<PstClass> store = NewStore(path, format, spill);
  // Advanced builds its indexes by scanning pages rather than reading the B-trees, and lists no
  // heap offsets, since only Standard's are compared with Deep.
  if (!store || store->ScanPagesForIndexes(format.crypt) == 0 || store->LoadNamedPropertyMap() == -1) return -1;
  store->LinkFolderTree();
  // The missing blocks can only be collected after the folder tree is linked, and are searched for
  // after that.
  if (store->CollectMissingBlocks() == 0 || store->ScanForMissingBlocks() == 0) return -1;
  std::vector<NodeEntry>& nodes = store->m_nodes;
  TreeWalk walk(*store);
  bool rooted = false;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].nid != static_cast<std::uint64_t>(nodes[i].parentNid) || nodes[i].nid == 0) continue;
    // A self-parented node with no child link is passed over here, so that a root with content is
    // preferred.
    if (!IsLink(nodes[i].firstChild, nodes.size())) continue;
    out.messages += walk.ListedMessages(i);
    walk.InsertChildFolders(i, out);
    // Lost & Found: the nodes whose parent was not found.
    out.messages += walk.ListedMessages(0);
    walk.InsertChildFolders(0, out);
    rooted = true;
    break;
  }
  // When no root has children, the first self-parented node is taken even when its id is 0.
  if (!rooted) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].nid != static_cast<std::uint64_t>(nodes[i].parentNid)) continue;
      out.messages += walk.ListedMessages(i);
      walk.InsertChildFolders(i, out);
      break;
    }
  }
  return static_cast<std::int64_t>(out.messages);
}

// Also counts the Standard messages whose heap Deep lists.
std::int64_t DeepCount(const fs::path& path, const StoreFormat& format, const std::set<std::uint64_t>& standardHeaps,
                       std::int64_t* ofStandard) {
  std::unique_ptr<PstClass> store = NewStore(path, format, fs::path());
  if (!store) return -1;
  const std::vector<DeepScanRecord> records = store->DeepScanForItems(format.crypt);
  std::int64_t rows = 0;
  for (const DeepScanRecord& record : records) {
    const MessageSummary* summary = store->ReadSummaryAtOffset(record.heapOffset, record.heapLength);
    // Items the Deep listing skips are not rows; a row counts toward `ofStandard` when its heap
    // offset equals the first data block of a message that Standard listed.
    if (summary == nullptr || IsSkippedDeepItem(*summary)) continue;
    ++rows;
    *ofStandard += standardHeaps.count(record.heapOffset) != 0 ? 1 : 0;
  }
  return rows;
}

std::string FolderNameDifference(const TreeCounts& standard, const TreeCounts& advanced) {
  std::vector<std::string> missing, extra;
  // Both sets are multisets, so duplicates count: two "Inbox" folders in Standard against one in
  // Advanced leave one "Inbox" missing.
  std::set_difference(standard.folderNames.begin(), standard.folderNames.end(), advanced.folderNames.begin(),
                      advanced.folderNames.end(), std::back_inserter(missing));
  std::set_difference(advanced.folderNames.begin(), advanced.folderNames.end(), standard.folderNames.begin(),
                      standard.folderNames.end(), std::back_inserter(extra));
  // Extra names are shown only as a count, and only when nothing is missing; "lacks" lists the
  // missing names and leaves the extras out.
  if (missing.empty()) return extra.empty() ? "same" : "same+" + std::to_string(extra.size());
  std::string out = "lacks";
  for (const std::string& name : missing) out += " \"" + name + "\"";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(OSTREC_TESTDATA_DIR);
  // Every message box is answered OK at once, so the store code never waits for a user.
  SetMessageBoxHandler([](const CString&, const CString&, UINT) { return IDOK; });
  AppCore().SetProcessRunning(1);

  std::vector<fs::path> stores;
  std::error_code ec;
  // The walk stops silently at the first directory error, and the stores found until then are
  // still counted.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".pst" || ext == ".ost")) stores.push_back(it->path());
  }
  // Sorting fixes the row order, so that runs over the same folder can be compared line by line.
  std::sort(stores.begin(), stores.end());

  // The spill directory is named after the process id, so that runs at the same time do not share
  // spill files.
  const fs::path spillDir = fs::temp_directory_path() / ("recovery_counts_" + std::to_string(::getpid()));
  fs::create_directories(spillDir);
  std::printf("%-56s %8s %8s %8s %8s  %s\n", "store", "Standard", "Advanced", "Deep", "Deep&Std", "folder names");
  std::int64_t totals[4] = {};
  for (const fs::path& path : stores) {
    StoreFormat format;
    if (!ReadFormat(path, &format)) continue;
    TreeCounts standard, advanced;
    const std::int64_t s = StandardCounts(path, format, spillDir / "stdTmp.txt", standard);
    const std::int64_t a = AdvancedCounts(path, format, spillDir / "AdvTmp.txt", advanced);
    std::int64_t dOfS = 0;
    const std::int64_t d = DeepCount(path, format, standard.heapOffsets, &dOfS);
    const std::string names = s < 0 || a < 0 ? "-" : FolderNameDifference(standard, advanced);
    std::string name = fs::relative(path, root).string();
    // Long names keep 26 leading and 27 trailing characters around "...", making exactly 56
    // characters to fit the column.
    if (name.size() > 56) name = name.substr(0, 26) + "..." + name.substr(name.size() - 27);
    std::printf("%-56s %8lld %8lld %8lld %8lld  %s\n", name.c_str(), static_cast<long long>(s),
                static_cast<long long>(a), static_cast<long long>(d), static_cast<long long>(dOfS), names.c_str());
    const std::int64_t row[4] = {s, a, d, dOfS};
    // A refused mode shows -1 in its row but adds 0 to the totals.
    for (int i = 0; i < 4; ++i) totals[i] += std::max<std::int64_t>(0, row[i]);
  }
  std::printf("%-56s %8lld %8lld %8lld %8lld\n", "total", static_cast<long long>(totals[0]),
              static_cast<long long>(totals[1]), static_cast<long long>(totals[2]), static_cast<long long>(totals[3]));
  fs::remove_all(spillDir, ec);
  return 0;
}
