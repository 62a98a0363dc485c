// The Deep scan thread through Open: heaps carved from a file become grid
// rows whose data words index the store's record list; the tree gets only the
// store's root and "Lost & Found[N]"; refusals, an empty scan, Stop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RecoveryTestSupport.h"
#include "app/CaptionBar.h"
#include "app/ScanThreads.h"
#include "app/controls/ProgressCtrl.h"
#include "store/PstClass.h"
#include "tests/fixtures/HeapBuilder.h"
#include "tests/fixtures/ImageFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kCompleted[] = "Scanning process completed for selected OST file.";

struct HeapText {
  const char* subject;
  const char* messageClass;
};

// One property context per entry, each on its own 512-byte boundary behind
// 512 zero bytes, as plain (unencoded) bytes.
std::vector<std::uint8_t> HeapFile(const std::vector<HeapText>& heaps) {
  std::vector<std::uint8_t> file(512, 0);
  for (const HeapText& heap : heaps) {
    fixtures::PropertyContextBuilder pc;
    if (*heap.subject != 0) pc.AddString(0x0037, std::u16string(heap.subject, heap.subject + strlen(heap.subject)));
    if (*heap.messageClass != 0) {
      pc.AddString(0x001A, std::u16string(heap.messageClass, heap.messageClass + strlen(heap.messageClass)));
    }
    if (*heap.subject == 0 && *heap.messageClass == 0) pc.AddInline(0x0E07, 0x0003, 1);  // message flags only
    const fixtures::Bytes bytes = pc.Build();
    file.insert(file.end(), bytes.begin(), bytes.end());
    file.resize((file.size() + 511) / 512 * 512 + 512, 0);
  }
  return file;
}

class DeepScanThreadTest : public RecoveryRunTest {
 protected:
  std::string WriteFile(const std::vector<std::uint8_t>& bytes) {
    const fs::path path = fs::path(m_tempBase.path().toStdString()) / "carved.ost";
    fixtures::WriteImageFile(path, bytes);
    return path.string();
  }
  void RunDeep(const std::string& path) { RunOpen({.ostPath = path, .mode = 3, .encryption = 0}); }
};

TEST_F(DeepScanThreadTest, FiveHeapsGiveThreeRowsIndexingTheirRecords) {
  MessageBoxRecorder boxes;
  const std::string path = WriteFile(HeapFile({{"First", "IPM.Note"},
                                                {"", ""},
                                                {"Only a subject", ""},
                                                {"Messages", "IPM.Note"},
                                                {"MESSAGES", "IPM.Contact"}}));
  RunDeep(path);

  EXPECT_EQ(StepLines(), (std::vector<std::string>{"OST file recovery starts in Deep mode.",
                                                   "Checking OST file integrity....",
                                                   "Displaying folder structure in tree control....", kCompleted}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCompleted});
  PstClass* store = m_frame->m_pStore;
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->m_deepScanRecords.size(), 5u);

  CVantrelGridCtrl& grid = *m_frame->GetGrid();
  ASSERT_EQ(grid.GetRowCount(), 3);
  struct Row {
    const char* number;
    const char* type;
    int typeImage;
    const char* subject;
    DWORD_PTR data;
  };
  const Row expected[] = {{"1", "Email", 38, "First", 0},
                          {"2", "Email", 38, "Only a subject", 2},
                          {"3", "Contact", 10, "MESSAGES", 4}};
  for (int i = 0; i < 3; ++i) {
    const CGridRow row = *grid.GetRow(i);
    EXPECT_EQ(row.GetValue(kGridColumnNumber).ToUtf8(), expected[i].number);
    EXPECT_EQ(row.GetValue(kGridColumnItemType).ToUtf8(), expected[i].type);
    EXPECT_EQ(row.GetImage(kGridColumnItemType), expected[i].typeImage);
    EXPECT_TRUE(row.GetValue(kGridColumnAttachment).IsEmpty());
    EXPECT_EQ(row.GetValue(kGridColumnSubject).ToUtf8(), expected[i].subject);
    EXPECT_EQ(row.GetData(), expected[i].data);
  }
  EXPECT_EQ(m_frame->GetCaptionBar()->GetText().ToUtf8(), "Total email items found: [3]");
  EXPECT_EQ(TreeLines(*m_frame), (std::vector<std::string>{path, "  Lost & Found[3] *"}));
  CXHtmlTree& tree = *m_frame->GetTree();
  EXPECT_EQ(tree.GetItemData(tree.GetChildItem(tree.GetRootItem())),
            reinterpret_cast<DWORD_PTR>(&store->m_deepScanRecords));
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_FALSE(m_frame->IsProgressTimerRunning());
  EXPECT_FALSE(m_frame->GetProgressCtrl()->isVisible());
}

TEST_F(DeepScanThreadTest, ARealStoreListsEveryMessageItsIndexesList) {
  MessageBoxRecorder boxes;
  const std::string path = SamplePath("pst_to_eml/threeItems.pst");
  RunOpen({.ostPath = path, .mode = 3, .encryption = 1});
  CVantrelGridCtrl& grid = *m_frame->GetGrid();
  ASSERT_EQ(grid.GetRowCount(), 4);
  PstClass* store = m_frame->m_pStore;
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < grid.GetRowCount(); ++i) {
    const DWORD_PTR data = grid.GetRow(i)->GetData();
    ASSERT_LT(data, store->m_deepScanRecords.size());
    const DeepScanRecord& record = store->m_deepScanRecords[data];
    // The row's heap reads again through its offset.
    const MessageSummary* summary = store->ReadSummaryAtOffset(record.heapOffset, record.heapLength);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->subject.ToUtf8(), grid.GetRow(i)->GetValue(kGridColumnSubject).ToUtf8());
  }
  EXPECT_EQ(TreeLines(*m_frame), (std::vector<std::string>{path, "  Lost & Found[4] *"}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCompleted});
}

TEST_F(DeepScanThreadTest, NothingFoundCompletesWithAnEmptyTree) {
  MessageBoxRecorder boxes;
  RunDeep(WriteFile(std::vector<std::uint8_t>(8192, 0)));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCompleted});
  EXPECT_EQ(m_frame->GetGrid()->GetRowCount(), 0);
  EXPECT_TRUE(TreeLines(*m_frame).empty());
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

TEST_F(DeepScanThreadTest, AFileThatCannotBeOpenedAbortsAndLeavesTheApplicationIdle) {
  MessageBoxRecorder boxes;
  const fs::path folder = fs::path(m_tempBase.path().toStdString()) / "not-a-file.ost";
  fs::create_directory(folder);
  RunDeep(folder.string());
  const char kAborted[] =
      "Scanning process aborted for selected OST file, select another recovery mode or change the OST file type.";
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kAborted});
  EXPECT_EQ(LogLines(*m_frame).back(), kAborted);
  EXPECT_EQ(m_frame->m_pStore, nullptr);
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_FALSE(m_frame->IsProgressTimerRunning());
  EXPECT_FALSE(m_frame->GetProgressCtrl()->isVisible());
}

TEST_F(DeepScanThreadTest, StopBeforeTheListingAddsNoRowAndTheLogSaysSo) {
  MessageBoxRecorder boxes;
  // Run on this thread with the flag already cleared, as after a Stop during
  // the byte scan.
  m_frame->m_strRunOstPath = CString(WriteFile(HeapFile({{"First", "IPM.Note"}, {"Second", "IPM.Note"}})));
  m_frame->ReplaceStore(std::make_unique<PstClass>());
  theApp.SetProcessRunning(0);
  EXPECT_EQ(DeepScanThreadProc(m_frame), 1u);
  EXPECT_EQ(m_frame->GetGrid()->GetRowCount(), 0);
  EXPECT_TRUE(TreeLines(*m_frame).empty());
  const std::vector<std::string> lines = LogLines(*m_frame);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Scanning process stopped by the user: nothing was listed.");
  EXPECT_EQ(lines.back(), kCompleted);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCompleted});
}

TEST(StoppedScanLogLineTest, SaysWhatWasListed) {
  EXPECT_EQ(StoppedScanLogLine(0, 0).ToUtf8(), "Scanning process stopped by the user: nothing was listed.");
  EXPECT_EQ(StoppedScanLogLine(0, 7).ToUtf8(), "Scanning process stopped by the user: 7 items listed so far.");
  EXPECT_EQ(StoppedScanLogLine(4, 7).ToUtf8(),
            "Scanning process stopped by the user: 4 folders and 7 items listed so far.");
}

}  // namespace
