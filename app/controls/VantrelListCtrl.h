// A list in report view: rows of texts under columns, appended at the end and
// removed all together. The log list and the viewer's Name/Value list are such
// lists. Every operation runs on the UI thread.
#pragma once

#include <QTreeWidget>

#include "platform/CString.h"
#include "platform/Types.h"

class CVantrelListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CVantrelListCtrl(QWidget* parent = nullptr);

  // Adds a column; returns its index.
  int InsertColumn(int column, const CString& title, int width);
  void SetHeaderVisible(bool visible);
  void SetGridLines(bool on);

  // Inserts a row at `index` (clamped to the end) with `text` in the first
  // column; returns its position.
  int InsertItem(int index, const CString& text);
  BOOL SetItemText(int item, int column, const CString& text);
  CString GetItemText(int item, int column);
  int GetItemCount();
  BOOL DeleteAllItems();
  // Scrolls the list so that the row is entirely visible; FALSE when there is none.
  BOOL EnsureVisible(int item);
};
