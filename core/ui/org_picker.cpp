#include "core/ui/org_picker.h"

#include <QHBoxLayout>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "core/dm.h"
#include "data/filter_expr.h"
#include "framework/ui/dm_mnu_grd_eh.h"

TfrmOrg::TfrmOrg(data::DataSet* row, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint), row_(row) {
  setObjectName(QStringLiteral("frmOrg"));
  setWindowTitle(QStringLiteral("Выбор организации"));
  ibqOrg.Name = QStringLiteral("ibqOrg");
  ibqOrg.Database = &DM->IBDB;
  ibqOrg.Transaction = &DM->IBTransactRead;
  ibqOrg.SetSQL(
      QStringLiteral("select Organization, FinId, Name, UNN from BO where BO.budget = :budget order by Organization"));
  dsOrg.SetDataSet(&ibqOrg);
  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dbgMain->SetReadOnly(true);
  const struct {
    const char* field;
    QString title;
    int width;
  } columns[] = {{"ORGANIZATION", QStringLiteral("Организация"), 90},
                 {"FINID", QStringLiteral("ФО"), 60},
                 {"NAME", QStringLiteral("Наименование"), 420}};
  for (const auto& c : columns) {
    TColumnEh* col = dbgMain->Columns.Add();
    col->SetFieldName(QLatin1String(c.field));
    col->Title.Caption = c.title;
    col->SetWidth(c.width);
  }
  dbgMain->SetDataSource(&dsOrg);
  dbgMain->OnApplyFilter = [](TDBGridEh& grid) { TDMMnuGrdEh::ApplyGridFilter(grid); };
  GridList = new TDBGridEhList(this);
  GridList->AddGrid(dbgMain);
  if (TColumnEh* name = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("NAME"))) name->SetWidth(name->Width() - 200);
  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dbgMain, 1);
  layout->addLayout(buttons);
  resize(520, 380);
}

TfrmOrg::~TfrmOrg() {
  dsOrg.SetDataSet(nullptr);
  ibqOrg.Close();
}

void TfrmOrg::showEvent(QShowEvent* event) {
  if (!opened_) OpenList();
  QDialog::showEvent(event);
}

void TfrmOrg::OpenList() {
  opened_ = true;
  ibqOrg.Close();
  ibqOrg.ParamByName(QStringLiteral("budget")).SetValue(row_->FieldByName(QStringLiteral("Budget")).Value());
  ibqOrg.Open();
  ibqOrg.FetchAll();
  ibqOrg.SetFilter(QStringLiteral("[UNN] = ") +
                   data::FilterLiteral(row_->FieldByName(QStringLiteral("UNN")).AsString().trimmed()));
  ibqOrg.SetFiltered(true);
  const data::Field& org = row_->FieldByName(QStringLiteral("Organization"));
  if (!org.IsNull()) ibqOrg.Locate(QStringLiteral("ORGANIZATION"), org.Value());
  if (TColumnEh* unn = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("UNN"))) unn->SetVisible(false);
}

void TfrmOrg::btnOKClick() {
  const int chosen =
      ibqOrg.Active() && !ibqOrg.IsEmpty() ? ibqOrg.FieldByName(QStringLiteral("ORGANIZATION")).AsInteger() : 0;
  if (chosen != 0) {
    if (row_->State() != data::DataSetState::Edit && row_->State() != data::DataSetState::Insert) row_->Edit();
    row_->FieldByName(QStringLiteral("Organization")).SetAsInteger(chosen);
  }
  accept();
}

bool SelectOrganization(data::DataSet* optionsRow) {
  TfrmOrg w(optionsRow);
  return w.exec() == QDialog::Accepted;
}
