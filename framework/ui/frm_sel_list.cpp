#include "framework/ui/frm_sel_list.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/form_services.h"
#include "core/form_storage.h"

namespace {

const QColor kPanel(233, 241, 250);
const QColor kText(8, 55, 114);

QToolButton* arrowButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint, QSize size) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(glyph);
  b->setToolTip(hint);
  b->setFixedSize(size);
  return b;
}

QLabel* caption(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignCenter);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, kText);
  l->setPalette(p);
  return l;
}

void colour(QWidget* w) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, kPanel);
  p.setColor(QPalette::Text, kText);
  w->setPalette(p);
}

}  // namespace

// ---- SelListWidget

SelListWidget::SelListWidget(TFrmSelList* form, QWidget* parent) : QListWidget(parent), form_(form) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  connect(this, &QListWidget::itemSelectionChanged, form, &TFrmSelList::UpdateButtons);
}

void SelListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (event->source() == form_->ListIn || event->source() == form_->ListOut) event->acceptProposedAction();
  else event->ignore();
}

void SelListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() == form_->ListIn || event->source() == form_->ListOut) event->acceptProposedAction();
  else event->ignore();
}

void SelListWidget::dropEvent(QDropEvent* event) {
  auto* source = qobject_cast<QListWidget*>(event->source());
  if (source != form_->ListIn && source != form_->ListOut) {
    event->ignore();
    return;
  }
  form_->ListDragDrop(this, source, event->position().toPoint());
  // The window has moved the entries itself; the drag must not remove anything more.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

void SelListWidget::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && this == form_->ListOut) form_->TakeEditEntry();
  form_->UpdateButtons();
}

void SelListWidget::keyReleaseEvent(QKeyEvent* event) {
  QListWidget::keyReleaseEvent(event);
  if (this == form_->ListOut && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) form_->TakeEditEntry();
}

// ---- TFrmSelList

TFrmSelList::TFrmSelList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmSelList"));
  setWindowTitle(QStringLiteral("Установка полей таблицы"));
  setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  QFont f = font();
  f.setFamily(QStringLiteral("Tahoma"));
  setFont(f);
  resize(444, 290);
  setMinimumSize(444, 290);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(5);

  Panel4 = new QWidget(Splitter1);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  colour(Panel4);
  auto* left = new QVBoxLayout(Panel4);
  LbIn = caption(Panel4, QStringLiteral("Все поля"));
  ListIn = new SelListWidget(this, Panel4);
  ListIn->setObjectName(QStringLiteral("ListIn"));
  left->addWidget(LbIn);
  left->addWidget(ListIn, 1);

  Panel3 = new QWidget(Splitter1);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  colour(Panel3);
  auto* right = new QVBoxLayout(Panel3);
  LbOut = caption(Panel3, QStringLiteral("Видимые поля"));
  right->addWidget(LbOut);
  PnlEdit = new QWidget(Panel3);
  PnlEdit->setObjectName(QStringLiteral("PnlEdit"));
  auto* edit = new QHBoxLayout(PnlEdit);
  edit->setContentsMargins(0, 0, 0, 0);
  EdColumn = new QLineEdit(PnlEdit);
  EdColumn->setObjectName(QStringLiteral("EdColumn"));
  SpeedButton1 = new QToolButton(PnlEdit);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("✓"));
  edit->addWidget(EdColumn, 1);
  edit->addWidget(SpeedButton1);
  PnlEdit->hide();
  right->addWidget(PnlEdit);

  auto* middle = new QHBoxLayout;
  auto* leftBar = new QVBoxLayout;
  const QSize side(32, 35);
  Btnadd = arrowButton(Panel3, "Btnadd", QStringLiteral("→"), QStringLiteral("Добавить выделенное поле"), side);
  BtnAddAll = arrowButton(Panel3, "BtnAddAll", QStringLiteral("⇉"), QStringLiteral("Добавить все поля"), side);
  BtnRemove = arrowButton(Panel3, "BtnRemove", QStringLiteral("←"), QStringLiteral("Удалить выделенное поле "), side);
  BtnRemoveAll = arrowButton(Panel3, "BtnRemoveAll", QStringLiteral("⇇"), QStringLiteral("Удалить все поля"), side);
  for (QToolButton* b : {Btnadd, BtnAddAll, BtnRemove, BtnRemoveAll}) leftBar->addWidget(b);
  leftBar->addStretch();
  ListOut = new SelListWidget(this, Panel3);
  ListOut->setObjectName(QStringLiteral("ListOut"));
  auto* rightBar = new QVBoxLayout;
  const QSize updown(23, 43);
  BtnMoveUp = arrowButton(Panel3, "BtnMoveUp", QStringLiteral("↑"), QStringLiteral("Переместить на одну "), updown);
  BtnMoveDown = arrowButton(Panel3, "BtnMoveDown", QStringLiteral("↓"), QStringLiteral("Переместить на одну "), updown);
  rightBar->addStretch();
  rightBar->addWidget(BtnMoveUp);
  rightBar->addWidget(BtnMoveDown);
  rightBar->addStretch();
  middle->addLayout(leftBar);
  middle->addWidget(ListOut, 1);
  middle->addLayout(rightBar);
  right->addLayout(middle, 1);
  Splitter1->addWidget(Panel4);
  Splitter1->addWidget(Panel3);
  Splitter1->setSizes({185, 444 - 185});

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("PnlBottom"));
  bottom->setFixedHeight(42);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addStretch();
  BtnOk = new QPushButton(QStringLiteral("OK"), bottom);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setToolTip(QStringLiteral("Сохранить"));
  BtnCancel = new QPushButton(QStringLiteral("Выход"), bottom);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setToolTip(QStringLiteral("Выход"));
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Splitter1, 1);
  layout->addWidget(bottom);

  ActSetEdit = new QAction(this);
  ActSetEdit->setObjectName(QStringLiteral("ActSetEdit"));
  ActSetEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  ActSetEdit->setShortcutContext(Qt::WindowShortcut);
  addAction(ActSetEdit);

  connect(Btnadd, &QToolButton::clicked, this, &TFrmSelList::BtnaddClick);
  connect(BtnAddAll, &QToolButton::clicked, this, &TFrmSelList::BtnAddAllClick);
  connect(BtnRemove, &QToolButton::clicked, this, &TFrmSelList::BtnRemoveClick);
  connect(BtnRemoveAll, &QToolButton::clicked, this, &TFrmSelList::BtnRemoveAllClick);
  connect(BtnMoveUp, &QToolButton::clicked, this, &TFrmSelList::BtnMoveUpClick);
  connect(BtnMoveDown, &QToolButton::clicked, this, &TFrmSelList::BtnMoveDownClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TFrmSelList::SpeedButton1Click);
  connect(ActSetEdit, &QAction::triggered, this, &TFrmSelList::ActSetEditExecute);
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
  connect(FormStor, &FormStorage::restored, this, [this] {
    const int width = FormStor->ReadInteger(QStringLiteral("Panel4.Width"), 185);
    Splitter1->setSizes({width, std::max(Splitter1->width() - width, 1)});
  });
  connect(FormStor, &FormStorage::saving, this, [this] { FormStor->WriteInteger(QStringLiteral("Panel4.Width"), Panel4->width()); });
  FormServices::Instance().InitFormStorage(*FormStor);
  UpdateButtons();
}

TFrmSelList::~TFrmSelList() = default;

void TFrmSelList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  UpdateButtons();
}

void TFrmSelList::AddEntry(QListWidget* list, const QString& text, TColumnEh* column) {
  auto* item = new QListWidgetItem(text, list);
  item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(column)));
}

TColumnEh* TFrmSelList::EntryColumn(const QListWidgetItem* item) {
  return item ? reinterpret_cast<TColumnEh*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

void TFrmSelList::UpdateButtons() {
  const bool inEmpty = ListIn->count() == 0;
  BtnAddAll->setEnabled(!inEmpty);
  Btnadd->setEnabled(!inEmpty && !ListIn->selectedItems().isEmpty());
  BtnOk->setEnabled(ListOut->count() > 0);
  if (ListOut->count() == 0) {
    for (QToolButton* b : {BtnRemove, BtnRemoveAll, BtnMoveUp, BtnMoveDown}) b->setEnabled(false);
    return;
  }
  const QList<QListWidgetItem*> selected = ListOut->selectedItems();
  BtnRemoveAll->setEnabled(true);
  BtnRemove->setEnabled(!selected.isEmpty());
  const bool single = selected.size() == 1;
  const int row = single ? ListOut->row(selected.first()) : -1;
  BtnMoveUp->setEnabled(single && row != 0);
  BtnMoveDown->setEnabled(single && row != ListOut->count() - 1);
}

void TFrmSelList::moveCurrent(QListWidget* list, int row) {
  const int from = list->currentRow();
  if (from < 0) return;
  if (row < 0 || row >= list->count()) row = list->count() - 1;
  QListWidgetItem* item = list->takeItem(from);
  list->insertItem(row, item);
  list->clearSelection();
  list->setCurrentItem(item);
  item->setSelected(true);
}

void TFrmSelList::moveSelected(QListWidget* target, QListWidget* source, int row) {
  QList<QListWidgetItem*> selected;
  for (int i = 0; i < source->count(); ++i)
    if (source->item(i)->isSelected()) selected << source->item(i);
  if (row < 0 || row > target->count()) row = target->count();
  target->clearSelection();
  for (QListWidgetItem* item : selected) {
    source->takeItem(source->row(item));
    target->insertItem(row++, item);
    item->setSelected(true);
  }
}

void TFrmSelList::ListDragDrop(QListWidget* target, QListWidget* source, const QPoint& point) {
  if (source != ListIn && source != ListOut) return;
  QListWidgetItem* under = target->itemAt(point);
  const int row = under ? target->row(under) : -1;
  if (target == source) moveCurrent(target, row);
  else moveSelected(target, source, row);
  UpdateButtons();
}

QPoint TFrmSelList::singleMovePoint(const QListWidget* source) const {
  return QPoint(source->viewport()->width() - 1, source->viewport()->height() - 1);
}

void TFrmSelList::BtnaddClick() { ListDragDrop(ListOut, ListIn, singleMovePoint(ListIn)); }

void TFrmSelList::BtnAddAllClick() {
  ListIn->selectAll();
  ListDragDrop(ListOut, ListIn, QPoint(0, 0));
}

void TFrmSelList::BtnRemoveClick() { ListDragDrop(ListIn, ListOut, singleMovePoint(ListOut)); }

void TFrmSelList::BtnRemoveAllClick() {
  ListOut->selectAll();
  ListDragDrop(ListIn, ListOut, QPoint(0, 0));
}

void TFrmSelList::BtnMoveUpClick() {
  const int row = ListOut->currentRow();
  if (row > 0) moveCurrent(ListOut, row - 1);
  UpdateButtons();
}

void TFrmSelList::BtnMoveDownClick() {
  const int row = ListOut->currentRow();
  if (row >= 0 && row < ListOut->count() - 1) moveCurrent(ListOut, row + 1);
  UpdateButtons();
}

void TFrmSelList::ActSetEditExecute() {
  PnlEdit->setVisible(!PnlEdit->isVisibleTo(this));
  TakeEditEntry();
}

void TFrmSelList::TakeEditEntry() {
  if (!PnlEdit->isVisibleTo(this)) return;
  for (int i = 0; i < ListOut->count(); ++i) {
    if (!ListOut->item(i)->isSelected()) continue;
    EdColumn->setText(ListOut->item(i)->text());
    EditIndex = i;
    return;
  }
}

void TFrmSelList::SpeedButton1Click() {
  if (EditIndex < 0 || EditIndex >= ListOut->count()) return;
  ListOut->item(EditIndex)->setText(EdColumn->text());
}
