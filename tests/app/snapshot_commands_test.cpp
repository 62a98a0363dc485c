// The snapshot Save and Load commands: Standard, Advanced and Deep runs saved
// and loaded again give the same tree and rows without the store's indexes;
// hostile snapshots end in a message with the application idle and nothing
// written outside the temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "RecoveryTestSupport.h"
#include "app/AppMessages.h"
#include "app/CaptionBar.h"
#include "app/FileDialogs.h"
#include "app/MessageClassTable.h"
#include "app/controls/ProgressCtrl.h"
#include "store/ByteOrder.h"
#include "store/PstClass.h"
#include "store/RecoverySnapshot.h"
#include "tests/fixtures/Damage.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/fixtures/MessageBuilder.h"

namespace fs = std::filesystem;

namespace {

// Drives the main frame's Save and Load snapshot commands end to end, using the exact message-box
// texts above as the expected outcomes. Each test answers the file dialogs through a scoped
// handler, records message boxes, scans a file with RunOpen, saves, then alters the store file,
// the snapshot bytes or the app settings before loading. Results are compared through flattened
// views: RowTexts for grid rows, TreeLines for the tree, Links and the block map for the store's
// index state, and the log lines. SnapshotCommandTest's TearDown returns the shared theApp and
// frame to an idle state with no store. HostileSnapshotTest adds a saved Standard snapshot and the
// byte offsets of its fields, which its helpers patch.
const char kLoadFailed[] = "Load recovery snapshot process failed.";
const char kLoadCompleted[] = "Loading snapshot process completed.";
const char kSaveCompleted[] = "Saving of OST Recovery Snapshot has been completed successfully.";
const char kStartUpCaption[] = "Tamrex OST Recovery";

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, because the
// failed stream yields nothing.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncates, so the file ends up holding exactly these bytes; it is used to plant damaged stores
// and snapshots at the paths the commands will read.
void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Answers every file dialog with one path.
class FileDialogAnswer {
 public:
  // Keeps the handler it replaces so the destructor can put it back. An empty path is answered
  // like a cancel, which is how the refusal test cancels Save and Load.
  explicit FileDialogAnswer(const fs::path& path) {
    m_previous = SetFileDialogHandler(
        [path](QWidget*, const FileDialogRequest&) { return QString::fromStdString(path.string()); });
  }
  ~FileDialogAnswer() { SetFileDialogHandler(m_previous); }

 private:
  FileDialogHandler m_previous;
};

// Answers the file dialogs with the given paths in turn, then cancels.
class FileDialogAnswers {
 public:
  // The lambda captures this, so the object must stay where it was built while its handler is
  // installed. Every request counts in m_asked, including those answered with an empty string once
  // the paths run out. Example: with one path and a "No" to replacing, the dialog is asked twice.
  explicit FileDialogAnswers(std::vector<fs::path> paths) : m_paths(std::move(paths)) {
    m_previous = SetFileDialogHandler([this](QWidget*, const FileDialogRequest&) {
      const std::size_t next = m_asked++;
      return next < m_paths.size() ? QString::fromStdString(m_paths[next].string()) : QString();
    });
  }
  ~FileDialogAnswers() { SetFileDialogHandler(m_previous); }
  std::size_t Asked() const { return m_asked; }

 private:
  std::vector<fs::path> m_paths;
  std::size_t m_asked = 0;
  FileDialogHandler m_previous;
};

// Flattens each row so whole grids compare as string vectors: every column becomes text, "/",
// image index, "|", and the row's data value is appended. Example: two columns "Alpha" with image
// 3 and "" with image 0, and data 5, give "Alpha/3|/0|5".
std::vector<std::string> RowTexts(CVantrelGridCtrl& grid) {
  std::vector<std::string> rows;
  for (int i = 0; i < grid.GetRowCount(); ++i) {
    const CGridRow row = *grid.GetRow(i);
    std::string text;
    for (int c = 0; c < kGridColumnCount; ++c) {
      text += row.GetValue(c).ToUtf8() + "/" + std::to_string(row.GetImage(c)) + "|";
    }
    rows.push_back(text + std::to_string(row.GetData()));
  }
  return rows;
}

// A node's id and tree links. The defaulted == lets the whole node table from before the save be
// compared with the one after the load.
struct NodeLinks {
  std::uint64_t nid;
  std::uint32_t parentNid;
  std::int64_t firstChild, parent, nextSibling;
  bool operator==(const NodeLinks&) const = default;
};
// Copies the links in the store's own node order, so a reordered table also counts as a
// difference.
std::vector<NodeLinks> Links(const PstClass& store) {
  std::vector<NodeLinks> out;
  for (const NodeEntry& n : store.m_nodes) out.push_back({n.nid, n.parentNid, n.firstChild, n.parent, n.nextSibling});
  return out;
}

class SnapshotCommandTest : public FrameTest {
 protected:
  // The order matters. Clearing the running flag lets workers stop, and the wait for zero workers
  // comes before the tree and store are dropped. The tree is emptied before the store is replaced
  // with none. Recovery mode goes back to 1 because tests leave it at 3 or 9.
  void TearDown() override {
    theApp.SetProcessRunning(0);
    EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
    m_frame->GetTree()->DeleteAllItems();
    m_frame->ReplaceStore(nullptr);
    theApp.m_nRecoveryMode = 1;
    FrameTest::TearDown();
  }
  // The fixture's temporary base folder; every store and snapshot the tests write goes here.
  fs::path Base() { return fs::path(m_tempBase.path().toStdString()); }
  // The application's own temporary folder, where a load puts its spill image as stdTmp.txt or
  // AdvTmp.txt.
  fs::path TempFolder() { return fs::path(theApp.GetTempFolderPath().ToUtf8()); }

  // Inbox with two notes and a sub-folder "Work" with one.
  fs::path BuildStore(bool damageIndexes = false, const std::function<void(fixtures::BuiltStore&)>& damage = {},
                      fixtures::Layout layout = fixtures::Layout::Unicode) {
    // Unencrypted by default; the layout parameter lets a test pick ANSI or 4 KB pages.
    fixtures::MessageStoreBuilder b({.layout = layout, .encryption = fixtures::Encryption::None});
    const std::uint32_t inbox = b.AddFolder(u"Inbox");
    const std::uint32_t work = b.AddFolder(u"Work", inbox);
    auto add = [&](const char16_t* subject, std::uint32_t folder) {
      fixtures::MessageSpec m;
      m.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, subject), fixtures::Int32Prop(0x0017, 2)};
      b.AddMessage(m, folder);
    };
    add(u"Alpha", inbox);
    add(u"Beta", inbox);
    add(u"Gamma", work);
    fixtures::BuiltStore built = b.Build();
    // Zeroes the pages at the nbtRoot and bbtRoot offsets of the built image. The data blocks stay
    // where they were, so a load can only get those indexes back from the snapshot.
    if (damageIndexes) {
      fixtures::ZeroPage(built, built.nbtRoot.ib);
      fixtures::ZeroPage(built, built.bbtRoot.ib);
    }
    // Extra damage runs after the index damage and before the write, so it edits the in-memory
    // image.
    if (damage) damage(built);
    // Every call writes the same path, so rebuilding with damage replaces the file an earlier scan
    // read.
    const fs::path path = Base() / "items.ost";
    fixtures::WriteImageFile(path, built.image);
    return path;
  }
  // The settings dialog is answered for this one command. A failed ASSERT here leaves only this
  // helper, so callers go on.
  void RunOpen(const RunSettings& settings) {
    SettingsDialogAnswer answer(settings);
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
  }
  // Neither Save nor Load waits for idle, and tests read boxes and files right after the call, so
  // both commands are expected to finish inside OnCommand.
  void Save(const fs::path& path) {
    FileDialogAnswer answer(path);
    m_frame->OnCommand(ID_SAVE_SNAPSHOT);
  }
  void Load(const fs::path& path) {
    FileDialogAnswer answer(path);
    m_frame->OnCommand(ID_LOAD_SNAPSHOT);
  }
  // Clicks the folder as the tree would and reads the grid once the listing is idle. A missing
  // folder fails the expectation and gives no rows.
  std::vector<std::string> ListFolder(const std::string& name) {
    HTREEITEM item = FindTreeItem(*m_frame->GetTree(), name);
    EXPECT_NE(item, nullptr) << name;
    if (item == nullptr) return {};
    SendMessageW(m_frame, WM_TREE_ITEM_CLICKED, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_TRUE(WaitForIdle());
    return RowTexts(*m_frame->GetGrid());
  }
  // The format and encryption that the settings dialog's detection writes
  // for a file; empty where it would ask the user.
  static std::optional<RunSettings> DetectedSettings(const std::string& path) {
    PstClass store;
    if (!store.OpenStoreFile(CString(path)) || store.IsValidHeader() != 1) return std::nullopt;
    const int version = store.DetectFileVersion();
    if (version != 0 && version != 1) return std::nullopt;
    const int encryption = store.GetEncryptionType(version);
    if (encryption > 3) return std::nullopt;
    return RunSettings{.ostPath = path, .fileType = version == 1 ? 2 : 1, .encryption = encryption, .alignment = 0};
  }
  // What the views show: the tree, then the grid of a Deep run or the rows of
  // each folder with messages, in tree order.
  std::vector<std::string> ShownFoldersAndRows() {
    std::vector<std::string> shown = TreeLines(*m_frame);
    if (theApp.m_nRecoveryMode == 3) {
      for (const std::string& row : RowTexts(*m_frame->GetGrid())) shown.push_back(row);
      return shown;
    }
    CXHtmlTree& tree = *m_frame->GetTree();
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextItemInOrder(item)) {
      if (!tree.GetItemBold(item)) continue;
      SendMessageW(m_frame, WM_TREE_ITEM_CLICKED, 0, reinterpret_cast<LPARAM>(item));
      EXPECT_TRUE(WaitForIdle());
      for (const std::string& row : RowTexts(*m_frame->GetGrid())) {
        shown.push_back(tree.GetItemText(item).ToUtf8() + ": " + row);
      }
    }
    return shown;
  }
  std::string Caption() { return m_frame->GetCaptionBar()->GetText().ToUtf8(); }
  // What a failed load leaves: idle, no store, empty views under the start-up caption.
  void ExpectFailedLoadState() {
    EXPECT_EQ(Caption(), kStartUpCaption);
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
    EXPECT_FALSE(m_frame->GetProgressCtrl()->isVisible());
    EXPECT_EQ(m_frame->GetTree()->GetCount(), 0u);
    EXPECT_EQ(m_frame->GetGrid()->GetRowCount(), 0);
  }
};

// The lines a load logs after its first one, for a Standard snapshot.
const std::vector<std::string> kStandardLoadLines = {
    "Opening snapshot file. ", "Reading snapshot file. ", "Getting  OST file settings. ",
    "Detecting  OST file type. ", "OST file open for scanning. ", "loading OST file attributes.",
    "Displaying folder structure in tree.", kLoadCompleted};

// Covers the built store and a sample in Standard (1) and Advanced (2). Each case scans, saves,
// damages the indexes, loads, and expects the settings, node links, block map, tree and rows back.
TEST_F(SnapshotCommandTest, StandardAndAdvancedRunsComeBackWithoutTheIndexes) {
  struct Case {
    int mode;
    bool sample;
    const char* folder;
  };
  for (const Case& c : {Case{1, false, "Inbox"}, Case{2, false, "Work"}, Case{1, true, "first"}, Case{2, true, "second"}}) {
    // The trace label is mode*10+sample; for example, Advanced on the sample shows 21.
    SCOPED_TRACE(c.mode * 10 + c.sample);
    MessageBoxRecorder boxes;
    const std::string ost = c.sample ? SamplePath("pst_to_eml/threeItems.pst") : BuildStore().string();
    RunOpen({.ostPath = ost, .mode = c.mode, .encryption = c.sample ? 1 : 0});
    ASSERT_NE(m_frame->m_pStore, nullptr);
    const std::vector<std::string> tree = TreeLines(*m_frame);
    const std::vector<std::string> rows = ListFolder(c.folder);
    ASSERT_FALSE(rows.empty());
    const std::vector<NodeLinks> links = Links(*m_frame->m_pStore);
    // The block map is recorded beside the node links, so the load must restore both halves of the
    // index state.
    const std::map<std::uint64_t, std::uint64_t> blocks = m_frame->m_pStore->m_blockMap.ToMap();

    const fs::path snapshot = Base() / "run.OSTRECQORDAX";
    // Clearing the boxes leaves only the save's own message to check.
    boxes.Clear();
    Save(snapshot);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaveCompleted});
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
    const std::vector<std::string> saveLines = LogLines(*m_frame);
    // The save writes at least six lines, and its last five are checked counting back from the
    // end.
    ASSERT_GE(saveLines.size(), 6u);
    EXPECT_EQ(saveLines[saveLines.size() - 5], "Saving snapshot for OST file: " + ost);
    EXPECT_EQ(saveLines[saveLines.size() - 4], "Snapshot file : " + snapshot.string() + " is created.");
    EXPECT_EQ(saveLines[saveLines.size() - 3], "Writing OST file information in Snapshot file.");
    EXPECT_EQ(saveLines[saveLines.size() - 2], "Saving snapshot for selected OST file has been completed.");
    // rfind at position 0 is a prefix test: the final line must start with the completed text and
    // four spaces, whatever follows.
    EXPECT_EQ(saveLines.back().rfind(std::string(kSaveCompleted) + "    ", 0), 0u);

    // The builder store's index pages are gone before the load: only the snapshot holds them.
    if (!c.sample) BuildStore(true);
    // Mode 3 and file type 1 are planted so the checks below prove the load put back the
    // snapshot's own mode and type 2.
    theApp.m_nRecoveryMode = 3;
    theApp.m_nFileType = 1;
    boxes.Clear();
    // The load's first line is the one at index before.
    const std::size_t before = LogLines(*m_frame).size();
    Load(snapshot);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kLoadCompleted});
    const std::vector<std::string> lines = LogLines(*m_frame);
    ASSERT_GT(lines.size(), before);
    EXPECT_EQ(lines[before], snapshot.string() + " file is selected to load OST recovery snapshot." +
                                 lines[before].substr(lines[before].size() - 24));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before) + 1, lines.end()),
              kStandardLoadLines);
    EXPECT_EQ(theApp.m_nRecoveryMode, c.mode);
    EXPECT_EQ(theApp.m_nFileType, 2);
    EXPECT_EQ(theApp.m_strOstPath.ToUtf8(), ost);
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
    ASSERT_NE(m_frame->m_pStore, nullptr);
    EXPECT_EQ(Links(*m_frame->m_pStore), links);
    EXPECT_EQ(m_frame->m_pStore->m_blockMap.ToMap(), blocks);
    // The spill file's name depends on the mode: stdTmp.txt for Standard, AdvTmp.txt for Advanced.
    EXPECT_TRUE(fs::exists(TempFolder() / (c.mode == 1 ? "stdTmp.txt" : "AdvTmp.txt")));
    EXPECT_EQ(TreeLines(*m_frame), tree);
    EXPECT_EQ(ListFolder(c.folder), rows);
    // Empties the tree so the next case starts from no items.
    m_frame->GetTree()->DeleteAllItems();
  }
}

// Builds the expected grid by hand instead of through a Deep run. The scan is called directly on a
// fresh store with the running flag raised around it, and rows are added as a Deep listing does,
// skipping summaries that are unreadable or marked as skipped.
TEST_F(SnapshotCommandTest, DeepRunComesBackAsTheSameRows) {
  MessageBoxRecorder boxes;
  const fs::path ost = BuildStore();
  m_frame->ReplaceStore(std::make_unique<PstClass>());
  PstClass* store = m_frame->m_pStore;
  store->m_nFileType = 2;
  ASSERT_TRUE(store->OpenStoreFile(CString(ost.string())));
  theApp.SetProcessRunning(1);
  store->m_deepScanRecords = store->DeepScanForItems(0);
  theApp.SetProcessRunning(0);
  std::vector<std::string> expected;
  {
    CVantrelGridCtrl& grid = *m_frame->GetGrid();
    for (std::size_t i = 0; i < store->m_deepScanRecords.size(); ++i) {
      const DeepScanRecord& r = store->m_deepScanRecords[i];
      const MessageSummary* s = store->ReadSummaryAtOffset(r.heapOffset, r.heapLength);
      if (s == nullptr || IsSkippedDeepItem(*s)) continue;
      // Row numbers count only the rows added, while the data holds the record index i, so a
      // skipped record leaves a gap in the data but not in the numbering.
      grid.AddRow(BuildItemRow(*s, grid.GetRowCount() + 1, i));
    }
    expected = RowTexts(grid);
  }
  ASSERT_GE(expected.size(), 3u);
  // One record reaching past the end of the file, as after the file was cut.
  store->m_deepScanRecords.push_back({fs::file_size(ost) - 10, 200});
  // The count includes the out-of-file record; the load must keep it in the store even though it
  // is not listed.
  const std::size_t savedRecords = store->m_deepScanRecords.size();
  // Save refuses while the tree is empty, as the refusal test shows, so one item is inserted.
  m_frame->GetTree()->InsertItem(CString("run"), 0, 0, TVI_ROOT, TVI_LAST);
  // These app settings are what the save records next to the store's state.
  theApp.m_strOstPath = CString(ost.string());
  theApp.m_nRecoveryMode = 3;
  theApp.m_nFileType = 2;
  theApp.m_nEncryption = 0;

  const fs::path snapshot = Base() / "deep.OSTRECQORDAX";
  Save(snapshot);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaveCompleted});
  boxes.Clear();
  Load(snapshot);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kLoadCompleted});
  EXPECT_EQ(RowTexts(*m_frame->GetGrid()), expected);
  const std::string count = std::to_string(expected.size());
  EXPECT_EQ(m_frame->GetCaptionBar()->GetText().ToUtf8(), "Total items found: [" + count + "]");
  // The Deep tree is the file path plus one Lost & Found node carrying the listed count.
  EXPECT_EQ(TreeLines(*m_frame), (std::vector<std::string>{ost.string(), "  Lost & Found[" + count + "] *"}));
  const std::vector<std::string> lines = LogLines(*m_frame);
  // The out-of-file record is counted in the log instead of being shown.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1 items of the snapshot lie outside the OST file and are not listed."),
            lines.end());
  // The store keeps every saved record, including the unlisted one.
  EXPECT_EQ(m_frame->m_pStore->m_deepScanRecords.size(), savedRecords);
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

// A run comes back on its unchanged file whatever its scan read by rules of
// its own: a header version word the Standard scan does not look at, the 4 KB
// layout that the header's version gives where the setting does not, and an
// ANSI store scanned with the 4 KB setting, which its class ignores.
TEST_F(SnapshotCommandTest, ARunComesBackOnItsUnchangedFile) {
  using fixtures::Layout;
  // One case per scan rule: the store layout, the mode and encryption setting for RunOpen, and an
  // optional version word.
  struct Case {
    const char* name;
    Layout layout;
    int mode;
    int encryption;
    std::optional<std::uint16_t> version;  // written over the header's own
  };
  const Case cases[] = {
      {"Unicode, version 0", Layout::Unicode, 1, 0, 0},
      {"Unicode, version 20", Layout::Unicode, 1, 0, 20},
      {"ANSI, version 0", Layout::Ansi, 1, 0, 0},
      {"4 KB pages, setting 0", Layout::Unicode4K, 1, 0, std::nullopt},
      {"4 KB pages, setting 1", Layout::Unicode4K, 1, 1, std::nullopt},
      {"ANSI, setting 3, Standard", Layout::Ansi, 1, 3, std::nullopt},
      {"ANSI, setting 3, Advanced", Layout::Ansi, 2, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxRecorder boxes;
    const fs::path ost = BuildStore(
        false,
        [&](fixtures::BuiltStore& built) {
          // Writes the version as a little-endian 16-bit value at offset 10 from the store's
          // start, and only when the case gives one.
          if (c.version) PutLe16(built.image.data() + built.storeOffset + 10, *c.version);
        },
        c.layout);
    // File type 1 is used for the ANSI layout and 2 for the others, whatever the header says.
    RunOpen({.ostPath = ost.string(), .mode = c.mode, .fileType = c.layout == Layout::Ansi ? 1 : 2,
             .encryption = c.encryption});
    const std::vector<std::string> tree = TreeLines(*m_frame);
    ASSERT_NE(FindTreeItem(*m_frame->GetTree(), "Work"), nullptr);
    const std::vector<std::string> inbox = ListFolder("Inbox");
    const std::vector<std::string> work = ListFolder("Work");
    // Confirms the scan read the whole builder store (two notes in Inbox, one in Work) before any
    // save.
    ASSERT_EQ(inbox.size(), 2u);
    ASSERT_EQ(work.size(), 1u);

    const fs::path snapshot = Base() / "run.OSTRECQORDAX";
    Save(snapshot);
    boxes.Clear();
    Load(snapshot);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kLoadCompleted});
    EXPECT_EQ(TreeLines(*m_frame), tree);
    EXPECT_EQ(ListFolder("Inbox"), inbox);
    EXPECT_EQ(ListFolder("Work"), work);
    // Empties the tree so the next case's TreeLines starts clean.
    m_frame->GetTree()->DeleteAllItems();
  }
}

// Every sample store, in each mode with the settings the settings dialog's
// detection gives it: a snapshot of the run reloads on the unchanged file
// with the same folders and rows.
TEST_F(SnapshotCommandTest, EverySampleRunComesBackOnItsUnchangedFile) {
  MessageBoxRecorder boxes;
  const fs::path snapshot = Base() / "sample.OSTRECQORDAX";
  // Collects every sample and mode that did not come back, so one failure still lets the rest run
  // and be reported together.
  std::vector<std::string> notBack;
  int runs = 0;
  for (const std::string& ost : testsupport::SampleStores()) {
    const std::optional<RunSettings> detected = DetectedSettings(ost);
    // Every sample must be detectable; otherwise the mode loop would have no settings to use.
    ASSERT_TRUE(detected.has_value()) << ost;
    for (const int mode : {1, 2, 3}) {
      RunSettings settings = *detected;
      settings.mode = mode;
      RunOpen(settings);
      const std::vector<std::string> shown = ShownFoldersAndRows();
      if (shown.empty()) continue;  // nothing found: there is no run to save
      ++runs;
      Save(snapshot);
      boxes.Clear();
      Load(snapshot);
      // A different message box or a different view both count as not coming back.
      if (boxes.Texts() != std::vector<std::string>{kLoadCompleted} || ShownFoldersAndRows() != shown) {
        // Names the run by its path relative to the test-data folder, dropping that prefix and its
        // separator, plus the mode.
        notBack.push_back(ost.substr(std::string(OSTREC_TESTDATA_DIR).size() + 1) + " mode " + std::to_string(mode));
      }
      // Both views are emptied because a Deep run fills only the grid and the others fill the
      // tree.
      m_frame->GetTree()->DeleteAllItems();
      m_frame->GetGrid()->RemoveAll();
    }
  }
  // Records how many runs were saved and loaded, as a property of the test result.
  RecordProperty("runs", runs);
  EXPECT_EQ(notBack, std::vector<std::string>{}) << notBack.size() << " of " << runs << " runs did not come back";
  // Guards against a pass where every sample found nothing and no run was tested.
  EXPECT_GT(runs, 0);
}

// Damage the run read around does not refuse its snapshot: a Standard run over
// a header whose CRCs are broken, an Advanced run over a store without a
// header, a root folder whose heap is gone after the save.
TEST_F(SnapshotCommandTest, DamageTheRunReadAroundStillLoads) {
  // Each case pairs a mode with damage applied to the image before it is written.
  struct Case {
    const char* name;
    int mode;
    std::function<void(fixtures::BuiltStore&)> damage;
  };
  const Case cases[] = {
      {"header CRCs broken", 1,
       [](fixtures::BuiltStore& built) {
         fixtures::BreakHeaderCrc(built, fixtures::HeaderCrc::Partial);
         fixtures::BreakHeaderCrc(built, fixtures::HeaderCrc::Full);
       }},
      {"no header", 2, [](fixtures::BuiltStore& built) { fixtures::FillBytes(built.image, 0, 564, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxRecorder boxes;
    const fs::path ost = BuildStore(false, c.damage);
    RunOpen({.ostPath = ost.string(), .mode = c.mode, .encryption = 0});
    const std::vector<std::string> tree = TreeLines(*m_frame);
    // The scan must still reach the subfolder, or there would be nothing meaningful to compare.
    ASSERT_NE(FindTreeItem(*m_frame->GetTree(), "Work"), nullptr);
    const fs::path snapshot = Base() / "damaged.OSTRECQORDAX";
    Save(snapshot);
    boxes.Clear();
    Load(snapshot);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kLoadCompleted});
    EXPECT_EQ(TreeLines(*m_frame), tree);
    m_frame->GetTree()->DeleteAllItems();
  }

  // The root folder's heap gone after the save: the folders below still read.
  MessageBoxRecorder boxes;
  const fs::path ost = BuildStore();
  RunOpen({.ostPath = ost.string(), .encryption = 0});
  const std::vector<std::string> tree = TreeLines(*m_frame);
  const fs::path snapshot = Base() / "root.OSTRECQORDAX";
  Save(snapshot);
  // Locates the block of node 0x122 in the store that is still open, before the file is rewritten.
  const std::optional<BlockInfo> rootBlock = m_frame->m_pStore->GetNodeDataBlock(0x122);
  ASSERT_TRUE(rootBlock.has_value());
  std::vector<std::uint8_t> image = ReadAll(ost);
  // Keeps the fill below inside the file image.
  ASSERT_LE(rootBlock->offset + rootBlock->size, image.size());
  // Zeroes the block in the file on disk only; the snapshot taken before still holds the indexes
  // that point at it.
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(rootBlock->offset), rootBlock->size, 0);
  WriteAll(ost, image);
  boxes.Clear();
  Load(snapshot);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kLoadCompleted});
  EXPECT_EQ(TreeLines(*m_frame), tree);
}

// Deep records whose offsets no longer start a heap are left out and counted;
// when none does, the file is not the store of the snapshot and the load fails.
TEST_F(SnapshotCommandTest, DeepRecordsThatNoLongerStartAHeapAreLeftOut) {
  MessageBoxRecorder boxes;
  const fs::path ost = BuildStore();
  RunOpen({.ostPath = ost.string(), .mode = 3, .encryption = 0});
  const std::vector<std::string> rows = RowTexts(*m_frame->GetGrid());
  ASSERT_GE(rows.size(), 3u);
  const fs::path snapshot = Base() / "deep.OSTRECQORDAX";
  Save(snapshot);
  const std::vector<std::uint8_t> good = ReadAll(snapshot);
  RecoverySnapshot contents;
  {
    CFile file;
    ASSERT_TRUE(file.Open(snapshot.string(), CFile::modeRead));
    ASSERT_EQ(ReadRecoverySnapshot(file, contents), SnapshotReadResult::Ok);
  }
  // Deep records are the last bytes of the snapshot, 12 bytes each. Example: a 900-byte snapshot
  // with 5 records holds them from byte 840.
  const std::size_t recordsAt = good.size() - 12 * contents.deepRecords.size();
  // The first row's data is the record index it was built from, so it picks a record that was
  // actually listed.
  const std::size_t listed = static_cast<std::size_t>(m_frame->GetGrid()->GetRow(0)->GetData());
  // Moves each chosen record's 8-byte heap offset one byte forward, so it no longer starts a heap;
  // the length is left as it was.
  auto shifted = [&](const std::vector<std::size_t>& which) {
    std::vector<std::uint8_t> bytes = good;
    for (const std::size_t i : which) PutLe64(bytes.data() + recordsAt + 12 * i, contents.deepRecords[i].heapOffset + 1);
    return bytes;
  };

  // One listed record moved off its heap: the others are listed as before.
  WriteAll(snapshot, shifted({listed}));
  boxes.Clear();
  Load(snapshot);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kLoadCompleted});
  EXPECT_EQ(m_frame->GetGrid()->GetRowCount(), static_cast<int>(rows.size()) - 1);
  // The shifted record's index must not appear in any row's data.
  for (int r = 0; r < m_frame->GetGrid()->GetRowCount(); ++r) EXPECT_NE(m_frame->GetGrid()->GetRow(r)->GetData(), listed);
  const std::vector<std::string> lines = LogLines(*m_frame);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "1 items of the snapshot are no longer found in the OST file and are not listed."),
            lines.end());
  // The moved record stays in the store even though the grid leaves it out.
  EXPECT_EQ(m_frame->m_pStore->m_deepScanRecords.size(), contents.deepRecords.size());

  // None left on a heap: every record moved, the file zeroed, the file a short text.
  std::vector<std::size_t> all(contents.deepRecords.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  // The original image is kept so the "every record moved" case pairs a damaged snapshot with the
  // intact file.
  const std::vector<std::uint8_t> image = ReadAll(ost);
  const std::string note = "Not a mail store, just 39 bytes of text";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> snapshot;
    std::vector<std::uint8_t> ost;
  };
  const Case cases[] = {
      {"every record moved", shifted(all), image},
      {"the file zeroed", good, std::vector<std::uint8_t>(image.size(), 0)},
      {"the file a short text", good, std::vector<std::uint8_t>(note.begin(), note.end())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(snapshot, c.snapshot);
    // Both files are rewritten for each case, so no case sees the damage of an earlier one.
    WriteAll(ost, c.ost);
    boxes.Clear();
    Load(snapshot);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kLoadFailed});
    EXPECT_EQ(LogLines(*m_frame).back(), kLoadFailed);
    // Every case must also end with no views, no progress bar and the start-up caption.
    ExpectFailedLoadState();
  }
}

TEST_F(SnapshotCommandTest, WithoutAStoreTheSnapshotIsThePathAndSettingsOnly) {
  MessageBoxRecorder boxes;
  // Save needs a tree item; the store itself stays unset, so only the app settings are written.
  m_frame->GetTree()->InsertItem(CString("run"), 0, 0, TVI_ROOT, TVI_LAST);
  theApp.m_strOstPath = CString("/mail/box.ost");
  theApp.m_nFileType = 1;
  theApp.m_nEncryption = 2;
  theApp.m_bHandleAlignment = 1;
  theApp.m_nRecoveryMode = 2;
  theApp.m_bNonEnglish = 0;
  theApp.SetMailBodyOption(1);
  const fs::path snapshot = Base() / "empty";  // the extension is added
  Save(snapshot);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kSaveCompleted});
  const std::vector<std::uint8_t> bytes = ReadAll(Base() / "empty.OSTRECQORDAX");
  // A 4-byte little-endian length of 13, the 13 path bytes, then six little-endian 32-bit values
  // in this order: file type, encryption, alignment, recovery mode, non-English, mail body, as set
  // above.
  std::vector<std::uint8_t> expected = {13, 0, 0, 0};
  for (char ch : std::string("/mail/box.ost")) expected.push_back(static_cast<std::uint8_t>(ch));
  for (std::uint32_t v : {1u, 2u, 1u, 2u, 0u, 1u}) {
    // Emits the low byte first, matching the little-endian layout.
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  EXPECT_EQ(bytes, expected);
  // The mail body option lives on the shared theApp, so it is put back for later tests.
  theApp.SetMailBodyOption(0);
  // Nothing else beside it: the temporary name is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(Base()), fs::directory_iterator()), 1 + (fs::exists(Base() / "TamrexOSTRecTmpv17") ? 1 : 0));
}

// A name typed without the extension names the file with it, which is
// replaced only when the user says so; "No" brings the dialog back.
TEST_F(SnapshotCommandTest, ANameWithoutTheExtensionAsksBeforeReplacingTheFileWithIt) {
  // A tree item lets Save proceed without a store.
  m_frame->GetTree()->InsertItem(CString("run"), 0, 0, TVI_ROOT, TVI_LAST);
  theApp.m_strOstPath = CString("/mail/box.ost");
  const fs::path existing = Base() / "keep.OSTRECQORDAX";
  const std::vector<std::uint8_t> old = {1, 2, 3};
  WriteAll(existing, old);
  // The question names the file with the extension added, not the name that was typed.
  const std::string question = "keep.OSTRECQORDAX already exists.\nDo you want to replace it?";
  {
    // Every box here is answered No, including the replace question.
    MessageBoxRecorder boxes(IDNO);
    FileDialogAnswers answers({Base() / "keep"});
    m_frame->OnCommand(ID_SAVE_SNAPSHOT);
    // The first request gets "keep" and is refused with No. The second gets an empty answer, so
    // the save stops with the path message.
    EXPECT_EQ(answers.Asked(), 2u);
    ASSERT_EQ(boxes.Texts(),
              (std::vector<std::string>{question, "Please select valid file path to save OST recovery snapshot."}));
    // The replace question must be a Yes/No warning box.
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(ReadAll(existing), old);
  }
  {
    MessageBoxRecorder boxes(IDNO);
    FileDialogAnswers answers({Base() / "keep", Base() / "other"});
    m_frame->OnCommand(ID_SAVE_SNAPSHOT);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{question, kSaveCompleted}));
    EXPECT_EQ(ReadAll(existing), old);
    // 28 bytes of path length and settings plus the 13-byte path, the same size as a snapshot that
    // has only a path and settings.
    EXPECT_EQ(ReadAll(Base() / "other.OSTRECQORDAX").size(), 28u + 13u);
  }
  {
    MessageBoxRecorder boxes;  // answers yes
    FileDialogAnswers answers({Base() / "keep"});
    m_frame->OnCommand(ID_SAVE_SNAPSHOT);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{question, kSaveCompleted}));
    // After Yes, the three old bytes are replaced by a full path-and-settings snapshot.
    EXPECT_EQ(ReadAll(existing).size(), 28u + 13u);
  }
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

TEST_F(SnapshotCommandTest, TheSnapshotFileTakesTheUmask) {
  MessageBoxRecorder boxes;
  m_frame->GetTree()->InsertItem(CString("run"), 0, 0, TVI_ROOT, TVI_LAST);
  const fs::path snapshot = Base() / "mode.OSTRECQORDAX";
  // The results match 0666 masked: 077 leaves 0600, 022 leaves 0644, and 027 leaves 0640.
  for (const auto& [mask, expected] : {std::pair{mode_t{077}, fs::perms{0600}}, std::pair{mode_t{022}, fs::perms{0644}},
                                       std::pair{mode_t{027}, fs::perms{0640}}}) {
    SCOPED_TRACE(mask);
    // umask returns the mask it replaces, which is restored right after the save so later tests
    // keep their own.
    const mode_t previous = umask(mask);
    Save(snapshot);
    umask(previous);
    EXPECT_EQ(fs::status(snapshot).permissions(), expected);
  }
  // The same file is saved three times and each save reports completion, so the mode is checked on
  // a replaced file as well as a new one.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>(3, kSaveCompleted));
}

TEST_F(SnapshotCommandTest, RefusalsAndCancelledDialogs) {
  MessageBoxRecorder boxes;
  // With an empty tree, Save refuses before any dialog.
  Save(Base() / "x.OSTRECQORDAX");  // no tree
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please select OST file to recover data."});
  m_frame->GetTree()->InsertItem(CString("run"), 0, 0, TVI_ROOT, TVI_LAST);
  boxes.Clear();
  // An empty dialog answer on Save gives the path message.
  Save(fs::path());
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please select valid file path to save OST recovery snapshot."});
  boxes.Clear();
  // A cancelled Load shows nothing and leaves the current tree alone.
  Load(fs::path());
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(m_frame->GetTree()->GetCount(), 1u);
  // While the running flag is up, both commands give the same refusal and no file is created.
  theApp.SetProcessRunning(1);
  Load(Base() / "x.OSTRECQORDAX");
  Save(Base() / "x.OSTRECQORDAX");
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please stop the running process to continue the process.",
                                                     "Please stop the running process to continue the process."}));
  theApp.SetProcessRunning(0);
  EXPECT_FALSE(fs::exists(Base() / "x.OSTRECQORDAX"));
  boxes.Clear();
  // A snapshot file that does not exist is refused with its own message and leaves the failed-load
  // state.
  Load(Base() / "missing.OSTRECQORDAX");
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failed to open snapshot file to load recovery snapshot."});
  ExpectFailedLoadState();
}

// A write that fails half-way (a full disk) reports the failure and leaves the
// snapshot that was there before untouched.
TEST_F(SnapshotCommandTest, AFailedWriteKeepsTheOldSnapshot) {
  MessageBoxRecorder boxes;
  // A real store is loaded so the save has more than 100 bytes to write.
  RunOpen({.ostPath = BuildStore().string(), .encryption = 0});
  const fs::path snapshot = Base() / "keep.OSTRECQORDAX";
  WriteAll(snapshot, {1, 2, 3});
  boxes.Clear();
  // A 100-byte file-size limit makes writes beyond it fail. SIGXFSZ is ignored so the process gets
  // a write error instead of being terminated.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Save(snapshot);
  // The limit and the signal handler are restored before any check, so a failing check cannot
  // leave them in place.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failed to save snapshot for OST recovery process."});
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  // The old three bytes remain, so the save must not have written into the target file in place.
  EXPECT_EQ(ReadAll(snapshot), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::distance(fs::directory_iterator(Base()), fs::directory_iterator()), 3);  // store, snapshot, temp folder
}

class HostileSnapshotTest : public SnapshotCommandTest {
 protected:
  // A Standard snapshot of the builder store, and where its fields start.
  void SetUp() override {
    // Saves a Standard snapshot of the builder store and parses it back, so the field lengths come
    // from the real file.
    SnapshotCommandTest::SetUp();
    MessageBoxRecorder boxes;
    m_ost = BuildStore();
    RunOpen({.ostPath = m_ost.string(), .encryption = 0});
    Save(Base() / "good.OSTRECQORDAX");
    m_good = ReadAll(Base() / "good.OSTRECQORDAX");
    CFile file;
    ASSERT_TRUE(file.Open((Base() / "good.OSTRECQORDAX").string(), CFile::modeRead));
    ASSERT_EQ(ReadRecoverySnapshot(file, m_contents), SnapshotReadResult::Ok);
    // The spill path's length word sits 32 bytes after the OST path. Example: a 40-byte path puts
    // it at 76.
    m_spillPathAt = 36 + m_contents.ostPath.size();
    // Nodes start 9 bytes after the spill image ends, with an 8-byte count followed by 52-byte
    // records.
    m_nodesAt = m_contents.spillImageOffset + m_contents.spillImageLength + 9;
    // The pair count follows the last node record.
    m_pairsAt = m_nodesAt + 8 + 52 * m_contents.nodes.size();
  }
  // Always loads through the same file name, and returns only the boxes shown during this load.
  std::vector<std::string> LoadBytes(const std::vector<std::uint8_t>& bytes) {
    MessageBoxRecorder boxes;
    WriteAll(Base() / "bad.OSTRECQORDAX", bytes);
    Load(Base() / "bad.OSTRECQORDAX");
    return boxes.Texts();
  }
  // Copies the bytes up to the spill path, writes the new little-endian length and path, then
  // copies everything after the old path, so later offsets shift by the change in length.
  std::vector<std::uint8_t> WithSpillPath(const std::string& path) const {
    std::vector<std::uint8_t> out(m_good.begin(), m_good.begin() + static_cast<std::ptrdiff_t>(m_spillPathAt));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(path.size() >> (8 * i)));
    out.insert(out.end(), path.begin(), path.end());
    out.insert(out.end(), m_good.begin() + static_cast<std::ptrdiff_t>(m_spillPathAt + 4 + m_contents.spillPath.size()),
               m_good.end());
    return out;
  }
  // Replaces the leading length and OST path and keeps the rest. It takes the bytes by value so
  // calls can be chained with WithMode.
  std::vector<std::uint8_t> WithOstPath(std::vector<std::uint8_t> bytes, const std::string& path) const {
    std::vector<std::uint8_t> out(4);
    PutLe32(out.data(), static_cast<std::uint32_t>(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    out.insert(out.end(), bytes.begin() + 4 + static_cast<std::ptrdiff_t>(m_contents.ostPath.size()), bytes.end());
    return out;
  }
  // The recovery mode is the fourth 32-bit value after the OST path, 12 bytes past its end.
  std::vector<std::uint8_t> WithMode(std::vector<std::uint8_t> bytes, std::uint32_t mode) const {
    PutLe32(bytes.data() + 4 + m_contents.ostPath.size() + 12, mode);
    return bytes;
  }
  // field is a byte offset inside a 52-byte node record. The tests write 8-byte values at 28 for a
  // first child and at 44 for a next sibling.
  void PatchLink(std::vector<std::uint8_t>& bytes, std::size_t node, std::size_t field, std::int64_t value) const {
    PutLe64(bytes.data() + m_nodesAt + 8 + 52 * node + field, static_cast<std::uint64_t>(value));
  }

  fs::path m_ost;
  std::vector<std::uint8_t> m_good;
  RecoverySnapshot m_contents;
  std::size_t m_spillPathAt = 0, m_nodesAt = 0, m_pairsAt = 0;
};

TEST_F(HostileSnapshotTest, CutsHugeCountsAndUnknownTypesEndInTheFailureMessage) {
  // l, s, m and k are the OST path length, the spill path length, the spill image length and the
  // node count of the good snapshot.
  const std::size_t l = m_contents.ostPath.size();
  const std::size_t s = m_contents.spillPath.size();
  const std::size_t m = m_contents.spillImageLength;
  const std::size_t k = m_contents.nodes.size();
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
  // Cut points are the field boundaries from SetUp: an empty file, inside and just after each
  // length or count, after each variable-length part, and one byte short of the whole snapshot.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{4}, 4 + l, 27 + l, 28 + l, 36 + l, 40 + l,
                          40 + l + s, 48 + l + s, 48 + l + s + m, 56 + l + s + m, 57 + l + s + m, 65 + l + s + m,
                          65 + l + s + m + 52 * k, 73 + l + s + m + 52 * k, m_good.size() - 1}) {
    cases.push_back({"cut at " + std::to_string(cut),
                     std::vector<std::uint8_t>(m_good.begin(), m_good.begin() + static_cast<std::ptrdiff_t>(cut))});
  }
  // Patches one little-endian value of width 4 or 8 into a copy of the good snapshot.
  auto patched = [&](const char* name, std::size_t at, std::uint64_t value, int width) {
    std::vector<std::uint8_t> bytes = m_good;
    if (width == 4) {
      PutLe32(bytes.data() + at, static_cast<std::uint32_t>(value));
    } else {
      PutLe64(bytes.data() + at, value);
    }
    cases.push_back({name, bytes});
  };
  // Lengths and counts far beyond the file's size must be rejected instead of being allocated or
  // read.
  patched("path length", 0, 0xFFFFFFFF, 4);
  patched("spill path length", m_spillPathAt, 0xFFFFFFF0, 4);
  patched("spill length", m_spillPathAt + 4 + s, std::uint64_t{1} << 40, 8);
  patched("node count", m_nodesAt, std::uint64_t{1} << 58, 8);
  patched("pair count", m_pairsAt, ~std::uint64_t{0}, 8);
  // File types 7 and 0 lie outside the accepted values.
  patched("file type 7", 4 + l, 7, 4);
  patched("file type 0", 4 + l, 0, 4);

  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadBytes(bytes), std::vector<std::string>{kLoadFailed});
    EXPECT_EQ(LogLines(*m_frame).back(), kLoadFailed);
    // A failed load leaves no store at all, not a partly filled one.
    EXPECT_EQ(m_frame->m_pStore, nullptr);
    ExpectFailedLoadState();
  }
}

TEST_F(HostileSnapshotTest, TheRecordedSpillPathNeverChoosesWhereWeWrite) {
  const fs::path outside = Base() / "outside";
  fs::create_directories(outside);
  WriteAll(outside / "precious.txt", {'k', 'e', 'e', 'p'});
  fs::create_symlink(outside / "precious.txt", outside / "link.txt");
  // A symlink to an existing file, a path that does not exist yet, and a process memory file, each
  // recorded as the spill path.
  for (const fs::path& spill : {outside / "link.txt", outside / "new.txt", fs::path("/proc/self/mem")}) {
    SCOPED_TRACE(spill.string());
    // The load still completes, because the recorded spill path is ignored and never written.
    EXPECT_EQ(LoadBytes(WithSpillPath(spill.string())), std::vector<std::string>{kLoadCompleted});
    EXPECT_EQ(ReadAll(outside / "precious.txt"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    EXPECT_TRUE(fs::is_symlink(outside / "link.txt"));
    // The image went to our own folder under the mode's name.
    const std::vector<std::uint8_t> image(
        m_good.begin() + static_cast<std::ptrdiff_t>(m_contents.spillImageOffset),
        m_good.begin() + static_cast<std::ptrdiff_t>(m_contents.spillImageOffset + m_contents.spillImageLength));
    // The spill image written for this Standard snapshot must equal the bytes stored in the
    // snapshot.
    EXPECT_EQ(ReadAll(TempFolder() / "stdTmp.txt"), image);
    EXPECT_NE(FindTreeItem(*m_frame->GetTree(), "Work"), nullptr);
  }
}

TEST_F(HostileSnapshotTest, NodeLinksThatCycleStillEndTheLoadAndTheListing) {
  // Finds the node index of a folder by name through the loaded store.
  const std::int64_t inbox = [&] {
    for (std::size_t i = 0; i < m_contents.nodes.size(); ++i) {
      if (m_frame->m_pStore->GetFolderName(m_contents.nodes[i].nid) == "Inbox") return static_cast<std::int64_t>(i);
    }
    return std::int64_t{-1};
  }();
  // Index 0 is the placeholder node, so a real folder must come after it.
  ASSERT_GT(inbox, 0);
  const std::int64_t work = [&] {
    for (std::size_t i = 0; i < m_contents.nodes.size(); ++i) {
      if (m_frame->m_pStore->GetFolderName(m_contents.nodes[i].nid) == "Work") return static_cast<std::int64_t>(i);
    }
    return std::int64_t{-1};
  }();
  ASSERT_GT(work, 0);
  std::vector<std::uint8_t> bytes = m_good;
  PatchLink(bytes, 0, 28, 0);                                            // the placeholder its own child
  PatchLink(bytes, 0, 44, 0);                                            // and its own sibling
  PatchLink(bytes, static_cast<std::size_t>(work), 28, inbox);           // Work holds its own parent
  PatchLink(bytes, static_cast<std::size_t>(work), 44, work);            // and is its own sibling
  // Read from the parsed, unpatched contents: Inbox's first child, the message patched later.
  const std::int64_t message = m_contents.nodes[static_cast<std::size_t>(inbox)].firstChild;
  for (const std::uint32_t mode : {1u, 2u}) {
    SCOPED_TRACE(mode);
    // Patches the mode inside the same cyclic bytes, so both Standard and Advanced meet the
    // cycles.
    PutLe32(bytes.data() + 4 + m_contents.ostPath.size() + 12, mode);
    EXPECT_EQ(LoadBytes(bytes), std::vector<std::string>{kLoadCompleted});
    EXPECT_NE(FindTreeItem(*m_frame->GetTree(), "Work"), nullptr);
    // A cycle that was followed without limit would add items without end; 20 bounds a store this
    // small.
    EXPECT_LT(m_frame->GetTree()->GetCount(), 20u);
    MessageBoxRecorder boxes;
    ListFolder("Work");
    // The listing has to finish with the running flag down.
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
  }
  // A message that is its own next sibling is listed a bounded number of times.
  ASSERT_GE(message, 0);
  // Only now does the message become its own next sibling, on top of the folder cycles above.
  PatchLink(bytes, static_cast<std::size_t>(message), 44, message);
  EXPECT_EQ(LoadBytes(bytes), std::vector<std::string>{kLoadCompleted});
  MessageBoxRecorder boxes;
  // The rows can be no more than the snapshot's node count.
  EXPECT_LE(ListFolder("Inbox").size(), m_contents.nodes.size());
}

// Inbox's children relinked so that the chain comes back to a node: the tree
// shows each folder once and counts each message once, the listing gives each
// message one row, in the order of the links.
TEST_F(HostileSnapshotTest, SiblingLinksThatComeBackTakeEachNodeOnce) {
  PstClass& store = *m_frame->m_pStore;
  // Matches a node by folder name or by message subject, so folders and messages come from one
  // search.
  const auto indexOf = [&](const char* folderOrSubject) {
    for (std::size_t i = 0; i < m_contents.nodes.size(); ++i) {
      const std::uint64_t nid = m_contents.nodes[i].nid;
      if (store.GetFolderName(nid) == folderOrSubject || store.ReadItemSummary(nid)->subject == folderOrSubject) {
        return static_cast<std::int64_t>(i);
      }
    }
    return std::int64_t{-1};
  };
  const std::int64_t inbox = indexOf("Inbox"), work = indexOf("Work"), alpha = indexOf("Alpha"),
                     beta = indexOf("Beta");
  ASSERT_GT(inbox, 0);
  ASSERT_GT(work, 0);
  ASSERT_GT(alpha, 0);
  ASSERT_GT(beta, 0);
  const std::string ost = m_ost.string();

  struct Case {
    const char* name;
    std::vector<std::int64_t> chain;  // Inbox's children in link order
    std::int64_t back;                // where the last one links
    std::vector<std::string> tree;
    std::uint64_t inboxCount;
    std::vector<std::string> subjects;
  };
  const Case cases[] = {
      {"folder linked to itself", {work}, work, {ost, "  Inbox", "    Work *"}, 0, {}},
      {"folder and message in a cycle", {work, alpha}, work, {ost, "  Inbox *", "    Work *"}, 1, {"Alpha"}},
      {"message linked to itself", {work, alpha}, alpha, {ost, "  Inbox *", "    Work *"}, 1, {"Alpha"}},
      {"two messages in a cycle", {work, alpha, beta}, alpha, {ost, "  Inbox *", "    Work *"}, 2, {"Alpha", "Beta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = m_good;
    // Sets Inbox's first child to the chain's head, links each node to the next, and points the
    // last back into the chain. Example: "two messages in a cycle" gives
    // Inbox→Work→Alpha→Beta→Alpha.
    PatchLink(bytes, static_cast<std::size_t>(inbox), 28, c.chain.front());
    for (std::size_t i = 0; i + 1 < c.chain.size(); ++i) {
      PatchLink(bytes, static_cast<std::size_t>(c.chain[i]), 44, c.chain[i + 1]);
    }
    PatchLink(bytes, static_cast<std::size_t>(c.chain.back()), 44, c.back);
    EXPECT_EQ(LoadBytes(bytes), std::vector<std::string>{kLoadCompleted});
    EXPECT_EQ(TreeLines(*m_frame), c.tree);
    HTREEITEM inboxItem = FindTreeItem(*m_frame->GetTree(), "Inbox");
    ASSERT_NE(inboxItem, nullptr);
    // Counts are keyed by tree item; an item with no entry counts as 0.
    const auto& counts = m_frame->m_pStore->m_folderMessageCounts;
    const auto counted = counts.find(inboxItem);
    EXPECT_EQ(counted == counts.end() ? 0 : counted->second, c.inboxCount);

    MessageBoxRecorder boxes;
    ListFolder("Inbox");
    std::vector<std::string> subjects;
    CVantrelGridCtrl& grid = *m_frame->GetGrid();
    for (int i = 0; i < grid.GetRowCount(); ++i) {
      subjects.push_back(grid.GetRow(i)->GetValue(kGridColumnSubject).ToUtf8());
    }
    EXPECT_EQ(subjects, c.subjects);
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
  }
}

// A recovery mode outside 1 to 3 restores the index state and builds no tree.
TEST_F(HostileSnapshotTest, AnUnknownRecoveryModeLoadsTheIndexesWithoutATree) {
  std::vector<std::uint8_t> bytes = m_good;
  PutLe32(bytes.data() + 4 + m_contents.ostPath.size() + 12, 9);
  EXPECT_EQ(LoadBytes(bytes), std::vector<std::string>{kLoadCompleted});
  EXPECT_EQ(theApp.m_nRecoveryMode, 9);
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_EQ(m_frame->GetTree()->GetCount(), 0u);
  ASSERT_NE(m_frame->m_pStore, nullptr);
  EXPECT_EQ(m_frame->m_pStore->m_nodes.size(), m_contents.nodes.size());
  EXPECT_EQ(LogLines(*m_frame).back(), kLoadCompleted);
}

// The file the snapshot names is no longer the store it was taken of: the
// load fails instead of showing made-up folders as a completed load.
TEST_F(HostileSnapshotTest, AFileThatIsNoLongerTheRecordedStoreFailsTheLoad) {
  // A store with different encryption and a single folder, which none of the snapshot's nodes
  // describe.
  fixtures::MessageStoreBuilder other({.layout = fixtures::Layout::Unicode, .encryption = fixtures::Encryption::Permute});
  other.AddFolder(u"Elsewhere");
  const fs::path otherStore = Base() / "other.ost";
  fixtures::WriteImageFile(otherStore, other.Build().image);
  const fs::path text = Base() / "note.txt";
  const std::string note = "Not a mail store, just 39 bytes of text";
  // The note's length is checked so the file is surely too short for a store header.
  ASSERT_EQ(note.size(), 39u);
  WriteAll(text, std::vector<std::uint8_t>(note.begin(), note.end()));
  for (const std::uint32_t mode : {1u, 2u}) {
    // A text file, an unrelated store, and a sample store are each named as the snapshot's OST
    // file.
    for (const fs::path& named : {text, otherStore, fs::path(SamplePath("pstsdk/test_unicode.pst"))}) {
      SCOPED_TRACE(std::to_string(mode) + " " + named.string());
      EXPECT_EQ(LoadBytes(WithOstPath(WithMode(m_good, mode), named.string())), std::vector<std::string>{kLoadFailed});
      const std::vector<std::string> lines = LogLines(*m_frame);
      ASSERT_GE(lines.size(), 2u);
      // The failure comes right after the attributes step, so the file opened and was rejected
      // only when checked against the snapshot.
      EXPECT_EQ(lines[lines.size() - 2], "loading OST file attributes.");
      EXPECT_EQ(lines.back(), kLoadFailed);
      // The snapshot's mode is kept even though the load fails.
      EXPECT_EQ(theApp.m_nRecoveryMode, static_cast<int>(mode));
      ExpectFailedLoadState();
    }
  }
  // The store it was taken of still loads.
  EXPECT_EQ(LoadBytes(WithMode(m_good, 2)), std::vector<std::string>{kLoadCompleted});
  EXPECT_NE(FindTreeItem(*m_frame->GetTree(), "Work"), nullptr);
}

// The caption says what the views show after a load: the start-up text over
// the views a failed load emptied, whatever it read before; after a Standard or
// Advanced load the prompt a finished scan leaves, not a Deep load's count.
TEST_F(HostileSnapshotTest, TheCaptionAfterALoadSaysWhatTheViewsShow) {
  MessageBoxRecorder boxes;
  RunOpen({.ostPath = m_ost.string(), .mode = 3, .encryption = 0});
  const int deepRows = m_frame->GetGrid()->GetRowCount();
  ASSERT_GT(deepRows, 0);
  const fs::path deep = Base() / "deep.OSTRECQORDAX";
  Save(deep);
  // The caption a Deep load sets, built from the row count of the live Deep run.
  const std::string deepCaption = "Total items found: [" + std::to_string(deepRows) + "]";
  const fs::path text = Base() / "note.txt";
  // Forty bytes of text, too short for a store.
  WriteAll(text, std::vector<std::uint8_t>(40, 'x'));

  struct Start {
    const char* name;
    std::function<void()> show;
    std::string caption;
  };
  // Two starting states with different captions, so the check shows that any earlier caption is
  // replaced.
  const Start starts[] = {
      {"a folder listed",
       [&] {
         LoadBytes(m_good);
         ListFolder("Inbox");
       },
       "Inbox [2]"},
      {"a Deep load", [&] { Load(deep); }, deepCaption},
  };
  struct Failure {
    const char* name;
    std::function<void()> load;
  };
  const Failure failures[] = {
      {"no snapshot file", [&] { Load(Base() / "missing.OSTRECQORDAX"); }},
      {"no store file", [&] { LoadBytes(WithOstPath(m_good, (Base() / "gone.ost").string())); }},
      {"a text in place of the store", [&] { LoadBytes(WithOstPath(m_good, text.string())); }},
  };
  // Each start is followed by each failure, six runs in all. The start runs again every time
  // because a failure empties the views.
  for (const Start& start : starts) {
    for (const Failure& failure : failures) {
      SCOPED_TRACE(std::string(start.name) + ", then " + failure.name);
      start.show();
      ASSERT_EQ(Caption(), start.caption);
      failure.load();
      ExpectFailedLoadState();
    }
  }

  for (const std::uint32_t mode : {1u, 2u}) {
    SCOPED_TRACE(mode);
    // A Deep caption is put up first, so the next check shows that a Standard or Advanced load
    // replaces it.
    Load(deep);
    ASSERT_EQ(Caption(), deepCaption);
    EXPECT_EQ(LoadBytes(WithMode(m_good, mode)), std::vector<std::string>{kLoadCompleted});
    EXPECT_EQ(Caption(), "Click on folder to see recovered emails.");
  }
}

TEST_F(HostileSnapshotTest, AnOstFileThatIsGoneIsNamedInTheMessage) {
  // Only the store is removed; the snapshot that names it stays as it is.
  fs::remove(m_ost);
  EXPECT_EQ(LoadBytes(m_good), std::vector<std::string>{m_ost.string() + " file not found to load recovery snapshot."});
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  // This refusal keeps the store from the setup run, although the tree stays empty.
  EXPECT_NE(m_frame->m_pStore, nullptr);
  EXPECT_EQ(m_frame->GetTree()->GetCount(), 0u);
}

}  // namespace
