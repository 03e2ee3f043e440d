#include "framework/ui/dbgrid_eh.h"

#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/format.h"
#include "common/msgbox.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/error.h"
#include "framework/ui/grid_filter.h"
#include "framework/ui/grid_model.h"
#include "framework/ui/grid_parts.h"

// ---- small settings objects

void TDBGridEhSTFilter::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) grid_->title_->filterEditor()->hide();
  grid_->relayoutHeaders();
}

void TDBGridEhSumList::SetActive(bool active) {
  active_ = active;
  ClearSumValues();
}

void TDBGridEhSumList::ClearSumValues() {
  grid_->sumsValid_ = false;
  grid_->footer_->update();
}

void TRowDetailPanelEh::SetActive(bool active) {
  active_ = active;
  grid_->placeDetailPanel();
}

void TRowDetailPanelEh::SetHeight(int height) {
  height_ = std::max(0, height);
  grid_->placeDetailPanel();
}

void TRowDetailPanelEh::SetVisible(bool visible) {
  visible_ = visible;
  grid_->placeDetailPanel();
}

QWidget* TRowDetailPanelEh::Panel() const { return grid_->detail_; }

// ---- TDBGridEh

TDBGridEh::TDBGridEh(QWidget* parent)
    : QFrame(parent), Columns(this), STFilter(this), SumList(this), RowDetailPanel(this) {
  model_ = new GridModel(this);
  view_ = new GridView(this, this);
  view_->setObjectName(QStringLiteral("View"));
  title_ = new GridTitleHeader(this, view_);
  indicator_ = new GridIndicatorHeader(this, view_);
  view_->setHorizontalHeader(title_);
  view_->setVerticalHeader(indicator_);
  footer_ = new GridFooter(this);
  footer_->hide();
  detail_ = new QWidget(view_->viewport());
  detail_->setObjectName(QStringLiteral("RowDetailData"));
  detail_->setAutoFillBackground(true);
  detail_->hide();
  view_->setModel(model_);
  view_->setItemDelegate(new GridDelegate(this, view_));
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setWordWrap(false);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setTabKeyNavigation(true);
  view_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // A title click sorts (with automatic sort marking); it does not select the column.
  QObject::disconnect(title_, SIGNAL(sectionPressed(int)), view_, SLOT(selectColumn(int)));
  QObject::disconnect(title_, SIGNAL(sectionEntered(int)), view_, SLOT(_q_selectColumn(int)));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(footer_);
  setFocusProxy(view_);
  titleFont_ = font();
  footerFont_ = font();
  TextWidth = [this](const QString& text) { return view_->fontMetrics().horizontalAdvance(text); };

  connect(model_, &data::DataSetModel::currentRowChanged, this, [this] { syncCurrentFromDataSet(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // The model holds the columns it shows now; those taken out before can go.
    Columns.retired_.clear();
    sumsValid_ = false;
    // The marks name rows of one opening: a closed dataset takes them along.
    if (!DataSet() || !DataSet()->Active()) selected_.clear();
    applyGeometry();
  });
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
    sumsValid_ = false;
    if (footerRows_ > 0) footer_->update();
  });
  connect(title_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) { sectionResizedByUser(logical, size); });
  connect(title_, &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) { sectionMovedByUser(logical, from, to); });
  connect(title_, &QHeaderView::sectionClicked, this, [this](int logical) { titleClicked(logical); });
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
  SetOptions(options_);
}

TDBGridEh::~TDBGridEh() {
  model_->SetDataSource(nullptr);
  delete view_;
  view_ = nullptr;
}

QTableView* TDBGridEh::view() const { return view_; }

void TDBGridEh::SetDataSource(data::DataSource* source) {
  source_ = source;
  model_->SetDataSource(source);
}

void TDBGridEh::SetOptions(TDBGridOptions options) {
  options_ = options;
  indicator_->setVisible(options & dgIndicator);
  title_->setVisible(options & dgTitles);
  view_->setShowGrid(options & (dgColLines | dgRowLines));
  view_->setSelectionBehavior((options & dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  title_->setSectionResizeMode((options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
  updateEditTriggers();
}

void TDBGridEh::SetOptionsEh(TDBGridEhOptions options) {
  optionsEh_ = options;
  title_->setSectionsMovable(options & dghColumnMove);
  view_->relayout();
  indicator_->viewport()->update();
}

void TDBGridEh::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  updateEditTriggers();
}

void TDBGridEh::updateEditTriggers() {
  const bool editable = (options_ & dgEditing) && !readOnly_;
  view_->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                  : QAbstractItemView::NoEditTriggers);
  if (!editable) view_->finishEditing();
  if (editable && (options_ & dgAlwaysShowEditor) && view_->currentIndex().isValid() && !view_->editing())
    view_->edit(view_->currentIndex());
}

void TDBGridEh::SetAutoFitColWidths(bool on) {
  autoFit_ = on;
  applyGeometry();
}

void TDBGridEh::SetFooterRowCount(int count) {
  footerRows_ = std::max(0, count);
  footer_->setVisible(footerRows_ > 0);
  footer_->updateGeometry();
  sumsValid_ = false;
  footer_->update();
}

void TDBGridEh::SetTitleFont(const QFont& font) {
  titleFont_ = font;
  title_->setFont(font);
  relayoutHeaders();
}

void TDBGridEh::SetFooterFont(const QFont& font) {
  footerFont_ = font;
  footer_->setFont(font);
  footer_->updateGeometry();
  footer_->update();
}

void TDBGridEh::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) applyGeometry();
}

void TDBGridEh::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (autoFit_) applyGeometry();
}

int TDBGridEh::rowHeight() const {
  return fixedRowHeight_ > 0 ? fixedRowHeight_ : QFontMetrics(view_->font()).height() + 4;
}

void TDBGridEh::SetRowHeight(int height) {
  fixedRowHeight_ = std::max(0, height);
  applyGeometry();
}

void TDBGridEh::columnsChanged() {
  sumsValid_ = false;
  if (Columns.Updating()) {
    Columns.dirty_ = true;
    return;
  }
  model_->ResetColumns();
}

void TDBGridEh::applyGeometry() {
  if (!view_) return;
  applying_ = true;
  const int n = model_->columnCount();
  std::vector<int> widths(size_t(std::max(n, 0)));
  long long total = 0;
  for (int i = 0; i < n; ++i) {
    const TColumnEh* c = model_->columnAt(i);
    widths[size_t(i)] = c ? std::max(c->Width(), 0) : 64;
    total += widths[size_t(i)];
  }
  if (autoFit_ && total > 0) {
    const int available = view_->viewport()->width();
    int used = 0;
    for (int i = 0; i < n; ++i) {
      widths[size_t(i)] = i + 1 == n ? std::max(available - used, 0) : int(widths[size_t(i)] * (long long)available / total);
      used += widths[size_t(i)];
    }
  }
  for (int i = 0; i < n; ++i)
    if (title_->sectionSize(i) != widths[size_t(i)]) title_->resizeSection(i, widths[size_t(i)]);
  const int h = rowHeight();
  if (indicator_->defaultSectionSize() != h) {
    indicator_->setMinimumSectionSize(std::min(h, indicator_->minimumSectionSize()));
    indicator_->setDefaultSectionSize(h);
  }
  // The sort marker of the first sorted column.
  int marked = -1, bestIndex = 0;
  Qt::SortOrder order = Qt::AscendingOrder;
  for (int i = 0; i < n; ++i) {
    const TColumnEh* c = model_->columnAt(i);
    if (!c || c->Title.SortMarker == smNoneEh) continue;
    if (marked < 0 || c->Title.SortIndex < bestIndex) {
      marked = i;
      bestIndex = c->Title.SortIndex;
      order = c->Title.SortMarker == smDownEh ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
  }
  title_->setSortIndicatorShown(marked >= 0);
  if (marked >= 0) title_->setSortIndicator(marked, order);
  applying_ = false;
  footer_->update();
  title_->viewport()->update();
  placeDetailPanel();
}

void TDBGridEh::relayoutHeaders() {
  title_->updateGeometry();
  view_->relayout();
  title_->viewport()->update();
}

void TDBGridEh::Invalidate() {
  view_->viewport()->update();
  title_->viewport()->update();
  indicator_->viewport()->update();
  footer_->update();
}

void TDBGridEh::syncCurrentFromDataSet() {
  if (syncing_ || !view_) return;
  const int row = model_->currentRow();
  const int columns = model_->columnCount();
  syncing_ = true;
  if (row < 0 || columns == 0) {
    view_->selectionModel()->clearCurrentIndex();
  } else {
    const QModelIndex idx = model_->index(row, std::clamp(currentColumn_, 0, columns - 1));
    if (view_->currentIndex() != idx) view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(idx);
  }
  syncing_ = false;
  indicator_->viewport()->update();
  if (footerRows_ > 0) footer_->update();
  placeDetailPanel();
}

QList<data::Bookmark> TDBGridEh::SelectedRows() const {
  QList<data::Bookmark> rows;
  const data::DataSet* ds = DataSet();
  if (selected_.isEmpty() || !ds || !ds->Active()) return rows;
  for (int r = 0, n = ds->ViewRowCount(); r < n && rows.size() < selected_.size(); ++r) {
    const data::Bookmark b = ds->ViewBookmark(r);
    if (b && selected_.contains(b)) rows << b;
  }
  return rows;
}

void TDBGridEh::SelectRow(data::Bookmark row, bool selected) {
  if (!row) return;
  if (selected) selected_.insert(row);
  else selected_.remove(row);
  view_->viewport()->update();
}

void TDBGridEh::ClearSelection() {
  if (selected_.isEmpty()) return;
  selected_.clear();
  view_->viewport()->update();
}

void TDBGridEh::toggleRowSelection(int viewRow) {
  const data::DataSet* ds = DataSet();
  if (!ds || !ds->Active()) return;
  const data::Bookmark b = ds->ViewBookmark(viewRow);
  SelectRow(b, !selected_.contains(b));
}

bool TDBGridEh::viewRowSelected(int viewRow) const {
  const data::DataSet* ds = DataSet();
  return !selected_.isEmpty() && ds && selected_.contains(ds->ViewBookmark(viewRow));
}

void TDBGridEh::currentCellChanged(int row, int modelColumn) {
  if (modelColumn >= 0) currentColumn_ = modelColumn;
  if (syncing_) return;
  data::DataSet* ds = DataSet();
  if (ds && ds->Active() && row >= 0 && row != ds->ViewCurrentRow()) {
    try {
      ds->SetRecNo(row + 1);
    } catch (const data::DataError& e) {
      showError(e.message());
      syncCurrentFromDataSet();
      return;
    }
  }
  if ((options_ & dgAlwaysShowEditor) && (options_ & dgEditing) && !readOnly_ && !view_->editing()) {
    const QModelIndex idx = view_->currentIndex();
    if (idx.isValid() && (model_->flags(idx) & Qt::ItemIsEditable)) view_->edit(idx);
  }
}

int TDBGridEh::SelectedIndex() const {
  const TColumnEh* c = model_->columnAt(currentColumn_);
  if (c) return c->Index();
  return Columns.Count() > 0 ? 0 : -1;
}

void TDBGridEh::SetSelectedIndex(int index) {
  if (index < 0 || index >= Columns.Count()) return;
  const int m = model_->modelColumnOf(Columns[index]);
  if (m < 0) return;
  currentColumn_ = m;
  syncCurrentFromDataSet();
}

TColumnEh* TDBGridEh::SelectedColumn() const {
  const int i = SelectedIndex();
  return i >= 0 && i < Columns.Count() ? Columns[i] : nullptr;
}

bool TDBGridEh::EditButtonClick() {
  TColumnEh* c = SelectedColumn();
  if (!c || !c->OnEditButtonClick) return false;
  view_->discardEditing();
  c->OnEditButtonClick(*c);
  return true;
}

data::Field* TDBGridEh::SelectedField() const {
  const TColumnEh* c = SelectedColumn();
  return c ? c->Field() : nullptr;
}

int TDBGridEh::Row() const { return model_->currentRow(); }

bool TDBGridEh::EditorMode() const { return view_->editing(); }

void TDBGridEh::CommitEditor() { view_->finishEditing(); }

QRect TDBGridEh::CellRect(int col, int row) const {
  if (row < 0 || row >= model_->rowCount()) return {};
  const int index = col - IndicatorOffset();
  if (index < 0) {
    const int y = indicator_->sectionViewportPosition(row);
    return QRect(indicator_->mapTo(this, QPoint(0, y)), QSize(indicator_->width(), indicator_->sectionSize(row)));
  }
  if (index >= Columns.Count()) return {};
  const int m = model_->modelColumnOf(Columns[index]);
  if (m < 0) return {};
  const QRect r = view_->visualRect(model_->index(row, m));
  return QRect(view_->viewport()->mapTo(this, r.topLeft()), r.size());
}

QString TDBGridEh::IndicatorText(int row) const {
  return (optionsEh_ & dghShowRecNo) && row >= 0 ? QString::number(row + 1) : QString();
}

void TDBGridEh::computeSums() const {
  if (sumsValid_) return;
  sums_.assign(size_t(Columns.Count()), QVariant());
  counts_.assign(size_t(Columns.Count()), 0);
  sumsValid_ = true;
  if (SumList.OnRecalcAll) {
    // The window's own totals; a clearing of the sums that its walk sets off is not a new request.
    SumList.OnRecalcAll(const_cast<TDBGridEh&>(*this));
    sumsValid_ = true;
    return;
  }
  data::DataSet* ds = DataSet();
  if (!SumList.Active() || !ds || !ds->Active()) return;
  const int rows = ds->ViewRowCount();
  for (int i = 0; i < Columns.Count(); ++i) {
    const TColumnEh* c = Columns[i];
    const TFooterValueType kind = c->Footer.ValueType;
    if (kind != fvtSum && kind != fvtAvg && kind != fvtCount) continue;
    const data::Field* f = c->Field();
    if (kind == fvtCount) {
      sums_[size_t(i)] = rows;
      continue;
    }
    if (!f) continue;
    const data::FieldType t = f->DataType();
    const bool exact = data::IsExactNumberType(t) || data::IsIntegerType(t);
    if (!exact && t != data::FieldType::Float) continue;
    qint64 whole = 0;
    double real = 0;
    qint64 count = 0;
    for (int r = 0; r < rows; ++r) {
      const QVariant v = f->ValueAt(r);
      if (!v.isValid()) continue;
      ++count;
      if (exact) whole += v.toLongLong();
      else real += v.toDouble();
    }
    counts_[size_t(i)] = count;
    if (kind == fvtSum) {
      sums_[size_t(i)] = exact ? QVariant(qlonglong(whole)) : QVariant(real);
    } else if (count > 0) {
      const double total = data::IsExactNumberType(t) ? double(whole) / 10000.0 : (exact ? double(whole) : real);
      sums_[size_t(i)] = total / double(count);
    }
  }
}

QVariant TDBGridEh::FooterValue(int columnIndex) const {
  if (columnIndex < 0 || columnIndex >= Columns.Count()) return {};
  const TColumnEh* c = Columns[columnIndex];
  if (SumList.OnRecalcAll) computeSums();
  switch (c->Footer.ValueType) {
    case fvtSum:
    case fvtAvg:
    case fvtCount:
      computeSums();
      return sums_[size_t(columnIndex)];
    case fvtFieldValue: {
      data::DataSet* ds = DataSet();
      const data::Field* f = c->Footer.FieldName.isEmpty() ? c->Field() : (ds ? ds->FindField(c->Footer.FieldName) : nullptr);
      return f && ds && ds->Active() ? f->Value() : QVariant();
    }
    case fvtStaticText: return c->Footer.Value;
    case fvtNon: break;
  }
  return {};
}

QString TDBGridEh::FooterText(int columnIndex) const {
  const QVariant v = FooterValue(columnIndex);
  if (!v.isValid()) return {};
  const TColumnEh* c = Columns[columnIndex];
  const data::Field* f = c->Field();
  QString format = c->Footer.DisplayFormat;
  if (format.isEmpty()) format = c->DisplayFormat;
  if (format.isEmpty() && f) format = f->DisplayFormat();
  switch (c->Footer.ValueType) {
    case fvtSum: return f ? FormatFieldValue(*f, v, format) : v.toString();
    case fvtAvg: return format.isEmpty() ? FloatToStr(v.toDouble()) : FormatFloat(format, v.toDouble());
    case fvtCount: return v.toString();
    case fvtFieldValue: {
      data::DataSet* ds = DataSet();
      const data::Field* vf = c->Footer.FieldName.isEmpty() ? f : (ds ? ds->FindField(c->Footer.FieldName) : nullptr);
      return vf ? vf->DisplayText() : QString();
    }
    default: return v.toString();
  }
}

void TDBGridEh::SetFilterColumn(int index) { filterColumn_ = index >= 0 && index < Columns.Count() ? index : -1; }

void TDBGridEh::ApplyFilter() {
  if (OnApplyFilter) OnApplyFilter(*this);
  else DefaultApplyFilter();
  sumsValid_ = false;
  title_->viewport()->update();
}

void TDBGridEh::DefaultApplyFilter() {
  data::DataSet* ds = DataSet();
  if (!ds) return;
  std::vector<FieldCondition> conditions;
  for (const auto& c : Columns) {
    if (c->STFilter.ExpressionStr.trimmed().isEmpty()) continue;
    const data::Field* f = c->Field();
    if (f && f->Kind() == data::FieldKind::Data) conditions.push_back({f, ParseFilterCell(c->STFilter.ExpressionStr)});
  }
  if (!STFilter.Local())
    if (auto* query = dynamic_cast<data::Query*>(ds))
      if (ApplyServerFilter(*query, conditions)) return;
  const QString expression = LocalFilterExpression(conditions);
  if (!ds->Active()) {
    ds->SetFilter(expression);
    ds->SetFiltered(!expression.isEmpty());
    return;
  }
  // A bad expression leaves the earlier filter in force.
  const QString before = ds->Filter();
  const bool wasFiltered = ds->Filtered();
  try {
    ds->SetFilter(expression);
    ds->SetFiltered(!expression.isEmpty());
  } catch (...) {
    ds->SetFilter(before);
    ds->SetFiltered(wasFiltered);
    throw;
  }
}

void TDBGridEh::TypeFilterText(int index, const QString& text) {
  if (index < 0 || index >= Columns.Count()) return;
  Columns[index]->STFilter.ExpressionStr = text;
  filterColumn_ = index;
  SetSelectedIndex(index);
  try {
    ApplyFilter();
  } catch (const data::DataError& e) {
    showError(e.message());
  } catch (const db::Error& e) {
    showError(e.text());
  }
  title_->viewport()->update();
}

void TDBGridEh::ApplySorting() {
  data::DataSet* ds = DataSet();
  if (!ds || !ds->Active()) return;
  std::vector<const TColumnEh*> marked;
  for (const auto& c : Columns)
    if (c->Title.SortMarker != smNoneEh && c->Field() && c->Field()->Kind() == data::FieldKind::Data) marked.push_back(c.get());
  if (marked.empty()) return;
  std::stable_sort(marked.begin(), marked.end(), [](const TColumnEh* a, const TColumnEh* b) { return a->Title.SortIndex < b->Title.SortIndex; });
  QStringList names;
  for (const TColumnEh* c : marked) names << c->FieldName();
  const bool descending = marked.front()->Title.SortMarker == smUpEh;
  // Texts sort as users read them: letter case does not count.
  if (auto* table = dynamic_cast<data::MemTable*>(ds)) table->SortOn(names.join(u';'), descending, true);
  else ds->SortByFields(names.join(u';'), descending, true);
  applyGeometry();
}

void TDBGridEh::titleClicked(int logical) {
  TColumnEh* c = model_->columnAt(logical);
  if (c && OnTitleBtnClick) {
    OnTitleBtnClick(*this, *c);
    return;
  }
  if (!c || !(optionsEh_ & dghAutoSortMarking) || !c->Title.TitleButton) return;
  const TSortMarkerEh next = c->Title.SortMarker == smDownEh ? smUpEh : smDownEh;
  for (const auto& other : Columns) other->Title.SortMarker = smNoneEh;
  c->Title.SortMarker = next;
  c->Title.SortIndex = 1;
  try {
    ApplySorting();
  } catch (const data::DataError& e) {
    showError(e.message());
  }
}

void TDBGridEh::sectionResizedByUser(int logical, int newSize) {
  if (applying_) return;
  if (TColumnEh* c = model_->columnAt(logical)) {
    c->width_ = newSize;
    Columns.customize();
  }
  footer_->update();
}

void TDBGridEh::sectionMovedByUser(int, int, int) {
  if (applying_) return;
  // The columns take the order the user dragged them into once the header is done moving.
  QMetaObject::invokeMethod(this, [this] {
    std::vector<TColumnEh*> order;
    for (int v = 0; v < title_->count(); ++v)
      if (TColumnEh* c = model_->columnAt(title_->logicalIndex(v))) order.push_back(c);
    std::vector<int> slots;
    for (TColumnEh* c : order) slots.push_back(c->Index());
    std::sort(slots.begin(), slots.end());
    std::vector<TColumnEh*> target;
    for (const auto& c : Columns.items_) target.push_back(c.get());
    for (size_t k = 0; k < slots.size(); ++k) target[size_t(slots[k])] = order[k];
    std::vector<std::unique_ptr<TColumnEh>> items;
    for (TColumnEh* wanted : target)
      for (auto& c : Columns.items_)
        if (c.get() == wanted) items.push_back(std::move(c));
    Columns.items_ = std::move(items);
    Columns.customize();
    columnsChanged();
  }, Qt::QueuedConnection);
}

void TDBGridEh::placeDetailPanel() {
  if (!view_ || !detail_) return;
  const int row = Row();
  const bool show = RowDetailPanel.Active() && RowDetailPanel.Visible() && row >= 0 && model_->columnCount() > 0 &&
                    (!RowDetailPanel.OnCheckRowHaveDetailPanel || RowDetailPanel.OnCheckRowHaveDetailPanel(*this));
  static constexpr const char* kRow = "detailRow";
  const int previous = detail_->property(kRow).isValid() ? detail_->property(kRow).toInt() : -1;
  const bool wasShown = detail_->isVisibleTo(view_->viewport()) && previous >= 0;
  const int base = rowHeight();
  if (previous >= 0 && previous != row && previous < indicator_->count()) indicator_->resizeSection(previous, base);
  if (!show) {
    if (previous >= 0 && previous < indicator_->count()) indicator_->resizeSection(previous, base);
    detail_->setProperty(kRow, QVariant());
    detail_->hide();
    if (wasShown && RowDetailPanel.OnHide) RowDetailPanel.OnHide(*this);
    return;
  }
  if (indicator_->sectionSize(row) != base + RowDetailPanel.Height()) indicator_->resizeSection(row, base + RowDetailPanel.Height());
  detail_->setProperty(kRow, row);
  const QRect cell = view_->visualRect(model_->index(row, 0));
  detail_->setGeometry(0, cell.top() + base, view_->viewport()->width(), RowDetailPanel.Height());
  detail_->show();
  detail_->raise();
  if ((!wasShown || previous != row) && RowDetailPanel.OnShow) RowDetailPanel.OnShow(*this);
}

void TDBGridEh::keyTyped(QChar& key) {
  if (OnKeyPress) OnKeyPress(*this, key);
}

void TDBGridEh::enteredByFocus() {
  if (OnEnter) OnEnter(*this);
  Q_EMIT entered();
}

QObject* TDBGridEh::PopupComponent(const QMenu* menu) {
  return menu ? menu->property("PopupComponent").value<QObject*>() : nullptr;
}

void TDBGridEh::ShowPopupMenu(const QPoint& globalPos) {
  if (!popup_) return;
  popup_->setProperty("PopupComponent", QVariant::fromValue(static_cast<QObject*>(this)));
  popup_->popup(globalPos);
}

void TDBGridEh::showError(const QString& text) const { MsgBox(text, QString(), mb::OK | mb::ICONERROR); }
