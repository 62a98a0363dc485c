#include "app/controls/VantrelGridCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/AppImages.h"
#include "app/AppMessages.h"
#include "app/QtString.h"
#include "app/UiThread.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/controls/GridFilterHeader.h"
#include "app/controls/GridFilterModel.h"
#include "app/controls/GridModel.h"

namespace {
constexpr int kHeaderImagePage = 0;
constexpr int kHeaderImageExclamation = 1;
constexpr int kHeaderImageClip = 2;
constexpr int kHeaderImageFunnel = 3;
}  // namespace

CGridTableView::CGridTableView(CVantrelGridCtrl* grid, QWidget* parent) : QTableView(parent), m_pGrid(grid) {}

void CGridTableView::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) m_pGrid->OnLButtonDown(event->position().toPoint());
}

void CGridTableView::mouseMoveEvent(QMouseEvent* event) {
  // A drag would move the highlight to rows no click asked to preview.
  if (event->buttons() & Qt::LeftButton) {
    event->accept();
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void CGridTableView::keyPressEvent(QKeyEvent* event) {
  const int before = m_pGrid->GetCurSelId();
  QTableView::keyPressEvent(event);
  m_pGrid->OnKeyDown(before);
}

QModelIndex CGridTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // The highlight is a whole row, so a move within the row would show
  // nothing: Home and End go to the first and last row, as with Ctrl.
  if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(action, modifiers);
}

CVantrelGridCtrl::CVantrelGridCtrl(QWidget* parent) : QWidget(parent) { OnCreate(); }

CVantrelGridCtrl::~CVantrelGridCtrl() {
  // The view and the models read the image lists, which go before the children would.
  delete m_pView;
  delete m_pFilter;
  delete m_pModel;
}

int CVantrelGridCtrl::OnCreate() {
  m_pModel = new CGridModel(this);
  m_pFilter = new CGridFilterModel(this);
  m_pFilter->setSourceModel(m_pModel);

  m_rowImages.Add(GridRowImageStrip());
  m_headerImages.Add(GridHeaderImageStrip());
  m_pModel->SetImageLists(&m_rowImages, &m_headerImages);

  const Qt::Alignment centred = Qt::AlignCenter;
  m_pModel->SetColumns({
      {CString("S.No."), 20, kHeaderImageExclamation, Qt::AlignLeft | Qt::AlignVCenter, true},
      {CString("Item Type"), 20, kHeaderImagePage, Qt::AlignLeft | Qt::AlignVCenter, true},
      {CString("Attachment"), 20, kHeaderImageClip, Qt::AlignLeft | Qt::AlignVCenter, true},
      {CString("From"), 150, -1, centred, false},
      {CString("Subject"), 200, -1, centred, false},
      {CString("Date/Time"), 200, -1, centred, false},
  });

  m_pView = new CGridTableView(this, this);
  m_pHeader = new CGridFilterHeader(m_pView);
  m_pView->setHorizontalHeader(m_pHeader);
  m_pView->setModel(m_pFilter);
  m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pView->setAlternatingRowColors(true);
  m_pView->setShowGrid(true);
  m_pView->setWordWrap(false);
  m_pView->setSortingEnabled(false);
  m_pView->setIconSize(QSize(16, 16));
  m_pView->verticalHeader()->hide();
  m_pView->verticalHeader()->setDefaultSectionSize(22);
  m_pView->horizontalHeader()->setMinimumSectionSize(20);
  m_pView->horizontalHeader()->setStretchLastSection(false);
  m_pView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  const auto& columns = m_pModel->Columns();
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    m_pHeader->setSectionResizeMode(i, columns[static_cast<std::size_t>(i)].fixedWidth ? QHeaderView::Fixed
                                                                                       : QHeaderView::Interactive);
    m_pHeader->resizeSection(i, columns[static_cast<std::size_t>(i)].width);
  }
  m_pHeader->SetFilterColumns({kGridColumnFrom, kGridColumnSubject, kGridColumnDate}, QStringLiteral("<Filter>"),
                              m_headerImages.GetIcon(kHeaderImageFunnel), QStringLiteral("Clear All Filters"));
  connect(m_pHeader, &CGridFilterHeader::filterChanged, this,
          [this](int column, const QString& text) { m_pFilter->SetColumnFilter(column, text); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pView);
  return 0;
}

int CVantrelGridCtrl::AddRow(CGridRow row, bool redraw) {
  return RunOnUiThread(this, [&]() -> int {
    const int id = m_pModel->AddRow(std::move(row));
    if (redraw) m_pView->viewport()->update();
    return id;
  });
}

int CVantrelGridCtrl::GetRowCount() {
  return RunOnUiThread(this, [&] { return m_pModel->RowCount(); });
}

void CVantrelGridCtrl::RemoveAll() {
  RunOnUiThread(this, [&] {
    m_pModel->RemoveAll();
    m_nShownRowId = -1;  // the ids are given anew
  });
}

void CVantrelGridCtrl::AdjustLayout() {
  RunOnUiThread(this, [&] { m_pView->doItemsLayout(); });
}

void CVantrelGridCtrl::Invalidate() {
  RunOnUiThread(this, [&] { m_pView->viewport()->update(); });
}

std::optional<CGridRow> CVantrelGridCtrl::FindRowByID(int id) {
  return RunOnUiThread(this, [&]() -> std::optional<CGridRow> {
    const CGridRow* row = m_pModel->RowAt(m_pModel->PositionOfId(id));
    return row ? std::optional<CGridRow>(*row) : std::nullopt;
  });
}

std::optional<CGridRow> CVantrelGridCtrl::GetRow(int position) {
  return RunOnUiThread(this, [&]() -> std::optional<CGridRow> {
    const CGridRow* row = m_pModel->RowAt(position);
    return row ? std::optional<CGridRow>(*row) : std::nullopt;
  });
}

CString CVantrelGridCtrl::GetColumnName(int column) const {
  const auto& columns = m_pModel->Columns();
  return column >= 0 && column < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(column)].title
                                                                  : CString();
}

bool CVantrelGridCtrl::SetCurSel(int id) {
  return RunOnUiThread(this, [&]() -> bool {
    const int position = m_pModel->PositionOfId(id);
    if (position < 0) return false;
    const QModelIndex shown = m_pFilter->mapFromSource(m_pModel->index(position, 0));
    if (!shown.isValid()) return false;
    m_pView->selectRow(shown.row());
    return true;
  });
}

int CVantrelGridCtrl::GetCurSelId() {
  return RunOnUiThread(this, [&]() -> int {
    const QModelIndexList rows = m_pView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    const CGridRow* row = m_pModel->RowAt(m_pFilter->mapToSource(rows.first()).row());
    return row ? row->GetRowId() : -1;
  });
}

void CVantrelGridCtrl::SetShownRowId(int id) {
  RunOnUiThread(this, [&] { m_nShownRowId = id; });
}

void CVantrelGridCtrl::SelectShownRow() {
  RunOnUiThread(this, [&] {
    if (!SetCurSel(m_nShownRowId)) m_pView->selectionModel()->clear();
  });
}

void CVantrelGridCtrl::SetColumnFilter(int column, const CString& text) {
  RunOnUiThread(this, [&] {
    if (QLineEdit* edit = m_pHeader->FilterEdit(column)) {
      edit->setText(ToQString(text));  // the edit passes it on to the rows
    } else {
      m_pFilter->SetColumnFilter(column, ToQString(text));
    }
  });
}

void CVantrelGridCtrl::ClearAllFilters() {
  RunOnUiThread(this, [&] {
    m_pHeader->ClearAll();
    m_pFilter->ClearFilters();
  });
}

int CVantrelGridCtrl::GetVisibleRowCount() {
  return RunOnUiThread(this, [&] { return m_pFilter->rowCount(); });
}

int CVantrelGridCtrl::GetVisibleRowId(int visualRow) {
  return RunOnUiThread(this, [&]() -> int {
    const QModelIndex shown = m_pFilter->index(visualRow, 0);
    if (!shown.isValid()) return -1;
    const CGridRow* row = m_pModel->RowAt(m_pFilter->mapToSource(shown).row());
    return row ? row->GetRowId() : -1;
  });
}

int CVantrelGridCtrl::HitTestRowId(const QPoint& viewportPoint) {
  return RunOnUiThread(this, [&]() -> int {
    const QModelIndex shown = m_pView->indexAt(viewportPoint);
    if (!shown.isValid()) return -1;
    const CGridRow* row = m_pModel->RowAt(m_pFilter->mapToSource(shown).row());
    return row ? row->GetRowId() : -1;
  });
}

void CVantrelGridCtrl::OnLButtonDown(const QPoint& viewportPoint) {
  const int id = HitTestRowId(viewportPoint);
  if (id < 0) return;
  RequestPreview(id);
}

void CVantrelGridCtrl::OnKeyDown(int highlightedBefore) {
  // The highlight stays on the row the viewer shows: a row the key has
  // reached is previewed as if it were clicked, and a key that only took the
  // highlight off (Ctrl on a highlighted row) gives it back.
  const int id = GetCurSelId();
  if (id < 0) {
    SelectShownRow();
  } else if (id != highlightedBefore) {
    RequestPreview(id);
  }
}

void CVantrelGridCtrl::RequestPreview(int id) {
  SetCurSel(id);
  SendMessageW(theApp.GetMainWnd(), WM_GRID_ITEM_CLICKED, static_cast<WPARAM>(id), 0);
}
