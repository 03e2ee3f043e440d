#include "paydocs/ui/form_class_notice.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/wait_cursor.h"
#include "core/dm.h"
#include "core/shared_sql.h"

namespace {

const QStringList kStatementSql = {
    QStringLiteral("select VIEWOPERATION, BANKCODEPROVIDER, ACCOUNTPROVIDER, DOCNUMBER, PERSONALNUMBER, BANKDATE,"),
    QStringLiteral("  OSTRELNUMBER, ORGANIZATION, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM,"),
    QStringLiteral("  ARTICLE, SUBARTICLE, ITEM, DEBITM, CREDITM"),
    QStringLiteral("from SEL_STAT(:SetId, :FinId, :OwnerId, :Organization, :BDate, :EDate)"),
    QStringLiteral("where /*Filter*/ 1=1"),
    QStringLiteral("order by 4"),
};

}  // namespace

TfrmClassNotice::TfrmClassNotice(QWidget* owner) : TOrvaneForm(owner) {
  setWindowTitle(QStringLiteral("Выбор классификации"));
  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.SetSQL(kStatementSql);
  ibqMain.BeforeOpen = [this](data::DataSet&) { ibqMainBeforeOpen(); };
  ibqMain.AfterOpen = [this](data::DataSet&) { setUpFields(); };
  dsMain.SetDataSet(&ibqMain);

  lblDate = new QLabel(QStringLiteral("Выписка из л/с БО за: "), this);
  lblDate->setObjectName(QStringLiteral("lblDate"));
  deDate = new TSDateEdit(this);
  deDate->setObjectName(QStringLiteral("deDate"));
  lblDate->setBuddy(deDate);
  Button1 = new QPushButton(QStringLiteral("Обновить"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  connect(Button1, &QPushButton::clicked, this, [this] {
    try {
      Button1Click();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });

  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dbgMain->SetReadOnly(true);
  dbgMain->SetFooterRowCount(1);
  dbgMain->SetDataSource(&dsMain);
  dbgMain->OnDblClick = [this](TDBGridEh&) {
    if (btnOK->isEnabled()) btnOK->click();
  };

  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  AcceptAfter(this, btnOK, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(lblDate);
  top->addWidget(deDate);
  top->addWidget(Button1);
  top->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(dbgMain, 1);
  layout->addLayout(buttons);
  resize(900, 420);
}

TfrmClassNotice::~TfrmClassNotice() {
  dbgMain->SetDataSource(nullptr);
  dsMain.SetDataSet(nullptr);
}

bool TfrmClassNotice::Execute(data::MemTable* target, const QDate& date) {
  TFormPtr<TfrmClassNotice> w = CreateForm<TfrmClassNotice>();
  w->Target = target;
  w->deDate->SetDate(date.isValid() ? date : LastBankDate());
  w->OpenStatement();
  return w->exec() == QDialog::Accepted;
}

void TfrmClassNotice::FormCreate() {
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  GridList->AddGrid(dbgMain);
}

void TfrmClassNotice::setUpColumns() {
  dbgMain->Columns.BeginUpdate();
  for (const auto& c : dbgMain->Columns) {
    const QString name = c->FieldName().toUpper();
    if (name == QLatin1String("VIEWOPERATION")) c->Footer.ValueType = fvtCount;
    if (name == QLatin1String("DEBITM") || name == QLatin1String("CREDITM")) {
      c->DisplayFormat = QStringLiteral("#,##0.00");
      c->Footer.ValueType = fvtSum;
      c->Footer.DisplayFormat = QStringLiteral("#,##0.00");
    }
  }
  dbgMain->Columns.EndUpdate();
}

void TfrmClassNotice::ibqMainBeforeOpen() {
  ibqMain.Database = &DM->IBDB;
  ibqMain.Transaction = &DM->IBTransactRead;
  ibqMain.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  ibqMain.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
  ibqMain.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  ibqMain.ParamByName(QStringLiteral("Organization")).SetAsInteger(DM->Organization);
  const QDate day = deDate->Date();
  ibqMain.ParamByName(QStringLiteral("BDate")).SetValue(day.isValid() ? QVariant(day) : QVariant());
  ibqMain.ParamByName(QStringLiteral("EDate")).SetValue(day.isValid() ? QVariant(day) : QVariant());
}

void TfrmClassNotice::setUpFields() {
  if (data::Field* f = ibqMain.FindField(QStringLiteral("VIEWOPERATION"))) f->SetDisplayLabel(QStringLiteral("Опер."));
  if (data::Field* f = ibqMain.FindField(QStringLiteral("BANKDATE"))) f->SetVisible(false);
  for (const char* money : {"DEBITM", "CREDITM"})
    if (data::Field* f = ibqMain.FindField(QLatin1String(money))) f->SetCurrency(true);
}

void TfrmClassNotice::OpenStatement() {
  WaitCursor wait;
  ibqMain.Close();
  ibqMain.Open();
  if (!columnsLoaded_ && GridList) {
    columnsLoaded_ = true;
    GridList->LoadColumns(0);
    setUpColumns();
  }
  UpdateActions();
}

void TfrmClassNotice::Button1Click() {
  WaitCursor wait;
  DM->RefreshDataSet(&ibqMain);
  UpdateActions();
}

void TfrmClassNotice::UpdateActions() { btnOK->setEnabled(ibqMain.Active()); }

void TfrmClassNotice::btnOKClick() {
  if (!Target || !ibqMain.Active() || ibqMain.IsEmpty()) return;
  data::MemTable& t = *Target;
  t.Close();
  t.DeleteTable();
  t.FieldDefs() = ibqMain.FieldDefs();
  t.CreateTable();
  t.Open();
  t.Append();
  for (int i = 0; i < ibqMain.FieldCount(); ++i) {
    const data::Field* from = ibqMain.GetField(i);
    if (from->Kind() != data::FieldKind::Data) continue;
    if (data::Field* to = t.FindField(from->FieldName())) to->SetValue(from->Value());
  }
  t.Post();
}
