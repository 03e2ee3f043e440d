#include "contracts/ui/form_contract_edit.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/msgbox.h"
#include "common/winutils.h"
#include "contracts/spr_providers.h"
#include "contracts/ui/form_check_log.h"
#include "contracts/ui/spr_scores.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "data/field.h"
#include "framework/layout_switcher.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_grid_services.h"

TfrmContractsAddInfoEdit* frmContractsAddInfoEdit = nullptr;

const QString TfrmContractsAddInfoEdit::kCaptionEdit =
    QStringLiteral("Краткая информация об условиях договора - РЕДАКТИРОВАНИЕ");
const QString TfrmContractsAddInfoEdit::kCaptionNew = QStringLiteral("Краткая информация об условиях договора - НОВЫЙ");

namespace {

TDBEdit* Edit(QWidget* parent, const char* name, data::DataSource* source, const char* field) {
  auto* e = new TDBEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->SetDataSource(source);
  e->SetDataField(QLatin1String(field));
  return e;
}

TSDBDateEdit* DateEdit(QWidget* parent, const char* name, data::DataSource* source, const char* field) {
  auto* e = new TSDBDateEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->SetDataSource(source);
  e->SetDataField(QLatin1String(field));
  e->WeekendColor = Qt::red;
  return e;
}

const QColor kSumFooterColor(255, 255, 235);

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TfrmContractsAddInfoEdit::TfrmContractsAddInfoEdit(QWidget* owner) : TOrvaneForm(owner), m_(*DMContractsAddInfo) {
  setObjectName(QStringLiteral("frmContractsAddInfoEdit"));
  setWindowTitle(kCaptionEdit);
  data::DataSource* contr = &m_.DSContr;

  auto* tools = new QToolBar(this);
  auto action = [this, tools](QAction*& a, const char* name, const QString& text, const QKeySequence& key = {}) {
    a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    addAction(a);
    tools->addAction(a);
  };
  action(ActNewDoc, "ActNewDoc", QStringLiteral("Новый"));
  ActNewDoc->setToolTip(QStringLiteral("Создать новый ДОГОВОР"));
  action(ActSaveDoc, "ActSaveDoc", QStringLiteral("Сохранить(F2)"), QKeySequence(Qt::Key_F2));
  action(acCopy, "acCopy", QStringLiteral("Дублировать"));
  action(ActCreateEDoc, "ActCreateEDoc", QStringLiteral("Создать ЭД"));
  action(ActCheckDoc, "ActCheckDoc", QStringLiteral("Проверить (F8)"), QKeySequence(Qt::Key_F8));
  TbSpr = new QToolButton(tools);
  TbSpr->setObjectName(QStringLiteral("TbSpr"));
  TbSpr->setText(QStringLiteral("Справочники"));
  TbSpr->setPopupMode(QToolButton::InstantPopup);
  auto* spr = new QMenu(TbSpr);
  spr->addAction(&m_.ActShowNSI);
  spr->addAction(&m_.ActShowProviders);
  TbSpr->setMenu(spr);
  tools->insertWidget(ActCreateEDoc, TbSpr);
  OnExecute(ActNewDoc, [this] { NewDoc(); });
  OnExecute(ActSaveDoc, [this] { SaveDoc(); });
  OnExecute(acCopy, [this] { CopyDoc(); });
  OnExecute(ActCreateEDoc, [this] { CreateEDoc(); });
  OnExecute(ActCheckDoc, [this] { CheckDoc(); });

  LbTypeContr = new QLabel(QStringLiteral("ДОГОВОР"), this);
  LbTypeContr->setObjectName(QStringLiteral("LbTypeContr"));
  LbIndicator = new QLabel(this);
  LbIndicator->setObjectName(QStringLiteral("LbIndicator"));

  auto* card = GrBoxContr = new QWidget(this);
  card->setObjectName(QStringLiteral("GrBoxContr"));
  EdCONTRACT_TITLE = Edit(card, "EdCONTRACT_TITLE", contr, "CONTRACT_TITLE");
  EdCONTRACT_NUM = Edit(card, "EdCONTRACT_NUM", contr, "CONTRACT_NUM");
  EdCONTRACT_DATE = DateEdit(card, "EdCONTRACT_DATE", contr, "CONTRACT_DATE");
  EdCONTRACT_EXECUTIONTERM = DateEdit(card, "EdCONTRACT_EXECUTIONTERM", contr, "CONTRACT_EXECUTIONTERM");
  DbEdDays = Edit(card, "DbEdDays", contr, "CONTRACT_EXECUTIONTERMDAYS");
  DbEdDays->SetDigitsOnly(true);
  DbEdDays->setMaxLength(10);
  EdComboTypeDays = new QComboBox(card);
  EdComboTypeDays->setObjectName(QStringLiteral("EdComboTypeDays"));
  EdComboTypeDays->addItems({QStringLiteral("календарных"), QStringLiteral("рабочих")});
  EdCONTRACT_PRICE = Edit(card, "EdCONTRACT_PRICE", contr, "CONTRACT_PRICE");
  EdCONTRACT_PRICE->setMaxLength(18);
  EdCONTRACT_PRICE->SetUpperCase(true);
  ComboPaymentProc = new QComboBox(card);
  ComboPaymentProc->setObjectName(QStringLiteral("ComboPaymentProc"));
  ComboPaymentProc->setEditable(true);
  BtnAddPaymentProc = new QPushButton(QStringLiteral("Добавить в список"), card);
  BtnAddPaymentProc->setObjectName(QStringLiteral("BtnAddPaymentProc"));
  EdComboRes = new QComboBox(card);
  EdComboRes->setObjectName(QStringLiteral("EdComboRes"));
  EdComboRes->addItems({QStringLiteral("Да"), QStringLiteral("Нет")});
  EdPROVIDER_UNP = Edit(card, "EdPROVIDER_UNP", contr, "PROVIDER_UNP");
  EdPROVIDER_TITLE = Edit(card, "EdPROVIDER_TITLE", contr, "PROVIDER_TITLE");
  EdPROVIDER_BANKCODE = Edit(card, "EdPROVIDER_BANKCODE", contr, "PROVIDER_BANKCODE");
  EdPROVIDER_BANKCODE->SetUpperCase(true);
  EdPROVIDER_BANKCODE->SetEditMask(QStringLiteral("aaa aaa aaa aa;0;_"));
  EdPROVIDER_BANKNAME = Edit(card, "EdPROVIDER_BANKNAME", contr, "PROVIDER_BANKNAME");
  EdPROVIDER_ACCOUNT = Edit(card, "EdPROVIDER_ACCOUNT", contr, "PROVIDER_ACCOUNT");
  EdPROVIDER_ACCOUNT->SetUpperCase(true);
  auto* days = new QHBoxLayout;
  days->addWidget(DbEdDays);
  days->addWidget(EdComboTypeDays);
  auto* terms = new QHBoxLayout;
  terms->addWidget(ComboPaymentProc, 1);
  terms->addWidget(BtnAddPaymentProc);
  auto* bank = new QHBoxLayout;
  bank->addWidget(EdPROVIDER_BANKCODE);
  bank->addWidget(EdPROVIDER_BANKNAME, 1);
  auto* form = new QFormLayout(card);
  // The long fields reach to 10 before the card's right edge.
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setContentsMargins(form->contentsMargins().left(), 0, 10, 0);
  form->addRow(QStringLiteral("Предмет:"), EdCONTRACT_TITLE);
  form->addRow(QStringLiteral("Номер:"), EdCONTRACT_NUM);
  form->addRow(QStringLiteral("Дата заключения:"), EdCONTRACT_DATE);
  form->addRow(QStringLiteral("Срок исполнения:"), EdCONTRACT_EXECUTIONTERM);
  form->addRow(QStringLiteral("Дней:"), days);
  form->addRow(QStringLiteral("Сумма руб.:"), EdCONTRACT_PRICE);
  form->addRow(QStringLiteral("Порядок расчетов:"), terms);
  form->addRow(QStringLiteral("Резидент:"), EdComboRes);
  form->addRow(QStringLiteral("УНП/Ид №:"), EdPROVIDER_UNP);
  form->addRow(QStringLiteral("Наименование:"), EdPROVIDER_TITLE);
  form->addRow(QStringLiteral("Банк поставщика:"), bank);
  form->addRow(QStringLiteral("Счёт поставщика:"), EdPROVIDER_ACCOUNT);

  auto rowAction = [this](QAction*& a, const char* name, const QString& text) {
    a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    addAction(a);
  };
  rowAction(ActAddScores, "ActAddScores", QStringLiteral("Добавить"));
  ActAddScores->setToolTip(QStringLiteral("Добавить (Shift+Ins)"));
  rowAction(ActDeleteScores, "ActDeleteScores", QStringLiteral("Удалить"));
  ActDeleteScores->setToolTip(QStringLiteral("Удалить (Shift+Del)"));
  rowAction(ActEditScores, "ActEditScores", QStringLiteral("Изменить"));
  rowAction(ActSaveScores, "ActSaveScores", QStringLiteral("Сохранить"));
  rowAction(ActAddPay, "ActAddPay", QStringLiteral("Добавить"));
  ActAddPay->setToolTip(QStringLiteral("Добавить запись (Shift+Ins)"));
  rowAction(ActDeletePay, "ActDeletePay", QStringLiteral("Удалить"));
  ActDeletePay->setToolTip(QStringLiteral("Удалить запись (Shift+Del)"));
  rowAction(ActEditPay, "ActEditPay", QStringLiteral("Изменить"));
  rowAction(ActSavePay, "ActSavePay", QStringLiteral("Сохранить"));
  rowAction(ActCopyToClipBoard, "ActCopyToClipBoard", QStringLiteral("Скопировать строку в буфер"));
  rowAction(ActPasteFromClipBoard, "ActPasteFromClipBoard", QStringLiteral("Вставить строку из буфера"));
  rowAction(ActPickClassification, "ActPickClassification", QStringLiteral("Выбор классификации"));
  rowAction(ActPickProvider, "ActPickProvider", QStringLiteral("Поиск поставщика"));
  OnExecute(ActAddScores, [this] { AddRow(m_.ItemContrItems); });
  OnExecute(ActDeleteScores, [this] { DeleteRow(m_.ItemContrItems); });
  OnExecute(ActAddPay, [this] { AddRow(m_.ItemContrPay); });
  OnExecute(ActDeletePay, [this] { DeleteRow(m_.ItemContrPay); });
  OnExecute(ActEditScores, [this] { EditRows(m_.ItemContrItems); });
  OnExecute(ActEditPay, [this] { EditRows(m_.ItemContrPay); });
  OnExecute(ActSaveScores, [this] { SaveRows(m_.ItemContrItems); });
  OnExecute(ActSavePay, [this] { SaveRows(m_.ItemContrPay); });
  OnExecute(ActCopyToClipBoard, [this] { CopyToClipboard(); });
  OnExecute(ActPasteFromClipBoard, [this] { PasteFromClipboard(); });
  OnExecute(ActPickClassification, [this] { PickClassification(); });
  OnExecute(ActPickProvider, [this] { PickProvider(); });

  GrdScores = new TDBGridEh(this);
  GrdScores->setObjectName(QStringLiteral("GrdScores"));
  GrdScores->SetDataSource(&m_.DSContrItems);
  GrdPay = new TDBGridEh(this);
  GrdPay->setObjectName(QStringLiteral("GrdPay"));
  GrdPay->SetDataSource(&m_.DSPay);
  PopupScores = new QMenu(this);
  PopupScores->setObjectName(QStringLiteral("PopupScores"));
  PopupScores->addActions({ActAddScores, ActDeleteScores, ActEditScores, ActSaveScores});
  PopupScores->addSeparator();
  PopupScores->addActions({ActCopyToClipBoard, ActPasteFromClipBoard});
  PopupPay = new QMenu(this);
  PopupPay->setObjectName(QStringLiteral("PopupPay"));
  PopupPay->addActions({ActAddPay, ActDeletePay, ActSavePay});
  setupGrid(GrdScores, PopupScores);
  setupGrid(GrdPay, PopupPay);
  auto pane = [this](const QString& title, TDBGridEh* grid, QStatusBar*& bar, const char* barName,
                     const QList<QAction*>& buttons) {
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(title, w));
    head->addStretch();
    auto* buttonsBar = new QToolBar(w);
    buttonsBar->addActions(buttons);
    head->addWidget(buttonsBar);
    l->addLayout(head);
    l->addWidget(grid, 1);
    bar = new QStatusBar(w);
    bar->setObjectName(QLatin1String(barName));
    bar->setSizeGripEnabled(false);
    l->addWidget(bar);
    return w;
  };
  auto* rows = Rows = new QSplitter(Qt::Vertical, this);
  rows->setObjectName(QStringLiteral("Rows"));
  rows->addWidget(PaneScores = pane(QStringLiteral("  Классификация"), GrdScores, StBrScores, "StBrScores",
                                    {ActAddScores, ActDeleteScores, ActEditScores}));
  rows->addWidget(PanePay = pane(QStringLiteral("  График платежей"), GrdPay, StBrPay, "StBrPay",
                                 {ActAddPay, ActDeletePay, ActEditPay}));
  auto* status = StatusBar = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar"));
  status->setSizeGripEnabled(false);
  StatusSet = new QLabel(status);
  StatusSet->setObjectName(QStringLiteral("StatusSet"));
  StatusLast = new QLabel(status);
  StatusLast->setObjectName(QStringLiteral("StatusLast"));
  QFont bold = StatusLast->font();
  bold.setBold(true);
  StatusLast->setFont(bold);
  status->addWidget(StatusSet);
  status->addWidget(StatusLast, 1);

  auto* menus = new QMenuBar(this);
  QMenu* file = menus->addMenu(QStringLiteral("Файл"));
  file->addAction(QStringLiteral("Закрыть"), this, [this] { close(); });
  QMenu* fonts = menus->addMenu(QStringLiteral("Вид"))->addMenu(QStringLiteral("Шрифт"));
  auto* fontGroup = new QActionGroup(this);
  auto font = [&](QAction*& a, const char* name, const QString& text, int size) {
    a = fonts->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    fontGroup->addAction(a);
    connect(a, &QAction::triggered, this, [this, size] { SetEditorFontSize(size); });
  };
  font(NFontSmall, "NFontSmall", QStringLiteral("Мелкий"), 8);
  font(NFontMedium, "NFontMedium", QStringLiteral("Средний"), 10);
  font(NFontLarge, "NFontLarge", QStringLiteral("Крупный"), 11);
  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menus);
  layout->addWidget(tools);
  auto* head = new QHBoxLayout;
  head->addWidget(LbTypeContr);
  head->addStretch();
  head->addWidget(LbIndicator);
  layout->addLayout(head);
  layout->addWidget(card);
  layout->addWidget(rows, 1);
  layout->addWidget(status);
  setMinimumSize(619, 705);

  // Every edit of the card is a change.
  for (TDBEdit* e : findChildren<TDBEdit*>())
    connect(e, &QLineEdit::textEdited, this, [this] { Modified = true; });
  for (TSDBDateEdit* e : findChildren<TSDBDateEdit*>()) {
    connect(e, &QLineEdit::textEdited, this, [this] { Modified = true; });
    // A date that is no date stays in the field, with the balloon saying so.
    e->OnErrorValidDate = [this, e](QObject*, TTypeErrDate, const QString& text, TAct&, QDate&) {
      m_.ShowDateError(e, text);
    };
  }
  connect(EdComboRes, &QComboBox::activated, this, [this] { residencyChanged(); });
  connect(EdComboTypeDays, &QComboBox::activated, this, [this] { typeDaysChanged(); });
  connect(ComboPaymentProc, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
    if (m_.MtContr.FieldByName(QStringLiteral("PAYMENT_PROC")).AsString() == text) return;
    if (!m_.MtContr.Editing()) m_.MtContr.Edit();
    m_.MtContr.FieldByName(QStringLiteral("PAYMENT_PROC")).SetAsString(text);
    Modified = true;
  });
  connect(BtnAddPaymentProc, &QPushButton::clicked, this, [this] { AddPaymentProc(); });
  PaymentTerms.Load(m_.PaymentProcListFile);
  ComboPaymentProc->addItems(PaymentTerms.Items);
  m_.Listener = this;
  frmContractsAddInfoEdit = this;
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

TfrmContractsAddInfoEdit::~TfrmContractsAddInfoEdit() {
  qApp->removeEventFilter(this);
  // The edits lose the focus as the window goes: nothing is checked then.
  for (TSDBDateEdit* e : findChildren<TSDBDateEdit*>()) e->OnErrorValidDate = nullptr;
  if (m_.Listener == this) m_.Listener = nullptr;
  if (frmContractsAddInfoEdit == this) frmContractsAddInfoEdit = nullptr;
  GrdScores->SetDataSource(nullptr);
  GrdPay->SetDataSource(nullptr);
  for (TDBEdit* e : findChildren<TDBEdit*>()) e->SetDataSource(nullptr);
  for (TSDBDateEdit* e : findChildren<TSDBDateEdit*>()) e->SetDataSource(nullptr);
}

int TfrmContractsAddInfoEdit::State() const {
  if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return 0;
  return m_.MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger();
}

void TfrmContractsAddInfoEdit::setState(int state) {
  if (!m_.MtContr.Editing()) m_.MtContr.Edit();
  m_.MtContr.FieldByName(QStringLiteral("STATECODE")).SetAsInteger(state);
}

bool TfrmContractsAddInfoEdit::rowEditing() const {
  return m_.MtContrItems.Editing() || m_.MtContrPay.Editing() || GrdScores->EditorMode() || GrdPay->EditorMode();
}

TDBGridEh* TfrmContractsAddInfoEdit::gridOf(const TSIBSQLItem* item) const {
  return item == m_.ItemContrItems ? GrdScores : item == m_.ItemContrPay ? GrdPay : nullptr;
}

TSIBSQLItem* TfrmContractsAddInfoEdit::itemOf(const TDBGridEh* grid) const {
  return grid == GrdScores ? m_.ItemContrItems : grid == GrdPay ? m_.ItemContrPay : nullptr;
}

// The grid services' editing, with this window's cell hooks put back on the columns that the
// services give their own.
void TfrmContractsAddInfoEdit::beginGridEdit(TDBGridEh* grid) {
  BeginGridEdit(grid);
  SetupGridColumns();
}

void TfrmContractsAddInfoEdit::setupGrid(TDBGridEh* grid, QMenu* popup) {
  // Edited in place only once editing starts (a row added, "Изменить", a double click).
  grid->SetOptions(grid->Options() & ~(dgEditing | dgAlwaysShowEditor));
  grid->SetOptionsEh(grid->OptionsEh() | dghShowRecNo | dghAutoSortMarking);
  grid->SetFooterRowCount(1);
  grid->SetPopupMenu(popup);
  grid->OnDblClick = [this](TDBGridEh& g) { EditRows(itemOf(&g)); };
  grid->OnTitleBtnClick = [this](TDBGridEh& g, TColumnEh& column) { m_.SortGridByColumn(&g, &column); };
  grid->OnEnter = [this, popup](TDBGridEh& g) {
    if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(&g, popup, nullptr, nullptr, nullptr, QString());
  };
}

void TfrmContractsAddInfoEdit::cellParams(TDBGridEh* grid, TColumnEh& column, bool editMode, TColCellParamsEh& params) {
  if (editMode) {
    if (const data::Field* f = column.Field(); f && f->DataType() == data::FieldType::Float)
      FloatCellEditText(column, editMode, params);
    return;
  }
  if (column.Title.SortMarker != smNoneEh)
    params.Background = ColorFromBGR(OffsetColor(ColorToBGR(grid->palette().color(QPalette::Base)), 10));
}

void TfrmContractsAddInfoEdit::SetupGridColumns() {
  const QStringList types = m_.ListCol.FindList(QStringLiteral("TypePay")) ? m_.ListCol.FindList(QStringLiteral("TypePay"))->List
                                                                           : QStringList();
  for (TDBGridEh* grid : {GrdScores, GrdPay}) {
    for (const auto& c : grid->Columns) {
      c->OnGetCellParams = [this, grid](TColumnEh& column, bool editMode, TColCellParamsEh& params) {
        cellParams(grid, column, editMode, params);
      };
      if (c->Footer.ValueType == fvtSum) c->Footer.Color = kSumFooterColor;
      const QString name = c->FieldName().toUpper();
      // A button's handler is given once: this may run from inside it (a pick adds a row).
      const auto button = [&c](std::function<void(TColumnEh&)> handler) {
        c->AlwaysShowEditButton = true;
        if (!c->OnEditButtonClick) c->OnEditButtonClick = std::move(handler);
      };
      const auto editCell = [grid](TColumnEh&) {
        if (grid->Options() & dgEditing) grid->view()->edit(grid->view()->currentIndex());
      };
      if (grid == GrdScores && name == QLatin1String("CHAPTER")) {
        button([this](TColumnEh&) { PickClassification(); });
      } else if (grid == GrdPay && name == QLatin1String("TYPE_PAY_TEXT")) {
        c->PickList = types;
        button(editCell);
      } else if (grid == GrdPay && name == QLatin1String("DATE_PAY")) {
        button(editCell);
      }
    }
  }
  m_.HookPayDateColumns(GrdPay);
}

void TfrmContractsAddInfoEdit::ContractItemsChanged() { ShowClassificationTotal(); }

void TfrmContractsAddInfoEdit::ContractPayOpened() {
  ShowPaymentTotal();
  SetupGridColumns();
}

void TfrmContractsAddInfoEdit::ShowClassificationTotal() {
  StBrScores->showMessage(QStringLiteral("Итого по классификациям: ") +
                          contract_editor::GridTotal(m_.MtContrItems, QStringLiteral("TOTALSUM")));
}

void TfrmContractsAddInfoEdit::ShowPaymentTotal() {
  StBrPay->showMessage(QStringLiteral("Итого по платежам: ") + contract_editor::GridTotal(m_.MtContrPay, QStringLiteral("SUM_PAY")));
}

void TfrmContractsAddInfoEdit::AddRow(TSIBSQLItem* item) {
  if (!item || !m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
  TDBGridEh* grid = gridOf(item);
  data::MemTable* rows = item->MemTable();
  grid->CommitEditor();
  if (rows->Editing()) rows->Post();
  item->Append();
  beginGridEdit(grid);
  if (!rows->Editing()) rows->Edit();
  grid->view()->setFocus();
  Modified = true;
}

void TfrmContractsAddInfoEdit::EditRows(TSIBSQLItem* item) {
  TDBGridEh* grid = gridOf(item);
  if (!grid || !m_.MtContr.Active() || m_.MtContr.IsEmpty() || !item->MemTable()->Active()) return;
  // An empty grid gets its first row from the grid services.
  beginGridEdit(grid);
  data::MemTable* rows = item->MemTable();
  if (!rows->IsEmpty() && !rows->Editing()) rows->Edit();
  Modified = true;
}

bool TfrmContractsAddInfoEdit::SaveRows(TSIBSQLItem* item) {
  TDBGridEh* grid = gridOf(item);
  if (!grid || !item->IsOpen(true)) return false;
  if (m_.MtContr.FieldByName(QStringLiteral("ID")).AsInteger() <= 0) return false;
  grid->CommitEditor();
  data::MemTable* rows = item->MemTable();
  rows->CheckBrowseMode();
  if (item == m_.ItemContrItems) {
    contract_editor::RemoveEmptyScoreRows(*rows);
  } else {
    contract_editor::RemoveEmptyPayRows(*rows);
    m_.SyncPayTypeCodes();
  }
  const bool stored = contract_editor::SaveMarkedRows(*item);
  EndGridEdit(grid);
  grid->view()->setFocus();
  if (item == m_.ItemContrItems) grid->ClearSelection();
  else ShowPaymentTotal();
  return stored;
}

void TfrmContractsAddInfoEdit::DeleteRow(TSIBSQLItem* item) {
  if (!item || !item->IsOpen(true)) return;
  gridOf(item)->CommitEditor();
  if (MsgBox(QStringLiteral("Удалить запись?"), QString(), mb::OKCANCEL | mb::ICONINFORMATION) != mb::IDOK) return;
  data::MemTable* rows = item->MemTable();
  if (rows->Editing()) rows->Post();
  // A row never stored has a temporary key below zero and only leaves the memory table.
  if (rows->FieldByName(QStringLiteral("ID")).AsInteger() < 0) rows->Delete();
  else if (!item->DeleteRecord()) return;
  if (item == m_.ItemContrItems) ShowClassificationTotal();
  else ShowPaymentTotal();
  m_.CheckBeforeEDoc();
  ShowStateIndicator();
  Modified = true;
  if (rows->IsEmpty()) EndGridEdit(gridOf(item));
}

namespace {
const char* const kClipFields[] = {"FINYEAR", "CHAPTER", "SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM",
                                   "SUBPROGRAM", "DCATEGORY", "ARTICLE", "SUBARTICLE", "ITEM", "TOTALSUM"};
}

void TfrmContractsAddInfoEdit::CopyToClipboard() {
  data::MemTable& rows = m_.MtContrItems;
  if (!rows.Active() || rows.IsEmpty()) return;
  if (rows.Editing()) rows.Post();
  data::MemTable& clip = m_.MtClip;
  if (!clip.Active()) {
    for (const data::FieldDef& def : rows.FieldDefs()) clip.AddFieldDef(def.name, def.type, def.size);
    clip.Open();
  }
  clip.EmptyTable();
  clip.Append();
  for (const data::FieldDef& def : rows.FieldDefs())
    if (data::Field* f = clip.FindField(def.name)) f->SetValue(rows.FieldByName(def.name).Value());
  clip.Post();
}

void TfrmContractsAddInfoEdit::PasteFromClipboard() {
  data::MemTable& clip = m_.MtClip;
  if (!clip.Active() || clip.IsEmpty()) return;
  AddRow(m_.ItemContrItems);
  data::MemTable& rows = m_.MtContrItems;
  if (!rows.Editing()) return;
  for (const char* name : kClipFields)
    if (data::Field* f = rows.FindField(QLatin1String(name)))
      if (const data::Field* from = clip.FindField(QLatin1String(name))) f->SetValue(from->Value());
  rows.Post();
  ShowClassificationTotal();
}

void TfrmContractsAddInfoEdit::PickClassification() {
  if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
  if (m_.MtContr.Editing()) m_.MtContr.Post();
  if (!m_.MtContrItems.Active()) return;
  if (m_.MtContrItems.IsEmpty()) AddRow(m_.ItemContrItems);
  TFormPtr<TfrmContractsAddInfo_Spr_Scores> picker = CreateForm<TfrmContractsAddInfo_Spr_Scores>(this);
  const data::Field* date = &m_.MtContr.FieldByName(QStringLiteral("CONTRACT_DATE"));
  const data::Field* source = m_.MtContrItems.FindField(QStringLiteral("SOURCE"));
  picker->SetParams(date->IsNull() ? QDate() : date->AsDateTime().date(), source ? source->Value() : QVariant());
  picker->OpenScores();
  if (picker->exec() != QDialog::Accepted) return;
  if (picker->PickInto(m_.MtContrItems)) Modified = true;
}

void TfrmContractsAddInfoEdit::PickProvider() {
  if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
  m_.ItemSprProviders->Reopen();
  auto text = [this](const char* name) { return m_.MtContr.FieldByName(QLatin1String(name)).AsString(); };
  contract_editor::LocateProvider(m_.MtSpr_Providers, text("PROVIDER_UNP"), text("PROVIDER_ACCOUNT"), text("PROVIDER_BANKCODE"));
  ResetFormatSettings();
  TFormPtr<TfrmContractsAddInfo_Spr_Providers> picker = CreateForm<TfrmContractsAddInfo_Spr_Providers>(this);
  if (picker->exec() != QDialog::Accepted) return;
  contract_editor::ApplyProvider(m_.MtSpr_Providers, m_.MtContr);
  Modified = true;
}

void TfrmContractsAddInfoEdit::ShowStateIndicator() {
  const int state = State();
  QString name;
  if (m_.MtDocStates.Active()) name = m_.MtDocStates.Lookup(QStringLiteral("STATEDOCCODE"), {state}, QStringLiteral("NAME")).toString();
  LbIndicator->setText(name);
  const QColor color = state == -1 ? QColor(Qt::red) : state == 0 ? QColor(Qt::blue) : QColor(Qt::black);
  QPalette p = LbIndicator->palette();
  p.setColor(QPalette::WindowText, color);
  LbIndicator->setPalette(p);
}

void TfrmContractsAddInfoEdit::UpdateActions() {
  const bool record = m_.MtContr.Active() && !m_.MtContr.IsEmpty();
  ActSaveDoc->setEnabled(contract_editor::SaveEnabled(Modified, rowEditing(), State()));
  ActCreateEDoc->setEnabled(record && State() == 0);
  const bool scores = m_.MtContrItems.Active() && !m_.MtContrItems.IsEmpty();
  const bool pays = m_.MtContrPay.Active() && !m_.MtContrPay.IsEmpty();
  const bool stored = record && m_.MtContr.FieldByName(QStringLiteral("ID")).AsInteger() > 0;
  ActDeleteScores->setEnabled(scores);
  ActEditScores->setEnabled(scores);
  ActSaveScores->setEnabled(scores && stored);
  ActCopyToClipBoard->setEnabled(scores);
  ActDeletePay->setEnabled(pays);
  ActEditPay->setEnabled(pays);
  ActSavePay->setEnabled(pays && stored);
  ActPasteFromClipBoard->setEnabled(ActSaveDoc->isEnabled() && m_.MtClip.Active() && !m_.MtClip.IsEmpty());
}

TfrmContractsAddInfoLog* TfrmContractsAddInfoEdit::newLog() {
  auto* log = new TfrmContractsAddInfoLog(nullptr, m_.FontSize);
  log->Create();
  return log;
}

void TfrmContractsAddInfoEdit::showLog(TfrmContractsAddInfoLog* log) {
  if (ShowLog) ShowLog(*log);
  else log->exec();
  log->close();
}

bool TfrmContractsAddInfoEdit::SaveDoc() {
  if (!m_.ItemContr || !m_.MtContr.Active() || m_.MtContr.IsEmpty()) return false;
  // What a cell editor holds belongs to the record that is stored.
  GrdScores->CommitEditor();
  GrdPay->CommitEditor();
  contract_editor::RemoveEmptyScoreRows(m_.MtContrItems);
  contract_editor::RemoveEmptyPayRows(m_.MtContrPay);
  TfrmContractsAddInfoLog* log = newLog();
  const bool passed = m_.CheckContract(&log->Log(), m_.FontSize);
  setState(contract_editor::StateAfterSave(State(), passed));
  m_.NormalizeTermFields();
  const bool stored = m_.IBList.SaveItem(m_.ItemContr);
  if (stored) m_.RememberLoadedContract();
  showLog(log);
  EndGridEdit(GrdScores);
  EndGridEdit(GrdPay);
  ShowStateIndicator();
  if (m_.MtContr.Active() && !m_.MtContr.IsEmpty()) m_.LastContractId = m_.MtContr.FieldByName(QStringLiteral("ID")).AsString();
  // A record whose store failed keeps its edits as changes.
  Modified = !stored;
  return stored;
}

void TfrmContractsAddInfoEdit::CheckDoc() {
  if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
  TfrmContractsAddInfoLog* log = newLog();
  const bool passed = m_.CheckContract(&log->Log(), m_.FontSize);
  const int before = State();
  const int after = contract_editor::StateAfterCheck(before, passed);
  if (after != before) {
    setState(after);
    m_.MtContr.Post();
    Modified = true;
  }
  ShowStateIndicator();
  showLog(log);
}

void TfrmContractsAddInfoEdit::CreateEDoc() {
  if (m_.CheckBeforeEDoc() != 0) {
    TfrmContractsAddInfoLog* log = newLog();
    log->Log().WriteLine(QString(), 10, false, Qt::black);
    log->Log().WriteLine(QStringLiteral("Документ имеет ошибки. Создание ЭД невозможно."), 10, false, Qt::black);
    showLog(log);
  } else if (m_.CreateContractEDoc()) {
    Modified = false;
    ShowStateIndicator();
    close();
    return;
  }
  ShowStateIndicator();
}

void TfrmContractsAddInfoEdit::NewDoc() {
  if (MsgBox(QStringLiteral("Создать новый договор?"), QString(), mb::OKCANCEL | mb::ICONQUESTION) != mb::IDOK) return;
  if (!AskSaveIfModified()) return;
  m_.NewContract();
  EndGridEdit(GrdScores);
  EndGridEdit(GrdPay);
  setWindowTitle(kCaptionNew);
  LbTypeContr->setText(QStringLiteral("ДОГОВОР"));
  LbTypeContr->setAutoFillBackground(true);
  QPalette p = LbTypeContr->palette();
  p.setColor(QPalette::Window, QColor(253, 248, 236));
  LbTypeContr->setPalette(p);
  EdComboRes->setCurrentIndex(-1);
  EdComboTypeDays->setCurrentIndex(-1);
  residencyChanged();
  typeDaysChanged();
  acCopy->setEnabled(false);
  ShowStateIndicator();
  Modified = false;
}

void TfrmContractsAddInfoEdit::CopyDoc() {
  if (m_.CopyContractThroughXml(true, false, true)) ShowStateIndicator();
}

void TfrmContractsAddInfoEdit::AddPaymentProc() {
  if (!PaymentTerms.Add(ComboPaymentProc->currentText())) return;
  const QString text = ComboPaymentProc->currentText();
  ComboPaymentProc->clear();
  ComboPaymentProc->addItems(PaymentTerms.Items);
  ComboPaymentProc->setEditText(text);
  try {
    PaymentTerms.Save(m_.PaymentProcListFile);
  } catch (const std::exception& e) {
    MsgBox(QString::fromStdString(e.what()), QString(), mb::OK | mb::ICONERROR);
  }
}

bool TfrmContractsAddInfoEdit::AskSaveIfModified() {
  if (!Modified) return true;
  if (MsgBox(QStringLiteral("Документ не сохранён.\r\n\r\n Сохранить?"), QString(), mb::OKCANCEL | mb::ICONQUESTION) !=
      mb::IDOK)
    return true;
  return SaveDoc();
}

void TfrmContractsAddInfoEdit::residencyChanged() {
  if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
  const int index = EdComboRes->currentIndex();
  if (!m_.MtContr.Editing()) m_.MtContr.Edit();
  m_.MtContr.FieldByName(QStringLiteral("RESIDENT")).SetAsInteger(index == 0 ? 1 : index == 1 ? 0 : -1);
  enableProvider(index);
  QPalette p = EdComboRes->palette();
  p.setColor(QPalette::Base, index == 0 ? QColor(216, 255, 216) : index == 1 ? QColor(255, 255, 176) : QColor(Qt::white));
  p.setColor(QPalette::Button, p.color(QPalette::Base));
  EdComboRes->setPalette(p);
  Modified = true;
}

// The provider fields with a residency chosen; a non-resident's identification number has 20
// characters, a resident's UNP 9.
void TfrmContractsAddInfoEdit::enableProvider(int residency) {
  EdPROVIDER_UNP->setMaxLength(residency == 1 ? 20 : 9);
  for (TDBEdit* e : {EdPROVIDER_UNP, EdPROVIDER_TITLE, EdPROVIDER_BANKCODE, EdPROVIDER_BANKNAME, EdPROVIDER_ACCOUNT})
    e->setEnabled(residency >= 0);
}

void TfrmContractsAddInfoEdit::typeDaysChanged() {
  if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
  const int index = EdComboTypeDays->currentIndex();
  if (!m_.MtContr.Editing()) m_.MtContr.Edit();
  m_.MtContr.FieldByName(QStringLiteral("TYPE_DAYS")).SetAsInteger(index < 0 ? -1 : index + 1);
  DbEdDays->setEnabled(index >= 0);
  Modified = true;
}

void TfrmContractsAddInfoEdit::loadCombos() {
  if (!m_.MtContr.Active() || m_.MtContr.IsEmpty()) return;
  const bool keep = Modified;
  const data::Field& res = m_.MtContr.FieldByName(QStringLiteral("RESIDENT"));
  EdComboRes->setCurrentIndex(res.IsNull() ? -1 : res.AsInteger() == 1 ? 0 : res.AsInteger() == 0 ? 1 : -1);
  const data::Field& days = m_.MtContr.FieldByName(QStringLiteral("TYPE_DAYS"));
  EdComboTypeDays->setCurrentIndex(days.IsNull() ? -1 : days.AsInteger() == 1 ? 0 : days.AsInteger() == 2 ? 1 : -1);
  ComboPaymentProc->setEditText(m_.MtContr.FieldByName(QStringLiteral("PAYMENT_PROC")).AsString());
  // Showing the record's own values changes nothing.
  const int index = EdComboRes->currentIndex();
  enableProvider(index);
  DbEdDays->setEnabled(EdComboTypeDays->currentIndex() >= 0);
  Modified = keep;
}

void TfrmContractsAddInfoEdit::FormCreate() { FormServices::Instance().InitFormStorage(*FormStor); }

void TfrmContractsAddInfoEdit::FormClose() {
  FormStor->WriteInteger(QStringLiteral("PanePay.Height"), PanePay->height());
  if (DMMnuGrdEh)
    for (TDBGridEh* grid : {GrdScores, GrdPay}) DMMnuGrdEh->SaveGrid(this, grid, false, FormStor);
  FormStor->SavePlacementQuietly();
}

void TfrmContractsAddInfoEdit::SetEditorFontSize(int size) {
  m_.FontSize = size;
  NFontSmall->setChecked(size == 8);
  NFontMedium->setChecked(size == 10);
  NFontLarge->setChecked(size == 11);
  FormStor->WriteInteger(objectName() + QStringLiteral("FontSize"), size);
  FormServices::Instance().SetFontSize(this, size, false);
}

void TfrmContractsAddInfoEdit::FormShow() {
  const int size = FormStor->ReadInteger(objectName() + QStringLiteral("FontSize"), 8);
  for (QAction* item : {NFontSmall, NFontMedium, NFontLarge}) item->setChecked(false);
  if (size == 8 || size == 10 || size == 11) SetEditorFontSize(size);
  if (DMMnuGrdEh)
    for (TDBGridEh* grid : {GrdScores, GrdPay}) DMMnuGrdEh->RestoreGrid(this, grid, false, FormStor);
  SetupGridColumns();
  // The payment pane as high as it was when the editor was last closed.
  // (once the window has its size, so that the splitter shares out its own height).
  if (const int pay = FormStor->ReadInteger(QStringLiteral("PanePay.Height"), 0); pay > 0)
    QTimer::singleShot(0, this, [this, pay] {
      const QList<int> sizes = Rows->sizes();
      const int total = sizes.value(0) + sizes.value(1);
      if (total > pay) Rows->setSizes({total - pay, pay});
    });
  loadCombos();
  ShowStateIndicator();
  ShowClassificationTotal();
  ShowPaymentTotal();
  fillStatusBar();
  Shown = true;
}

void TfrmContractsAddInfoEdit::fillStatusBar() {
  const QString text = DM ? QStringLiteral("Набор: ") + QString::number(DM->SetId) + QStringLiteral(" (") + DM->DataSetName +
                                QLatin1Char(')')
                          : QString();
  StatusSet->setText(text);
  StatusSet->setFixedWidth(StatusSet->fontMetrics().horizontalAdvance(text) + 15);
}

void TfrmContractsAddInfoEdit::hideEvent(QHideEvent* event) {
  Shown = false;
  TOrvaneForm::hideEvent(event);
}

void TfrmContractsAddInfoEdit::resizeEvent(QResizeEvent* event) {
  TOrvaneForm::resizeEvent(event);
  // The button beside the payment terms: as high as the box, two wider than it needs.
  BtnAddPaymentProc->setFixedSize(BtnAddPaymentProc->sizeHint().width() + 2, ComboPaymentProc->sizeHint().height());
  if (!Shown) return;
  const int room = height() - GrBoxContr->geometry().bottom();
  const int pay = contract_editor::PayPaneHeight(PaneScores->height(), room);
  if (pay < 0) return;
  const QList<int> sizes = Rows->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  Rows->setSizes({std::max(total - pay, 0), std::min(pay, total)});
}

bool TfrmContractsAddInfoEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TOrvaneForm::eventFilter(watched, event);
  // Each key once, where it was typed: a key passed on to the parents comes by again.
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w != QApplication::focusWidget() || w->window() != this) return TOrvaneForm::eventFilter(watched, event);
  return keyPreview(w, static_cast<QKeyEvent*>(event));
}

bool TfrmContractsAddInfoEdit::keyPreview(QWidget* focused, QKeyEvent* key) {
  const int k = key->key();
  const bool shift = key->modifiers() == Qt::ShiftModifier;
  const auto focusGrid = [](TDBGridEh* grid) { grid->view()->setFocus(); };
  const auto run = [this](QAction* action) {
    UpdateActions();
    action->trigger();
  };
  if (GrdScores->isAncestorOf(focused) && shift) {
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) EdPROVIDER_ACCOUNT->setFocus();
    else if (IsEnter(k) || k == Qt::Key_Down) focusGrid(GrdPay);
    else if (k == Qt::Key_Insert) run(ActAddScores);
    else if (k == Qt::Key_Delete) run(ActDeleteScores);
    else return false;
    return true;
  }
  if (GrdPay->isAncestorOf(focused) && shift) {
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Up) focusGrid(GrdScores);
    else if (IsEnter(k)) EdCONTRACT_TITLE->setFocus();
    else if (k == Qt::Key_Insert) run(ActAddPay);
    else if (k == Qt::Key_Delete) run(ActDeletePay);
    else return false;
    return true;
  }
  if (!GrBoxContr->isAncestorOf(focused)) return false;
  if (IsEnter(k) && key->modifiers() == Qt::NoModifier) {
    focusNextChild();
    return true;
  }
  if (focused == EdCONTRACT_PRICE && key->text().size() == 1) {
    QChar c = key->text().at(0);
    const QChar typed = c;
    MoneyKeyPress(focused, c);
    if (c.isNull()) return true;
    if (c != typed) {
      // The separator typed as the one of the settings.
      EdCONTRACT_PRICE->insert(QString(c));
      return true;
    }
  }
  return false;
}

void TfrmContractsAddInfoEdit::focusChanged(QWidget* old, QWidget* now) {
  if (!now || now->window() != this) return;
  // Leaving the classification grid ends its editing.
  if (old && GrdScores->isAncestorOf(old) && !GrdScores->isAncestorOf(now) && (GrdScores->Options() & dgEditing))
    EndGridEdit(GrdScores);
  const auto in = [now](QWidget* w) { return w == now || w->isAncestorOf(now); };
  if (in(EdCONTRACT_TITLE) || in(ComboPaymentProc)) TLayoutSwitcher::SwitchToRussian();
  else if (in(EdCONTRACT_PRICE) || in(EdPROVIDER_BANKCODE) || in(GrdScores) || in(GrdPay)) TLayoutSwitcher::SwitchToEnglish();
}

void TfrmContractsAddInfoEdit::closeEvent(QCloseEvent* event) {
  // The question once per closing; a store that failed keeps the window open.
  if (!AskSaveIfModified()) {
    event->ignore();
    return;
  }
  TOrvaneForm::closeEvent(event);
}
