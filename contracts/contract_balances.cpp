#include "contracts/contract_balances.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/colour.h"
#include "contracts/contracts_filter.h"
#include "contracts/rep_contracts.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/img_list.h"
#include "core/window_openers.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/frm_mess.h"

namespace {

// Cream, and the background of the sum footers ($00EBFFFF, red in the low byte).
const QColor kCream(255, 251, 240);
QColor sumFooterColour() { return ColorFromBGR(0x00EBFFFF); }

struct FieldLabel {
  const char* field;
  const char* label;  // "" hides the field
};

const FieldLabel kMainFields[] = {
    {"ID", ""},
    {"FINID", "Финорган"},
    {"SYSNUM", "№ системный"},
    {"CONTRNUM", "№ внешний"},
    {"ORGANIZATION", "Организация"},
    {"KINDCODE", "Вид договора"},
    {"CONTRDATE", "Дата заключения"},
    {"BDATE", "Дата начала"},
    {"EDATE", "Дата окончания"},
    {"BANKCODEPROVIDER", "Банк поставщика"},
    {"ACCOUNTPROVIDER", "Счет поставщика"},
    {"PROVIDERNAME", "Поставщик"},
    {"REASON", "Предмет договора"},
    {"CURSUM", "Сумма по договору"},
    {"CUROSTSUM", "Остаток по договору"},
    {"SING", ""},
    {"BUDGET", "Бюджет"},
};

const FieldLabel kItemFields[] = {
    {"SETID", ""},          {"CHAPTER", "Глава"},       {"SECTION", "Раздел"},      {"SUBSECTION", "Подраздел"},
    {"DVIEW", "Вид"},       {"PARAGRAPH", "Параграф"},  {"PROGRAM", "Программа"},   {"SUBPROGRAM", "Подпрограмма"},
    {"ARTICLE", "Статья"},  {"SUBARTICLE", "Подстатья"}, {"ITEM", "Элемент"},       {"TOTALSUM", "Сумма"},
    {"OSTATOK", "Ост св.от дог.обяз."}, {"SOURCE", ""}, {"SOURCENAME", "Источник"},
};

const FieldLabel kDocFields[] = {
    {"MASTERID", "Договор"},       {"DOCKIND", "Вид док."}, {"DOCNUMBER", "Номер"},     {"DOCDATE", "Дата"},
    {"STATEDOCCODE", ""},          {"STATEDOCCODENAME", "Состояние"}, {"STAGENUM", ""}, {"CURSUM", "Сумма"},
    {"NUMMONTH", "№ месяца"},      {"PAYMCODE", ""},        {"PAYMCODENAME", "Вид платежа"},
};

// The money columns, summed in the footers.
bool isSumField(const QString& name) {
  return name == QLatin1String("CURSUM") || name == QLatin1String("CUROSTSUM") || name == QLatin1String("TOTALSUM") ||
         name == QLatin1String("OSTATOK");
}

template <size_t N>
void labelFields(data::DataSet& ds, const FieldLabel (&labels)[N]) {
  for (const FieldLabel& l : labels) {
    data::Field* f = ds.FindField(QLatin1String(l.field));
    if (!f) continue;
    const QString label = QString::fromUtf8(l.label);
    f->SetVisible(!label.isEmpty());
    if (!label.isEmpty()) f->SetDisplayLabel(label);
    if (isSumField(f->FieldName())) f->SetDisplayFormat(QStringLiteral("#,##0.00"));
  }
}

TDBGridEh* newGrid(QWidget* parent, const char* name, data::DataSource* source) {
  auto* g = new TDBGridEh(parent);
  g->setObjectName(QLatin1String(name));
  g->SetDataSource(source);
  g->SetReadOnly(true);
  g->SetFooterRowCount(1);
  g->SumList.SetActive(true);
  return g;
}

}  // namespace

QString PaymentKindName(int paymCode) {
  switch (paymCode) {
    case 1: return QStringLiteral("аванс целевой");
    case 2: return QStringLiteral("аванс текущий");
    case 3: return QStringLiteral("расчет за выполненные работы");
    case 4: return QStringLiteral("предоплата");
    case 5: return QStringLiteral("плановый платеж");
    case 6: return QStringLiteral("аванс в размере материальных затрат");
    case 7: return QStringLiteral("аванс на НИР");
    case 8: return QStringLiteral("предоплата 100%");
    case 9: return QStringLiteral("за предыдущие годы");
    default: return QString();
  }
}

int ContractsDetailHeight(int windowHeight, int toolBarHeight, int mainHeight, int detailHeight) {
  const auto tooTall = [&](int detail, int main) { return detail > main + toolBarHeight + 28; };
  if (!tooTall(detailHeight, mainHeight)) return detailHeight;
  const int detail = windowHeight - toolBarHeight - 60;
  const int main = mainHeight + detailHeight - detail;
  return tooTall(detail, main) ? windowHeight / 3 : detail;
}

TfrmContracts::TfrmContracts(QWidget* owner) : TfrmSharedData(owner) {
  setWindowTitle(QStringLiteral("Остатки по договорам"));
  resize(900, 640);

  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.SetSQL(QStringList{
      QStringLiteral("select C.ID, C.FINID, C.SYSNUM, C.CONTRNUM, C.ORGANIZATION, C.KINDCODE,"),
      QStringLiteral("  cast(C.CONTRDATE as date) as CONTRDATE, cast(C.BDATE as date) as BDATE,"),
      QStringLiteral("  cast(C.EDATE as date) as EDATE, C.BANKCODEPROVIDER, C.ACCOUNTPROVIDER, C.PROVIDERNAME,"),
      QStringLiteral("  C.REASON, C.CURSUM, C.CUROSTSUM, C.SING"),
      QStringLiteral("from V_CONTRACTS C"),
      QStringLiteral("where C.SETID = :SetId and (C.FINID = :FinId or :FinId = -1) and C.OWNERID = :OwnerId and"),
      QStringLiteral("  (C.ORGANIZATION = :Organization or :Organization = -1) and"),
      QStringLiteral("  exists (select 1 from CONTRACTITEMS I where I.MASTERID = C.ID and"),
      QStringLiteral("    (I.CHAPTER = :Chapter or :Chapter = -1) and (I.SECTION = :Section or :Section = -1) and"),
      QStringLiteral("    (I.SUBSECTION = :SubSection or :SubSection = -1) and (I.DVIEW = :DView or :DView = -1) and"),
      QStringLiteral("    (I.PARAGRAPH = :Paragraph or :Paragraph = -1) and (I.PROGRAM = :Program or :Program = -1) and"),
      QStringLiteral("    (I.SUBPROGRAM = :SubProgram or :SubProgram = -1) and (I.ARTICLE = :Article or :Article = -1) and"),
      QStringLiteral("    (I.SUBARTICLE = :SubArticle or :SubArticle = -1) and (I.ITEM = :Item or :Item = -1)) and"),
      QStringLiteral("  /*Filter*/ 1=1"),
  });
  ibqMain.AddField(QStringLiteral("BUDGET"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  ibqMain.OnCalcFields = [](data::DataSet& ds) {
    TDM::SetBudgetOfFinId(ds.FieldByName(QStringLiteral("FINID")), ds.FieldByName(QStringLiteral("BUDGET")));
  };
  ibqMain.BeforeOpen = [this](data::DataSet&) { ApplyFilter(); };
  ibqMain.AfterOpen = [this](data::DataSet& ds) {
    prepareMainFields(ds);
    detailsId_ = -2;
    openDetails();
  };
  ibqMain.AfterScroll = [this](data::DataSet&) { openDetails(); };
  ibqMain.AfterClose = [this](data::DataSet&) { acOpenUpdate(); };

  ibqContractItems.Name = QStringLiteral("ibqContractItems");
  ibqContractItems.SetSQL(QStringList{
      QStringLiteral("select SETID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE,"),
      QStringLiteral("  SUBARTICLE, ITEM, TOTALSUM, OSTATOK, SOURCE"),
      QStringLiteral("from V_CONTRACTITEMS"),
      QStringLiteral("where MASTERID = :Id"),
  });
  ibqContractItems.AddField(QStringLiteral("SOURCENAME"), data::FieldType::String, 100, data::FieldKind::Calculated);
  ibqContractItems.OnCalcFields = [](data::DataSet& ds) {
    TDM::SetSourceName(ds.FieldByName(QStringLiteral("SOURCE")), ds.FieldByName(QStringLiteral("SOURCENAME")));
  };
  ibqContractItems.AfterOpen = [this](data::DataSet& ds) { prepareItemFields(ds); };

  ibqContrDocs.Name = QStringLiteral("ibqContrDocs");
  ibqContrDocs.SetSQL(QStringList{
      QStringLiteral("select P.MASTERID, P.DOCKIND, P.DOCNUMBER, P.DOCDATE, P.STATEDOCCODE,"),
      QStringLiteral("  S.NAME || '_' || cast(P.STATEDOCCODE as char(2)) as STATEDOCCODENAME,"),
      QStringLiteral("  P.STAGENUM, P.CURSUM, P.NUMMONTH, P.PAYMCODE"),
      QStringLiteral("from V_CONTRACTPAYMENTS P left join FSTATESDOC S on S.STATEDOCCODE = P.STATEDOCCODE"),
      QStringLiteral("where P.MASTERID = :Id"),
      QStringLiteral("order by P.DOCKIND, P.DOCNUMBER"),
  });
  ibqContrDocs.AddField(QStringLiteral("PAYMCODENAME"), data::FieldType::String, 60, data::FieldKind::Calculated);
  ibqContrDocs.OnCalcFields = [](data::DataSet& ds) {
    const data::Field& code = ds.FieldByName(QStringLiteral("PAYMCODE"));
    ds.FieldByName(QStringLiteral("PAYMCODENAME")).SetAsString(code.IsNull() ? QString() : PaymentKindName(code.AsInteger()));
  };
  ibqContrDocs.AfterOpen = [this](data::DataSet& ds) { prepareDocFields(ds); };

  dsContractItems.SetDataSet(&ibqContractItems);
  dsContrDocs.SetDataSet(&ibqContrDocs);

  // The actions: "Открыть" on the tool bar, the article report in the hidden menu.
  acOpen = new QAction(QStringLiteral("Открыть"), this);
  acOpen->setObjectName(QStringLiteral("acOpen"));
  acOpen->setToolTip(QStringLiteral("Просмотр договора"));
  if (DM) acOpen->setIcon(DM->ImgList.Icon(TImageList::kPrint));
  addAction(acOpen);
  OnExecute(acOpen, [this] { acOpenExecute(); });
  acRepContracts = new QAction(QStringLiteral("Исполнение договоров в разрезе статей "), this);
  acRepContracts->setObjectName(QStringLiteral("acRepContracts"));
  addAction(acRepContracts);
  OnExecute(acRepContracts, [this] { acRepContractsExecute(); });
  NReport = mMenuMain->addMenu(QStringLiteral("Отчет"));
  NReport->setObjectName(QStringLiteral("NReport"));
  NReport->addAction(acRepContracts);
  NReport->menuAction()->setVisible(false);

  ToolBar1 = new QToolBar(ControlBar1);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar1->addAction(acSqlFilter);
  ToolBar1->addAction(acOpen);
  if (auto* bar = qobject_cast<QHBoxLayout*>(ControlBar1->layout())) bar->insertWidget(1, ToolBar1);

  // The detail pane under the main grid: the lines beside the payments, and the lines alone.
  tbcDetals = new QTabWidget(this);
  tbcDetals->setObjectName(QStringLiteral("tbcDetals"));
  Splitter2 = new QSplitter(Qt::Horizontal, tbcDetals);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  dbgContractItems = newGrid(Splitter2, "dbgContractItems", &dsContractItems);
  dbgContrDocs = newGrid(Splitter2, "dbgContrDocs", &dsContrDocs);
  Splitter2->addWidget(dbgContractItems);
  Splitter2->addWidget(dbgContrDocs);
  tbcDetals->addTab(Splitter2, QStringLiteral("Классификация и платежи"));
  DBGridEh1 = newGrid(tbcDetals, "DBGridEh1", &dsContractItems);
  tbcDetals->addTab(DBGridEh1, QStringLiteral("Классификация"));

  auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  const int at = layout->indexOf(dbgMain);
  layout->removeWidget(dbgMain);
  Splitter1->addWidget(dbgMain);
  Splitter1->addWidget(tbcDetals);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setSizes({380, 220});
  layout->insertWidget(at, Splitter1, 1);

  dbgMain->OnEnter = [this](TDBGridEh&) { dbgMainEnter(); };
  connect(FS, &FormStorage::saving, this, [this] { FSSavePlacement(); });
}

TfrmContracts::~TfrmContracts() {
  // The grids let go of their data before the queries go.
  dsContractItems.SetDataSet(nullptr);
  dsContrDocs.SetDataSet(nullptr);
  SetMainDataSet(nullptr);
}

void TfrmContracts::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  GridList->AddGrid(dbgContractItems);
  GridList->AddGrid(DBGridEh1);
  GridList->AddGrid(dbgContrDocs);
  if (DM) {
    for (data::Query* q : {&ibqMain, &ibqContractItems, &ibqContrDocs}) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  }
  SetFilterFormClass<TfrmContractsFilter>();
  SetMainDataSet(&ibqMain);
  FormServices::Instance().InitFormStorage(*FS);
  ResetFormatSettings();
}

void TfrmContracts::FormShow() {
  ShowWaitMessage(this, QStringLiteral("Подождите пожалуйста ..."));
  struct Hide {
    ~Hide() { HideWaitMessage(); }
  } hide;
  try {
    ibqMain.Close();
    if (ibqMain.Database) {
      ibqMain.Open();
      ibqMain.FetchAll();
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  for (TDBGridEh* grid : {dbgMain, dbgContractItems, DBGridEh1, dbgContrDocs}) restoreColumns(grid);
  if (TColumnEh* sysNum = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("SYSNUM")))
    GridList->SetColumnSort(sysNum, smDownEh);
  TfrmSharedData::FormShow();
  applyFontSize();
  ApplyLayoutRule();
}

void TfrmContracts::openDetails() {
  const int id = ibqMain.Active() && !ibqMain.IsEmpty() ? ibqMain.FieldByName(QStringLiteral("ID")).AsInteger() : -1;
  acOpenUpdate();
  if (id == detailsId_) return;
  detailsId_ = id;
  try {
    for (data::Query* q : {&ibqContractItems, &ibqContrDocs}) {
      q->Close();
      q->ParamByName(QStringLiteral("Id")).SetAsInteger(id);
      if (q->Database) q->Open();
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
}

void TfrmContracts::prepareMainFields(data::DataSet& ds) { labelFields(ds, kMainFields); }
void TfrmContracts::prepareItemFields(data::DataSet& ds) { labelFields(ds, kItemFields); }
void TfrmContracts::prepareDocFields(data::DataSet& ds) { labelFields(ds, kDocFields); }

void TfrmContracts::restoreColumns(TDBGridEh* grid) {
  data::DataSet* ds = grid->DataSet();
  if (ds && ds->Active()) {
    grid->Columns.BeginUpdate();
    grid->Columns.Clear();
    grid->Columns.RebuildColumns();
    for (const auto& c : grid->Columns) {
      if (const data::Field* f = c->Field()) c->Title.Caption = f->DisplayLabel();
      if (isSumField(c->FieldName())) c->Footer.ValueType = fvtSum;
    }
    if (grid == dbgContractItems || grid == DBGridEh1) {
      if (TColumnEh* chapter = TDMMnuGrdEh::FindColumn(grid, QStringLiteral("CHAPTER"))) chapter->Footer.ValueType = fvtCount;
      if (TColumnEh* rest = TDMMnuGrdEh::FindColumn(grid, QStringLiteral("OSTATOK"))) {
        rest->SetWidth(rest->Width() + 45);
        rest->Title.Caption = QStringLiteral("Остаток св. от дог. обяз.");
        rest->Title.WordWrap = true;
      }
    }
    grid->Columns.EndUpdate();
  }
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridOrdered(this, grid, true, FS);
  decorate(grid);
}

void TfrmContracts::decorate(TDBGridEh* grid) {
  grid->Columns.BeginUpdate();
  for (const auto& c : grid->Columns) {
    c->Footer.Color = c->Footer.ValueType == fvtSum ? sumFooterColour() : QColor();
    const bool cream = c->FieldName() == QLatin1String("CUROSTSUM") && grid == dbgMain;
    const bool rest = c->FieldName() == QLatin1String("OSTATOK") && (grid == dbgContractItems || grid == DBGridEh1);
    if (cream || rest) {
      c->OnGetCellParams = [](TColumnEh&, bool, TColCellParamsEh& params) {
        if (!params.Background.isValid()) params.Background = kCream;
      };
    }
  }
  if (grid->FooterRowCount() == 0) grid->SetFooterRowCount(1);
  grid->Columns.EndUpdate();
}

void TfrmContracts::applyFontSize() { FormServices::Instance().SetFontSize(this, dbgMain->font().pointSize(), false); }

void TfrmContracts::acOpenUpdate() { acOpen->setEnabled(ibqMain.Active() && !ibqMain.IsEmpty()); }

void TfrmContracts::acOpenExecute() {
  acOpenUpdate();
  if (!acOpen->isEnabled()) return;
  TfrmRepContract::Execute(ibqMain.FieldByName(QStringLiteral("ID")).AsInteger(), ibqContractItems, ibqContrDocs);
  if (DM) {
    DM->RefreshDataSet(&ibqContractItems);
    DM->RefreshDataSet(&ibqContrDocs);
  }
}

void TfrmContracts::acRepContractsExecute() { TfrmRepContracts::Execute(); }

void TfrmContracts::dbgMainEnter() {
  if (!DMMnuGrdEh) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, nullptr, nullptr,
      [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject* item) { syncMenuChoice(item); }, QString());
}

void TfrmContracts::syncMenuChoice(QObject* item) {
  if (!DMMnuGrdEh) return;
  acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked());
  if (item == DMMnuGrdEh->NFontSmall || item == DMMnuGrdEh->NFontMedium || item == DMMnuGrdEh->NFontLarge) {
    applyFontSize();
    DMMnuGrdEh->SaveGridOptions(this, dbgContractItems, QString(), FS);
    DMMnuGrdEh->SaveGridOptions(this, dbgContrDocs, QString(), FS);
  }
}

void TfrmContracts::FSSavePlacement() {
  if (!DMMnuGrdEh) return;
  for (TDBGridEh* grid : {dbgMain, dbgContractItems, dbgContrDocs}) DMMnuGrdEh->SaveGrid(this, grid, true, FS);
}

void TfrmContracts::ApplyLayoutRule() {
  const QList<int> sizes = Splitter1->sizes();
  if (sizes.size() == 2) {
    const int detail = ContractsDetailHeight(height(), ControlBar1->height(), sizes[0], sizes[1]);
    if (detail != sizes[1]) Splitter1->setSizes({std::max(0, sizes[0] + sizes[1] - detail), detail});
  }
  const int widest = std::max(0, width() - 50);
  if (dbgContrDocs->width() > widest) {
    const QList<int> row = Splitter2->sizes();
    if (row.size() == 2) Splitter2->setSizes({row[0] + row[1] - widest, widest});
  }
}

void TfrmContracts::resizeEvent(QResizeEvent* event) {
  TfrmSharedData::resizeEvent(event);
  ApplyLayoutRule();
}

void TfrmContracts::RegisterOpeners() {
  TWindowOpeners::Instance().Register(QStringLiteral("TfrmContracts"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmContracts>();
    return QVariant();
  });
}
