// The program's check-box tree: its own check boxes with tri-state rules kept
// by two counts per item, a record per item kept apart from the item data,
// label clicks reported to a chosen window, bold labels and tool tips for
// labels that do not fit. Every public operation runs on the UI thread; a
// worker's call waits there for its turn.
#pragma once

#include <QColor>
#include <QTreeWidget>
#include <memory>
#include <unordered_map>

#include "app/controls/ImageList.h"
#include "app/controls/TreeTypes.h"
#include "platform/CString.h"
#include "platform/Window.h"

struct XHTMLTREEDATA {
  virtual ~XHTMLTREEDATA() = default;
  BOOL bChecked = FALSE;
  BOOL bExpanded = FALSE;
  int nDescendants = 0;         // items at any depth below; kept with propagation on
  int nCheckedDescendants = 0;  // checked items below, a full parent counting as checked
  BOOL bBold = FALSE;
  int nTextRight = 0;           // right end of the label as last drawn, client pixels
};

class CXHtmlTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CXHtmlTree(QWidget* parent = nullptr);
  ~CXHtmlTree() override;

  // ---- set-up ----
  void Initialize(BOOL checkBoxes, BOOL toolTips);
  void SetCheckPropagation(BOOL on);
  void SetChecksLocked(BOOL locked);
  void SetItemImagesOn(BOOL on);
  void SetSelectOnCheckClick(BOOL on);
  // The receiver of WM_TREE_ITEM_CLICKED.
  void SetNotifyWindow(HWND window);
  HWND GetNotifyWindow() const { return m_hNotifyWnd; }
  // The normal images; the tree does not own the list.
  void SetImageList(const CImageList* images);

  // ---- items ----
  HTREEITEM InsertItem(const CString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM insertAfter = TVI_LAST);
  BOOL DeleteAllItems();
  CString GetItemText(HTREEITEM item);
  BOOL SetItemText(HTREEITEM item, const CString& text);
  DWORD_PTR GetItemData(HTREEITEM item);
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  // The item's normal and selected images; FALSE for no item of this tree.
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage);
  BOOL GetItemBold(HTREEITEM item);
  BOOL SetItemBold(HTREEITEM item, BOOL bold);
  XHTMLTREEDATA* GetItemDataStruct(HTREEITEM item);
  UINT GetCount();
  HTREEITEM GetRootItem();
  HTREEITEM GetChildItem(HTREEITEM item);
  HTREEITEM GetNextSiblingItem(HTREEITEM item);
  HTREEITEM GetParentItem(HTREEITEM item);
  HTREEITEM GetSelectedItem();
  HTREEITEM GetNextItemInOrder(HTREEITEM item);
  BOOL EnsureVisible(HTREEITEM item);
  void Invalidate();

  // ---- checks ----
  CXHtmlTree& SetCheck(HTREEITEM item, BOOL check);
  BOOL GetCheck(HTREEITEM item);
  HTREEITEM GetFirstCheckedItem();
  HTREEITEM GetNextCheckedItem(HTREEITEM item);
  int GetCheckedCount();
  // The state image the counts call for: 0 none, 1 unchecked, 2 checked, 3 partly.
  int GetStateImageIndex(HTREEITEM item);
  // The state image the item shows now (after a check-box click, +8).
  int GetItemStateImage(HTREEITEM item);

  // ---- expansion and selection ----
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item);

  // ---- look ----
  BOOL EnableWindow(BOOL enable);
  static QColor DimColor(const QColor& color);
  void LoadColors();
  QColor GetBackColor() const { return m_crBack; }
  QColor GetTextColor() const { return m_crText; }
  // The label's rectangle (textOnly) or the item's row, in viewport pixels.
  QRect GetItemRect(HTREEITEM item, BOOL textOnly);

  // Item under a viewport point and where on it the point lies (TVHT_*).
  HTREEITEM HitTest(const QPoint& point, UINT* flags);
  // The tip for a viewport point: the label of an item that does not fit,
  // up to 78 characters; empty when there is no tip.
  QString TipTextAt(const QPoint& point);

 signals:
  // What the tree tells its parent; the program itself listens to none of them.
  void checkboxClicked(QTreeWidgetItem* item, int check);
  void itemExpandedChanged(QTreeWidgetItem* item, int expanded);
  void selectionNotified(QTreeWidgetItem* item);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class CXHtmlTreeDelegate;
  struct ItemLayout {
    QRect row, state, icon, label;
  };

  XHTMLTREEDATA* Record(HTREEITEM item) const;
  ItemLayout Layout(HTREEITEM item, const QRect& row) const;
  QFont LabelFont(HTREEITEM item) const;
  void PaintItem(QPainter* painter, const QRect& row, HTREEITEM item);
  int RowHeight() const;
  void SetStateImage(HTREEITEM item, int index);
  int AdjustAncestor(HTREEITEM ancestor, int delta);
  void SetBranchCheck(HTREEITEM item, BOOL check);
  void SetOneCheck(HTREEITEM item, BOOL check);
  void ExpandBranch(HTREEITEM item);
  HTREEITEM NextSibling(HTREEITEM item) const;
  void CreateCheckboxImages();
  void ApplyBackColor();
  void OnCurrentItemChanged(QTreeWidgetItem* current);

  BOOL m_bCheckBoxes = FALSE;
  BOOL m_bToolTips = FALSE;
  BOOL m_bCheckPropagation = FALSE;
  BOOL m_bChecksLocked = FALSE;
  BOOL m_bSelectOnCheckClick = TRUE;
  BOOL m_bItemImagesOn = TRUE;
  int m_nCheckBoxSize = 16;
  HWND m_hNotifyWnd = nullptr;
  HTREEITEM m_hLastSelected = nullptr;
  bool m_bSuspendLookups = false;
  bool m_bAfterDoubleClick = false;  // the release that ends a double click is no check click
  QColor m_crBack, m_crText, m_crHighlight, m_crHighlightText;
  CImageList m_stateImages;
  const CImageList* m_pImageList = nullptr;
  std::unordered_map<HTREEITEM, std::unique_ptr<XHTMLTREEDATA>> m_records;
};
