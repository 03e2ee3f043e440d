#include "reference/contract_class.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QStatusBar>

#include "common/format.h"
#include "common/wait_cursor.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/frm_mess.h"
#include "reference/field_titles.h"

namespace {

const QString kClassCols = QStringLiteral(
    "CHAPTER, ORGANIZATION, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM");
const QString kSource = QStringLiteral("SP_RP_CONTRACTS(:SetId, :FinId, :OwnerId)");
const QString kProvider = QStringLiteral(
    "(select first 1 P.NAME from PROVIDERSACCOUNT PA join PROVIDERS P on P.PROVIDERCODE = PA.PROVIDERCODE\n"
    "     where PA.BANKCODEPROVIDER = R.BANKCODEPROVIDER and PA.ACCOUNTPROVIDER = R.ACCOUNTPROVIDER)");
// The grand total's annual plan: each classification's plan once (the distinct pairs of
// classification and plan), so that two classifications with equal plans both count.
const QString kPlanOnce = QStringLiteral(
    "(select sum(D.PLANSUM) as PLANSUM2 from (select distinct ") + kClassCols + QStringLiteral(", PLANSUM from ") +
    kSource + QStringLiteral(") D) T");
const QString kOrder = QStringLiteral("order by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12");

// The contract lines; in the grouping by paragraph every code but the paragraph is empty.
QStringList linesPart(bool byParagraph) {
  QString cols = QStringLiteral("R.CHAPTER, R.ORGANIZATION, R.SECTION, R.SUBSECTION, R.DVIEW, R.PARAGRAPH, R.PROGRAM, "
                                "R.SUBPROGRAM, R.ARTICLE, R.SUBARTICLE, R.ITEM");
  if (byParagraph)
    cols = QStringLiteral("cast(null as integer) as CHAPTER, cast(null as integer) as ORGANIZATION, "
                          "cast(null as smallint) as SECTION, cast(null as smallint) as SUBSECTION, "
                          "cast(null as smallint) as DVIEW, R.PARAGRAPH, cast(null as smallint) as PROGRAM, "
                          "cast(null as smallint) as SUBPROGRAM, cast(null as smallint) as ARTICLE, "
                          "cast(null as smallint) as SUBARTICLE, cast(null as smallint) as ITEM");
  return {QStringLiteral("  select ") + cols + u',',
          QStringLiteral("    1 as GROUPCODE, R.MASTERID, R.CONTRNUM, R.CONTRDATE, R.REASON,"),
          QStringLiteral("    cast(null as numeric(18, 2)) as PLANSUM2, R.CURSUM as CONTRSUM, R.BANKSUM, R.APPLYSUM,"),
          QStringLiteral("    R.BANKSUM + R.APPLYSUM as BANKALLSUM, R.CUROSTSUM as CONTROSTSUM,"),
          QStringLiteral("    cast(null as numeric(18, 2)) as PLANOSTSUM2, cast(null as numeric(18, 2)) as PLANOSTSUM3,"),
          QStringLiteral("    cast(") + kProvider + QStringLiteral(" as varchar(255)) as PROVIDERNAME,"),
          QStringLiteral("    R.TOTALSUM, R.PLANSUM, R.OSTATOK"),
          QStringLiteral("  from ") + kSource + QStringLiteral(" R")};
}

// The grand total: CHAPTER 9999 (PARAGRAPH 9999 by paragraph), the other codes empty.
QStringList totalPart(bool byParagraph) {
  const QString codes = byParagraph ? QStringLiteral("null, null, null, null, null, 9999, null, null, null, null, null")
                                    : QStringLiteral("9999, null, null, null, null, null, null, null, null, null, null");
  return {QStringLiteral("  select ") + codes + QStringLiteral(", 3, -1, 'Итого:', null, null,"),
          QStringLiteral("    T.PLANSUM2, sum(R.CURSUM), sum(R.BANKSUM), sum(R.APPLYSUM), sum(R.BANKSUM) + sum(R.APPLYSUM),"),
          QStringLiteral("    sum(R.CUROSTSUM), T.PLANSUM2 - sum(R.BANKSUM) - sum(R.APPLYSUM), T.PLANSUM2 - sum(R.TOTALSUM), null,"),
          QStringLiteral("    sum(R.TOTALSUM), sum(R.PLANSUM), sum(R.OSTATOK)"),
          QStringLiteral("  from ") + kSource + QStringLiteral(" R cross join ") + kPlanOnce,
          QStringLiteral("  group by T.PLANSUM2")};
}

QStringList grClass() {
  const QString codes = QStringLiteral("S.CHAPTER, S.ORGANIZATION, S.SECTION, S.SUBSECTION, S.DVIEW, S.PARAGRAPH, "
                                       "S.PROGRAM, S.SUBPROGRAM, S.ARTICLE, S.SUBARTICLE, S.ITEM");
  QStringList s{QStringLiteral("select * from (")};
  s << linesPart(false);
  s << QStringLiteral("  union all")
    << QStringLiteral("  select ") + codes + QStringLiteral(", 2, -1, 'Итого по бюдж. кл', null, null,")
    << QStringLiteral("    S.PLANSUM, sum(S.CURSUM), sum(S.BANKSUM), sum(S.APPLYSUM), sum(S.BANKSUM) + sum(S.APPLYSUM),")
    << QStringLiteral("    sum(S.CUROSTSUM), S.PLANSUM - sum(S.BANKSUM) - sum(S.APPLYSUM), S.PLANSUM - sum(S.TOTALSUM), null,")
    << QStringLiteral("    sum(S.TOTALSUM), S.PLANSUM, sum(S.OSTATOK)")
    << QStringLiteral("  from ") + kSource + QStringLiteral(" S")
    << QStringLiteral("  group by ") + codes + QStringLiteral(", S.PLANSUM")
    << QStringLiteral("  union all");
  s << totalPart(false);
  s << QStringLiteral(")") << QStringLiteral("where /*Filter*/ 1=1") << kOrder;
  return s;
}

QStringList grParagraph() {
  const QString codes = QStringLiteral("S.CHAPTER, S.ORGANIZATION, S.SECTION, S.SUBSECTION, S.DVIEW, S.PARAGRAPH, "
                                       "S.PROGRAM, S.SUBPROGRAM, S.ARTICLE, S.SUBARTICLE, S.ITEM");
  QStringList s{QStringLiteral("select * from (")};
  s << linesPart(true);
  s << QStringLiteral("  union all")
    << QStringLiteral("  select null, null, null, null, null, S.PARAGRAPH, null, null, null, null, null, 2, -1,")
    << QStringLiteral("    'Итого по ПАР. ' || S.PARAGRAPH, null, null,")
    << QStringLiteral("    sum(S.PLANSUM), sum(S.CURSUM), sum(S.BANKSUM), sum(S.APPLYSUM), sum(S.BANKSUM) + sum(S.APPLYSUM),")
    << QStringLiteral("    sum(S.CUROSTSUM), sum(S.PLANSUM) - sum(S.BANKSUM) - sum(S.APPLYSUM), sum(S.PLANSUM) - sum(S.TOTALSUM),")
    << QStringLiteral("    null, sum(S.TOTALSUM), sum(S.PLANSUM), sum(S.OSTATOK)")
    << QStringLiteral("  from ") + kSource + QStringLiteral(" S")
    << QStringLiteral("  group by ") + codes
    << QStringLiteral("  union all");
  s << totalPart(true);
  s << QStringLiteral(")") << QStringLiteral("where /*Filter*/ 1=1") << kOrder;
  return s;
}

// The titles of the amounts are the window's own; the classification's come from the layout.
const FieldTitle kColumns[] = {
    {"CHAPTER", "Глава"},           {"ORGANIZATION", "Организация"}, {"SECTION", "Раздел"},
    {"SUBSECTION", "Подраздел"},    {"DVIEW", "Вид"},                {"PARAGRAPH", "Параграф"},
    {"PROGRAM", "Программа"},       {"SUBPROGRAM", "Подпрограмма"},  {"ARTICLE", "Статья"},
    {"SUBARTICLE", "Подстатья"},    {"ITEM", "Элемент"},             {"CONTRNUM", "Номер договора"},
    {"CONTRDATE", "Дата договора"}, {"REASON", "Основание"},         {"PLANSUM2", "Годовой план"},
    {"CONTRSUM", "Сумма договора"}, {"BANKSUM", "Исполнено"},        {"APPLYSUM", "Заявлено"},
    {"BANKALLSUM", "Всего исполнено"}, {"CONTROSTSUM", "Остаток по договору"},
    {"PLANOSTSUM2", "Остаток неосвоенных плановых назначений "},
    {"PLANOSTSUM3", "Остаток свободных плановых ассигнований"}, {"PROVIDERNAME", "Поставщик"},
    {"TOTALSUM", ""},               {"PLANSUM", ""},                 {"OSTATOK", ""},
    {"GROUPCODE", ""},              {"MASTERID", ""}};

const QColor kSumFooter(255, 255, 235);

}  // namespace

const std::array<const char*, 11> TfrmContractClass::kSumFields = {
    "CONTRSUM", "BANKSUM", "APPLYSUM", "BANKALLSUM", "CONTROSTSUM", "PLANOSTSUM2",
    "PLANOSTSUM3", "TOTALSUM", "PLANSUM", "PLANSUM2", "OSTATOK"};

TfrmContractClass::TfrmContractClass(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmContractClass"));
  resize(900, 520);
  ListCol.Add(QStringLiteral("GrClass"), grClass());
  ListCol.Add(QStringLiteral("GrParagraph"), grParagraph());
  ibqMain.Name = QStringLiteral("ibqMain");
  if (DM) {
    ibqMain.Database = &DM->IBDB;
    ibqMain.Transaction = &DM->IBTransactRead;
  }
  ibqMain.BeforeOpen = [](data::DataSet& ds) {
    if (!DM) return;
    auto& q = static_cast<data::Query&>(ds);
    q.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
    q.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
    q.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  };
  ibqMain.AfterOpen = [](data::DataSet& ds) {
    LabelFields(ds, kColumns);
    for (const char* name : kSumFields)
      if (data::Field* f = ds.FindField(QLatin1String(name))) f->SetDisplayFormat(QStringLiteral(",0.00"));
  };
  dbgMain->SumList.OnRecalcAll = [this](TDBGridEh&) { RecalcFooterSums(); };
  dbgMain->OnEnter = [this](TDBGridEh&) { gridEntered(); };
  dbgMain->OnApplyFilter = [this](TDBGridEh& grid) {
    WaitCursor wait;
    dbgMainApplyFilter(grid);
  };

  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  auto* group = new QActionGroup(this);
  acGrClass = pmGrid->addAction(QStringLiteral("Сгруппировать по классификации"));
  acGrClass->setObjectName(QStringLiteral("acGrClass"));
  acGrParagraph = pmGrid->addAction(QStringLiteral("Сгруппировать по параграфу"));
  acGrParagraph->setObjectName(QStringLiteral("acGrParagraph"));
  for (QAction* a : {acGrClass, acGrParagraph}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  acGrClass->setChecked(true);
  OnExecute(acGrClass, [this] { ChangeGrouping(QStringLiteral("GrClass")); });
  OnExecute(acGrParagraph, [this] { ChangeGrouping(QStringLiteral("GrParagraph")); });
  connect(FS, &FormStorage::saving, this, [this] { savePlacement(); });
}

TfrmContractClass::~TfrmContractClass() {
  dbgMain->SumList.OnRecalcAll = nullptr;
  SetMainDataSet(nullptr);
}

QString TfrmContractClass::layoutKey() const { return objectName() + u'_' + grouping_; }

void TfrmContractClass::FormCreate() {
  const QDate today = DM ? DM->GetClock().now().date() : QDate::currentDate();
  setWindowTitle(QStringLiteral("Исполнение договоров на ") + today.toString(QStringLiteral("dd-MM-yyyy")));
  try {
    SetGrouping(QStringLiteral("GrClass"));
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  SetMainDataSet(&ibqMain);
  FormServices::Instance().InitFormStorage(*FS);
  ResetFormatSettings();
  if (DMMnuGrdEh) DMMnuGrdEh->LoadGridOptions(this, dbgMain, QString(), FS);
}

void TfrmContractClass::SetGrouping(const QString& groupingName) {
  grouping_ = groupingName;
  if (TStringsItem* text = ListCol.FindList(groupingName)) {
    ibqMain.Close();
    ibqMain.SetSQL(text->List);
    if (ibqMain.Transaction) ibqMain.Prepare();
  }
  if (ibqMain.Transaction) ibqMain.Open();
}

void TfrmContractClass::FormShow() {
  ShowWaitMessage(this, QStringLiteral("Подождите пожалуйста ..."));
  struct Hide {
    ~Hide() { HideWaitMessage(); }
  } hide;
  TfrmSharedData::FormShow();
  StatusBar1->setVisible(true);
  try {
    if (ibqMain.Transaction && !ibqMain.Active()) ibqMain.Open();
    ibqMain.FetchAll();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  if (DMMnuGrdEh) DMMnuGrdEh->LoadColumnsOrdered(layoutKey(), dbgMain);
  prepareColumns();
  applyFontSize(dbgMain->font().pointSize());
}

void TfrmContractClass::prepareColumns() {
  if (!ibqMain.Active()) return;
  if (dbgMain->Columns.DefaultColumns() || dbgMain->Columns.Count() == 0) {
    dbgMain->Columns.BeginUpdate();
    dbgMain->Columns.Clear();
    dbgMain->Columns.RebuildColumns();
    dbgMain->Columns.EndUpdate();
  }
  for (const auto& c : dbgMain->Columns) {
    const QString name = c->FieldName().toUpper();
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    for (const char* sum : kSumFields)
      if (name == QLatin1String(sum)) {
        c->Footer.ValueType = fvtStaticText;
        c->Footer.Alignment = data::Alignment::Right;
        c->Footer.Color = kSumFooter;
      }
    if (name == QLatin1String("CHAPTER"))
      c->OnGetText = [](TColumnEh&, int, QString& text) {
        if (text.trimmed() == QLatin1String("9999")) text.clear();
      };
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { cellParams(params); };
  }
  if (dbgMain->FooterRowCount() == 0) dbgMain->SetFooterRowCount(1);
  RecalcFooterSums();
}

void TfrmContractClass::cellParams(TColCellParamsEh& params) {
  if (params.Row < 0 || !ibqMain.Active()) return;
  const data::Field* code = ibqMain.FindField(QStringLiteral("GROUPCODE"));
  if (!code) return;
  const int value = ibqMain.ViewValue(params.Row, *code).toInt();
  if (value == 2) params.Foreground = QColor(Qt::blue);
  else if (value == 3) params.Foreground = QColor(Qt::red);
}

TfrmContractClass::Sums TfrmContractClass::ComputeFooterSums(data::DataSet& ds) {
  Sums sums{};
  if (!ds.Active() || ds.IsEmpty()) return sums;
  ds.DisableControls();
  struct Back {
    data::DataSet& ds;
    ~Back() { ds.EnableControls(); }
  } back{ds};
  const data::Field* code = ds.FindField(QStringLiteral("GROUPCODE"));
  std::array<const data::Field*, 11> fields{};
  std::array<bool, 11> exact{};
  for (size_t i = 0; i < kSumFields.size(); ++i) {
    fields[i] = ds.FindField(QLatin1String(kSumFields[i]));
    exact[i] = fields[i] && data::IsExactNumberType(fields[i]->DataType());
  }
  const int rows = ds.ViewRowCount();
  // The row's kind: 1 a contract line, 2 a subtotal, 3 the grand total (0 for none).
  auto codeOf = [&](int row) { return code ? code->ValueAt(row).toInt() : 0; };
  bool anyLine = false;
  for (int r = 0; r < rows && !anyLine; ++r) anyLine = codeOf(r) == 1;
  auto add = [&](size_t i, int row) {
    if (!fields[i]) return;
    const QVariant v = fields[i]->ValueAt(row);
    if (!v.isValid() || v.isNull()) return;
    sums[i] += exact[i] ? (long double)(v.toLongLong()) / 10000.0L : (long double)(v.toDouble());
  };
  // The contract amounts of the lines, the plan amounts of the subtotals.
  static constexpr size_t kLineSums[] = {0, 1, 2, 3, 4, 7, 8, 10};
  static constexpr size_t kSubtotalSums[] = {5, 6, 9};
  for (int r = 0; r < rows; ++r) {
    if (!anyLine) {
      for (size_t i = 0; i < sums.size(); ++i) add(i, r);
      continue;
    }
    const int c = codeOf(r);
    if (c == 1)
      for (size_t i : kLineSums) add(i, r);
    else if (c == 2)
      for (size_t i : kSubtotalSums) add(i, r);
  }
  return sums;
}

void TfrmContractClass::RecalcFooterSums() {
  sums_ = ComputeFooterSums(ibqMain);
  for (const auto& c : dbgMain->Columns) {
    const QString name = c->FieldName().toUpper();
    for (size_t i = 0; i < kSumFields.size(); ++i)
      if (name == QLatin1String(kSumFields[i])) {
        c->Footer.ValueType = fvtStaticText;
        c->Footer.Value = FormatFloat(QStringLiteral(",0.00"), double(sums_[i]));
      }
  }
}

void TfrmContractClass::ChangeGrouping(const QString& groupingName) {
  if (DMMnuGrdEh) {
    try {
      DMMnuGrdEh->SaveColumns(layoutKey(), dbgMain);
    } catch (const std::exception&) {
      // A layout that cannot be kept does not stop the grouping.
    }
  }
  GridList->ShowFilterRow(false);
  acFilter->setChecked(false);
  SetMainDataSet(nullptr);
  QCoreApplication::processEvents();
  try {
    WaitCursor wait;
    SetGrouping(groupingName);
    ibqMain.FetchAll();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  acGrClass->setChecked(grouping_ == QLatin1String("GrClass"));
  acGrParagraph->setChecked(grouping_ == QLatin1String("GrParagraph"));
  dbgMain->Columns.Clear();
  if (DMMnuGrdEh) DMMnuGrdEh->LoadColumnsOrdered(layoutKey(), dbgMain);
  SetMainDataSet(&ibqMain);
  prepareColumns();
}

void TfrmContractClass::applyFontSize(int size) {
  if (size <= 0) return;
  QFont f = font();
  f.setPointSize(size);
  setFont(f);
  for (TDBGridEh* grid : findChildren<TDBGridEh*>()) {
    QFont g = grid->font();
    g.setPointSize(size);
    grid->setFont(g);
    QFont title = grid->TitleFont();
    title.setPointSize(size);
    grid->SetTitleFont(title);
    QFont footer = grid->FooterFont();
    footer.setPointSize(size);
    grid->SetFooterFont(footer);
  }
}

void TfrmContractClass::gridEntered() {
  GridList->SetActiveGrid(dbgMain);
  if (!DMMnuGrdEh) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, pmGrid, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject* item) {
        if (item == DMMnuGrdEh->NFontSmall || item == DMMnuGrdEh->NFontMedium || item == DMMnuGrdEh->NFontLarge)
          applyFontSize(dbgMain->font().pointSize());
        else if (item == DMMnuGrdEh->NNumbers)
          acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked());
      },
      QString());
}

void TfrmContractClass::savePlacement() {
  if (!DMMnuGrdEh) return;
  try {
    DMMnuGrdEh->SaveColumns(layoutKey(), dbgMain);
  } catch (const std::exception&) {
  }
  DMMnuGrdEh->SaveGridOptions(this, dbgMain, QString(), FS);
}
