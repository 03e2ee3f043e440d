#include "reference/plans.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "data/dataset_routines.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/field_titles.h"
#include "reference/typed_keys.h"

namespace {

// The editors of the filter dialog in the order of their parameters.
const char* const kParamNames[] = {"FinId",      "Organization", "Chapter", "Section",    "SubSection",
                                   "DView",      "Paragraph",    "Program", "SubProgram", "Article",
                                   "SubArticle", "Item",         "Source"};
const char* const kClassLabels[] = {"Глава:",    "Раздел:",       "Подраздел:", "Вид:",      "Параграф:",
                                    "Программа:", "Подпрограмма:", "Статья:",    "Подстатья:", "Элемент:"};
const char* const kSocialLabels[] = {"Глава:",     "Раздел:", "Подраздел:", "Цель:",    "Вид:",
                                     "Программа:", "Группа:", "Подгруппа:", "Статья:", "Подст.+Элем:"};
const char* const kLabelNames[] = {"lbChapter", "lbSection", "lbSubSection", "lbDView",      "lbParagraph",
                                   "lbProgram", "lbSubProgram", "lbArticle", "lbSubArticle", "lbItem"};
const char* const kClassEdits[] = {"edChapter", "edSection",    "edSubSection", "edDView",      "edParagraph",
                                   "edProgram", "edSubProgram", "edArticle",    "edSubArticle", "edItem"};
// The codes whose editors take at most ten characters.
const char* const kShortEdits[] = {"edChapter", "edSubSection", "edParagraph", "edArticle", "edItem"};

const QString kParams = QStringLiteral(
    "(:SetId, :FinId, :Chapter, :Organization, :Section, :SubSection, :DView, :Paragraph, :Program, :SubProgram, "
    ":Article, :SubArticle, :Item, :OwnerId, :Source");
const QString kPlanOrder = QStringLiteral(
    "FinId nulls first, Chapter nulls first, Organization nulls first, Section nulls first, SubSection nulls first, "
    "DView nulls first, Paragraph nulls first, Program nulls first, SubProgram nulls first, Article nulls first, "
    "SubArticle nulls first, Item nulls first");
const QString kStatParams = QStringLiteral(
    "(:SetId, :FinId, :Chapter, :Organization, :Section, :SubSection, :DView, :Paragraph, :Program, :SubProgram, "
    ":Article, :SubArticle, :Item, :OwnerId");

// The off-budget remainders: of one group's ВБС ГО, and of the ВБС БО.
const QStringList kFs1 = {
    QStringLiteral("select round(sum(OSTATOK), 2) as OSTATOK from ("),
    QStringLiteral("  select SUMBR as OSTATOK from vt_ExtraBudgetDocs_FS"),
    QStringLiteral("  where SetId = :SetId and FinId = :FinId and OwnerId = :OwnerId and VbsGrp = :VbsGrp"),
    QStringLiteral("    and Unk = :Organization and fs = 1 and coalesce(DateRegistr, DateFact, DocDate) <= :DocDate"),
    QStringLiteral("    and (Opertype in (9, 7, 8, 16, 18) or (Opertype = 15 and DateFact = :DocDate)"),
    QStringLiteral("      or (Opertype in (5, 7, 8) and StateDocCode not in (6, 11, 12, 13))"),
    QStringLiteral("      or (Opertype = 4 and StateDocCode <> 9))"),
    QStringLiteral("  union all"),
    QStringLiteral("  select 0 from rdb$database)")};
const QStringList kFs2 = {
    QStringLiteral("select round(sum(OSTATOK), 2) as OSTATOK from ("),
    QStringLiteral("  select coalesce(SUMBR, 0) as OSTATOK from vt_ExtraBudgetDocs_FS"),
    QStringLiteral("  where SetId = :SetId and FinId = :FinId and OwnerId = :OwnerId"),
    QStringLiteral("    and Unk = :Organization and fs = 2 and coalesce(DateRegistr, DateFact, DocDate) <= :DocDate"),
    QStringLiteral("    and (Opertype = 16 or (Opertype = 15 and DateFact = :DocDate)"),
    QStringLiteral("      or (Opertype in (1, 2, 4) and StateDocCode not in (6, 11, 12, 13)))"),
    QStringLiteral("  union all"),
    QStringLiteral("  select 0 from rdb$database)")};

// Titles of the columns until the user's own layout says otherwise; "" hides the column.
const FieldTitle kPlanFields[] = {
    {"BUDGET", "Бюджет"},      {"FINID", "Финорган"},      {"CHAPTER", "Глава"},        {"ORGANIZATION", "Организация"},
    {"SECTION", "Раздел"},     {"SUBSECTION", "Подраздел"}, {"DVIEW", "Вид"},           {"PARAGRAPH", "Параграф"},
    {"PROGRAM", "Программа"},  {"SUBPROGRAM", "Подпрограмма"}, {"GRP", "Группа"},      {"ARTICLE", "Статья"},
    {"SUBARTICLE", "Подстатья"}, {"ITEM", "Элемент"},       {"QUARTER1", "1 квартал"},   {"QUARTER2", "2 квартал"},
    {"QUARTER3", "3 квартал"}, {"QUARTER4", "4 квартал"},   {"ALLYEAR", "Год"},          {"FS", "Средства"},
    {"SOURCENAME", "Источник"}, {"ID", ""},                  {"DATELOAD", "Дата загрузки"}, {"SETID", ""},
    {"CRNC", ""},              {"GROUPINGLEVEL", ""},       {"SOURCE", ""}};
const FieldTitle kOstFields[] = {{"Group", "Группа"}, {"VBSGO", "ВБС ГО"}, {"VBSBO", "ВБС БО"}};
const FieldTitle kStatFields[] = {{"KIND", ""},         {"KINDNAME", "Наименование"}, {"QUARTER1", "1 квартал"},
                                  {"QUARTER2", "2 квартал"}, {"QUARTER3", "3 квартал"}, {"QUARTER4", "4 квартал"}};

const QColor kCream(255, 251, 240);
const QColor kSumFooter(255, 255, 235);
const QStringList kStatQuarters = {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")};

}  // namespace

// ---------------------------------------------------------------- the filter dialog

TfrmPlanFilter::TfrmPlanFilter(QWidget* owner) : TfrmSqlFilter(owner) {
  setObjectName(QStringLiteral("frmPlanFilter"));
  setWindowTitle(QStringLiteral("Отбор планов"));
  auto* root = new QVBoxLayout(pnlClient);
  auto* params = new QGroupBox(QStringLiteral("Параметры:"), pnlClient);
  params->setObjectName(QStringLiteral("gbParams"));
  gbParams = params;
  auto* grid = new QGridLayout(params);
  auto label = [&](const QString& caption, const char* name, QWidget* buddy, int row, int column) {
    auto* l = new QLabel(caption, params);
    if (name) l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    grid->addWidget(l, row, column);
    grid->addWidget(buddy, row, column + 1);
  };
  auto edit = [&](const char* name, int tag) {
    auto* e = new QLineEdit(params);
    e->setObjectName(QLatin1String(name));
    SetControlTag(e, tag);
    for (const char* s : kShortEdits)
      if (qstrcmp(s, name) == 0) e->setMaxLength(10);
    TypedKeyFilter::Install(e, DigitsOnlyKeyPress);
    return e;
  };
  cbFinId = new QComboBox(params);
  cbFinId->setObjectName(QStringLiteral("cbFinId"));
  SetControlTag(cbFinId, 100);
  label(QStringLiteral("Финорган:"), "lbFinId", cbFinId, 0, 0);
  edOrganization = edit("edOrganization", 101);
  label(QStringLiteral("Организация:"), "lbOrganization", edOrganization, 1, 0);
  QLineEdit** edits[] = {&edChapter, &edSection,    &edSubSection, &edDView,      &edParagraph,
                         &edProgram, &edSubProgram, &edArticle,    &edSubArticle, &edItem};
  for (int i = 0; i < 10; ++i) {
    *edits[i] = edit(kClassEdits[i], 102 + i);
    label(QString::fromUtf8(kClassLabels[i]), kLabelNames[i], *edits[i], 2 + i % 5, (i / 5) * 2);
  }
  cbSource = new QComboBox(params);
  cbSource->setObjectName(QStringLiteral("cbSource"));
  SetControlTag(cbSource, 112);
  label(QStringLiteral("Средства:"), "lbSource", cbSource, 7, 0);
  root->addWidget(params);
}

void TfrmPlanFilter::FormCreate() {
  TfrmSqlFilter::FormCreate();
  ParamNames.clear();
  for (const char* name : kParamNames) ParamNames << QLatin1String(name);
  if (!DM) return;
  DM->ibqFinIdToBudget.Close();
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("Budget")).SetAsInteger(DM->Budget);
  data::FillIdNameList(DM->ibqFinIdToBudget, *cbFinId);
  cbFinId->model()->sort(0);
  cbFinId->setCurrentIndex(cbFinId->findText(QString::number(DM->FinId)));
  data::FillIdNameList(DM->ibqSource, *cbSource);
  cbSource->setCurrentIndex(-1);
  if (DM->IsSocialFundBudget()) {
    QStringList captions;
    for (const char* c : kSocialLabels) captions << QString::fromUtf8(c);
    SetLabelCaptions(gbParams, captions);
  }
}

void TfrmPlanFilter::AssignParams(data::Params* params) {
  TfrmSqlFilter::AssignParams(params);
  if (!params) return;
  auto set = [params](const char* name, const QVariant& value) {
    if (data::Param* p = params->FindParam(QLatin1String(name))) p->SetValue(value);
  };
  if (cbFinId->currentIndex() >= 0) set("FinId", cbFinId->currentData().toInt());
  if (DM) {
    set("SetId", DM->SetId);
    set("OwnerId", DM->GetOwnerId());
  }
  set("Source", cbSource->currentIndex() >= 0 ? cbSource->currentData().toInt() : -1);
  set("FS", 0);
}

// ---------------------------------------------------------------- the window

TfrmPlan::TfrmPlan(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmPlan"));
  setWindowTitle(QStringLiteral("Планы, финансирование, остатки"));
  resize(760, 520);
  ListCol.Add(QStringLiteral("fs1"), kFs1);
  ListCol.Add(QStringLiteral("fs2"), kFs2);

  const struct {
    data::Query* q;
    const char* name;
    QString sql;
  } queries[] = {
      {&ibqPlan, "ibqPlan",
       QStringLiteral("select * from SP_V_PLAN") + kParams + QStringLiteral(")\nwhere /*Filter*/ 1=1\norder by ") + kPlanOrder},
      {&ibqPlanHist, "ibqPlanHist",
       QStringLiteral("select ID, cast(DATELOAD as date) as DATELOAD, SETID, FINID, CHAPTER, ORGANIZATION, SECTION, "
                      "SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, QUARTER1, QUARTER2, "
                      "QUARTER3, QUARTER4, ALLYEAR, GROUPINGLEVEL, CRNC, SOURCE\nfrom SP_V_PLANHIST") +
           kParams + QStringLiteral(")\nwhere /*Filter*/ 1=1\norder by DateLoad nulls last, ") + kPlanOrder},
      {&ibqPaymentSum, "ibqPaymentSum",
       QStringLiteral("select * from SP_V_PAYMENTSUM_FIN_FS") + kParams +
           QStringLiteral(", :FS)\nwhere /*Filter*/ 1=1\norder by ") + kPlanOrder},
      {&ibqOst, "ibqOst",
       QStringLiteral("select * from (select * from SP_V_OST_FS") + kParams +
           QStringLiteral(") order by Source)\nwhere /*Filter*/ 1=1\norder by Source, ") + kPlanOrder},
  };
  for (const auto& d : queries) {
    d.q->Name = QLatin1String(d.name);
    d.q->SetSQL(d.sql);
    d.q->AddField(QStringLiteral("BUDGET"), data::FieldType::Smallint, 0, data::FieldKind::Calculated);
    d.q->AddField(QStringLiteral("Grp"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
    d.q->AddField(QStringLiteral("SOURCENAME"), data::FieldType::String, 20, data::FieldKind::Calculated);
    d.q->OnCalcFields = [](data::DataSet& ds) {
      TDM::SetBudgetOfFinId(ds.FieldByName(QStringLiteral("FINID")), ds.FieldByName(QStringLiteral("BUDGET")));
      if (DM) DM->SetArticleGroup(ds.FieldByName(QStringLiteral("ARTICLE")), ds.FieldByName(QStringLiteral("Grp")));
      TDM::SetSourceName(ds.FieldByName(QStringLiteral("SOURCE")), ds.FieldByName(QStringLiteral("SOURCENAME")));
    };
    // Every opening takes the selection dialog's values first.
    d.q->BeforeOpen = [this](data::DataSet&) { ApplyFilter(); };
    d.q->AfterOpen = [](data::DataSet& ds) {
      LabelFields(ds, kPlanFields);
      AmountFormats(ds, {"QUARTER1", "QUARTER2", "QUARTER3", "QUARTER4", "ALLYEAR"});
      if (DM) DM->SetFundClassLabels(ds);
    };
  }
  ibqOst.AfterScroll = [this](data::DataSet&) { ostScrolled(); };

  ibqStatBudget.Name = QStringLiteral("ibqStatBudget");
  ibqStatBudget.SetSQL(QStringLiteral("select * from SP_GETOSTATOKPLANINFO_FS") + kStatParams + u')');
  // The quarters shown: those of the current remainder row in the remainder's own row (KIND 9).
  for (int q = 0; q < 4; ++q)
    ibqStatBudget.AddField(kStatQuarters[q], data::FieldType::Float, 0, data::FieldKind::Calculated);
  ibqStatBudget.OnCalcFields = [this](data::DataSet& ds) {
    const bool remainder = ds.FieldByName(QStringLiteral("KIND")).AsInteger() == 9;
    for (int q = 0; q < 4; ++q) {
      const QString name = QStringLiteral("QUARTER%1").arg(q + 1);
      const data::Field* from = remainder ? (ibqOst.Active() ? ibqOst.FindField(name) : nullptr) : ds.FindField(name);
      data::Field& to = ds.FieldByName(kStatQuarters[q]);
      if (!from || from->IsNull()) to.SetValue(QVariant());
      else to.SetAsFloat(from->AsFloat());
    }
  };
  ibqStatBudget.AfterOpen = [](data::DataSet& ds) {
    LabelFields(ds, kStatFields);
    for (int q = 0; q < 4; ++q) {
      ds.FieldByName(QStringLiteral("QUARTER%1").arg(q + 1)).SetVisible(false);
      data::Field& shown = ds.FieldByName(kStatQuarters[q]);
      shown.SetDisplayLabel(QStringLiteral("%1 квартал").arg(q + 1));
      shown.SetDisplayFormat(QStringLiteral(",0.00"));
    }
  };
  ibqStatVbs.Name = QStringLiteral("ibqStatVbs");
  ibqStatVbs.SetSQL(QStringLiteral("select * from SP_GETOSTATOK_VBS_INFO") + kStatParams + QStringLiteral(", :FS)"));
  ibqStatVbs.AfterOpen = [](data::DataSet& ds) {
    LabelFields(ds, kStatFields);
    AmountFormats(ds, {"QUARTER1", "QUARTER2", "QUARTER3", "QUARTER4"});
  };
  ibqExtra.Name = QStringLiteral("ibqExtra");

  MemTOst.Name = QStringLiteral("MemTOst");
  MemTOst.AddFieldDef(QStringLiteral("Group"), data::FieldType::Integer);
  MemTOst.AddFieldDef(QStringLiteral("VBSGO"), data::FieldType::Currency);
  MemTOst.AddFieldDef(QStringLiteral("VBSBO"), data::FieldType::Currency);
  MemTOst.CreateTable();
  MemTOst.AfterOpen = [](data::DataSet& ds) {
    LabelFields(ds, kOstFields);
    AmountFormats(ds, {"VBSGO", "VBSBO"});
  };

  // The main grid above, the statistics of the current remainder row below.
  splMain = new QSplitter(Qt::Vertical, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
    const int at = box->indexOf(dbgMain);
    box->removeWidget(dbgMain);
    box->insertWidget(at, splMain, 1);
  }
  splMain->addWidget(dbgMain);
  pcStat = new QTabWidget(splMain);
  pcStat->setObjectName(QStringLiteral("pcStat"));
  auto statGrid = [this](const char* name, data::DataSource* source, const QString& caption) {
    auto* g = new TDBGridEh(pcStat);
    g->setObjectName(QLatin1String(name));
    g->SetDataSource(source);
    g->SetReadOnly(true);
    pcStat->addTab(g, caption);
    return g;
  };
  dbgStatBudget = statGrid("dbgStatBudget", &dsStatBudget, QStringLiteral("Статистика (Бюджет)"));
  dbgStatVbs = statGrid("dbgStatVbs", &dsStatVbs, QStringLiteral("Статистика (ВБС БО)"));
  dbgStatVbs->SetFooterRowCount(1);
  splMain->addWidget(pcStat);
  pcStat->setVisible(false);

  acShowStat = new QAction(QStringLiteral("Отображать статистику"), this);
  acShowStat->setObjectName(QStringLiteral("acShowStat"));
  acShowStat->setCheckable(true);
  addAction(acShowStat);
  QMenu* view = mMenuMain->addMenu(QStringLiteral("Просмотр"));
  view->addAction(acShowStat);
  OnExecute(acShowStat, [this] { acShowStatExecute(); });

  dbgMain->OnEnter = [this](TDBGridEh&) { gridEntered(dbgMain); };
  dbgStatBudget->OnEnter = [this](TDBGridEh&) { gridEntered(dbgStatBudget); };
  dbgStatVbs->OnEnter = [this](TDBGridEh&) { gridEntered(dbgStatVbs); };
  connect(FS, &FormStorage::saving, this, [this] { savePlacement(); });
}

TfrmPlan::~TfrmPlan() {
  dsStatBudget.SetDataSet(nullptr);
  dsStatVbs.SetDataSet(nullptr);
  SetMainDataSet(nullptr);
  for (data::Query* q : {&ibqPlan, &ibqPlanHist, &ibqPaymentSum, &ibqOst, &ibqStatBudget, &ibqStatVbs, &ibqExtra}) {
    q->AfterScroll = nullptr;
    q->Close();
  }
}

QString TfrmPlan::layoutKey(const data::DataSet* ds) const { return objectName() + u'_' + (ds ? ds->Name : QString()); }

void TfrmPlan::FormCreate() {
  TfrmSharedData::FormCreate();
  ResetFormatSettings();
  GridList->AddGrid(dbgStatBudget);
  GridList->AddGrid(dbgStatVbs);
  if (DM) {
    trRead = std::make_unique<db::Transaction>(
        DM->IBDB, QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"),
                              QStringLiteral("read")});
    trRead->setAutoCommit(true);
    for (data::Query* q : {&ibqPlan, &ibqPlanHist, &ibqPaymentSum, &ibqStatBudget, &ibqStatVbs, &ibqExtra}) {
      q->Database = &DM->IBDB;
      q->Transaction = trRead.get();
    }
    ibqOst.Database = &DM->IBDB;
    ibqOst.Transaction = &DM->IBTransactRead;
  }
  FormServices::Instance().InitFormStorage(*FS);
  if (DMMnuGrdEh) {
    DMMnuGrdEh->RestoreGridOrdered(this, dbgStatBudget, false, FS);
    DMMnuGrdEh->RestoreGridOrdered(this, dbgStatVbs, false, FS);
    DMMnuGrdEh->LoadGridOptions(this, dbgMain, ibqPlan.Name, FS);
    // The shared menu's filter items have nothing to do over the memory table.
    connect(DMMnuGrdEh->PopMnuGrd, &QMenu::aboutToShow, this, [this] {
      if (DMMnuGrdEh->CurrentGrid == dbgMain && GetMainDataSet() == &MemTOst) {
        DMMnuGrdEh->NAddFilter->setEnabled(false);
        DMMnuGrdEh->NClearFilter->setEnabled(false);
      }
    });
  }
  const bool onlyOffBudget = DM && DM->Budget == 7;
  if (!onlyOffBudget) {
    AddTab(QStringLiteral("План"), &ibqPlan);
    AddTab(QStringLiteral("История планов"), &ibqPlanHist);
    AddTab(QStringLiteral("Финансирование"), &ibqPaymentSum);
    AddTab(QStringLiteral("Остатки"), &ibqOst);
  }
  AddTab(QStringLiteral("Остатки внебюджетных средств"), &MemTOst);
  SetFilterFormClass<TfrmPlanFilter>();
  FilterChanged = false;
  if (FS) {
    acNumRecord->setChecked(FS->ReadBool(QStringLiteral("Numbers"), acNumRecord->isChecked()));
    acTotal->setChecked(FS->ReadBool(QStringLiteral("Totals"), acTotal->isChecked()));
  }
  try {
    FillOffBudgetRemainders();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
}

void TfrmPlan::FillOffBudgetRemainders() {
  if (!MemTOst.Active()) MemTOst.Open();
  MemTOst.EmptyTable();
  if (!MemTOst.Active()) MemTOst.Open();
  if (!DM || !ibqExtra.Transaction) return;
  const QDate today = DM->GetClock().now().date();
  auto run = [&](const char* text, const QVariant& group) {
    ibqExtra.Close();
    ibqExtra.SetSQL(ListCol.FindList(QLatin1String(text))->List);
    ibqExtra.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
    ibqExtra.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
    ibqExtra.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
    ibqExtra.ParamByName(QStringLiteral("Organization")).SetAsString(QString::number(DM->Organization));
    ibqExtra.ParamByName(QStringLiteral("DocDate")).SetValue(today);
    if (group.isValid()) ibqExtra.ParamByName(QStringLiteral("VbsGrp")).SetValue(group);
    ibqExtra.Open();
    const qint64 sum = ibqExtra.FieldByName(QStringLiteral("OSTATOK")).AsCurrency();
    ibqExtra.Close();
    return sum;
  };
  DM->ibqVbsGrp.Close();
  DM->ibqVbsGrp.Open();
  QList<int> groups;
  for (DM->ibqVbsGrp.First(); !DM->ibqVbsGrp.Eof(); DM->ibqVbsGrp.Next())
    groups << DM->ibqVbsGrp.FieldByName(QStringLiteral("VBSGRP")).AsInteger();
  DM->ibqVbsGrp.Close();
  for (int group : groups) {
    const qint64 sum = run("fs1", group);
    MemTOst.Append();
    MemTOst.FieldByName(QStringLiteral("Group")).SetAsInteger(group);
    MemTOst.FieldByName(QStringLiteral("VBSGO")).SetAsCurrency(sum);
    MemTOst.Post();
  }
  const qint64 sum = run("fs2", QVariant());
  MemTOst.Append();
  MemTOst.FieldByName(QStringLiteral("VBSBO")).SetAsCurrency(sum);
  MemTOst.Post();
  MemTOst.First();
}

void TfrmPlan::FormShow() {
  showing_ = true;
  tbcMainChange();
  TfrmSharedData::FormShow();
  StatusBar1->setVisible(true);
}

void TfrmPlan::saveMainLayout() {
  if (!DMMnuGrdEh || !shownDataSet_ || !shownDataSet_->Active()) return;
  try {
    DMMnuGrdEh->SaveColumns(layoutKey(shownDataSet_), dbgMain);
  } catch (const std::exception&) {
    // A layout that cannot be kept does not stop the window.
  }
  DMMnuGrdEh->SaveGridOptions(this, dbgMain, shownDataSet_->Name, FS);
}

void TfrmPlan::tbcMainChange() {
  if (!showing_) return;
  // Before the tab changes: the layouts of the grid as it was.
  saveMainLayout();
  if (DMMnuGrdEh && ibqStatVbs.Active()) {
    DMMnuGrdEh->SaveColumns(objectName(), dbgStatVbs);
    DMMnuGrdEh->SaveGridOptions(this, dbgStatVbs, QString(), FS);
  }
  TfrmSharedData::tbcMainChange();
  closeStatistics();
  if (auto* previous = dynamic_cast<data::Query*>(GetMainDataSet())) previous->Close();
  openTab();
}

void TfrmPlan::openTab() {
  data::DataSet* ds = GetTabDataSet();
  if (!ds) return;
  auto* query = dynamic_cast<data::Query*>(ds);
  SetMainDataSet(ds);
  shownDataSet_ = ds;
  // The columns of the tab's own layout, or of its fields.
  dbgMain->Columns.Clear();
  if (DMMnuGrdEh) {
    DMMnuGrdEh->LoadColumnsOrdered(layoutKey(ds), dbgMain);
    DMMnuGrdEh->LoadGridOptions(this, dbgMain, ds->Name, FS);
  }
  if (query) {
    try {
      WaitCursor wait;
      // Closed when its tab was left: opened again with the selection dialog's values.
      if (!query->Active() || FilterChanged) {
        query->Close();
        query->Open();
      }
      query->FetchAll();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  }
  prepareColumns(dbgMain);
  const bool remainders = ds == &ibqOst;
  showStatPane(remainders && acShowStat->isChecked());
  if (remainders && acShowStat->isChecked()) openStatistics(false);
  UpdateActions();
}

void TfrmPlan::prepareColumns(TDBGridEh* grid) {
  data::DataSet* ds = grid->DataSet();
  if (!ds || !ds->Active()) return;
  if (grid->Columns.DefaultColumns() || grid->Columns.Count() == 0) {
    grid->Columns.BeginUpdate();
    grid->Columns.Clear();
    grid->Columns.RebuildColumns();
    // The calculated columns where the users read them: the budget first, the group before
    // the article, the source's name last.
    if (TColumnEh* budget = TDMMnuGrdEh::FindColumn(grid, QStringLiteral("BUDGET"))) budget->SetIndex(0);
    int article = -1;
    if (TDMMnuGrdEh::FindColumn(grid, QStringLiteral("ARTICLE"), &article))
      if (TColumnEh* group = TDMMnuGrdEh::FindColumn(grid, QStringLiteral("Grp"))) group->SetIndex(article);
    grid->Columns.EndUpdate();
  }
  const bool socialFund = DM && DM->IsSocialFundBudget();
  for (const auto& c : grid->Columns) {
    const QString name = c->FieldName().toUpper();
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    if (name == QLatin1String("GRP") && socialFund) c->SetVisible(false);
    if (name == QLatin1String("DATELOAD")) c->HideDuplicates = true;
    if (c->Footer.ValueType == fvtSum) c->Footer.Color = kSumFooter;
    c->OnGetCellParams = [this, grid](TColumnEh& column, bool, TColCellParamsEh& params) { cellParams(grid, column, params); };
  }
}

void TfrmPlan::cellParams(TDBGridEh* grid, TColumnEh& column, TColCellParamsEh& params) {
  data::DataSet* ds = grid->DataSet();
  if (!ds || !ds->Active() || params.Row < 0) return;
  const QString name = column.FieldName().toUpper();
  if (name == QLatin1String("GRP") || name == QLatin1String("ALLYEAR")) params.Background = kCream;
  const data::Field* level = ds->FindField(QStringLiteral("GROUPINGLEVEL"));
  if (!level) return;
  const int value = ds->ViewValue(params.Row, *level).toInt();
  if (value == 3) params.Foreground = QColor(Qt::red);
  else if (value == 1 || value == 2) params.Foreground = QColor(Qt::blue);
}

void TfrmPlan::prepareStatColumns(TDBGridEh* grid) {
  if (grid->Columns.DefaultColumns() || grid->Columns.Count() == 0) {
    grid->Columns.BeginUpdate();
    grid->Columns.Clear();
    grid->Columns.RebuildColumns();
    grid->Columns.EndUpdate();
  }
  for (const auto& c : grid->Columns) {
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    // The ВБС БО pane totals its quarters.
    if (grid == dbgStatVbs && c->FieldName().startsWith(QLatin1String("QUARTER"), Qt::CaseInsensitive) &&
        c->Footer.ValueType == fvtNon) {
      c->Footer.ValueType = fvtSum;
      c->Footer.DisplayFormat = QStringLiteral(",0.00");
    }
    if (c->Footer.ValueType == fvtSum) c->Footer.Color = kSumFooter;
  }
}

void TfrmPlan::setStatParams(data::Query& query, bool vbs) {
  data::Params& params = query.GetParams();
  for (int i = 0; i < params.Count(); ++i) {
    data::Param& p = params[i];
    const data::Field* f = ibqOst.Active() && !ibqOst.IsEmpty() ? ibqOst.FindField(p.Name) : nullptr;
    if (!f || f->Kind() != data::FieldKind::Data) continue;
    if (f->IsNull()) p.SetValue(vbs ? QVariant(-1) : QVariant());
    else p.SetAsInteger(f->Value().toLongLong());
  }
  if (DM) {
    query.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
    query.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  }
  if (vbs) query.ParamByName(QStringLiteral("FS")).SetAsInteger(2);
}

void TfrmPlan::openStatistics(bool budgetOnly) {
  if (!ibqStatBudget.Transaction) return;
  try {
    ibqStatBudget.Close();
    setStatParams(ibqStatBudget, false);
    ibqStatBudget.Open();
    ibqStatBudget.FetchAll();
    prepareStatColumns(dbgStatBudget);
    if (budgetOnly) return;
    ibqStatVbs.Close();
    setStatParams(ibqStatVbs, true);
    ibqStatVbs.Open();
    ibqStatVbs.FetchAll();
    prepareStatColumns(dbgStatVbs);
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
}

void TfrmPlan::showStatPane(bool shown) {
  pcStat->setVisible(shown);
  // The panes get a third of the height when they come up without one.
  const int total = splMain->height();
  if (shown && splMain->sizes().value(1) < 80 && total > 0) splMain->setSizes({total - total / 3, total / 3});
}

void TfrmPlan::closeStatistics() {
  ibqStatBudget.Close();
  ibqStatVbs.Close();
}

void TfrmPlan::ostScrolled() {
  if (GetMainDataSet() != &ibqOst) return;
  ibqStatBudget.Close();
  // Both panes follow the current row, so that neither shows another row's figures.
  if (acShowStat->isChecked()) {
    ibqStatVbs.Close();
    openStatistics(false);
  }
}

void TfrmPlan::acShowStatExecute() {
  if (acShowStat->isChecked()) {
    openStatistics(false);
    showStatPane(true);
    if (DMMnuGrdEh) DMMnuGrdEh->LoadColumnsOrdered(objectName(), dbgStatBudget);
    prepareStatColumns(dbgStatBudget);
  } else {
    showStatPane(false);
    if (DMMnuGrdEh && ibqStatBudget.Active()) {
      DMMnuGrdEh->SaveColumns(objectName(), dbgStatBudget);
      DMMnuGrdEh->SaveGridOptions(this, dbgStatBudget, QString(), FS);
    }
    closeStatistics();
  }
}

void TfrmPlan::acRefreshExecute() {
  // The off-budget remainders are computed once, when the window is made.
  if (GetMainDataSet() == &MemTOst) return;
  TfrmSharedData::acRefreshExecute();
  prepareColumns(dbgMain);
}

void TfrmPlan::UpdateActions() {
  TfrmSharedData::UpdateActions();
  if (DM && DM->Budget == 7) acSqlFilter->setEnabled(false);
  acShowStat->setEnabled(GetMainDataSet() == &ibqOst);
}

void TfrmPlan::gridEntered(TDBGridEh* grid) {
  GridList->SetActiveGrid(grid);
  if (!DMMnuGrdEh) return;
  if (grid != dbgMain) {
    DMMnuGrdEh->AttachGrid(grid, nullptr, nullptr, nullptr, nullptr, QString());
    return;
  }
  DMMnuGrdEh->AttachGrid(
      grid, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
  if (GetMainDataSet() == &MemTOst) {
    DMMnuGrdEh->NAddFilter->setEnabled(false);
    DMMnuGrdEh->NClearFilter->setEnabled(false);
  }
}

void TfrmPlan::savePlacement() {
  FS->WriteBool(QStringLiteral("Numbers"), acNumRecord->isChecked());
  FS->WriteBool(QStringLiteral("Totals"), acTotal->isChecked());
  saveMainLayout();
  if (DMMnuGrdEh && ibqStatBudget.Active()) {
    DMMnuGrdEh->SaveColumns(objectName(), dbgStatBudget);
    DMMnuGrdEh->SaveGridOptions(this, dbgStatBudget, QString(), FS);
  }
}
