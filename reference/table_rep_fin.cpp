#include "reference/table_rep_fin.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/file_dialog.h"
#include "common/msgbox.h"
#include "common/logsink.h"
#include "common/program_folder.h"
#include "common/wait_cursor.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "core/winapierror.h"
#include "data/dataset_routines.h"
#include "db/error.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/fin_table_filter.h"

namespace {

struct TColumnSet {
  const char* name;
  std::vector<const char*> lines;
};

const TColumnSet kColumnSets[] = {
    {"FormTableRepFin_dbgMain",
     {"[FormTableRepFin_dbgMain]",
      "FINID=55, 'ФО', '',,R,0,V,",
      "CHAPTER=34, 'Гл', '',,R,1,V,",
      "ORGANIZATION=48, 'УНК', '',,R,2,V,",
      "SECTION=34, 'Рд', '',,R,3,V,",
      "SUBSECTION=27, 'ПРд', '',,R,4,V,",
      "DVIEW=27, 'Вид', '',,R,32,N,",
      "PARAGRAPH=41, 'Пар', '',,R,5,V,",
      "PROGRAM=34, 'Пр', '',,R,30,N,",
      "SUBPROGRAM=34, 'ППр', '',,R,36,N,",
      "ARTICLE=34, 'Ст', '',,R,44,N,",
      "SUBARTICLE=34, 'ПСт', '',,R,16,N,",
      "ITEM=27, 'Эл', '',,R,17,N,",
      "ALLYEAR=95, 'Ут. план за год', ',0.00',,R,6,V,",
      "QUARTER1=95, 'Ут. план 1 квартал', ',0.00',,R,12,N,",
      "QUARTER2=95, 'Ут. план 2 квартал', ',0.00',,R,13,N,",
      "QUARTER3=95, 'Ут. план 3 квартал', ',0.00',,R,14,N,",
      "QUARTER4=95, 'Ут. план 4 квартал', ',0.00',,R,15,N,",
      "ALLYEARR=95, 'Касс. расх. за год', ',0.00',,R,11,H,",
      "QUARTER1R=95, 'QUARTER1R', ',0.00',,R,14,H,",
      "QUARTER2R=95, 'QUARTER2R', ',0.00',,R,21,H,",
      "QUARTER3R=149, 'QUARTER3R', ',0.00',,R,22,H,",
      "QUARTER4R=201, 'QUARTER4R', ',0.00',,R,23,H,",
      "ALLYEARV=77, 'Вост. ср-в за год', ',0.00',,R,8,V,",
      "QUARTER1V=70, 'Вост. ср-в 1 квартал', ',0.00',,R,22,N,",
      "QUARTER2V=70, 'Вост. ср-в 2 квартал', ',0.00',,R,23,N,",
      "QUARTER3V=70, 'Вост. ср-в 3 квартал', ',0.00',,R,24,N,",
      "QUARTER4V=79, 'Вост. ср-в 4 квартал', ',0.00',,R,25,N,",
      "ALLYEARI=84, 'Испр. пр. за год', ',0.00',,R,9,V,",
      "QUARTER1I=77, 'Испр. пр. 1 квартал', ',0.00',,R,26,N,",
      "QUARTER2I=84, 'Испр. пр. 2 квартал', ',0.00',,R,27,N,",
      "QUARTER3I=77, 'Испр. пр. 3 квартал', ',0.00',,R,28,N,",
      "QUARTER4I=73, 'Испр. пр. 4 квартал', ',0.00',,R,29,N,",
      "ALLYEARQ=45, 'Зачеты за год', ',0.00',,R,10,V,",
      "QUARTER1Q=45, 'Зачеты за 1 квартал', ',0.00',,R,31,N,",
      "QUARTER2Q=45, 'Зачеты за 2 квартал', ',0.00',,R,33,N,",
      "QUARTER3Q=45, 'Зачеты за 3 квартал', ',0.00',,R,34,N,",
      "QUARTER4Q=45, 'Зачеты за 4 квартал', ',0.00',,R,35,N,",
      "SALDO=95, 'Остаток за год', ',0.00',,R,11,V,",
      "SALDO1=77, 'Остаток 1 квартал', ',0.00',,R,38,N,",
      "SALDO2=84, 'Остаток 2 квартал', ',0.00',,R,39,N,",
      "SALDO3=84, 'Остаток 3 квартал', ',0.00',,R,41,N,",
      "SALDO4=95, 'Остаток 4 квартал', ',0.00',,R,43,N,",
      "CHPNAME=440, 'Организация', '',,L,37,N,",
      "ORGNAME=500, 'Наименование', '',,L,40,N,",
      "FDNAME=142, 'Бюджет', '',,L,42,N,",
      "TotalQ1=64, 'Касс. расх. 1 квартал', ',0.00',,R,18,N,",
      "TotalQ2=64, 'Касс. расх. 2 квартал', ',0.00',,R,19,N,",
      "TotalQ3=64, 'Касс. расх. 3 квартал', ',0.00',,R,20,N,",
      "TotalQ4=64, 'Касс. расх. 4 квартал', ',0.00',,R,21,N,",
      "TotalAll=64, 'Касс. расх. за год', ',0.00',,R,7,V,"}},
    {"FormTableRepFin_dbgMain_K",
     {"[FormTableRepFin_dbgMain]",
      "FINID=55, 'ФО', '',,R,0,V,",
      "CHAPTER=34, 'Гл', '',,R,1,V,",
      "ORGANIZATION=48, 'УНК', '',,R,2,V,",
      "SECTION=34, 'Рд', '',,R,3,V,",
      "SUBSECTION=27, 'ПРд', '',,R,4,V,",
      "DVIEW=27, 'Вид', '',,R,32,N,",
      "PARAGRAPH=41, 'Пар', '',,R,5,V,",
      "PROGRAM=34, 'Пр', '',,R,30,N,",
      "SUBPROGRAM=34, 'ППр', '',,R,37,N,",
      "ARTICLE=34, 'Ст', '',,R,44,N,",
      "SUBARTICLE=34, 'ПСт', '',,R,11,N,",
      "ITEM=27, 'Эл', '',,R,12,N,",
      "ALLYEAR=95, 'Ут. план за год', ',0.00',,R,6,V,",
      "QUARTER1=95, 'Ут. план 1 квартал', ',0.00',,R,7,V,",
      "QUARTER2=95, 'Ут. план 2 квартал', ',0.00',,R,8,V,",
      "QUARTER3=95, 'Ут. план 3 квартал', ',0.00',,R,9,V,",
      "QUARTER4=95, 'Ут. план 4 квартал', ',0.00',,R,10,V,",
      "ALLYEARR=95, 'Касс. расх. за год', ',0.00',,R,11,H,",
      "QUARTER1R=95, 'QUARTER1R', ',0.00',,R,14,H,",
      "QUARTER2R=95, 'QUARTER2R', ',0.00',,R,21,H,",
      "QUARTER3R=149, 'QUARTER3R', ',0.00',,R,22,H,",
      "QUARTER4R=201, 'QUARTER4R', ',0.00',,R,23,H,",
      "ALLYEARV=77, 'Вост. ср-в за год', ',0.00',,R,18,V,",
      "QUARTER1V=70, 'Вост. ср-в 1 квартал', ',0.00',,R,19,V,",
      "QUARTER2V=70, 'Вост. ср-в 2 квартал', ',0.00',,R,20,V,",
      "QUARTER3V=70, 'Вост. ср-в 3 квартал', ',0.00',,R,21,V,",
      "QUARTER4V=79, 'Вост. ср-в 4 квартал', ',0.00',,R,22,V,",
      "ALLYEARI=84, 'Испр. пр. за год', ',0.00',,R,23,V,",
      "QUARTER1I=77, 'Испр. пр. 1 квартал', ',0.00',,R,24,V,",
      "QUARTER2I=84, 'Испр. пр. 2 квартал', ',0.00',,R,25,V,",
      "QUARTER3I=77, 'Испр. пр. 3 квартал', ',0.00',,R,26,V,",
      "QUARTER4I=73, 'Испр. пр. 4 квартал', ',0.00',,R,27,V,",
      "ALLYEARQ=45, 'Зачеты за год', ',0.00',,R,28,V,",
      "QUARTER1Q=45, 'Зачеты за 1 квартал', ',0.00',,R,29,V,",
      "QUARTER2Q=45, 'Зачеты за 2 квартал', ',0.00',,R,31,V,",
      "QUARTER3Q=45, 'Зачеты за 3 квартал', ',0.00',,R,33,V,",
      "QUARTER4Q=45, 'Зачеты за 4 квартал', ',0.00',,R,35,V,",
      "SALDO=95, 'Остаток за год', ',0.00',,R,36,V,",
      "SALDO1=77, 'Остаток 1 квартал', ',0.00',,R,38,V,",
      "SALDO2=84, 'Остаток 2 квартал', ',0.00',,R,40,V,",
      "SALDO3=84, 'Остаток 3 квартал', ',0.00',,R,42,V,",
      "SALDO4=95, 'Остаток 4 квартал', ',0.00',,R,43,V,",
      "CHPNAME=440, 'Организация', '',,L,34,N,",
      "ORGNAME=500, 'Наименование', '',,L,39,N,",
      "FDNAME=142, 'Бюджет', '',,L,41,N,",
      "TotalQ1=64, 'Касс. расх. 1 квартал', ',0.00',,R,14,V,",
      "TotalQ2=64, 'Касс. расх. 2 квартал', ',0.00',,R,15,V,",
      "TotalQ3=64, 'Касс. расх. 3 квартал', ',0.00',,R,16,V,",
      "TotalQ4=64, 'Касс. расх. 4 квартал', ',0.00',,R,17,V,",
      "TotalAll=64, 'Касс. расх. за год', ',0.00',,R,13,V,"}},
    {"FormTableRepFin_dbgMain_All",
     {"[FormTableRepFin_dbgMain]",
      "FINID=55, 'ФО', '',,R,0,V,",
      "CHAPTER=34, 'Гл', '',,R,2,V,",
      "ORGANIZATION=48, 'УНК', '',,R,1,V,",
      "SECTION=34, 'Рд', '',,R,3,V,",
      "SUBSECTION=27, 'ПРд', '',,R,4,V,",
      "DVIEW=27, 'Вид', '',,R,5,V,",
      "PARAGRAPH=41, 'Пар', '',,R,6,V,",
      "PROGRAM=34, 'Пр', '',,R,7,V,",
      "SUBPROGRAM=34, 'ППр', '',,R,8,V,",
      "ARTICLE=34, 'Ст', '',,R,9,V,",
      "SUBARTICLE=34, 'ПСт', '',,R,10,V,",
      "ITEM=27, 'Эл', '',,R,11,V,",
      "ALLYEAR=95, 'Ут. план за год', ',0.00',,R,12,V,",
      "QUARTER1=95, 'Ут. план 1 квартал', ',0.00',,R,13,V,",
      "QUARTER2=95, 'Ут. план 2 квартал', ',0.00',,R,14,V,",
      "QUARTER3=95, 'Ут. план 3 квартал', ',0.00',,R,15,V,",
      "QUARTER4=95, 'Ут. план 4 квартал', ',0.00',,R,16,V,",
      "ALLYEARR=95, 'Касс. расх. за год', ',0.00',,R,11,H,",
      "QUARTER1R=95, 'QUARTER1R', ',0.00',,R,14,H,",
      "QUARTER2R=95, 'QUARTER2R', ',0.00',,R,21,H,",
      "QUARTER3R=149, 'QUARTER3R', ',0.00',,R,22,H,",
      "QUARTER4R=201, 'QUARTER4R', ',0.00',,R,23,H,",
      "ALLYEARV=77, 'Вост. ср-в за год', ',0.00',,R,18,V,",
      "QUARTER1V=70, 'Вост. ср-в 1 квартал', ',0.00',,R,19,V,",
      "QUARTER2V=70, 'Вост. ср-в 2 квартал', ',0.00',,R,20,V,",
      "QUARTER3V=70, 'Вост. ср-в 3 квартал', ',0.00',,R,25,V,",
      "QUARTER4V=79, 'Вост. ср-в 4 квартал', ',0.00',,R,26,V,",
      "ALLYEARI=84, 'Испр. пр. за год', ',0.00',,R,27,V,",
      "QUARTER1I=77, 'Испр. пр. 1 квартал', ',0.00',,R,28,V,",
      "QUARTER2I=84, 'Испр. пр. 2 квартал', ',0.00',,R,29,V,",
      "QUARTER3I=77, 'Испр. пр. 3 квартал', ',0.00',,R,30,V,",
      "QUARTER4I=73, 'Испр. пр. 4 квартал', ',0.00',,R,31,V,",
      "ALLYEARQ=45, 'Зачеты за год', ',0.00',,R,32,V,",
      "QUARTER1Q=45, 'Зачеты за 1 квартал', ',0.00',,R,33,V,",
      "QUARTER2Q=45, 'Зачеты за 2 квартал', ',0.00',,R,34,V,",
      "QUARTER3Q=45, 'Зачеты за 3 квартал', ',0.00',,R,35,V,",
      "QUARTER4Q=45, 'Зачеты за 4 квартал', ',0.00',,R,36,V,",
      "SALDO=95, 'Остаток за год', ',0.00',,R,37,V,",
      "SALDO1=77, 'Остаток 1 квартал', ',0.00',,R,38,V,",
      "SALDO2=84, 'Остаток 2 квартал', ',0.00',,R,39,V,",
      "SALDO3=84, 'Остаток 3 квартал', ',0.00',,R,40,V,",
      "SALDO4=95, 'Остаток 4 квартал', ',0.00',,R,41,V,",
      "CHPNAME=440, 'Организация', '',,L,42,N,",
      "ORGNAME=500, 'Наименование', '',,L,43,N,",
      "FDNAME=142, 'Бюджет', '',,L,44,N,",
      "TotalQ1=74, 'Касс. расх. 1 квартал', ',0.00',,R,21,V,",
      "TotalQ2=74, 'Касс. расх. 2 квартал', ',0.00',,R,22,V,",
      "TotalQ3=74, 'Касс. расх. 3 квартал', ',0.00',,R,23,V,",
      "TotalQ4=74, 'Касс. расх. 4 квартал', ',0.00',,R,24,V,",
      "TotalAll=74, 'Касс. расх. за год', ',0.00',,R,17,V,"}},
};

const char* const kCodes[] = {"SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM",
                              "SUBPROGRAM", "ARTICLE", "SUBARTICLE", "ITEM"};
const char* const kAmounts[] = {"ALLYEAR",  "QUARTER1",  "QUARTER2",  "QUARTER3",  "QUARTER4",  "ALLYEARR",  "QUARTER1R",
                                "QUARTER2R", "QUARTER3R", "QUARTER4R", "ALLYEARV",  "QUARTER1V", "QUARTER2V", "QUARTER3V",
                                "QUARTER4V", "ALLYEARI",  "QUARTER1I", "QUARTER2I", "QUARTER3I", "QUARTER4I", "ALLYEARQ",
                                "QUARTER1Q", "QUARTER2Q", "QUARTER3Q", "QUARTER4Q", "SALDO",     "SALDO1",    "SALDO2",
                                "SALDO3",    "SALDO4"};

// The three levels of the report's statement: the procedure's rows and the organisation's
// totals, the codes 9999 as empty codes with the cash expense by quarter, and the outer select
// whose filter line the grid's filter row rewrites.
QStringList queryText() {
  const QString proc = QStringLiteral(
      "sp_rp_fin(:SetID, :FinID, :CHAPTER, :ORGANIZATION, :SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, "
      ":SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM, :EDATE, :OwnerId, :MODE)");
  QStringList codes, nines, nulled, amounts, sums;
  for (const char* c : kCodes) {
    codes << QLatin1String(c);
    nines << QStringLiteral("9999");
    nulled << QStringLiteral("iif(%1 = 9999, null, %1) as %1").arg(QLatin1String(c));
  }
  for (const char* a : kAmounts) {
    amounts << QLatin1String(a);
    sums << QStringLiteral("sum(%1)").arg(QLatin1String(a));
  }
  QStringList totals, totalSums, zeros;
  for (int q = 1; q <= 4; ++q) {
    totals << QStringLiteral("QUARTER%1R - QUARTER%1V + QUARTER%1I as TotalQ%1").arg(q);
    totalSums << QStringLiteral("sum(QUARTER%1R - QUARTER%1V + QUARTER%1I)").arg(q);
    zeros << QStringLiteral("cast(0 as numeric(18, 2)) as TotalQ%1").arg(q);
  }
  totals << QStringLiteral("ALLYEARR - ALLYEARV + ALLYEARI as TotalAll");
  totalSums << QStringLiteral("sum(ALLYEARR - ALLYEARV + ALLYEARI)");
  zeros << QStringLiteral("cast(0 as numeric(18, 2)) as TotalAll");
  const QString sep = QStringLiteral(", ");
  return {
      QStringLiteral("select * from ("),
      QStringLiteral(" select FINID, CHAPTER, ORGANIZATION, ") + nulled.join(sep) + sep + amounts.join(sep) +
          QStringLiteral(", CHPNAME, ORGNAME, FDNAME, ") + totals.join(sep),
      QStringLiteral(" from ("),
      QStringLiteral("  select FINID, CHAPTER, ORGANIZATION, ") + codes.join(sep) + sep + amounts.join(sep) +
          QStringLiteral(", CHPNAME, ORGNAME, FDNAME, ") + zeros.join(sep),
      QStringLiteral("  from ") + proc + QStringLiteral(" where :ORGANIZATION <> -1"),
      QStringLiteral("  union all"),
      QStringLiteral("  select FINID, cast(null as integer), ORGANIZATION, ") + nines.join(sep) + sep + sums.join(sep) +
          QStringLiteral(", cast(null as varchar(255)), max(ORGNAME), max(FDNAME), ") + totalSums.join(sep),
      QStringLiteral("  from ") + proc,
      QStringLiteral("  where ORGANIZATION = :ORGANIZATION and ") + [&] {
        QStringList all;
        for (const QString& c : codes) all << c + QStringLiteral(" = 9999");
        return all.join(QStringLiteral(" and "));
      }(),
      QStringLiteral("  group by FINID, ORGANIZATION"),
      QStringLiteral(" ) R"),
      QStringLiteral(") M"),
      QStringLiteral("where"),
      QStringLiteral("/*FILTER*/ ( \"PARAGRAPH\" IS NOT NULL AND  \"PROGRAM\" IS NULL )"),
      QStringLiteral("order by 1, 2, 3, 4"),
  };
}

}  // namespace

TFormTableRepFin::TFormTableRepFin(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("FormTableRepFin"));
  setWindowTitle(QStringLiteral("Отчет о фин. и остатках (таблица)"));
  resize(900, 560);
  if (DM) {
    ibqRepFin.Database = &DM->IBDB;
    ibqRepFin.Transaction = &DM->IBTransactRead;
  }
  ibqRepFin.Name = QStringLiteral("ibqRepFin");
  auto* root = new QVBoxLayout(this);
  tbMain = new QToolBar(this);
  tbMain->setObjectName(QStringLiteral("tbMain"));
  root->addWidget(tbMain);
  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dsRepFin.SetDataSet(&ibqRepFin);
  dbgMain->SetDataSource(&dsRepFin);
  root->addWidget(dbgMain);
  FS = new FormStorage(this);
  auto action = [this](const char* name, const char* caption, std::function<void()> run) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QLatin1String(name));
    addAction(a);
    OnExecute(a, std::move(run));
    return a;
  };
  acFilter = action("acFilter", "Фильтровать", [this] { acFilterExecute(); });
  acLoadFilter = action("acLoadFilter", "Загрузить фильтр из файла", [this] { acLoadFilterExecute(); });
  acSaveFilter = action("acSaveFilter", "Сохранить фильтр в файл", [this] { acSaveFilterExecute(); });
  acClearFilter = action("acClearFilter", "Снять фильтр", [this] { acClearFilterExecute(); });
  auto exportBy = [this](bool excel) {
    if (!DMMnuGrdEh) return;
    DMMnuGrdEh->CurrentGrid = dbgMain;
    if (excel) DMMnuGrdEh->ExportToExcel();
    else DMMnuGrdEh->ExportToWord();
  };
  acExportExcel = action("acExportExcel", "Экспорт в Excel", [exportBy] { exportBy(true); });
  acExportWord = action("acExportWord", "Экспорт в Word", [exportBy] { exportBy(false); });
  acClose = action("acClose", "Закрыть", [this] { close(); });
  for (QAction* a : {acFilter, acLoadFilter, acSaveFilter, acClearFilter, acExportExcel, acExportWord, acClose})
    tbMain->addAction(a);
  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  auto item = [this](const char* name, const char* caption, std::function<void()> run) {
    QAction* a = pmGrid->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  miDefault = item("miDefault", "Поля по умолчанию", [this] { ChooseColumnSet(QStringLiteral("FormTableRepFin_dbgMain")); });
  miDefaultQuarters = item("miDefaultQuarters", "Поля по умолчанию (кварталы)",
                           [this] { ChooseColumnSet(QStringLiteral("FormTableRepFin_dbgMain_K")); });
  miAllFields = item("miAllFields", "Все поля", [this] { ChooseColumnSet(QStringLiteral("FormTableRepFin_dbgMain_All")); });
  miDefaultFilter = item("miDefaultFilter", "Фильтр по умолчанию", [this] { DefaultFilterClick(); });
  dbgMain->OnApplyFilter = [this](TDBGridEh& grid) { dbgMainApplyFilter(grid); };
  dbgMain->OnEnter = [this](TDBGridEh&) {
    if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == dbgMain) return;
    DMMnuGrdEh->AttachGrid(dbgMain, pmGrid, nullptr, nullptr, nullptr, QString());
  };
  connect(FS, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  });

  Lists.Add(QStringLiteral("query_1"), queryText());
  for (const TColumnSet& set : kColumnSets) {
    QStringList lines;
    for (const char* l : set.lines) lines << QString::fromUtf8(l);
    Lists.Add(QLatin1String(set.name), lines);
  }
  Lists.Add(QStringLiteral("filterdef"), DefaultFinTableFilter());
}

TFormTableRepFin::~TFormTableRepFin() {
  dbgMain->SetDataSource(nullptr);
  if (DMMnuGrdEh && DMMnuGrdEh->CurrentGrid == dbgMain) DMMnuGrdEh->CurrentGrid = nullptr;
}

void TFormTableRepFin::FormCreate() {
  GridListHolder = std::make_unique<TDBGridEhList>();
  GridList = GridListHolder.get();
  GridList->AddGrid(dbgMain);
  FS->SetIniFileName(FormsIniPath);
  FS->SetActive(true);
  ibqRepFin.SetSQL(Lists.FindList(QStringLiteral("query_1"))->List);
}

void TFormTableRepFin::restoreLayout() {
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGrid(this, dbgMain, true, FS);
  FormServices& services = FormServices::Instance();
  if (services.FontSize > 0) services.SetFontSize(this, services.FontSize, true);
}

void TFormTableRepFin::FormShow() {
  WaitCursor wait;
  restoreLayout();
  LoadFilter();
  if (ibqRepFin.Active()) ApplyFilter();
}

void TFormTableRepFin::FormClose() { SaveFilter(); }

QString TFormTableRepFin::OwnFilterFile() const { return QDir(ProgramFolder()).filePath(objectName() + QStringLiteral(".flt")); }

void TFormTableRepFin::applyFilters(const QStringList& lines) {
  for (const QString& line : lines) {
    const std::optional<TColumnFilterLine> filter = ParseFilterLine(line);
    if (!filter) continue;
    for (const auto& c : dbgMain->Columns)
      if (c->FieldName() == filter->Field) {
        dbgMain->STFilter.SetVisible(true);
        c->STFilter.ExpressionStr = filter->Expression;
      }
  }
}

void TFormTableRepFin::LoadFilter() {
  try {
    LoadFilterFromFile(OwnFilterFile());
  } catch (const EWinAPIError& e) {
    MsgBox(QStringLiteral("Ошибка загрузки фильтра: \r\n") + e.message(), QString(), mb::ICONERROR | mb::OKCANCEL);
  }
}

void TFormTableRepFin::LoadFilterFromFile(const QString& fileName) {
  applyFilters(ReadFilterFile(fileName, Lists.FindList(QStringLiteral("filterdef"))->List));
}

void TFormTableRepFin::SaveFilter() {
  try {
    SaveFilterToFile(OwnFilterFile());
  } catch (const EWinAPIError& e) {
    LogLine(e.message());
  }
}

void TFormTableRepFin::SaveFilterToFile(const QString& fileName) {
  QList<TColumnFilterLine> filters;
  for (const auto& c : dbgMain->Columns) filters.append({c->FieldName(), c->STFilter.ExpressionStr});
  WriteFilterFile(fileName, FilterFileLines(filters));
}

void TFormTableRepFin::ApplyFilter() {
  try {
    dbgMain->ApplyFilter();
  } catch (const data::DataError& e) {
    MsgBox(e.message(), QString(), mb::OK | mb::ICONERROR);
  } catch (const db::Error& e) {
    MsgBox(e.text(), QString(), mb::OK | mb::ICONERROR);
  }
}

void TFormTableRepFin::dbgMainApplyFilter(TDBGridEh& grid) {
  WaitCursor wait;
  SaveFilter();
  // The base rule: a like text in upper case between "%" signs, bound as a value.
  TDMMnuGrdEh::ApplyGridFilter(grid);
}

void TFormTableRepFin::ChooseColumnSet(const QString& listName) {
  TStringsItem* set = Lists.FindList(listName);
  if (!set) return;
  if (listName != QLatin1String("FormTableRepFin_dbgMain_All"))
    for (const auto& c : dbgMain->Columns) c->STFilter.ExpressionStr.clear();
  const QString section = QStringLiteral("FormTableRepFin_dbgMain");
  try {
    IniFile ini(ColumnsIniPath);
    if (ini.SectionExists(section)) ini.EraseSection(section);
    for (const QString& line : set->List) {
      if (line.trimmed() == u'[' + section + u']') continue;
      const qsizetype eq = line.indexOf(u'=');
      if (eq < 0) continue;
      ini.WriteString(section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
  } catch (const IniFileError& e) {
    MsgBox(e.message(), QString(), mb::OK | mb::ICONERROR);
    return;
  }
  // The filters kept survive the new layout: the grid's columns are made again.
  QList<TColumnFilterLine> kept;
  for (const auto& c : dbgMain->Columns) kept.append({c->FieldName(), c->STFilter.ExpressionStr});
  restoreLayout();
  for (const auto& c : dbgMain->Columns)
    for (const TColumnFilterLine& k : kept)
      if (k.Field == c->FieldName()) c->STFilter.ExpressionStr = k.Expression;
  LoadFilter();
}

void TFormTableRepFin::DefaultFilterClick() {
  const QString name = OwnFilterFile();
  if (!QFileInfo::exists(name)) return;
  QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  QFile::remove(name);
  if (ibqRepFin.Active())
    for (const auto& c : dbgMain->Columns) c->STFilter.ExpressionStr.clear();
  LoadFilter();
  ApplyFilter();
}

void TFormTableRepFin::acFilterExecute() {
  dbgMain->STFilter.SetVisible(true);
  ApplyFilter();
}

void TFormTableRepFin::acLoadFilterExecute() {
  FileDialogRequest request;
  request.mode = FileDialogRequest::Open;
  request.filter = QStringLiteral("*.flt|*.flt|*|*");
  request.initialDir = FilterDialogFolder;
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  FilterDialogFolder = QFileInfo(chosen->fileName).absolutePath();
  try {
    LoadFilterFromFile(chosen->fileName);
    if (dbgMain->STFilter.Visible()) ApplyFilter();
  } catch (const EWinAPIError& e) {
    MsgBox(QStringLiteral("Ошибка загрузки фильтра: \r\n") + e.message(), QString(), mb::ICONERROR | mb::OKCANCEL);
  }
}

void TFormTableRepFin::acSaveFilterExecute() {
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = QStringLiteral("*.flt|*.flt|*|*");
  request.initialDir = FilterDialogFolder;
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  FilterDialogFolder = QFileInfo(chosen->fileName).absolutePath();
  try {
    SaveFilterToFile(chosen->fileName);
  } catch (const EWinAPIError& e) {
    MsgBox(QStringLiteral("Ошибка загрузки фильтра: \r\n") + e.message(), QString(), mb::ICONERROR | mb::OKCANCEL);
  }
}

void TFormTableRepFin::acClearFilterExecute() {
  for (const auto& c : dbgMain->Columns) c->STFilter.ExpressionStr.clear();
  ApplyFilter();
  dbgMain->STFilter.SetVisible(false);
}

void TFormTableRepFin::UpdateActions() {
  const bool open = ibqRepFin.Active();
  const bool rows = open && !ibqRepFin.IsEmpty();
  acExportExcel->setEnabled(rows);
  acExportWord->setEnabled(rows);
  for (QAction* a : {acFilter, acLoadFilter, acSaveFilter, acClearFilter}) a->setEnabled(open);
}
