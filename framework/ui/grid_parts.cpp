#include "framework/ui/grid_parts.h"

#include <QStyle>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionButton>
#include <QToolTip>

#include "framework/field_input.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/grid_model.h"

// ---- GridView

GridView::GridView(TDBGridEh* grid, QWidget* parent) : QTableView(parent), grid_(grid) {}

void GridView::keyPressEvent(QKeyEvent* event) {
  if ((grid_->Options() & dgMultiSelect) && (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Space) {
    grid_->toggleRowSelection(currentIndex().row());
    event->accept();
    return;
  }
  if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      grid_->EditButtonClick()) {
    event->accept();
    return;
  }
  if ((event->modifiers() & Qt::ControlModifier) && grid_->RowDetailPanel.Active() &&
      (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
    grid_->RowDetailPanel.SetVisible(event->key() == Qt::Key_Down);
    event->accept();
    return;
  }
  const QString text = event->text();
  if (!editing() && text.size() == 1 && text[0].unicode() >= 32 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QChar key = text[0];
    grid_->keyTyped(key);
    if (key.isNull()) {
      event->accept();
      return;
    }
    if (key != text[0]) {
      QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(key));
      QTableView::keyPressEvent(&changed);
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  // Ctrl with a click marks or unmarks the row; the click still makes it current.
  if ((grid_->Options() & dgMultiSelect) && event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) grid_->toggleRowSelection(at.row());
    QMouseEvent plain(event->type(), event->position(), event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers() & ~Qt::ControlModifier);
    QTableView::mousePressEvent(&plain);
    return;
  }
  QTableView::mousePressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (grid_->OnDblClick) {
    event->accept();
    grid_->OnDblClick(*grid_);
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void GridView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  grid_->enteredByFocus();
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
  if (grid_->PopupMenu()) {
    grid_->ShowPopupMenu(event->globalPos());
    event->accept();
    return;
  }
  QTableView::contextMenuEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (current.isValid()) grid_->currentCellChanged(current.row(), current.column());
}

void GridView::updateGeometries() {
  QTableView::updateGeometries();
  grid_->placeDetailPanel();
}

void GridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (dx != 0) grid_->footer_->update();
  if (dy != 0) grid_->placeDetailPanel();
}

// ---- GridTitleHeader

GridTitleHeader::GridTitleHeader(TDBGridEh* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid) {
  setHighlightSections(false);
  setSectionsClickable(true);
  setTextElideMode(Qt::ElideRight);
  editor_ = new QLineEdit(viewport());
  editor_->setObjectName(QStringLiteral("FilterEditor"));
  editor_->setFrame(false);
  editor_->hide();
  editor_->installEventFilter(this);
}

int GridTitleHeader::filterHeight() const {
  return grid_->STFilter.Visible() ? fontMetrics().height() + 6 : 0;
}

QSize GridTitleHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  int height = std::max(s.height(), fontMetrics().height() + 6);
  // A title that wraps gets the lines it needs at its column's width: the header view itself
  // measures every title as one line.
  const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
  for (int i = 0; i < count(); ++i) {
    const TColumnEh* c = grid_->model()->columnAt(i);
    if (!c || !c->Title.WordWrap || isSectionHidden(i)) continue;
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(sectionSize(i) - margin, 1), 10000),
                                                  int(Qt::TextWordWrap | Qt::AlignCenter), c->Title.Caption);
    height = std::max(height, text.height() + 6);
  }
  s.setHeight(height + filterHeight());
  return s;
}

void GridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const int fh = filterHeight();
  if (fh == 0) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  QRect title = rect;
  title.setBottom(rect.bottom() - fh);
  painter->save();
  QHeaderView::paintSection(painter, title, logicalIndex);
  painter->restore();
  const QRect cell(rect.left(), rect.bottom() - fh + 1, rect.width(), fh);
  painter->save();
  painter->fillRect(cell, palette().base());
  painter->setPen(palette().mid().color());
  painter->drawRect(cell.adjusted(0, 0, -1, -1));
  if (const TColumnEh* c = grid_->model()->columnAt(logicalIndex)) {
    painter->setPen(palette().text().color());
    painter->setFont(font());
    painter->drawText(cell.adjusted(3, 0, -3, 0), int(Qt::AlignVCenter | Qt::AlignLeft), c->STFilter.ExpressionStr);
  }
  painter->restore();
}

void GridTitleHeader::mousePressEvent(QMouseEvent* event) {
  const int fh = filterHeight();
  if (fh > 0 && event->position().y() >= height() - fh) {
    const int logical = logicalIndexAt(event->position().toPoint());
    if (logical >= 0) editFilter(logical);
    event->accept();
    return;
  }
  QHeaderView::mousePressEvent(event);
}

void GridTitleHeader::editFilter(int logical) {
  const TColumnEh* c = grid_->model()->columnAt(logical);
  const int fh = filterHeight();
  if (!c || fh == 0) return;
  editing_ = logical;
  grid_->filterColumn_ = c->Index();
  editor_->setGeometry(sectionViewportPosition(logical) + 1, height() - fh + 1, sectionSize(logical) - 2, fh - 2);
  editor_->setText(c->STFilter.ExpressionStr);
  editor_->show();
  editor_->setFocus();
}

void GridTitleHeader::commitFilter(bool apply) {
  if (editing_ < 0) return;
  TColumnEh* c = grid_->model()->columnAt(editing_);
  editing_ = -1;
  const QString text = editor_->text();
  editor_->hide();
  if (!c) return;
  if (apply) grid_->TypeFilterText(c->Index(), text);
  else c->STFilter.ExpressionStr = text;
  viewport()->update();
}

bool GridTitleHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        commitFilter(true);
        grid_->view()->setFocus();
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        editing_ = -1;
        editor_->hide();
        grid_->view()->setFocus();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      commitFilter(false);
    }
  }
  return QHeaderView::eventFilter(watched, event);
}

// ---- GridIndicatorHeader

GridIndicatorHeader::GridIndicatorHeader(TDBGridEh* grid, QWidget* parent) : QHeaderView(Qt::Vertical, parent), grid_(grid) {
  setSectionResizeMode(QHeaderView::Fixed);
  setHighlightSections(false);
  setSectionsClickable(false);
}

QSize GridIndicatorHeader::sizeHint() const {
  int width = 14;
  if (grid_->OptionsEh() & dghShowRecNo) {
    const int rows = model() ? model()->rowCount() : 0;
    width = fontMetrics().horizontalAdvance(QString::number(std::max(rows, 99))) + 16;
  }
  return QSize(width, grid_->rowHeight());
}

void GridIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  painter->save();
  painter->setPen(palette().buttonText().color());
  const QString number = grid_->IndicatorText(logicalIndex);
  if (!number.isEmpty()) painter->drawText(rect.adjusted(10, 0, -3, 0), int(Qt::AlignRight | Qt::AlignVCenter), number);
  if (logicalIndex == grid_->Row()) {
    const data::DataSet* ds = grid_->DataSet();
    const int cy = rect.center().y();
    if (ds && ds->State() == data::DataSetState::Insert) {
      painter->drawText(QRect(rect.left() + 1, rect.top(), 9, rect.height()), int(Qt::AlignCenter), QStringLiteral("*"));
    } else if (ds && ds->State() == data::DataSetState::Edit) {
      painter->drawLine(rect.left() + 5, cy - 4, rect.left() + 5, cy + 4);
    } else {
      QPainterPath arrow;
      arrow.moveTo(rect.left() + 3, cy - 4);
      arrow.lineTo(rect.left() + 8, cy);
      arrow.lineTo(rect.left() + 3, cy + 4);
      arrow.closeSubpath();
      painter->fillPath(arrow, palette().buttonText());
    }
  }
  painter->restore();
}

// ---- GridFooter

GridFooter::GridFooter(TDBGridEh* grid) : QWidget(grid), grid_(grid) {
  setObjectName(QStringLiteral("Footer"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const {
  const int line = QFontMetrics(grid_->FooterFont()).height() + 4;
  return QSize(0, grid_->FooterRowCount() * line);
}

void GridFooter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  const QTableView* v = grid_->view();
  const QHeaderView* h = v->horizontalHeader();
  const QRect vp(v->viewport()->mapTo(grid_, QPoint(0, 0)) - pos(), v->viewport()->size());
  const int line = QFontMetrics(grid_->FooterFont()).height() + 4;
  p.setFont(grid_->FooterFont());
  p.setClipRect(QRect(vp.left(), 0, vp.width(), height()));
  for (int logical = 0; logical < h->count(); ++logical) {
    if (h->isSectionHidden(logical)) continue;
    const TColumnEh* c = grid_->model()->columnAt(logical);
    if (!c) continue;
    const QRect cell(vp.left() + h->sectionViewportPosition(logical), 0, h->sectionSize(logical), line);
    p.setPen(palette().mid().color());
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    const QString text = grid_->FooterText(c->Index());
    if (text.isEmpty()) continue;
    if (c->Footer.Color.isValid()) p.fillRect(cell.adjusted(1, 1, -1, -1), c->Footer.Color);
    p.setPen(palette().buttonText().color());
    const data::Alignment a = c->Footer.Alignment ? *c->Footer.Alignment : c->Alignment();
    const QRect room = cell.adjusted(3, 0, -3, 0);
    p.drawText(room, int(QtAlignment(a)), ShownText(p.fontMetrics(), text, room.width()));
  }
}

QString GridFooter::ShownText(const QFontMetrics& metrics, const QString& text, int width) {
  // Elided as the cells are: a sum cut at its edge would read as another number.
  return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

// ---- GridDelegate

GridDelegate::GridDelegate(TDBGridEh* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  TColumnEh* c = grid_->model()->columnAt(index.column());
  if (!c || !c->OnGetCellParams) return;
  TColCellParamsEh params;
  params.Row = index.row();
  params.Text = option->text;
  params.Font = option->font;
  params.Alignment = c->Alignment();
  params.ReadOnly = c->ReadOnly;
  c->OnGetCellParams(*c, false, params);
  option->text = params.Text;
  option->font = params.Font;
  option->displayAlignment = QtAlignment(params.Alignment);
  if (params.Background.isValid()) option->backgroundBrush = params.Background;
  if (params.Foreground.isValid()) option->palette.setColor(QPalette::Text, params.Foreground);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if ((grid_->Options() & dgMultiSelect) && grid_->viewRowSelected(index.row())) {
    QStyleOptionViewItem marked(option);
    marked.state |= QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, marked, index);
  } else {
    QStyledItemDelegate::paint(painter, option, index);
  }
  TColumnEh* c = grid_->model()->columnAt(index.column());
  if (c && c->AlwaysShowEditButton) {
    QStyleOptionButton button;
    button.rect = TColumnEh::EditButtonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Raised | (grid_->isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, widget);
  }
  if (c && grid_->OnAfterDrawCell) {
    painter->save();
    grid_->OnAfterDrawCell(*grid_, *c, index.row(), *painter, option.rect);
    painter->restore();
  }
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  TColumnEh* c = grid_->model()->columnAt(index.column());
  if (c && c->Checkboxes) {
    // A click anywhere in the cell or the space bar toggles an editable box; a read-only one
    // stays as it is, and no text editor opens on either.
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease)
      toggle = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::KeyPress)
      toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Select;
    else if (event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::MouseButtonPress)
      return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (toggle && (model->flags(index) & Qt::ItemIsUserCheckable)) {
      const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      if (!model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole) && !grid_->model()->lastError().isEmpty())
        grid_->showError(grid_->model()->lastError());
    }
    return event->type() != QEvent::MouseButtonPress;
  }
  if (c && c->AlwaysShowEditButton && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && TColumnEh::EditButtonRect(option.rect).contains(mouse->position().toPoint())) {
      if (c->OnEditButtonClick) c->OnEditButtonClick(*c);
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  TColumnEh* c = grid_->model()->columnAt(index.column());
  if (c && !c->PickList.isEmpty()) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setFrame(false);
    combo->addItems(c->PickList);
    return combo;
  }
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  if (const data::Field* f = c ? c->Field() : nullptr) {
    // The cell takes what its field can hold, as the data-aware editors do.
    auto* validator = new TFieldInputValidator(editor);
    FieldInputRule rule = InputRuleOf(*f);
    if (rule.maxLength > 0) editor->setMaxLength(rule.maxLength);
    validator->SetRule(rule);
    editor->setValidator(validator);
    connect(editor, &QLineEdit::inputRejected, editor, [editor, validator] {
      QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), validator->RefusalAt(editor->maxLength()), editor);
    });
  }
  if (c && c->OnEditButtonClick) {
    // The ellipsis button at the editor's right edge; its click runs once the editor is gone.
    QPixmap dots(16, 16);
    dots.fill(Qt::transparent);
    QPainter p(&dots);
    p.setPen(editor->palette().text().color());
    p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("..."));
    p.end();
    QAction* button = editor->addAction(QIcon(dots), QLineEdit::TrailingPosition);
    QPointer<TDBGridEh> grid(grid_);
    connect(button, &QAction::triggered, grid_, [grid] {
      QMetaObject::invokeMethod(grid, [grid] { if (grid) grid->EditButtonClick(); }, Qt::QueuedConnection);
    });
  }
  return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->setCurrentText(index.data(Qt::EditRole).toString());
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) return;
  QString text = index.data(Qt::EditRole).toString();
  TColumnEh* c = grid_->model()->columnAt(index.column());
  if (c && c->OnGetCellParams) {
    TColCellParamsEh params;
    params.Row = index.row();
    params.Text = text;
    params.Font = c->Font();
    params.Alignment = c->Alignment();
    params.ReadOnly = c->ReadOnly;
    params.TextEditing = true;
    c->OnGetCellParams(*c, true, params);
    text = params.Text;
  }
  edit->setText(text);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!edit && !combo) return;
  QString text = combo ? combo->currentText() : edit->text();
  if (const auto* input = edit ? qobject_cast<const TFieldInputValidator*>(edit->validator()) : nullptr) {
    // "12," is twelve; a minus alone leaves the cell as it was.
    const QString value = input->ValueText(text);
    if (value.isEmpty() && !text.isEmpty()) return;
    text = value;
  }
  if (!model->setData(index, text, Qt::EditRole) && !grid_->model()->lastError().isEmpty())
    grid_->showError(grid_->model()->lastError());
}
