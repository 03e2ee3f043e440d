#include "reference/ui/provider_find.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "common/colour.h"
#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

const QString kBankCode = QStringLiteral("BANKCODE");
const QString kAccount = QStringLiteral("ACCOUNT");
constexpr std::uint32_t kOddRowTint = 0xF9F9F9;

void SetIfNamed(data::DataSet& target, const QString& fieldName, const data::Field* from) {
  if (fieldName.trimmed().isEmpty() || !from) return;
  if (data::Field* f = target.FindField(fieldName.trimmed())) f->SetValue(from->Value());
}

QVariant ValueOf(const data::DataSet& d, const QString& fieldName) {
  const data::Field* f = fieldName.trimmed().isEmpty() ? nullptr : d.FindField(fieldName.trimmed());
  return f ? f->Value() : QVariant();
}

}  // namespace

TfrmProviderFind::TfrmProviderFind(QWidget* owner) : TOrvaneForm(owner) {
  setWindowTitle(QStringLiteral("Поиск поставщика"));
  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dbgMain->SetReadOnly(true);
  dbgMain->SetDataSource(&dsMain);
  // The filter row filters nothing in this dialog.
  dbgMain->OnApplyFilter = [](TDBGridEh&) {};
  dbgMain->OnTitleBtnClick = [this](TDBGridEh&, TColumnEh& column) { SortByColumn(column); };

  DBNavigator = new QToolBar(this);
  DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
  const struct {
    const char* text;
    void (data::DataSet::*move)();
  } moves[] = {{"|<", &data::DataSet::First}, {"<", &data::DataSet::Prior}, {">", &data::DataSet::Next}, {">|", &data::DataSet::Last}};
  for (const auto& m : moves) {
    QAction* a = DBNavigator->addAction(QLatin1String(m.text));
    const auto move = m.move;
    connect(a, &QAction::triggered, this, [this, move] {
      if (data::DataSet* d = dsMain.GetDataSet(); d && d->Active()) (d->*move)();
    });
  }

  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  AcceptAfter(this, btnOK, [this] {
    if (WriteOnOk) btnOKClick();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  acShowView = new QAction(this);
  acShowView->setObjectName(QStringLiteral("acShowView"));
  acShowView->setShortcut(QKeySequence(Qt::Key_F11));
  acShowView->setShortcutContext(Qt::WindowShortcut);
  addAction(acShowView);
  connect(acShowView, &QAction::triggered, this, [] {
    if (DM) DM->DmSqlList.ShowView();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DBNavigator);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dbgMain, 1);
  layout->addLayout(buttons);
  setMinimumSize(486, 276);
  resize(640, 360);

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));
}

TfrmProviderFind::~TfrmProviderFind() {
  formatTexts(false);
  dbgMain->SetDataSource(nullptr);
  dsMain.SetDataSet(nullptr);
}

bool TfrmProviderFind::Execute(data::DataSet* dataSet, int mode) {
  TFormPtr<TfrmProviderFind> w = CreateForm<TfrmProviderFind>();
  w->DataSet = dataSet;
  w->BenefFilter = QStringLiteral("([FB] = 'PR_B  ')");
  w->BankCodeField = QStringLiteral("BankCodeProvider");
  w->AccountField = QStringLiteral("AccountProvider");
  w->UnpField = QStringLiteral("UnnProvider");
  w->Mode = quint8(mode);
  return w->exec() == QDialog::Accepted;
}

data::MemTable* TfrmProviderFind::List() const { return DM ? &DM->MtVBenef : nullptr; }

void TfrmProviderFind::FormCreate() {
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  GridList->AddGrid(dbgMain);
  FormServices::Instance().InitFormStorage(*FS);
  connect(FS, &FormStorage::saving, this, [this] {
    if (!KeepAccountColumns) setAccountColumnsVisible(true);
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  });
  connect(dbgMain, &TDBGridEh::entered, this, [this] {
    if (DMMnuGrdEh)
      DMMnuGrdEh->AttachGrid(dbgMain, nullptr, {}, {}, [this](QObject* sender) { gridItemClick(sender); }, QString());
  });
}

void TfrmProviderFind::FormShow() {
  try {
    showList();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
}

void TfrmProviderFind::showList() {
  WaitCursor wait;
  data::MemTable* list = List();
  if (!list) return;
  if (TSIBSQLItem* item = DM->DmSqlList.ItemByName(QStringLiteral("vbenef")); item && !item->IsOpen(false)) item->Reopen();
  dsMain.SetDataSet(list);
  ApplyBenefFilter();
  PositionOnDataSet();
  formatTexts(true);
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGrid(this, dbgMain, true, FS);
  ownColumns();
  FormServices::Instance().SetFontSize(this, dbgMain->font().pointSize(), true);
  if (!KeepAccountColumns) setAccountColumnsVisible(false);
}

void TfrmProviderFind::ApplyBenefFilter() {
  data::MemTable* list = List();
  if (!list || !list->Active()) return;
  if (!list->Filtered()) {
    list->SetFiltered(false);
    list->SetFilter(BenefFilter);
    list->SetFiltered(true);
  } else if (list->Filter() != BenefFilter) {
    list->SetFiltered(false);
    QApplication::processEvents();
    list->SetFilter(BenefFilter);
    list->SetFiltered(true);
  }
}

void TfrmProviderFind::PositionOnDataSet() {
  data::MemTable* list = List();
  if (!DataSet || !DataSet->Active() || !list || !list->Active() || list->IsEmpty()) return;
  const data::LocateOptions caseless{true, false};
  const QVariant bank = ValueOf(*DataSet, BankCodeField);
  const QVariant account = ValueOf(*DataSet, AccountField);
  const QVariant unp = ValueOf(*DataSet, UnpField);
  if (!list->Locate(kBankCode, bank, caseless)) return;
  if (!list->Locate(kBankCode + QStringLiteral(";") + kAccount, QVariantList{bank, account}, caseless)) return;
  list->Locate(QStringLiteral("BANKCODE;ACCOUNT;UNN"), QVariantList{bank, account, unp}, caseless);
}

void TfrmProviderFind::formatTexts(bool on) {
  data::MemTable* list = List();
  if (!list || !list->Active()) {
    formatted_ = false;
    return;
  }
  data::Field* account = list->FindField(kAccount);
  data::Field* bank = list->FindField(kBankCode);
  if (on && !formatted_) {
    if (account) oldAccountText_ = std::exchange(account->OnGetText, &TDMMnuGrdEh::AccountGetText);
    if (bank) oldBankText_ = std::exchange(bank->OnGetText, &TDMMnuGrdEh::AccountGetText);
    formatted_ = true;
  } else if (!on && formatted_) {
    if (account) account->OnGetText = oldAccountText_;
    if (bank) bank->OnGetText = oldBankText_;
    formatted_ = false;
  }
}

void TfrmProviderFind::ownColumns() {
  // Columns of the grid's own, so that their colours stay when the list is read again.
  if (dbgMain->Columns.DefaultColumns()) dbgMain->Columns.RebuildColumns();
  for (const auto& c : dbgMain->Columns)
    c->OnGetCellParams = [this](TColumnEh&, bool editMode, TColCellParamsEh& params) {
      if (editMode) return;
      params.Foreground = QColor(Qt::blue);
      const QColor tint = RowBackground(params.Row + 1, dbgMain->palette().color(QPalette::Base));
      if (tint.isValid()) params.Background = tint;
    };
}

void TfrmProviderFind::setAccountColumnsVisible(bool visible) {
  for (const QString& name : {kBankCode, kAccount})
    if (TColumnEh* c = TDMMnuGrdEh::FindColumn(dbgMain, name)) c->SetVisible(visible);
}

QColor TfrmProviderFind::RowBackground(int recNo, const QColor& gridColour) {
  if (recNo % 2 == 0) return {};
  return ColorFromBGR(BlendColorsRev(ColorToBGR(gridColour), kOddRowTint, 252));
}

void TfrmProviderFind::SortByColumn(const TColumnEh& column) {
  data::MemTable* list = List();
  if (!list || !list->Active() || !column.Field()) return;
  const QString field = column.FieldName();
  if (field.compare(sortField_, Qt::CaseInsensitive) != 0) {
    sortField_ = field;
    sortDescending_ = true;
  } else {
    sortDescending_ = !sortDescending_;
  }
  list->SortOn(field, sortDescending_, !sortDescending_);
  for (const auto& c : dbgMain->Columns)
    c->Title.SortMarker = c.get() == &column ? (sortDescending_ ? smUpEh : smDownEh) : smNoneEh;
  dbgMain->Invalidate();
}

void TfrmProviderFind::btnOKClick() {
  data::MemTable* list = List();
  // With nothing to choose OK writes nothing: the beneficiary already entered stays.
  if (!DataSet || !DataSet->Active() || !list || !list->Active() || list->IsEmpty()) return;
  if (DataSet->State() == data::DataSetState::Browse) {
    if (DataSet->IsEmpty()) return;
    DataSet->Edit();
  }
  SetIfNamed(*DataSet, BankCodeField, list->FindField(kBankCode));
  SetIfNamed(*DataSet, AccountField, list->FindField(kAccount));
  SetIfNamed(*DataSet, UnpField, list->FindField(QStringLiteral("UNN")));
  SetIfNamed(*DataSet, NameField, list->FindField(QStringLiteral("NAME")));
  DataSet->Post();
  DataSet->Edit();
}

void TfrmProviderFind::FormClose() {
  FS->SavePlacementQuietly();
  formatTexts(false);
}

void TfrmProviderFind::gridItemClick(QObject* sender) {
  if (!DMMnuGrdEh) return;
  auto* action = qobject_cast<QAction*>(sender);
  if (action && (action == DMMnuGrdEh->NFontSmall || action == DMMnuGrdEh->NFontMedium || action == DMMnuGrdEh->NFontLarge))
    FormServices::Instance().SetFontSize(this, dbgMain->font().pointSize(), true);
}
