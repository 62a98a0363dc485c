// The item grid: row ids given at addition, numbering, the filter bar, and
// the click or key that asks the main window for a preview.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeySequence>
#include <QTest>
#include <cstdlib>
#include <string>
#include <thread>

#include "AppTestSupport.h"
#include "app/AppMessages.h"
#include "app/controls/GridFilterHeader.h"
#include "app/controls/VantrelGridCtrl.h"

namespace {

// The main window is replaced by a recorder, so messages the grid sends to theApp.m_hMainWnd can
// be inspected. The grid is sized and shown so that rows have real geometry for clicks and paging.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theApp.m_hMainWnd = &m_mainWindow;
    m_grid = std::make_unique<CVantrelGridCtrl>();
    m_grid->resize(900, 500);
    m_grid->show();
  }
  void TearDown() override { theApp.m_hMainWnd = nullptr; }

  // Adds a row the way the row adders build it.
  int Add(const char* from, const char* subject, bool attachment = false, DWORD_PTR data = 0) {
    CGridRow row = m_grid->CreateRow(m_grid->GetColumnCount());
    CString number;
    number.Format("%lld", static_cast<long long>(m_grid->GetRowCount()) + 1);
    row.SetValue(kGridColumnNumber, number);
    row.SetImage(kGridColumnNumber, kGridImageNormalImportance);
    row.SetValue(kGridColumnItemType, CString("Email"));
    row.SetImage(kGridColumnItemType, 38);
    if (attachment) {
      row.SetValue(kGridColumnAttachment, CString("Yes"));
      row.SetImage(kGridColumnAttachment, kGridImageAttachment);
    }
    row.SetValue(kGridColumnFrom, CString(from));
    row.SetValue(kGridColumnSubject, CString(subject));
    row.SetValue(kGridColumnDate, CString("2018-05-21 T 15:04:05"));
    row.SetData(data);
    return m_grid->AddRow(std::move(row));
  }

  // This returns the centre of the Subject cell at a visual position, which under a filter differs
  // from the row's id.
  QPoint RowPoint(int visualRow) {
    QTableView* view = m_grid->GetTableView();
    return view->visualRect(view->model()->index(visualRow, kGridColumnSubject)).center();
  }

  MessageRecorder m_mainWindow;
  std::unique_ptr<CVantrelGridCtrl> m_grid;
};

TEST_F(GridTest, ColumnsAreTheSixOfTheItemList) {
  const char* titles[] = {"S.No.", "Item Type", "Attachment", "From", "Subject", "Date/Time"};
  const int widths[] = {20, 20, 20, 150, 200, 200};
  QHeaderView* header = m_grid->GetTableView()->horizontalHeader();
  ASSERT_EQ(m_grid->GetColumnCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m_grid->GetColumnName(i).ToUtf8(), titles[i]);
    EXPECT_EQ(header->sectionSize(i), widths[i]) << i;
    // The first three columns are fixed in width, and the rest can be resized.
    EXPECT_EQ(header->sectionResizeMode(i), i < 3 ? QHeaderView::Fixed : QHeaderView::Interactive) << i;
  }
  for (int column : {kGridColumnFrom, kGridColumnSubject, kGridColumnDate}) {
    ASSERT_NE(m_grid->GetFilterHeader()->FilterEdit(column), nullptr);
    EXPECT_EQ(m_grid->GetFilterHeader()->FilterEdit(column)->placeholderText(), "<Filter>");
  }
  // Only From, Subject and Date have filter edits.
  EXPECT_EQ(m_grid->GetFilterHeader()->FilterEdit(kGridColumnNumber), nullptr);
  EXPECT_EQ(m_grid->GetFilterHeader()->ClearButton()->toolTip(), "Clear All Filters");
}

TEST_F(GridTest, RowIdsAreTheRowCountBeforeAndStartAgainAfterRemoveAll) {
  EXPECT_EQ(Add("a", "first", false, 70), 0);
  EXPECT_EQ(Add("b", "second", true, 71), 1);
  const auto first = m_grid->FindRowByID(0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->GetValue(kGridColumnNumber).ToUtf8(), "1");
  EXPECT_EQ(first->GetData(), 70u);
  EXPECT_EQ(first->GetValue(kGridColumnAttachment).ToUtf8(), "");
  EXPECT_EQ(first->GetImage(kGridColumnAttachment), -1);
  EXPECT_EQ(m_grid->FindRowByID(1)->GetImage(kGridColumnAttachment), kGridImageAttachment);
  // An id that was never given returns no row rather than failing.
  EXPECT_FALSE(m_grid->FindRowByID(2).has_value());

  // After RemoveAll, ids start again at 0.
  m_grid->RemoveAll();
  EXPECT_EQ(m_grid->GetRowCount(), 0);
  EXPECT_EQ(Add("c", "again"), 0);
  EXPECT_EQ(m_grid->FindRowByID(0)->GetValue(kGridColumnNumber).ToUtf8(), "1");
}

TEST_F(GridTest, AFilteredGridStillClicksRowsByTheirIds) {
  Add("alice@example.com", "Quarterly report");
  Add("bob@example.com", "Lunch");
  Add("carol@example.com", "report draft");
  Add("dave@example.com", "Holiday");
  // Filters match substrings ignoring case. "REPORT" keeps ids 0 and 2, so visual row 1 is id 2.
  m_grid->SetColumnFilter(kGridColumnSubject, CString("REPORT"));
  ASSERT_EQ(m_grid->GetVisibleRowCount(), 2);
  EXPECT_EQ(m_grid->GetVisibleRowId(0), 0);
  EXPECT_EQ(m_grid->GetVisibleRowId(1), 2);

  QTest::mouseClick(m_grid->GetTableView()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  const auto clicks = m_mainWindow.Of(WM_GRID_ITEM_CLICKED);
  ASSERT_EQ(clicks.size(), 1u);
  // The click sends the row's id in wParam, not its visual position, and 0 in lParam.
  EXPECT_EQ(clicks[0].wParam, 2u);
  EXPECT_EQ(clicks[0].lParam, 0);
  EXPECT_EQ(m_grid->GetCurSelId(), 2);

  m_grid->ClearAllFilters();
  EXPECT_EQ(m_grid->GetVisibleRowCount(), 4);
  EXPECT_TRUE(m_grid->GetFilterHeader()->FilterEdit(kGridColumnSubject)->text().isEmpty());
}

TEST_F(GridTest, FiltersOnSeveralColumnsAllApply) {
  Add("alice@example.com", "report");
  Add("bob@example.com", "report");
  // Filters on several columns combine, so only rows matching every filter stay visible.
  m_grid->SetColumnFilter(kGridColumnSubject, CString("rep"));
  m_grid->SetColumnFilter(kGridColumnFrom, CString("BOB"));
  ASSERT_EQ(m_grid->GetVisibleRowCount(), 1);
  EXPECT_EQ(m_grid->GetVisibleRowId(0), 1);
}

TEST_F(GridTest, ClicksOutsideTheRowsSendNothingAndARepeatedClickSendsAgain) {
  Add("a", "one");
  Add("b", "two");
  QTableView* view = m_grid->GetTableView();
  // A click below the last of two rows in the 500-pixel view, or a click on the header, reaches no
  // row and sends nothing.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, view->viewport()->height() - 5));
  QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
  EXPECT_TRUE(m_mainWindow.Of(WM_GRID_ITEM_CLICKED).empty());

  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  // A second click on the same row is not suppressed and sends its id again.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  const auto clicks = m_mainWindow.Of(WM_GRID_ITEM_CLICKED);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].wParam, 0u);
  EXPECT_EQ(clicks[1].wParam, 0u);
}

// A key that moves the highlight asks for the row it reaches, as a click on
// that row would; a key that leaves the highlight where it was asks nothing.
// Home and End, with or without Ctrl, go to the first and last row; Ctrl+End
// on the last row, which would take the highlight off, leaves it.
TEST_F(GridTest, AKeyThatMovesTheHighlightAsksForThePreviewOfItsRow) {
  // Sixty rows give PageDown and PageUp room to move more than one row.
  for (int i = 0; i < 60; ++i) Add("a", "row");
  QTableView* view = m_grid->GetTableView();
  // Both sentinels are negative, so neither can be confused with a row id.
  constexpr int kStays = -1;
  constexpr int kAPageAway = -2;  // wherever the view's height puts it
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int from;
    int reached;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Case cases[] = {
      {Qt::Key_Down, none, 0, 1},
      {Qt::Key_Up, none, 2, 1},
      {Qt::Key_Home, Qt::ControlModifier, 5, 0},
      {Qt::Key_End, Qt::ControlModifier, 0, 59},
      {Qt::Key_PageDown, none, 0, kAPageAway},
      {Qt::Key_PageUp, none, 59, kAPageAway},
      {Qt::Key_Up, none, 0, kStays},
      {Qt::Key_Down, none, 59, kStays},
      {Qt::Key_Home, Qt::ControlModifier, 0, kStays},
      {Qt::Key_End, Qt::ControlModifier, 59, kStays},
      {Qt::Key_Home, none, 3, 0},
      {Qt::Key_End, none, 3, 59},
      {Qt::Key_Home, none, 0, kStays},
      {Qt::Key_Right, none, 3, kStays},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString() + " from " + std::to_string(c.from));
    // Each case starts with the highlight on the shown row and an empty recorder, so only the
    // key's own message is counted.
    m_grid->SetShownRowId(c.from);
    m_grid->SelectShownRow();
    m_mainWindow.Clear();
    QTest::keyClick(view, c.key, c.modifiers);
    const auto asked = m_mainWindow.Of(WM_GRID_ITEM_CLICKED);
    if (c.reached == kStays) {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(m_grid->GetCurSelId(), c.from);
      continue;
    }
    EXPECT_EQ(asked.size(), 1u);
    // This skips indexing an empty list after the size check above has already failed.
    if (asked.empty()) continue;
    EXPECT_EQ(static_cast<int>(asked[0].wParam), m_grid->GetCurSelId());
    EXPECT_EQ(asked[0].lParam, 0);
    if (c.reached == kAPageAway) {
      EXPECT_GT(std::abs(m_grid->GetCurSelId() - c.from), 1);
    } else {
      EXPECT_EQ(m_grid->GetCurSelId(), c.reached);
    }
  }

  // Through a filter the key asks for the id the row got, not its position.
  m_grid->SetColumnFilter(kGridColumnSubject, CString("zzz"));
  Add("b", "zzz one");
  Add("c", "zzz two");
  ASSERT_EQ(m_grid->GetVisibleRowCount(), 2);
  // SetCurSel takes an id and returns whether that row could be highlighted.
  ASSERT_TRUE(m_grid->SetCurSel(60));
  m_mainWindow.Clear();
  QTest::keyClick(view, Qt::Key_Down);
  const auto asked = m_mainWindow.Of(WM_GRID_ITEM_CLICKED);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].wParam, 61u);
}

// Dragging over the rows with the button held does not move the highlight
// off the row the press asked for: only a click or a key previews a row.
TEST_F(GridTest, ADragKeepsTheHighlightOnThePressedRow) {
  for (int i = 0; i < 5; ++i) Add("a", "row");
  QWidget* viewport = m_grid->GetTableView()->viewport();
  // The press asks for row 0. Moving over rows 1 and 3 and releasing there adds no further
  // requests.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  QTest::mouseMove(viewport, RowPoint(1));
  QTest::mouseMove(viewport, RowPoint(3));
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(3));
  const auto asked = m_mainWindow.Of(WM_GRID_ITEM_CLICKED);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].wParam, 0u);
  EXPECT_EQ(m_grid->GetCurSelId(), 0);
}

TEST_F(GridTest, TheShownRowIsSelectedAgainUntilTheRowsAreRemoved) {
  Add("a", "one");
  Add("b", "two");
  Add("c", "three");
  m_grid->SetCurSel(2);
  m_grid->SelectShownRow();
  // Before any row is marked as shown, SelectShownRow clears the highlight to -1 instead of
  // keeping the current one.
  EXPECT_EQ(m_grid->GetCurSelId(), -1);  // none shown yet

  m_grid->SetShownRowId(1);
  m_grid->SetCurSel(2);
  m_grid->SelectShownRow();
  EXPECT_EQ(m_grid->GetCurSelId(), 1);

  // Hidden by the filter, the shown row cannot be highlighted; no other row is.
  m_grid->SetColumnFilter(kGridColumnSubject, CString("three"));
  m_grid->SetCurSel(2);
  m_grid->SelectShownRow();
  // When the filter hides the shown row, the highlight is cleared rather than left on another row.
  EXPECT_EQ(m_grid->GetCurSelId(), -1);
  m_grid->ClearAllFilters();

  // New rows take the old ids: the mark does not carry over to them.
  m_grid->RemoveAll();
  Add("d", "four");
  Add("e", "five");
  m_grid->SetCurSel(0);
  // RemoveAll also drops the shown mark, so id 0 of the new rows is not highlighted.
  m_grid->SelectShownRow();
  EXPECT_EQ(m_grid->GetCurSelId(), -1);
}

TEST_F(GridTest, AWorkerAddsRowsThroughTheUiThread) {
  std::atomic<bool> done{false};
  std::vector<int> ids;
  // AddRow is called from a non-UI thread and must still return ids 0 to 39 in order. The ids
  // vector is written only by the worker and read after join.
  std::thread worker([&] {
    for (int i = 0; i < 40; ++i) {
      CGridRow row = m_grid->CreateRow(m_grid->GetColumnCount());
      row.SetValue(kGridColumnSubject, CString("from a worker"));
      row.SetData(static_cast<DWORD_PTR>(100 + i));
      ids.push_back(m_grid->AddRow(std::move(row)));
    }
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  ASSERT_EQ(ids.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(ids[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(m_grid->FindRowByID(39)->GetData(), 139u);
}

}  // namespace
