#include "reference/rep_acc_bo_stat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/format.h"
#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "data/dataset_routines.h"
#include "framework/date_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/typed_keys.h"

namespace {

const char* const kParamNames[] = {"FinId",   "Organization", "Chapter",    "Section",    "SubSection",
                                   "DView",   "Paragraph",    "Program",    "SubProgram", "Article",
                                   "SubArticle", "Item",      "BDocDate",   "EDocDate"};
const QString kStatementSQL = QStringLiteral(
    "select cast(sp_WritingForOrg.DATEBANK as date) as DATEBANK, sp_WritingForOrg.VIEWOPERATION,\n"
    "  sp_WritingForOrg.BANKCODE as BANKCODEPROVIDER, sp_WritingForOrg.ACCOUNT as ACCOUNTPROVIDER,\n"
    "  sp_WritingForOrg.UNNPROVIDER, sp_WritingForOrg.DOCNUMBER,\n"
    "  cast(coalesce(cast(sp_WritingForOrg.TKNUMBER as varchar(11)), '') || ' (' ||\n"
    "    coalesce(cast(sp_WritingForOrg.DOCNUMBERTK as varchar(11)), '') || ', ' ||\n"
    "    coalesce(cast(sp_WritingForOrg.DOCNUMBER as varchar(11)), '') || ')' as varchar(38)) as DOCNUMBER2,\n"
    "  sp_WritingForOrg.DEBITM, sp_WritingForOrg.CREDITM, sp_WritingForOrg.ORGANIZATION, sp_WritingForOrg.CHAPTER,\n"
    "  sp_WritingForOrg.SECTION, sp_WritingForOrg.SUBSECTION, sp_WritingForOrg.DVIEW, sp_WritingForOrg.PARAGRAPH,\n"
    "  sp_WritingForOrg.PROGRAM, sp_WritingForOrg.SUBPROGRAM, sp_WritingForOrg.ARTICLE, sp_WritingForOrg.SUBARTICLE,\n"
    "  sp_WritingForOrg.ITEM, sp_WritingForOrg.PROVIDERNAME, sp_WritingForOrg.ASSIGNMENT, sp_WritingForOrg.FS,\n"
    "  sp_WritingForOrg.FS_TEXT\n"
    "from sp_WritingForOrg2_FS(:SetId, :FinId, :OwnerId, :Organization, :BDocDate, :EDocDate, :Chapter, :Mode,\n"
    "  :SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM, :FS)\n"
    "  sp_WritingForOrg\n"
    "where\n"
    "/*Filter*/ 1=1");

const QColor kDatedRow(255, 251, 240);
const QColor kSumFooter(255, 255, 235);

}  // namespace

// The filter dialog.

TfrmRepAccBOStatFilter::TfrmRepAccBOStatFilter(QWidget* owner) : TfrmSqlFilter(owner) {
  setObjectName(QStringLiteral("frmRepAccBOStatFilter"));
  setWindowTitle(QStringLiteral("Отбор - Выписка из лицевого счета БО"));
  auto* root = new QVBoxLayout(pnlClient);
  auto* main = new QGroupBox(pnlClient);
  auto* mainForm = new QGridLayout(main);
  cbDFinID = new QComboBox(main);
  cbDFinID->setObjectName(QStringLiteral("cbDFinID"));
  SetControlTag(cbDFinID, 100);
  auto* lbFin = new QLabel(QStringLiteral("Финорган:"), main);
  lbFin->setBuddy(cbDFinID);
  mainForm->addWidget(lbFin, 0, 0);
  mainForm->addWidget(cbDFinID, 0, 1);
  auto edit = [this](QWidget* parent, const char* name, int tag) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    SetControlTag(e, tag);
    TypedKeyFilter::Install(e, DigitsOnlyKeyPress);
    return e;
  };
  edDOrganization = edit(main, "edDOrganization", 101);
  auto* lbOrg = new QLabel(QStringLiteral("Организация:"), main);
  lbOrg->setBuddy(edDOrganization);
  mainForm->addWidget(lbOrg, 1, 0);
  mainForm->addWidget(edDOrganization, 1, 1);
  auto date = [&](const char* name, int tag, const char* label, int row) {
    auto* d = new TSDateEdit(main);
    d->setObjectName(QLatin1String(name));
    SetControlTag(d, tag);
    auto* l = new QLabel(QString::fromUtf8(label), main);
    l->setBuddy(d);
    mainForm->addWidget(l, row, 0);
    mainForm->addWidget(d, row, 1);
    return d;
  };
  deDBDocDate = date("deDBDocDate", 112, "Дата с:", 2);
  deDEDocDate = date("deDEDocDate", 113, "Дата по:", 3);
  root->addWidget(main);

  auto* params = new QGroupBox(QStringLiteral("Параметры:"), pnlClient);
  params->setObjectName(QStringLiteral("gbParams"));
  gbParams = params;
  const QList<QLineEdit*> classification = AddClassificationEditors(params, 102);
  QLineEdit** edits[] = {&edDChapter, &edDSection,    &edDSubSection, &edDDView,      &edDParagraph,
                         &edDProgram, &edDSubProgram, &edDArticle,    &edDSubArticle, &edDItem};
  for (int i = 0; i < 10; ++i) {
    *edits[i] = classification[i];
    TypedKeyFilter::Install(classification[i], DigitsOnlyKeyPress);
  }
  root->addWidget(params);

  funds_ = AddFundButtons(pnlClient, -1, 0, 1, 2);
  ChBAll = funds_.All;
  ChBBudget = funds_.Budget;
  ChBVBS_GO = funds_.VbsGo;
  ChBVBS_BO = funds_.VbsBo;
  root->addWidget(funds_.Box);
}

void TfrmRepAccBOStatFilter::FormCreate() {
  TfrmSqlFilter::FormCreate();
  ParamNames.clear();
  for (const char* name : kParamNames) ParamNames << QLatin1String(name);
  const QDate today = QDate::currentDate();
  deDBDocDate->SetDate(today);
  deDEDocDate->SetDate(today);
  if (!DM) return;
  PrepareForBudget(cbDFinID, gbParams, funds_);
  cbDFinID->model()->sort(0);
  cbDFinID->setCurrentIndex(cbDFinID->findText(QString::number(DM->FinId)));
  edDOrganization->setText(QString::number(DM->Organization));
}

int TfrmRepAccBOStatFilter::GetFundKind() const { return funds_.Checked(); }

void TfrmRepAccBOStatFilter::AssignParams(data::Params* params) {
  TfrmSqlFilter::AssignParams(params);
  if (!params) return;
  auto set = [params](const char* name, const QVariant& value) {
    if (data::Param* p = params->FindParam(QLatin1String(name))) p->SetValue(value);
  };
  if (cbDFinID->currentIndex() >= 0) set("FinId", cbDFinID->currentData().toInt());
  if (!DM) return;
  set("SetId", DM->SetId);
  set("OwnerId", DM->GetOwnerId());
  set("Mode", -1);
  set("FS", GetFundKind());
}

// The grid window.

const char* const TfrmRepAccBOStat::kCaption = "Выписка из лицевого счета БО";

TfrmRepAccBOStat::TfrmRepAccBOStat(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmRepAccBOStat"));
  setWindowTitle(QString::fromUtf8(kCaption));
  if (DM) {
    ibqRepAccBO.Database = &DM->IBDB;
    ibqRepAccBO.Transaction = &DM->IBTransactRead;
  }
  ibqRepAccBO.Name = QStringLiteral("ibqRepAccBO");
  ibqRepAccBO.SetSQL(kStatementSQL);
  for (const char* p : {"SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM", "SUBPROGRAM", "ARTICLE", "SUBARTICLE",
                        "ITEM", "FS", "Mode", "Chapter", "Organization"})
    ibqRepAccBO.ParamByName(QLatin1String(p)).SetAsInteger(-1);
  ibqRepAccBO.AfterOpen = [this](data::DataSet&) {
    for (const char* f : {"DEBITM", "CREDITM"})
      if (data::Field* field = ibqRepAccBO.FindField(QLatin1String(f))) {
        field->SetCurrency(true);
        field->SetDisplayFormat(QStringLiteral(",0.00"));
      }
    if (data::Field* field = ibqRepAccBO.FindField(QStringLiteral("DOCNUMBER"))) field->SetVisible(false);
    for (const char* f : {"BANKCODEPROVIDER", "ACCOUNTPROVIDER"})
      if (data::Field* field = ibqRepAccBO.FindField(QLatin1String(f)))
        field->OnGetText = [](data::Field& sender, QString& text, bool display) {
          TDMMnuGrdEh::AccountGetText(sender, text, display);
        };
    auto dateText = [this](const char* name) {
      const QVariant v = ibqRepAccBO.ParamByName(QLatin1String(name)).Value;
      return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    };
    // The "c" of the caption is a Latin letter, as the statement has always shown it.
    setWindowTitle(QStringLiteral("Выписка из лицевого счета БО c %1 по %2").arg(dateText("BDocDate"), dateText("EDocDate")));
  };
  dbgMain->SumList.OnRecalcAll = [this](TDBGridEh& grid) { RecalcFooters(grid); };
  dbgMain->OnEnter = [this](TDBGridEh&) { dbgMainEnter(); };
}

TfrmRepAccBOStat::~TfrmRepAccBOStat() { SetMainDataSet(nullptr); }

void TfrmRepAccBOStat::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  SetFilterFormClass<TfrmRepAccBOStatFilter>();
  FormServices::Instance().InitFormStorage(*FS);
  FS->SetActive(true);
  acTotal->setChecked(true);
  SetMainDataSet(&ibqRepAccBO);
  connect(FS, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  });
}

void TfrmRepAccBOStat::FormShow() {
  TfrmSharedData::FormShow();
  ApplyFilter();
  {
    WaitCursor wait;
    ibqRepAccBO.Close();
    ibqRepAccBO.Open();
    ibqRepAccBO.FetchAll();
  }
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGrid(this, dbgMain, true, FS);
  prepareColumns();
  dbgMain->SumList.RecalcAll();
}

void TfrmRepAccBOStat::prepareColumns() {
  for (const auto& c : dbgMain->Columns) {
    c->OnGetCellParams = [this](TColumnEh& column, bool, TColCellParamsEh& params) { dbgMainGetCellParams(column, params); };
    const QString name = c->FieldName().toUpper();
    if (name == QLatin1String("DEBITM") || name == QLatin1String("CREDITM")) {
      // The window's own sums, as static texts.
      c->Footer.ValueType = fvtStaticText;
      c->Footer.Alignment = data::Alignment::Right;
      c->Footer.Color = kSumFooter;
    } else if (c->Footer.ValueType == fvtSum) {
      c->Footer.Color = kSumFooter;
    }
  }
}

TfrmRepAccBOStat::Totals TfrmRepAccBOStat::ComputeTotals(data::DataSet& ds) {
  Totals totals;
  if (!ds.Active() || ds.IsEmpty()) return totals;
  const data::Field* chapter = ds.FindField(QStringLiteral("CHAPTER"));
  const data::Field* debit = ds.FindField(QStringLiteral("DEBITM"));
  const data::Field* credit = ds.FindField(QStringLiteral("CREDITM"));
  // The rows are read where they stand: the current row does not move, and nothing is shown
  // meanwhile.
  ds.DisableControls();
  struct Back {
    data::DataSet& ds;
    ~Back() { ds.EnableControls(); }
  } back{ds};
  const int rows = ds.ViewRowCount();
  const bool chapterIsText = chapter && data::IsStringType(chapter->DataType());
  auto hasChapter = [&](int row) {
    const QVariant v = chapter->ValueAt(row);
    if (v.isNull()) return false;
    return !chapterIsText || !v.toString().trimmed().isEmpty();
  };
  bool anyChapter = false;
  if (chapter)
    for (int r = 0; r < rows && !anyChapter; ++r) anyChapter = hasChapter(r);
  // Exact fields hold 1/10000 units; a floating one is rounded to them.
  const bool debitExact = debit && data::IsExactNumberType(debit->DataType());
  const bool creditExact = credit && data::IsExactNumberType(credit->DataType());
  auto add = [](const data::Field* f, bool exact, int row, qint64& sum) {
    const QVariant v = f->ValueAt(row);
    if (v.isNull()) return;
    sum += exact ? v.toLongLong() : qRound64(v.toDouble() * 10000.0);
  };
  for (int r = 0; r < rows; ++r) {
    if (anyChapter && !hasChapter(r)) continue;
    if (debit) add(debit, debitExact, r, totals.Debit);
    if (credit) add(credit, creditExact, r, totals.Credit);
  }
  return totals;
}

void TfrmRepAccBOStat::RecalcFooters(TDBGridEh& grid) {
  data::DataSet* ds = grid.DataSet();
  const Totals totals = ds ? ComputeTotals(*ds) : Totals{};
  for (const auto& c : grid.Columns) {
    const QString name = c->FieldName().toUpper();
    const bool isDebit = name == QLatin1String("DEBITM");
    if (!isDebit && name != QLatin1String("CREDITM")) continue;
    c->Footer.ValueType = fvtStaticText;
    c->Footer.Color = kSumFooter;
    const qint64 value = isDebit ? totals.Debit : totals.Credit;
    c->Footer.Value = FormatFloat(QStringLiteral(",0.00"), double(value) / 10000.0);
  }
}

void TfrmRepAccBOStat::dbgMainGetCellParams(TColumnEh&, TColCellParamsEh& params) {
  if (params.Row < 0 || !ibqRepAccBO.Active()) return;
  const data::Field* day = ibqRepAccBO.FindField(QStringLiteral("DATEBANK"));
  if (!day) return;
  const QVariant v = ibqRepAccBO.ViewValue(params.Row, *day);
  if (v.isValid() && !v.isNull()) params.Background = kDatedRow;
}

void TfrmRepAccBOStat::dbgMainEnter() {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == dbgMain) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
}

void TfrmRepAccBOStat::acExportExecute() {
  struct Kept {
    data::Field* field = nullptr;
    QString mask;
    std::function<void(data::Field&, QString&, bool)> getText;
  };
  std::vector<Kept> kept;
  for (const char* name : {"ACCOUNTPROVIDER", "BANKCODEPROVIDER"})
    if (TColumnEh* c = TDMMnuGrdEh::FindColumn(dbgMain, QLatin1String(name)); c && c->Field())
      kept.push_back({c->Field(), c->Field()->EditMask(), c->Field()->OnGetText});
  struct Back {
    TDBGridEh* grid;
    int footers;
    std::vector<Kept>& kept;
    ~Back() {
      for (Kept& k : kept) {
        k.field->SetEditMask(k.mask);
        k.field->OnGetText = k.getText;
      }
      grid->SetFooterRowCount(footers);
    }
  } back{dbgMain, dbgMain->FooterRowCount(), kept};
  dbgMain->SetFooterRowCount(0);
  for (Kept& k : kept) {
    k.field->SetEditMask(QString());
    k.field->OnGetText = nullptr;
  }
  GridList->ExportToFile(PrintTitle);
}
