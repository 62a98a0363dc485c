// The item grid: six columns, row and header images, a filter bar over the
// text columns, rows identified by the id they got when they were added. A
// left click on a row, or a key that moves the highlight to a row, asks the
// main window to preview it. Workers add rows through the UI thread.
#pragma once

#include <QTableView>
#include <QWidget>
#include <optional>

#include "app/controls/GridRow.h"
#include "app/controls/ImageList.h"

class CGridModel;
class CGridFilterModel;
class CGridFilterHeader;
class CVantrelGridCtrl;

// Column indexes of the grid.
constexpr int kGridColumnNumber = 0;
constexpr int kGridColumnItemType = 1;
constexpr int kGridColumnAttachment = 2;
constexpr int kGridColumnFrom = 3;
constexpr int kGridColumnSubject = 4;
constexpr int kGridColumnDate = 5;
constexpr int kGridColumnCount = 6;

// Row images the row adders use.
constexpr int kGridImageHighImportance = 53;
constexpr int kGridImageNormalImportance = 54;
constexpr int kGridImageAttachment = 56;
constexpr int kGridImageOtherImportance = 58;

// The table the grid shows; its left clicks and keys go to the grid.
class CGridTableView : public QTableView {
  Q_OBJECT

 public:
  CGridTableView(CVantrelGridCtrl* grid, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  CVantrelGridCtrl* m_pGrid;
};

class CVantrelGridCtrl : public QWidget {
  Q_OBJECT

 public:
  explicit CVantrelGridCtrl(QWidget* parent = nullptr);
  ~CVantrelGridCtrl() override;

  // ---- what the row adders use ----
  int GetColumnCount() const { return kGridColumnCount; }
  CGridRow CreateRow(int cells) const { return CGridRow(cells); }
  // Appends the row; returns the id it got (the number of rows before it).
  int AddRow(CGridRow row, bool redraw = true);
  int GetRowCount();
  void RemoveAll();
  void AdjustLayout();
  void Invalidate();

  // ---- what the preview and the report use ----
  std::optional<CGridRow> FindRowByID(int id);
  // The row at an addition position (0 .. GetRowCount() - 1).
  std::optional<CGridRow> GetRow(int position);
  CString GetColumnName(int column) const;
  // Selects the row with this id; false when there is none.
  bool SetCurSel(int id);
  int GetCurSelId();
  // The row whose item the preview shows, -1 for none; RemoveAll forgets it.
  void SetShownRowId(int id);
  // Selects the shown row; without one, or when the filter hides it, no row
  // stays selected.
  void SelectShownRow();

  // ---- the filter bar ----
  void SetColumnFilter(int column, const CString& text);
  void ClearAllFilters();
  int GetVisibleRowCount();
  // Id of the row shown at a visible position, -1 when there is none.
  int GetVisibleRowId(int visualRow);
  // Row id under a point of the table's viewport; -1 when there is no row.
  int HitTestRowId(const QPoint& viewportPoint);

  QTableView* GetTableView() const { return m_pView; }
  CGridFilterHeader* GetFilterHeader() const { return m_pHeader; }
  const CImageList& GetRowImages() const { return m_rowImages; }

  // The click on the table's viewport, after the view's own handling.
  void OnLButtonDown(const QPoint& viewportPoint);
  // A key, after the view's own handling moved the highlight (or not) from
  // the row with id `highlightedBefore`.
  void OnKeyDown(int highlightedBefore);

 private:
  int OnCreate();
  // Highlights the row and asks the main window to preview it.
  void RequestPreview(int id);

  CGridModel* m_pModel = nullptr;
  CGridFilterModel* m_pFilter = nullptr;
  CGridFilterHeader* m_pHeader = nullptr;
  CGridTableView* m_pView = nullptr;
  CImageList m_rowImages{QSize(16, 16)};
  CImageList m_headerImages{QSize(12, 13)};
  int m_nShownRowId = -1;  // UI thread only
};
