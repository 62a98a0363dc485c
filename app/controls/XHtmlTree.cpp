#include "app/controls/XHtmlTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "app/AppMessages.h"
#include "app/QtString.h"
#include "app/UiThread.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/controls/CheckboxImageList.h"

namespace {

constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kStateImageRole = Qt::UserRole + 3;
constexpr int kItemDataRole = Qt::UserRole + 4;
constexpr int kMaxTipLength = 78;
constexpr int kIconSize = 16;
constexpr UINT kTipHitMask = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT kDoubleClickHitMask = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMINDENT | TVHT_ONITEMSTATEICON;

}  // namespace

// Draws every item through the tree, which keeps the records the drawing needs.
class CXHtmlTreeDelegate : public QStyledItemDelegate {
 public:
  explicit CXHtmlTreeDelegate(CXHtmlTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    m_tree->PaintItem(painter, option.rect, m_tree->itemFromIndex(index));
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int height = m_tree->RowHeight();
    const auto layout = m_tree->Layout(m_tree->itemFromIndex(index), QRect(0, 0, 100000, height));
    return QSize(layout.label.right() + 4, height);
  }

 private:
  CXHtmlTree* m_tree;
};

CXHtmlTree::CXHtmlTree(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setSortingEnabled(false);
  setExpandsOnDoubleClick(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setItemDelegate(new CXHtmlTreeDelegate(this));
  setMouseTracking(true);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
  LoadColors();
}

CXHtmlTree::~CXHtmlTree() {
  m_bSuspendLookups = true;
  clear();
  m_records.clear();
}

// ---------------------------------------------------------------- set-up

void CXHtmlTree::Initialize(BOOL checkBoxes, BOOL toolTips) {
  RunOnUiThread(this, [&] {
    const bool suspended = m_bSuspendLookups;
    m_bSuspendLookups = true;
    DeleteAllItems();
    m_stateImages.Clear();
    m_bCheckBoxes = checkBoxes ? TRUE : FALSE;
    m_bToolTips = toolTips ? TRUE : FALSE;
    m_bCheckPropagation = FALSE;
    m_bSelectOnCheckClick = TRUE;
    m_nCheckBoxSize = 16;
    LoadColors();
    if (m_bCheckBoxes) CreateCheckboxImages();
    m_bSuspendLookups = suspended;
    viewport()->update();
  });
}

void CXHtmlTree::SetCheckPropagation(BOOL on) {
  RunOnUiThread(this, [&] { m_bCheckPropagation = on ? TRUE : FALSE; });
}

void CXHtmlTree::SetChecksLocked(BOOL locked) {
  RunOnUiThread(this, [&] { m_bChecksLocked = locked ? TRUE : FALSE; });
}

void CXHtmlTree::SetItemImagesOn(BOOL on) {
  RunOnUiThread(this, [&] { m_bItemImagesOn = on ? TRUE : FALSE; });
}

void CXHtmlTree::SetSelectOnCheckClick(BOOL on) {
  RunOnUiThread(this, [&] { m_bSelectOnCheckClick = on ? TRUE : FALSE; });
}

void CXHtmlTree::SetNotifyWindow(HWND window) {
  RunOnUiThread(this, [&] { m_hNotifyWnd = window; });
}

void CXHtmlTree::SetImageList(const CImageList* images) {
  RunOnUiThread(this, [&] {
    m_pImageList = images;
    scheduleDelayedItemsLayout();
  });
}

void CXHtmlTree::CreateCheckboxImages() {
  if (!CreateCheckboxImageList(this, &m_stateImages, m_nCheckBoxSize, m_crBack)) m_stateImages.Clear();
}

// ---------------------------------------------------------------- records

XHTMLTREEDATA* CXHtmlTree::Record(HTREEITEM item) const {
  if (item == nullptr || m_bSuspendLookups) return nullptr;
  const auto found = m_records.find(item);
  return found == m_records.end() ? nullptr : found->second.get();
}

XHTMLTREEDATA* CXHtmlTree::GetItemDataStruct(HTREEITEM item) {
  return RunOnUiThread(this, [&] { return Record(item); });
}

HTREEITEM CXHtmlTree::InsertItem(const CString& text, int image, int selectedImage, HTREEITEM parent,
                                 HTREEITEM insertAfter) {
  return RunOnUiThread(this, [&]() -> HTREEITEM {
    QTreeWidgetItem* parentItem = (parent == TVI_ROOT) ? nullptr : parent;
    if (parentItem != nullptr && (parentItem == TVI_FIRST || parentItem == TVI_LAST ||
                                  parentItem->treeWidget() != this)) {
      return nullptr;
    }
    const int count = parentItem ? parentItem->childCount() : topLevelItemCount();
    int index = count;
    if (insertAfter == TVI_FIRST) {
      index = 0;
    } else if (insertAfter != TVI_LAST && insertAfter != TVI_ROOT && insertAfter != nullptr) {
      const int at = parentItem ? parentItem->indexOfChild(insertAfter) : indexOfTopLevelItem(insertAfter);
      if (at >= 0) index = at + 1;
    }
    if (!m_bItemImagesOn) image = selectedImage = kNoItemImage;

    auto* item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setText(0, ToQString(text));
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    item->setData(0, kStateImageRole, kStateUnchecked);
    item->setData(0, kItemDataRole, QVariant::fromValue<quintptr>(0));
    if (parentItem) {
      parentItem->insertChild(index, item);
    } else {
      insertTopLevelItem(index, item);
    }
    m_records[item] = std::make_unique<XHTMLTREEDATA>();

    if (m_bCheckPropagation) {
      int delta = 0;  // the new item is unchecked
      for (HTREEITEM ancestor = parentItem; ancestor != nullptr; ancestor = ancestor->parent()) {
        XHTMLTREEDATA* record = Record(ancestor);
        if (record == nullptr) continue;
        record->nDescendants += 1;
        delta = AdjustAncestor(ancestor, delta);
      }
    }
    return item;
  });
}

BOOL CXHtmlTree::DeleteAllItems() {
  return RunOnUiThread(this, [&]() -> BOOL {
    for (int i = 0; i < topLevelItemCount(); ++i) Expand(topLevelItem(i), TVE_COLLAPSE);
    if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    const bool suspended = m_bSuspendLookups;
    m_bSuspendLookups = true;
    clear();
    m_records.clear();
    m_hLastSelected = nullptr;
    m_bSuspendLookups = suspended;
    return TRUE;
  });
}

CString CXHtmlTree::GetItemText(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> CString { return item ? FromQString(item->text(0)) : CString(); });
}

BOOL CXHtmlTree::SetItemText(HTREEITEM item, const CString& text) {
  return RunOnUiThread(this, [&]() -> BOOL {
    if (item == nullptr || item->treeWidget() != this) return FALSE;
    item->setText(0, ToQString(text));
    return TRUE;
  });
}

DWORD_PTR CXHtmlTree::GetItemData(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> DWORD_PTR {
    return item ? static_cast<DWORD_PTR>(item->data(0, kItemDataRole).value<quintptr>()) : 0;
  });
}

BOOL CXHtmlTree::SetItemData(HTREEITEM item, DWORD_PTR data) {
  return RunOnUiThread(this, [&]() -> BOOL {
    if (item == nullptr || item->treeWidget() != this) return FALSE;
    item->setData(0, kItemDataRole, QVariant::fromValue<quintptr>(data));
    return TRUE;
  });
}

BOOL CXHtmlTree::GetItemImage(HTREEITEM item, int& image, int& selectedImage) {
  return RunOnUiThread(this, [&]() -> BOOL {
    if (item == nullptr || item->treeWidget() != this) return FALSE;
    image = item->data(0, kImageRole).toInt();
    selectedImage = item->data(0, kSelectedImageRole).toInt();
    return TRUE;
  });
}

BOOL CXHtmlTree::GetItemBold(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> BOOL {
    const XHTMLTREEDATA* record = Record(item);
    return record ? record->bBold : FALSE;
  });
}

BOOL CXHtmlTree::SetItemBold(HTREEITEM item, BOOL bold) {
  return RunOnUiThread(this, [&]() -> BOOL {
    XHTMLTREEDATA* record = Record(item);
    if (record == nullptr) return FALSE;
    const BOOL old = record->bBold;
    record->bBold = bold ? TRUE : FALSE;
    return old;
  });
}

UINT CXHtmlTree::GetCount() {
  return RunOnUiThread(this, [&]() -> UINT {
    UINT count = 0;
    for (HTREEITEM item = topLevelItemCount() ? topLevelItem(0) : nullptr; item; item = GetNextItemInOrder(item)) {
      ++count;
    }
    return count;
  });
}

HTREEITEM CXHtmlTree::GetRootItem() {
  return RunOnUiThread(this, [&]() -> HTREEITEM { return topLevelItemCount() ? topLevelItem(0) : nullptr; });
}

HTREEITEM CXHtmlTree::GetChildItem(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> HTREEITEM { return item && item->childCount() ? item->child(0) : nullptr; });
}

HTREEITEM CXHtmlTree::NextSibling(HTREEITEM item) const {
  if (item == nullptr) return nullptr;
  if (QTreeWidgetItem* parent = item->parent()) {
    const int at = parent->indexOfChild(item);
    return at + 1 < parent->childCount() ? parent->child(at + 1) : nullptr;
  }
  const int at = indexOfTopLevelItem(item);
  return at >= 0 && at + 1 < topLevelItemCount() ? topLevelItem(at + 1) : nullptr;
}

HTREEITEM CXHtmlTree::GetNextSiblingItem(HTREEITEM item) {
  return RunOnUiThread(this, [&] { return NextSibling(item); });
}

HTREEITEM CXHtmlTree::GetParentItem(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> HTREEITEM { return item ? item->parent() : nullptr; });
}

HTREEITEM CXHtmlTree::GetSelectedItem() {
  return RunOnUiThread(this, [&] { return currentItem(); });
}

HTREEITEM CXHtmlTree::GetNextItemInOrder(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> HTREEITEM {
    if (item == nullptr) return nullptr;
    if (item->childCount() > 0) return item->child(0);
    for (HTREEITEM at = item; at != nullptr; at = at->parent()) {
      if (HTREEITEM next = NextSibling(at)) return next;
    }
    return nullptr;
  });
}

BOOL CXHtmlTree::EnsureVisible(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> BOOL {
    if (item == nullptr || item->treeWidget() != this) return FALSE;
    scrollToItem(item);
    return TRUE;
  });
}

void CXHtmlTree::Invalidate() {
  RunOnUiThread(this, [&] { viewport()->update(); });
}

// ---------------------------------------------------------------- checks

int CXHtmlTree::GetStateImageIndex(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> int {
    const XHTMLTREEDATA* record = Record(item);
    if (record == nullptr) return 0;
    if (m_bCheckPropagation && record->nDescendants > 0) {
      if (record->nCheckedDescendants == 0) return kStateUnchecked;
      return record->nCheckedDescendants == record->nDescendants ? kStateChecked : kStatePartly;
    }
    return record->bChecked ? kStateChecked : kStateUnchecked;
  });
}

int CXHtmlTree::GetItemStateImage(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> int { return item ? item->data(0, kStateImageRole).toInt() : 0; });
}

void CXHtmlTree::SetStateImage(HTREEITEM item, int index) {
  if (item) item->setData(0, kStateImageRole, index);
}

int CXHtmlTree::AdjustAncestor(HTREEITEM ancestor, int delta) {
  XHTMLTREEDATA* record = Record(ancestor);
  if (record == nullptr) return delta;
  record->nCheckedDescendants += delta;
  if (record->nCheckedDescendants < 0) record->nCheckedDescendants = 0;
  const BOOL full = record->nCheckedDescendants == record->nDescendants ? TRUE : FALSE;
  if (full != record->bChecked) {
    delta += full ? 1 : -1;  // the ancestor itself counts for the levels above
    record->bChecked = full;
  }
  SetStateImage(ancestor, GetStateImageIndex(ancestor));
  return delta;
}

void CXHtmlTree::SetOneCheck(HTREEITEM item, BOOL check) {
  XHTMLTREEDATA* record = Record(item);
  if (record == nullptr) return;
  record->bChecked = check;
  record->nCheckedDescendants = check ? record->nDescendants : 0;
  SetStateImage(item, check ? kStateChecked : kStateUnchecked);
}

void CXHtmlTree::SetBranchCheck(HTREEITEM item, BOOL check) {
  SetOneCheck(item, check);
  for (int i = 0; i < item->childCount(); ++i) {
    HTREEITEM child = item->child(i);
    if (child->childCount() > 0) SetBranchCheck(child, check);
    SetOneCheck(child, check);
  }
}

CXHtmlTree& CXHtmlTree::SetCheck(HTREEITEM item, BOOL check) {
  RunOnUiThread(this, [&] {
    XHTMLTREEDATA* record = Record(item);
    if (item == nullptr || !m_bCheckBoxes || record == nullptr) return;
    check = check ? TRUE : FALSE;
    const BOOL old = record->bChecked;
    record->bChecked = check;
    SetStateImage(item, GetStateImageIndex(item));
    if (m_bCheckPropagation && old != check) {
      int delta = check ? record->nDescendants - record->nCheckedDescendants + 1
                        : -(record->nCheckedDescendants + 1);
      SetBranchCheck(item, check);
      for (HTREEITEM ancestor = item->parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
        delta = AdjustAncestor(ancestor, delta);
      }
    }
    emit checkboxClicked(item, check);
  });
  return *this;
}

BOOL CXHtmlTree::GetCheck(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> BOOL {
    const XHTMLTREEDATA* record = Record(item);
    if (!m_bCheckBoxes || record == nullptr) return FALSE;
    if (!m_bCheckPropagation || record->nDescendants == 0) return record->bChecked;
    return record->nCheckedDescendants > 0 && record->nCheckedDescendants == record->nDescendants;
  });
}

HTREEITEM CXHtmlTree::GetFirstCheckedItem() {
  return RunOnUiThread(this, [&]() -> HTREEITEM {
    if (!m_bCheckBoxes) return nullptr;
    for (HTREEITEM item = topLevelItemCount() ? topLevelItem(0) : nullptr; item; item = GetNextItemInOrder(item)) {
      if (GetCheck(item)) return item;
    }
    return nullptr;
  });
}

HTREEITEM CXHtmlTree::GetNextCheckedItem(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> HTREEITEM {
    if (!m_bCheckBoxes) return nullptr;
    for (HTREEITEM next = GetNextItemInOrder(item); next; next = GetNextItemInOrder(next)) {
      if (GetCheck(next)) return next;
    }
    return nullptr;
  });
}

int CXHtmlTree::GetCheckedCount() {
  return RunOnUiThread(this, [&]() -> int {
    if (!m_bCheckBoxes) return 0;
    int count = 0;
    for (HTREEITEM item = topLevelItemCount() ? topLevelItem(0) : nullptr; item; item = GetNextItemInOrder(item)) {
      if (GetCheck(item)) ++count;
    }
    return count;
  });
}

// ---------------------------------------------------------------- expansion and selection

BOOL CXHtmlTree::Expand(HTREEITEM item, UINT code) {
  return RunOnUiThread(this, [&]() -> BOOL {
    if (item == nullptr || item->treeWidget() != this) return FALSE;
    XHTMLTREEDATA* record = Record(item);
    if (record != nullptr && item->childCount() > 0) {
      const BOOL old = record->bExpanded;
      if (code == TVE_COLLAPSE || (code & TVE_COLLAPSERESET)) {
        record->bExpanded = FALSE;
      } else if (code == TVE_TOGGLE) {
        record->bExpanded = !record->bExpanded;
      } else if (code == TVE_EXPAND) {
        record->bExpanded = TRUE;
      }
      if (record->bExpanded != old) emit itemExpandedChanged(item, record->bExpanded);
    }
    switch (code & TVE_TOGGLE) {
      case TVE_COLLAPSE: item->setExpanded(false); break;
      case TVE_EXPAND: item->setExpanded(true); break;
      case TVE_TOGGLE: item->setExpanded(!item->isExpanded()); break;
      default: return FALSE;
    }
    return TRUE;
  });
}

void CXHtmlTree::ExpandBranch(HTREEITEM item) {
  if (item->childCount() == 0) return;
  Expand(item, TVE_EXPAND);
  for (int i = 0; i < item->childCount(); ++i) ExpandBranch(item->child(i));
}

BOOL CXHtmlTree::SelectItem(HTREEITEM item) {
  return RunOnUiThread(this, [&]() -> BOOL {
    if (item == currentItem() && (item == nullptr || item->isSelected())) return TRUE;
    if (Record(item) == nullptr) return TRUE;  // an item 0 or one the tree did not insert
    setCurrentItem(item);
    return item->isSelected() ? TRUE : FALSE;
  });
}

void CXHtmlTree::OnCurrentItemChanged(QTreeWidgetItem* current) {
  if (current == m_hLastSelected) return;
  m_hLastSelected = current;
  if (Record(current) != nullptr) emit selectionNotified(current);
}

// ---------------------------------------------------------------- look

QColor CXHtmlTree::DimColor(const QColor& color) {
  auto dim = [](int channel) { return channel >= 10 ? channel - 10 : channel; };
  return QColor(dim(color.red()), dim(color.green()), dim(color.blue()), color.alpha());
}

void CXHtmlTree::LoadColors() {
  const QPalette& pal = palette();
  m_crBack = pal.color(QPalette::Active, QPalette::Base);
  m_crText = pal.color(QPalette::Active, QPalette::Text);
  m_crHighlight = pal.color(QPalette::Active, QPalette::Highlight);
  m_crHighlightText = pal.color(QPalette::Active, QPalette::HighlightedText);
  if (!isEnabled()) {
    m_crBack = DimColor(m_crBack);
    m_crText = pal.color(QPalette::Disabled, QPalette::Text);
  }
}

BOOL CXHtmlTree::EnableWindow(BOOL enable) {
  return RunOnUiThread(this, [&]() -> BOOL {
    const BOOL wasDisabled = isEnabled() ? FALSE : TRUE;
    setEnabled(enable != FALSE);
    LoadColors();
    viewport()->update();
    return wasDisabled;
  });
}

void CXHtmlTree::changeEvent(QEvent* event) {
  QTreeWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    LoadColors();
    viewport()->update();
  }
}

int CXHtmlTree::RowHeight() const { return std::max(18, fontMetrics().height() + 4); }

QFont CXHtmlTree::LabelFont(HTREEITEM item) const {
  QFont font = this->font();
  const XHTMLTREEDATA* record = Record(item);
  font.setBold(record != nullptr && record->bBold);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

CXHtmlTree::ItemLayout CXHtmlTree::Layout(HTREEITEM item, const QRect& row) const {
  ItemLayout layout;
  layout.row = row;
  int x = row.left() + 1;
  const int midY = row.top() + row.height() / 2;
  if (m_bCheckBoxes) {
    layout.state = QRect(x, midY - m_nCheckBoxSize / 2, m_nCheckBoxSize, m_nCheckBoxSize);
    x = layout.state.right() + 2;
  }
  const int image = item ? item->data(0, kImageRole).toInt() : kNoItemImage;
  if (m_pImageList != nullptr && image != kNoItemImage) {
    layout.icon = QRect(x, midY - kIconSize / 2, kIconSize, kIconSize);
    x = layout.icon.right() + 3;
  }
  const QString text = item ? item->text(0) : QString();
  const int width = text.isEmpty() ? 0 : QFontMetrics(LabelFont(item)).horizontalAdvance(text) + 6;
  layout.label = QRect(x, row.top(), width, row.height());
  return layout;
}

QRect CXHtmlTree::GetItemRect(HTREEITEM item, BOOL textOnly) {
  return RunOnUiThread(this, [&]() -> QRect {
    if (item == nullptr || item->treeWidget() != this) return QRect();
    const QRect row = visualItemRect(item);
    if (!textOnly) return row;
    return Layout(item, row).label;
  });
}

void CXHtmlTree::PaintItem(QPainter* painter, const QRect& row, HTREEITEM item) {
  painter->save();
  painter->fillRect(row, m_crBack);
  const ItemLayout layout = Layout(item, row);
  if (m_bCheckBoxes && item != nullptr) {
    const int state = item->data(0, kStateImageRole).toInt();
    if (state > 0 && m_stateImages.IsValidIndex(state)) {
      painter->drawPixmap(layout.state.topLeft(), m_stateImages.GetImage(state));
    }
  }
  const bool selected = item != nullptr && item->isSelected();
  if (!layout.icon.isNull() && m_pImageList != nullptr) {
    const int image = item->data(0, selected ? kSelectedImageRole : kImageRole).toInt();
    painter->drawPixmap(layout.icon.topLeft(), m_pImageList->GetImage(image));
  }
  XHTMLTREEDATA* record = Record(item);
  if (record != nullptr && !layout.label.isEmpty()) {
    painter->setFont(LabelFont(item));
    if (selected) painter->fillRect(layout.label, m_crHighlight);
    painter->setPen(selected ? m_crHighlightText : m_crText);
    painter->drawText(layout.label.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      item->text(0));
    record->nTextRight = layout.label.right();
  }
  painter->restore();
}

// ---------------------------------------------------------------- hit-testing and tips

HTREEITEM CXHtmlTree::HitTest(const QPoint& point, UINT* flags) {
  return RunOnUiThread(this, [&]() -> HTREEITEM {
    UINT where = TVHT_NOWHERE;
    HTREEITEM item = nullptr;
    const QModelIndex index = indexAt(point);
    if (index.isValid()) {
      item = itemFromIndex(index.siblingAtColumn(0));
      const QRect row = visualRect(index.siblingAtColumn(0));
      const ItemLayout layout = Layout(item, row);
      if (point.x() < row.left()) {
        where = (item->childCount() > 0 && point.x() >= row.left() - indentation()) ? TVHT_ONITEMBUTTON
                                                                                     : TVHT_ONITEMINDENT;
      } else if (!layout.state.isNull() && point.x() <= layout.state.right()) {
        where = TVHT_ONITEMSTATEICON;
      } else if (!layout.icon.isNull() && point.x() <= layout.icon.right() + 1) {
        where = TVHT_ONITEMICON;
      } else if (point.x() >= layout.label.left() && point.x() <= layout.label.right()) {
        where = TVHT_ONITEMLABEL;
      } else if (point.x() > layout.label.right()) {
        where = TVHT_ONITEMRIGHT;
      } else {
        where = TVHT_ONITEMICON;  // the gap between icon and label
      }
    }
    if (flags) *flags = where;
    return item;
  });
}

QString CXHtmlTree::TipTextAt(const QPoint& point) {
  return RunOnUiThread(this, [&]() -> QString {
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    if (item == nullptr || (flags & kTipHitMask) == 0 || Record(item) == nullptr) return QString();
    const QRect label = Layout(item, visualItemRect(item)).label;
    if (viewport()->width() - 3 >= label.right()) return QString();
    return item->text(0).left(kMaxTipLength);
  });
}

bool CXHtmlTree::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = m_bToolTips ? TipTextAt(help->pos()) : QString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
  }
  if (event->type() == QEvent::Paint) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_crBack);
  }
  return QTreeWidget::viewportEvent(event);
}

// ---------------------------------------------------------------- mouse and keys

void CXHtmlTree::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    if (topLevelItemCount() == 0) {
      event->accept();  // an empty tree swallows right clicks
      return;
    }
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    QTreeWidget::mousePressEvent(event);
    if (item) SelectItem(item);
    SendMessageW(theApp.GetMainWnd(), WM_TREE_ITEM_RCLICKED, flags, reinterpret_cast<LPARAM>(item));
    return;
  }
  if (event->button() != Qt::LeftButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  QTreeWidget::mousePressEvent(event);
  if (item) SelectItem(item);
  if (item && flags == TVHT_ONITEMLABEL) {
    SendMessageW(m_hNotifyWnd, WM_TREE_ITEM_CLICKED, flags, reinterpret_cast<LPARAM>(item));
  }
}

void CXHtmlTree::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (m_bAfterDoubleClick) {
    m_bAfterDoubleClick = false;
    return;
  }
  UINT flags = 0;
  HTREEITEM item = HitTest(event->position().toPoint(), &flags);
  XHTMLTREEDATA* record = Record(item);
  if (record == nullptr || (flags & TVHT_ONITEMSTATEICON) == 0 || m_bChecksLocked) return;
  SetCheck(item, record->bChecked ? FALSE : TRUE);
  if (m_bSelectOnCheckClick) SelectItem(item);
  SetStateImage(item, item->data(0, kStateImageRole).toInt() + kStateHotOffset);
}

void CXHtmlTree::mouseDoubleClickEvent(QMouseEvent* event) {
  UINT flags = 0;
  HTREEITEM item = HitTest(event->position().toPoint(), &flags);
  if (event->button() == Qt::LeftButton) m_bAfterDoubleClick = true;
  XHTMLTREEDATA* record = Record(item);
  if (record != nullptr && (flags & kDoubleClickHitMask) != 0 && item->childCount() > 0) {
    record->bExpanded = !record->bExpanded;
    emit itemExpandedChanged(item, record->bExpanded);
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CXHtmlTree::keyPressEvent(QKeyEvent* event) {
  HTREEITEM selected = currentItem();
  XHTMLTREEDATA* record = Record(selected);
  const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
  switch (event->key()) {
    case Qt::Key_Space:
      if (m_bCheckBoxes && !m_bChecksLocked) {
        if (record != nullptr) SetCheck(selected, record->bChecked ? FALSE : TRUE);
        event->accept();
        return;
      }
      break;
    case Qt::Key_Right:
    case Qt::Key_Left: {
      const BOOL wanted = event->key() == Qt::Key_Right ? TRUE : FALSE;
      if (record != nullptr && record->nDescendants > 0 && record->bExpanded != wanted) {
        Expand(selected, wanted ? TVE_EXPAND : TVE_COLLAPSE);
        event->accept();
        return;
      }
      break;
    }
    case Qt::Key_Down:
    case Qt::Key_Up: {
      if (selected == nullptr) break;
      HTREEITEM next = selected;
      do {
        next = event->key() == Qt::Key_Down ? itemBelow(next) : itemAbove(next);
      } while (next != nullptr && Record(next) == nullptr);
      if (next == nullptr) break;
      SelectItem(next);
      event->accept();
      return;
    }
    case Qt::Key_Asterisk:
      if (keypad && selected != nullptr) {
        ExpandBranch(selected);
        scrollToItem(selected);
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        event->accept();
        return;
      }
      break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
      if (keypad && selected != nullptr) {
        Expand(selected, event->key() == Qt::Key_Plus ? TVE_EXPAND : TVE_COLLAPSE);
        event->accept();
        return;
      }
      break;
    default: break;
  }
  QTreeWidget::keyPressEvent(event);
}
