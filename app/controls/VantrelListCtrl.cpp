#include "app/controls/VantrelListCtrl.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>

namespace {
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kItemDataRole = Qt::UserRole + 2;
constexpr int kNoImage = -1;
}  // namespace

#include "app/QtString.h"
#include "app/UiThread.h"
#include "app/controls/ImageList.h"

CVantrelListCtrl::CVantrelListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(0);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
}

int CVantrelListCtrl::InsertColumn(int column, const CString& title, int width) {
  return RunOnUiThread(this, [&]() -> int {
    const int count = columnCount();
    const int at = column < 0 || column > count ? count : column;
    QStringList titles;
    for (int i = 0; i < count; ++i) titles << headerItem()->text(i);
    titles.insert(at, ToQString(title));
    setColumnCount(count + 1);
    setHeaderLabels(titles);
    header()->resizeSection(at, width);
    return at;
  });
}

void CVantrelListCtrl::SetHeaderVisible(bool visible) {
  RunOnUiThread(this, [&] { setHeaderHidden(!visible); });
}

void CVantrelListCtrl::SetGridLines(bool on) {
  RunOnUiThread(this, [&] {
    setStyleSheet(on ? QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(midlight);"
                                      " border-right: 1px solid palette(midlight); }")
                     : QString());
  });
}

int CVantrelListCtrl::InsertItem(int index, const CString& text) {
  return RunOnUiThread(this, [&]() -> int {
    const int count = topLevelItemCount();
    const int at = index < 0 || index > count ? count : index;
    auto* item = new QTreeWidgetItem();
    item->setText(0, ToQString(text));
    insertTopLevelItem(at, item);
    return at;
  });
}

BOOL CVantrelListCtrl::SetItemText(int item, int column, const CString& text) {
  return RunOnUiThread(this, [&]() -> BOOL {
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr || column < 0 || column >= columnCount()) return FALSE;
    row->setText(column, ToQString(text));
    return TRUE;
  });
}

CString CVantrelListCtrl::GetItemText(int item, int column) {
  return RunOnUiThread(this, [&]() -> CString {
    QTreeWidgetItem* row = topLevelItem(item);
    return row ? FromQString(row->text(column)) : CString();
  });
}

int CVantrelListCtrl::GetItemCount() {
  return RunOnUiThread(this, [&] { return topLevelItemCount(); });
}

BOOL CVantrelListCtrl::DeleteAllItems() {
  return RunOnUiThread(this, [&]() -> BOOL {
    clear();
    return TRUE;
  });
}

void CVantrelListCtrl::SetImageList(const CImageList* images) {
  RunOnUiThread(this, [&] {
    m_pImageList = images;
    if (images != nullptr) setIconSize(images->GetImageSize());
  });
}

BOOL CVantrelListCtrl::SetItemImage(int item, int column, int image) {
  return RunOnUiThread(this, [&]() -> BOOL {
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr || column < 0 || column >= columnCount()) return FALSE;
    row->setData(column, kImageRole, image);
    const bool shown = m_pImageList != nullptr && m_pImageList->IsValidIndex(image);
    row->setIcon(column, shown ? m_pImageList->GetIcon(image) : QIcon());
    return TRUE;
  });
}

int CVantrelListCtrl::GetItemImage(int item, int column) {
  return RunOnUiThread(this, [&]() -> int {
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr) return kNoImage;
    const QVariant image = row->data(column, kImageRole);
    return image.isValid() ? image.toInt() : kNoImage;
  });
}

BOOL CVantrelListCtrl::SetItemData(int item, DWORD_PTR data) {
  return RunOnUiThread(this, [&]() -> BOOL {
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr) return FALSE;
    row->setData(0, kItemDataRole, QVariant::fromValue<quintptr>(data));
    return TRUE;
  });
}

DWORD_PTR CVantrelListCtrl::GetItemData(int item) {
  return RunOnUiThread(this, [&]() -> DWORD_PTR {
    QTreeWidgetItem* row = topLevelItem(item);
    return row ? static_cast<DWORD_PTR>(row->data(0, kItemDataRole).value<quintptr>()) : 0;
  });
}

void CVantrelListCtrl::SetHeaderImage(int column, const QPixmap& image) {
  RunOnUiThread(this, [&] {
    if (column >= 0 && column < columnCount()) headerItem()->setIcon(column, QIcon(image));
  });
}

BOOL CVantrelListCtrl::EnsureVisible(int item) {
  return RunOnUiThread(this, [&]() -> BOOL {
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr) return FALSE;
    // Rows just inserted are laid out lazily, and the scroll bars they bring
    // appear by a queued call; scrolling needs both settled now.
    executeDelayedItemsLayout();
    updateGeometries();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    scrollToItem(row, QAbstractItemView::EnsureVisible);
    return TRUE;
  });
}
