// A list in report view: rows of texts under columns, appended at the end and
// removed all together. The log list and the viewer's Name/Value list are such
// lists; the message search's result list adds images per cell and a data word
// per row. Every operation runs on the UI thread.
#pragma once

#include <QTreeWidget>

#include "app/controls/TreeTypes.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CImageList;
class QPixmap;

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

  // The small images of the cells; the list does not own them.
  void SetImageList(const CImageList* images);
  // A cell's image by index in the image list; -1 shows none.
  BOOL SetItemImage(int item, int column, int image);
  // -1 when the cell has no image.
  int GetItemImage(int item, int column);
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item);
  // A picture in a column's header.
  void SetHeaderImage(int column, const QPixmap& image);

 private:
  const CImageList* m_pImageList = nullptr;
};
