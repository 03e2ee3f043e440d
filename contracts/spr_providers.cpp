#include "contracts/spr_providers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/winutils.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "framework/ui/dm_mnu_grd_eh.h"

TfrmContractsAddInfo_Spr_Providers::TfrmContractsAddInfo_Spr_Providers(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("frmContractsAddInfo_Spr_Providers"));
  setWindowTitle(QStringLiteral("Поиск поставщика"));
  Grd = new TDBGridEh(this);
  Grd->setObjectName(QStringLiteral("Grd"));
  Grd->SetReadOnly(true);
  Grd->SetOptionsEh(dghRowHighlight | dghDialogFind | dghColumnResize | dghColumnMove | dghHighlightFocus);
  Grd->OnApplyFilter = [](TDBGridEh& grid) { TDMMnuGrdEh::FilterMemTable(grid); };
  Grd->OnTitleBtnClick = [](TDBGridEh& grid, TColumnEh& column) {
    if (DMContractsAddInfo) DMContractsAddInfo->SortGridByColumn(&grid, &column);
  };
  Grd->OnDblClick = [this](TDBGridEh&) { GrdDblClick(); };
  if (DMContractsAddInfo) Grd->SetDataSource(&DMContractsAddInfo->DSpr_Providers);

  PanelMemo = new QWidget(this);
  PanelMemo->setObjectName(QStringLiteral("PanelMemo"));
  LabelMemo = new QLabel(QStringLiteral("Содержание операции:"), PanelMemo);
  QFont bold = LabelMemo->font();
  bold.setBold(true);
  LabelMemo->setFont(bold);
  DBMemo = new TDBMemo(PanelMemo);
  DBMemo->setObjectName(QStringLiteral("DBMemo"));
  DBMemo->SetReadOnly(true);
  DBMemo->setFixedHeight(70);
  auto* memo = new QVBoxLayout(PanelMemo);
  memo->setContentsMargins(0, 0, 0, 0);
  memo->addWidget(LabelMemo);
  memo->addWidget(DBMemo);
  PanelMemo->hide();

  TrBar = new QSlider(Qt::Horizontal, this);
  TrBar->setObjectName(QStringLiteral("TrBar"));
  TrBar->setRange(0, 5);
  TrBar->setFixedWidth(90);
  connect(TrBar, &QSlider::valueChanged, this, [this] { TrBarChange(); });
  BtnOk = new QPushButton(QStringLiteral("Ок"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TrBar);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grd, 1);
  layout->addWidget(PanelMemo);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);
  setMinimumSize(479, 314);
  resize(560, 380);

  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
}

TfrmContractsAddInfo_Spr_Providers::~TfrmContractsAddInfo_Spr_Providers() {
  DBMemo->SetDataSource(nullptr);
  Grd->SetDataSource(nullptr);
}

void TfrmContractsAddInfo_Spr_Providers::SetDataSource(data::DataSource* source) { Grd->SetDataSource(source); }

void TfrmContractsAddInfo_Spr_Providers::FormCreate() {
  FormServices::Instance().InitFormStorage(*FormStor);
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  GridList->AddGrid(Grd);
  connect(FormStor, &FormStorage::restored, this, [this] {
    TrBar->setValue(FormStor->ReadInteger(QStringLiteral("TrBar.Position"), TrBar->value()));
    if (DMMnuGrdEh) DMMnuGrdEh->ApplyColumnLayout(columnsKey(), Grd);
  });
  connect(FormStor, &FormStorage::saving, this, [this] {
    FormStor->WriteInteger(QStringLiteral("TrBar.Position"), TrBar->value());
    if (DMMnuGrdEh) DMMnuGrdEh->SaveColumns(columnsKey(), Grd);
  });
  connect(Grd, &TDBGridEh::entered, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(Grd, nullptr, {}, {}, {}, QString());
  });
}

void TfrmContractsAddInfo_Spr_Providers::FormShow() {
  if (Grd->Columns.DefaultColumns()) Grd->Columns.RebuildColumns();
  for (const auto& c : Grd->Columns)
    if (!c->OnGetCellParams)
      c->OnGetCellParams = [this](TColumnEh& column, bool, TColCellParamsEh& params) { CellParams(column, params); };
  const int size = FormServices::Instance().FontSize;
  if (ApplyFontOnShow && size > 0) {
    // Twice, the second time after the first one's layout has settled.
    FormServices::Instance().SetFontSize(this, size, true);
    QApplication::processEvents();
    FormServices::Instance().SetFontSize(this, size, true);
  }
}

void TfrmContractsAddInfo_Spr_Providers::FormClose() { FormStor->SavePlacementQuietly(); }

int TfrmContractsAddInfo_Spr_Providers::FontSizeOfPosition(int position) {
  if (position <= 1) return 8;
  if (position <= 3) return 9;
  return 11;
}

void TfrmContractsAddInfo_Spr_Providers::TrBarChange() {
  FormServices::Instance().SetFontSize(this, FontSizeOfPosition(TrBar->value()), true);
}

void TfrmContractsAddInfo_Spr_Providers::GrdDblClick() {
  const data::DataSet* d = DataSet();
  if (d && d->Active() && !d->IsEmpty())
    accept();
  else
    reject();
}

bool TfrmContractsAddInfo_Spr_Providers::moduleList() const {
  const data::DataSet* d = DataSet();
  return d && DMContractsAddInfo && DMContractsAddInfo->IBList.Items.FindByMemTable(d);
}

void TfrmContractsAddInfo_Spr_Providers::CellParams(const TColumnEh& column, TColCellParamsEh& params) const {
  if (!moduleList()) return;
  if (column.Title.SortMarker != smNoneEh)
    params.Background = ColorFromBGR(OffsetColor(ColorToBGR(Grd->palette().color(QPalette::Base)), 10));
  const data::DataSet* d = DataSet();
  if (const data::Field* checked = d->FindField(QStringLiteral("ISCHECKOSTREL")); checked && params.Row >= 0) {
    const bool yes = d->ViewValue(params.Row, *checked).toString().trimmed() == QStringLiteral("Да");
    params.Foreground = yes ? QColor(Qt::blue) : QColor(Qt::black);
  }
}
