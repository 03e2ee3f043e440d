#include "reference/rep_doc_stat.h"

#include <QMenu>
#include <QMenuBar>

#include "common/format.h"
#include "common/wait_cursor.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_sql_filter.h"
#include "paydocs/doc_hist.h"
#include "reference/all_docs_filter.h"
#include "reference/default_layouts.h"

namespace {

const char* const kSQL =
    "select distinct ID, SETID, FINID, DOCNUMBER, ORGANIZATION, coalesce(cast(DOCDATE as date), null) as DOCDATE,\n"
    "  BANKCODERECIPIENT, ACCOUNTRECIPIENT, ALLSUMM, STATEDOCCODE, PERSONALNUMBER, OSTRELNUMBER, REQUESTCODE,\n"
    "  coalesce(cast(BANKDATE as date), null) as BANKDATE, USERNAME, ASSIGNMENTSYMBOL, DOCCODE, STATEDOCCODENAME,\n"
    "  DOCCODENAME, STATEDATE2, LEVELNAME, ASSIGNMENT, SIGNCOUNT, SIGNNAME, INFO, PROVIDERNAME, POSTRELNUMBER,\n"
    "  CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, SOURCE,\n"
    "  MASKFS, MASKFS_TEXT\n"
    "from SEL_DOC_REP_FS(:SetID, :FinID, :DocNumber, :BDocDate, :EDocDate, :BBankDate, :EBankDate, :UnpProvider,\n"
    "  :BankCodeProvider, :AccountProvider, :DocCode, :GrCode, :UserName, :Organization, :Chapter, :Section,\n"
    "  :SubSection, :DView, :Paragraph, :Program, :SubProgram, :Article, :SubArticle, :Item, :OwnerId, :Source,\n"
    "  :MASKFS) SEL_DOC_REP_FS\n"
    "where /*Filter*/ 1=1\n"
    "order by 1 desc";

const QColor kDatedRow(255, 251, 240);
const QColor kSumFooter(255, 255, 235);

// Money in 1/10000 units of a field's value: exact fields hold them, a floating one is rounded.
qint64 units(const data::Field& f, const QVariant& v) {
  return data::IsExactNumberType(f.DataType()) ? v.toLongLong() : qRound64(v.toDouble() * 10000.0);
}

// The rows are read where they stand, with nothing shown meanwhile.
struct ControlsOff {
  explicit ControlsOff(data::DataSet& ds) : ds(ds) { ds.DisableControls(); }
  ~ControlsOff() { ds.EnableControls(); }
  data::DataSet& ds;
};

}  // namespace

const char* const TfrmRepDocStat::kKeyFields =
    "ID;PARAGRAPH;ALLSUMM;PROGRAM;SUBPROGRAM;ARTICLE;SUBARTICLE;ITEM;DVIEW;SUBSECTION;SECTION;CHAPTER";

TfrmRepDocStat::TfrmRepDocStat(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmRepDocStat"));
  setWindowTitle(QStringLiteral("Реестр платежных докуметов"));
  EnsureReferenceLayouts();
  if (DM) {
    ibqMain.Database = &DM->IBDB;
    ibqMain.Transaction = &DM->IBTransactRead;
  }
  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.SetSQL(QString::fromUtf8(kSQL));
  ibqMain.ParamByName(QStringLiteral("MASKFS")).SetAsInteger(-1);
  ibqMain.ParamByName(QStringLiteral("GrCode")).SetAsInteger(1);
  ibqMain.AddField(QStringLiteral("BUDGET"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  ibqMain.AddField(QStringLiteral("SOURCENAME"), data::FieldType::String, 16, data::FieldKind::Calculated);
  ibqMain.OnCalcFields = [](data::DataSet& d) { TDM::CalcBudgetFields(d); };
  ibqMain.AfterOpen = [this](data::DataSet& ds) {
    LabelFieldsByLayout(ds, TDMMnuGrdEh::GetFormKey(this) + QStringLiteral("_dbgMain"));
    if (data::Field* f = ds.FindField(QStringLiteral("ALLSUMM"))) f->SetDisplayFormat(QStringLiteral(",0.00"));
  };
  // The menu "Вид" without "Подбор ширины таблицы".
  for (QAction* menu : mMenuMain->actions())
    if (menu->menu())
      for (QAction* a : menu->menu()->actions())
        if (a == acAutoFitGrid) menu->menu()->removeAction(a);
  dbgMain->SumList.OnRecalcAll = [this](TDBGridEh& grid) { RecalcFooters(grid); };
  dbgMain->OnEnter = [this](TDBGridEh&) { dbgMainEnter(); };
}

TfrmRepDocStat::~TfrmRepDocStat() { SetMainDataSet(nullptr); }

void TfrmRepDocStat::FormCreate() {
  TfrmSharedData::FormCreate();
  SetFilterFormClass<TfrmAllDocsFilter>();
  FilterChanged = false;
  FormServices::Instance().InitFormStorage(*FS);
  FS->SetActive(true);
  SetMainDataSet(&ibqMain);
  connect(FS, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  });
}

void TfrmRepDocStat::FormShow() {
  TfrmSharedData::FormShow();
  ApplyFilter();
  // The first list is the current finance body's in every state, whatever the dialog chose.
  if (DM) {
    const auto set = [this](const char* name, const QVariant& value) {
      if (data::Param* p = ibqMain.GetParams().FindParam(QLatin1String(name))) p->SetValue(value);
    };
    set("SetId", DM->SetId);
    set("FinId", DM->FinId);
    set("OwnerId", DM->GetOwnerId());
    set("GrCode", -7);
  }
  try {
    WaitCursor wait;
    ibqMain.Close();
    ibqMain.Open();
    ibqMain.FetchAll();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGrid(this, dbgMain, true, FS);
  prepareColumns();
  dbgMain->SumList.RecalcAll();
  ResetFormatSettings();
}

void TfrmRepDocStat::prepareColumns() {
  sumColumns_.clear();
  for (const auto& c : dbgMain->Columns) {
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { dbgMainGetCellParams(params); };
    if (c->Footer.ValueType != fvtSum && !sumColumns_.contains(c->FieldName().toUpper())) continue;
    // The window's own sums, as static texts.
    sumColumns_ << c->FieldName().toUpper();
    c->Footer.ValueType = fvtStaticText;
    c->Footer.Alignment = data::Alignment::Right;
    c->Footer.Color = kSumFooter;
  }
}

qint64 TfrmRepDocStat::AmountTotal(data::DataSet& ds) {
  if (!ds.Active() || ds.IsEmpty()) return 0;
  const data::Field* amount = ds.FindField(QStringLiteral("ALLSUMM"));
  if (!amount) return 0;
  const data::Field* paragraph = ds.FindField(QStringLiteral("PARAGRAPH"));
  ControlsOff off(ds);
  const int rows = ds.ViewRowCount();
  const bool paragraphIsText = paragraph && data::IsStringType(paragraph->DataType());
  auto hasParagraph = [&](int row) {
    const QVariant v = paragraph->ValueAt(row);
    return !v.isNull() && (!paragraphIsText || !v.toString().trimmed().isEmpty());
  };
  bool anyParagraph = false;
  if (paragraph)
    for (int r = 0; r < rows && !anyParagraph; ++r) anyParagraph = hasParagraph(r);
  qint64 total = 0;
  for (int r = 0; r < rows; ++r) {
    if (anyParagraph && !hasParagraph(r)) continue;
    const QVariant v = amount->ValueAt(r);
    if (!v.isNull()) total += units(*amount, v);
  }
  return total;
}

qint64 TfrmRepDocStat::HalfSum(data::DataSet& ds, const data::Field& field) {
  if (!ds.Active() || ds.IsEmpty()) return 0;
  ControlsOff off(ds);
  qint64 total = 0;
  const int rows = ds.ViewRowCount();
  for (int r = 0; r < rows; ++r) {
    const QVariant v = field.ValueAt(r);
    if (!v.isNull()) total += units(field, v);
  }
  // Half, to the nearest 1/10000 (half units away from zero).
  return total >= 0 ? (total + 1) / 2 : -((-total + 1) / 2);
}

void TfrmRepDocStat::RecalcFooters(TDBGridEh& grid) {
  data::DataSet* ds = grid.DataSet();
  bool first = true;
  for (const auto& c : grid.Columns) {
    if (!sumColumns_.contains(c->FieldName().toUpper())) continue;
    qint64 value = 0;
    if (ds && ds->Active()) {
      if (first) value = AmountTotal(*ds);
      else if (const data::Field* f = ds->FindField(c->FieldName())) value = HalfSum(*ds, *f);
    }
    c->Footer.ValueType = fvtStaticText;
    c->Footer.Color = kSumFooter;
    c->Footer.Value = FormatFloat(first ? QStringLiteral(",0.00") : QStringLiteral(",0.00##"), double(value) / 10000.0);
    first = false;
  }
}

void TfrmRepDocStat::dbgMainGetCellParams(TColCellParamsEh& params) {
  if (params.Row < 0 || !ibqMain.Active()) return;
  if (const data::Field* state = ibqMain.FindField(QStringLiteral("STATEDOCCODE"))) {
    const QVariant v = ibqMain.ViewValue(params.Row, *state);
    if (!v.isNull())
      if (const auto colour = HistoryStateColour(v.toInt())) params.Foreground = *colour;
  }
  if (const data::Field* day = ibqMain.FindField(QStringLiteral("DOCDATE"))) {
    const QVariant v = ibqMain.ViewValue(params.Row, *day);
    if (v.isValid() && !v.isNull()) params.Background = kDatedRow;
  }
}

void TfrmRepDocStat::dbgMainEnter() {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == dbgMain) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString::fromLatin1(kKeyFields));
}

void TfrmRepDocStat::acSqlFilterExecute() {
  TfrmSqlFilter* filter = GetFilterForm();
  if (!filter || !filter->Execute(GetParams())) return;
  ApplyFilter();
  FilterChanged = true;
  acRefresh->trigger();
}

void TfrmRepDocStat::acExportExecute() {
  struct Back {
    TDBGridEh* grid;
    int footers;
    ~Back() { grid->SetFooterRowCount(footers); }
  } back{dbgMain, dbgMain->FooterRowCount()};
  dbgMain->SetFooterRowCount(0);
  GridList->ExportToFile(PrintTitle);
}
