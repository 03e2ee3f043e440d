#include "reference/book_bo.h"

#include <QEvent>
#include <QFormLayout>
#include <QLayout>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>

#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "framework/edit_mask.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/field_titles.h"

namespace {

const FieldTitle kOrganisationFields[] = {
    {"BUDGET", "Бюджет"},  {"FINID", "Финорган"},  {"CHAPTER", "Глава"},         {"ORGANIZATION", "Код орг."},
    {"TREASURYCODE", "Казначейство"}, {"NAME", "Наименование"}, {"STARTFIN", "Начало фин."}, {"FINISHFIN", "Конец фин."},
    {"UNN", "УНП"},        {"REGIONCODE", ""},     {"STATEDOCCODE", ""},          {"ADRESS", ""},
    {"MANAGER", ""},       {"ACCOUNTANT", ""},     {"FREEZE", ""},                {"DISTRIBUTER", ""},
    {"BRO", ""},           {"ISBUDGET", ""},       {"ISBUDGETNAME", ""},          {"ID", ""}};
const FieldTitle kAccountFields[] = {{"BANKCODEORG", "Код банка"}, {"ACCOUNTORG", "Счет"},        {"CURRENCYCODE", "Валюта"},
                                     {"STARTDATE", "Дата откр."},  {"FINISHDATE", "Дата закр."}, {"KIND", "Основной"},
                                     {"ASSIGNMENT", "Назначение"}, {"ID", ""}};
const char* const kBankMask = "aaa aaa aaa aa;0;_";
const char* const kAccountMask = "aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_";
const QString kUpperPaneKey = QStringLiteral("UpperPaneHeight");
const QString kDetailsWidthKey = QStringLiteral("DetailsWidth");

}  // namespace

TfrmBookBO::TfrmBookBO(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmBookBO"));
  setWindowTitle(QStringLiteral("Реестр организаций"));
  setMinimumSize(597, 442);
  resize(760, 520);
  ibqBO.Name = QStringLiteral("ibqBO");
  ibqBO.SetSQL(QStringLiteral(
      "select * from V_BO B where coalesce(B.unn, :unn) = :unn and B.StateDocCode in (1,0) and /*Filter*/ 1=1"));
  ibqBO.AddField(QStringLiteral("BUDGET"), data::FieldType::Smallint, 0, data::FieldKind::Calculated);
  ibqBO.OnCalcFields = [](data::DataSet& d) {
    TDM::SetBudgetOfFinId(d.FieldByName(QStringLiteral("FINID")), d.FieldByName(QStringLiteral("BUDGET")));
  };
  ibqBO.AfterOpen = [](data::DataSet& ds) { LabelFields(ds, kOrganisationFields); };
  ibqBO.AfterScroll = [this](data::DataSet&) {
    openAccounts();
    showDetails();
  };
  ibqAccounts.Name = QStringLiteral("ibqAccounts");
  ibqAccounts.SetSQL(QStringLiteral(
      "select BankCodeOrg, AccountOrg, CurrencyCode, Kind, coalesce(cast(StartDate as date), null) as StartDate, "
      "coalesce(cast(FinishDate as date), null) as FinishDate, Assignment, Id from BOAccounts where BOId = :Id and Kind in "
      "(0, 1) and /*Filter*/ 1=1 order by Kind desc"));
  ibqAccounts.AfterOpen = [](data::DataSet& ds) {
    LabelFields(ds, kAccountFields);
    if (data::Field* f = ds.FindField(QStringLiteral("BANKCODEORG"))) f->SetEditMask(QLatin1String(kBankMask));
    if (data::Field* f = ds.FindField(QStringLiteral("ACCOUNTORG"))) f->SetEditMask(QLatin1String(kAccountMask));
  };

  splMain = new QSplitter(Qt::Vertical, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
    const int at = box->indexOf(dbgMain);
    box->removeWidget(dbgMain);
    box->insertWidget(at, splMain, 1);
  }
  splMain->addWidget(dbgMain);
  splDetails = new QSplitter(Qt::Horizontal, splMain);
  splDetails->setObjectName(QStringLiteral("splDetails"));
  dbgAccounts = new TDBGridEh(splDetails);
  dbgAccounts->setObjectName(QStringLiteral("dbgAccounts"));
  dbgAccounts->SetDataSource(&dsAccounts);
  dbgAccounts->SetReadOnly(true);
  pnlDetails = new QWidget(splDetails);
  pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
  auto* details = new QFormLayout(pnlDetails);
  auto field = [this, details](const char* name, const QString& caption) {
    auto* edit = new QLineEdit(pnlDetails);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFrame(false);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, pnlDetails->palette().color(QPalette::Window));
    edit->setPalette(p);
    details->addRow(caption, edit);
    return edit;
  };
  edAdress = field("edAdress", QStringLiteral("Адрес:"));
  edManager = field("edManager", QStringLiteral("Руководитель:"));
  edAccountant = field("edAccountant", QStringLiteral("Бухгалтер:"));
  splDetails->addWidget(dbgAccounts);
  splDetails->addWidget(pnlDetails);
  splMain->addWidget(splDetails);

  dbgMain->OnEnter = [this](TDBGridEh&) { gridEntered(dbgMain); };
  dbgAccounts->OnEnter = [this](TDBGridEh&) { gridEntered(dbgAccounts); };
  dbgAccounts->OnApplyFilter = [this](TDBGridEh& grid) { dbgMainApplyFilter(grid); };
  connect(FS, &FormStorage::saving, this, [this] { savePlacement(); });
}

TfrmBookBO::~TfrmBookBO() {
  dsAccounts.SetDataSet(nullptr);
  SetMainDataSet(nullptr);
}

void TfrmBookBO::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  GridList->AddGrid(dbgAccounts);
  if (DM)
    for (data::Query* q : {&ibqBO, &ibqAccounts}) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  SetMainDataSet(&ibqBO);
  FormServices::Instance().InitFormStorage(*FS);
}

void TfrmBookBO::FormShow() {
  TfrmSharedData::FormShow();
  try {
    if (DM) {
      ibqBO.ParamByName(QStringLiteral("unn")).SetAsString(DM->OwnerUnp);
      if (ibqBO.Active()) ibqBO.Close();
      ibqBO.Open();
      ibqBO.FetchAll();
      // Only the organisations of the current budget: the finance bodies whose budget it is
      // (a filter does not read calculated fields).
      QStringList bodies;
      data::Field& finId = ibqBO.FieldByName(QStringLiteral("FINID"));
      for (ibqBO.First(); !ibqBO.Eof(); ibqBO.Next()) {
        const QString body = QStringLiteral("[FINID] = %1").arg(finId.AsInteger());
        if (ibqBO.FieldByName(QStringLiteral("BUDGET")).AsInteger() == DM->Budget && !bodies.contains(body)) bodies << body;
      }
      ibqBO.SetFilter(bodies.isEmpty() ? QStringLiteral("[ID] = -1") : bodies.join(QStringLiteral(" or ")));
      ibqBO.SetFiltered(true);
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  prepareColumns(dbgMain);
  if (TColumnEh* chapter = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("CHAPTER"))) GridList->SetColumnSort(chapter, smDownEh);
  if (ibqBO.Active()) ibqBO.First();
  openAccounts();
  showDetails();
  for (TDBGridEh* grid : {dbgMain, dbgAccounts}) {
    const QString key = objectName() + u'_' + grid->objectName() + QStringLiteral("_FontSize");
    applyGridFont(grid, FS->ReadInteger(key, 8));
  }
  FitDetailsFont();
  if (DMMnuGrdEh) {
    DMMnuGrdEh->RestoreGrid(this, dbgMain, true, FS);
    DMMnuGrdEh->RestoreGrid(this, dbgAccounts, true, FS);
  }
  // The check box and the row colours stay with the columns a kept layout gave.
  prepareColumns(dbgMain);
  prepareColumns(dbgAccounts);
  acTotal->setChecked(FS->ReadBool(QStringLiteral("Totals"), acTotal->isChecked()));
  acNumRecord->setChecked(FS->ReadBool(QStringLiteral("Numbers"), acNumRecord->isChecked()));
  if (const int upper = FS->ReadInteger(kUpperPaneKey, 0); upper > 0) SetUpperPaneHeight(upper);
  if (const int width = FS->ReadInteger(kDetailsWidthKey, 0); width > 0) {
    const int total = splDetails->width();
    splDetails->setSizes({std::max(total - width, 1), width});
  }
}

void TfrmBookBO::changeEvent(QEvent* event) {
  TfrmSharedData::changeEvent(event);
  // On activation the row numbers and the totals row follow the window's switches again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && GridList) {
    acNumRecordExecute();
    acTotalExecute();
  }
}

void TfrmBookBO::applyGridFont(TDBGridEh* grid, int size) {
  const bool fit = grid->AutoFitColWidths();
  grid->SetAutoFitColWidths(false);
  QFont font = grid->font();
  font.setPointSize(size);
  grid->setFont(font);
  QFont larger = font;
  larger.setPointSize(size + 1);
  grid->SetFooterFont(larger);
  grid->SetTitleFont(larger);
  grid->SetAutoFitColWidths(fit);
}

void TfrmBookBO::FitDetailsFont() {
  QFont font = pnlDetails->font();
  font.setPointSize(dbgAccounts->font().pointSize());
  pnlDetails->setFont(font);
  for (QWidget* w : pnlDetails->findChildren<QWidget*>()) w->setFont(font);
}

void TfrmBookBO::openAccounts() {
  if (ibqAccounts.Active()) ibqAccounts.Close();
  if (!ibqBO.Active() || ibqBO.IsEmpty() || !ibqAccounts.Database) return;
  ibqAccounts.ParamByName(QStringLiteral("Id")).SetAsInteger(ibqBO.FieldByName(QStringLiteral("ID")).AsInteger());
  ibqAccounts.Open();
  ibqAccounts.FetchAll();
  prepareColumns(dbgAccounts);
}

void TfrmBookBO::showDetails() {
  const bool row = ibqBO.Active() && !ibqBO.IsEmpty();
  const std::pair<QLineEdit*, const char*> fields[] = {{edAdress, "ADRESS"}, {edManager, "MANAGER"}, {edAccountant, "ACCOUNTANT"}};
  for (const auto& [edit, name] : fields) {
    edit->setText(row ? ibqBO.FieldByName(QLatin1String(name)).AsString().trimmed() : QString());
    edit->setCursorPosition(0);
  }
}

void TfrmBookBO::prepareColumns(TDBGridEh* grid) {
  const bool accounts = grid == dbgAccounts;
  if (grid->Columns.DefaultColumns() || grid->Columns.Count() == 0) {
    grid->Columns.BeginUpdate();
    grid->Columns.Clear();
    grid->Columns.RebuildColumns();
    // The calculated budget leads, as the register shows it.
    if (TColumnEh* budget = TDMMnuGrdEh::FindColumn(grid, QStringLiteral("BUDGET")); budget && !accounts) budget->SetIndex(0);
    grid->Columns.EndUpdate();
  }
  for (const auto& c : grid->Columns) {
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    if (!accounts) continue;
    const QString name = c->FieldName().toUpper();
    if (name == QLatin1String("KIND")) {
      c->Checkboxes = true;
      c->KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
      c->Title.Caption = QStringLiteral("Основной");
    }
    if (name == QLatin1String("BANKCODEORG") || name == QLatin1String("ACCOUNTORG")) {
      const QString mask = QLatin1String(name == QLatin1String("BANKCODEORG") ? kBankMask : kAccountMask);
      c->OnGetText = [mask](TColumnEh&, int, QString& text) {
        if (!text.contains(u' ')) text = FormatMaskText(mask, text.trimmed()).trimmed();
      };
    }
    // The main account is green.
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) {
      const data::Field* kind = ibqAccounts.Active() ? ibqAccounts.FindField(QStringLiteral("KIND")) : nullptr;
      if (kind && params.Row >= 0 && ibqAccounts.ViewValue(params.Row, *kind).toInt() == 1) params.Foreground = QColor(0, 128, 0);
    };
  }
}

void TfrmBookBO::gridEntered(TDBGridEh* grid) {
  GridList->SetActiveGrid(grid);
  if (!DMMnuGrdEh) return;
  if (grid == dbgMain)
    DMMnuGrdEh->AttachGrid(
        grid, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
        [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
  else
    DMMnuGrdEh->AttachGrid(grid, nullptr, nullptr, nullptr, [this](QObject*) { FitDetailsFont(); }, QString());
}

void TfrmBookBO::savePlacement() {
  FS->WriteBool(QStringLiteral("Totals"), acTotal->isChecked());
  FS->WriteBool(QStringLiteral("Numbers"), acNumRecord->isChecked());
  FS->WriteInteger(kUpperPaneKey, UpperPaneHeight());
  FS->WriteInteger(kDetailsWidthKey, splDetails->sizes().value(1));
  for (TDBGridEh* grid : {dbgMain, dbgAccounts}) {
    const data::DataSet* ds = grid->DataSet();
    if (!ds || !ds->Active()) continue;
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, grid, true, FS);
    FS->WriteInteger(objectName() + u'_' + grid->objectName() + QStringLiteral("_FontSize"), grid->font().pointSize());
  }
}

int TfrmBookBO::UpperPaneHeight() const { return splMain->sizes().value(0); }

void TfrmBookBO::SetUpperPaneHeight(int height) {
  const int total = splMain->height();
  splMain->setSizes({height, std::max(total - height, 1)});
}

void TfrmBookBO::fitPanes() {
  const int bars = (ControlBar1 ? ControlBar1->height() : 0) + (StatusBar1 && StatusBar1->isVisible() ? StatusBar1->height() : 0);
  const int free = height() - bars;
  if (free - 30 < UpperPaneHeight()) SetUpperPaneHeight((free - 30) / 3 * 2);
}

void TfrmBookBO::resizeEvent(QResizeEvent* event) {
  TfrmSharedData::resizeEvent(event);
  fitPanes();
}
