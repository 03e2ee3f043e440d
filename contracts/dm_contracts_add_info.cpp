#include "contracts/dm_contracts_add_info.h"

#include "common/logsink.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "db/error.h"
#include "framework/ui/dbgrid_eh.h"

TDMContractsAddInfo* DMContractsAddInfo = nullptr;

namespace {

// The purpose codes of each payment code, KODPL being the payment code's form "*SCSS".
const QStringList kPtKodPur = {
    QStringLiteral("select \"YEAR\", SCT, SSCT, KODPUR, KODKNP, '*' || LPAD(CAST(SCT AS VARCHAR(6)), 2, '0') || "
                   "LPAD(CAST(SSCT AS VARCHAR(6)), 2, '0') as KODPL"),
    QStringLiteral("from PAYTYPE_KODPUR"),
    QStringLiteral("where KODPUR is not null and KODKNP is not null"),
};

}  // namespace

TDMContractsAddInfo::TDMContractsAddInfo(TDM& dm, QObject* parent)
    : QObject(parent),
      IBTransact(dm.IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
      dm_(dm) {
  setObjectName(QStringLiteral("DMContractsAddInfo"));
  IBTransact.setAutoCommit(true);
  IBQrTemp.Name = QStringLiteral("IBQrTemp");
  IBQrTemp.Database = &dm.IBDB;
  IBQrTemp.Transaction = &IBTransact;
  IBList.Name = QStringLiteral("IBList");
  IBList.IBTransaction = &IBTransact;
  IBList.IBQueryTemp = &IBQrTemp;
  IBList.DateFormat = QStringLiteral("DD.MM.YYYY");
  IBList.TimeFormat = QStringLiteral("HH:MI:SS");
  ListCol.Add(QStringLiteral("epurpose"),
              {QStringLiteral("select KODPUR, NAIMPUR, DATE_INPUT from EPURPOSE where ISRB = 1")});
  ListCol.Add(QStringLiteral("statpurp"), {QStringLiteral("select KODKNP, NAIMKNP, FNAIMKNP from STATPURP")});
  // The default column layouts that the main window's "Загрузить настройки по умолчанию" writes.
  ListCol.Add(QStringLiteral("DefColumns1"),
              {QStringLiteral("[frmRepAccBOStat_dbgMain]"),
               QStringLiteral("DATEBANK=80, 'По банку', '',,C,21,V,"),
               QStringLiteral("BANKCODEPROVIDER=88, 'Банк пост.', '',,C,0,V,"),
               QStringLiteral("ACCOUNTPROVIDER=200, 'Счет пост.', '',,C,1,V,"),
               QStringLiteral("VIEWOPERATION=48, 'Код оп.', '',,L,2,V,"),
               QStringLiteral("DOCNUMBER2=112, '№ док.', '',,L,3,V,"),
               QStringLiteral("DEBITM=96, 'Дебет', ',0.00',Sum,R,4,V,"),
               QStringLiteral("CREDITM=96, 'Кредит', ',0.00',Sum,R,5,V,"),
               QStringLiteral("ORGANIZATION=40, 'УНК', '',,R,6,V,"),
               QStringLiteral("CHAPTER=32, 'Гл', '',,R,7,V,"),
               QStringLiteral("SECTION=24, 'Рд', '',,R,8,V,"),
               QStringLiteral("SUBSECTION=24, 'ПРд', '',,R,9,V,"),
               QStringLiteral("DVIEW=24, 'Вид', '',,R,10,V,"),
               QStringLiteral("PARAGRAPH=24, 'Пар', '',,R,11,V,"),
               QStringLiteral("PROGRAM=24, 'Пр', '',,R,12,V,"),
               QStringLiteral("SUBPROGRAM=32, 'ПП', '',,R,13,V,"),
               QStringLiteral("ARTICLE=24, 'Ст', '',,R,14,V,"),
               QStringLiteral("SUBARTICLE=24, 'ПСт', '',,R,15,V,"),
               QStringLiteral("ITEM=24, 'Эл', '',,R,16,V,"),
               QStringLiteral("DOCNUMBER=56, 'Номер', '',Count,R,17,N,"),
               QStringLiteral("UNNPROVIDER=80, 'УНП получ.', '',,C,17,V,"),
               QStringLiteral("PROVIDERNAME=400, 'Поставщик', '',,L,18,V,"),
               QStringLiteral("ASSIGNMENT=800, 'Назначение', '',,L,19,V,"),
               QStringLiteral("FS=60, 'Код источника', '',,R,20,N,"),
               QStringLiteral("FS_TEXT=87, 'Источник средств', '',,C,22,V,")});
  SetUpItems();
  DSEpurpose.SetDataSet(&MtEPurpose);
  DStatpurp.SetDataSet(&MtStatPurp);
  ResetFormatSettings();
  DMContractsAddInfo = this;
  FormServices::Instance().IBList = &IBList;
  InitLists();
}

TDMContractsAddInfo::~TDMContractsAddInfo() {
  if (FormServices::Instance().IBList == &IBList) FormServices::Instance().IBList = nullptr;
  if (DMContractsAddInfo == this) DMContractsAddInfo = nullptr;
}

void TDMContractsAddInfo::SetUpItems() {
  auto add = [this](const QString& name, data::Query& query, data::MemTable& table) {
    query.Name = QStringLiteral("qr") + name;
    query.Database = &dm_.IBDB;
    query.Transaction = &IBTransact;
    TSIBSQLItem* item = IBList.Items.Add();
    item->Name = name;
    item->DisplayName = name;
    item->IBDataSet = &query;
    item->SetMemTable(&table);
    item->OnItemBeforeOpen = [this](TSIBSQLItem& it) { ItemBeforeOpen(it); };
    return item;
  };
  add(QStringLiteral("ptkodpur"), qrPtKodPur_, MtPtKodPur)->SQL = kPtKodPur;
  add(QStringLiteral("epurpose"), qrEPurpose_, MtEPurpose);
  add(QStringLiteral("statpurp"), qrStatPurp_, MtStatPurp);
}

void TDMContractsAddInfo::ItemBeforeOpen(TSIBSQLItem& item) {
  // The look-up selects live in the named lists, so that they are read afresh at every open.
  if (TStringsItem* list = ListCol.FindList(item.DisplayName)) {
    item.SQL = list->List;
    item.IBDataSet->SetSQL(item.SQL);
  }
}

void TDMContractsAddInfo::InitLists() {
  ItemPtKodPur = IBList.ItemByName(QStringLiteral("ptkodpur"));
  ItemEPurpose = IBList.ItemByName(QStringLiteral("epurpose"));
  ItemStatPurp = IBList.ItemByName(QStringLiteral("statpurp"));
  ItemStatPurp->Close(true);
  ItemEPurpose->Close(true);
  if (!dm_.IBDB.connected()) return;
  try {
    ItemPtKodPur->Open();
  } catch (const db::Error& e) {
    LogError(ItemPtKodPur->DisplayName + QStringLiteral(": ") + e.text());
  }
}

void TDMContractsAddInfo::SortGridByColumn(TDBGridEh* grid, TColumnEh* column) {
  if (!grid || !column || !column->Field()) return;
  auto* table = dynamic_cast<data::MemTable*>(grid->DataSet());
  if (!table || !table->Active() || !IBList.Items.FindByMemTable(table)) return;
  // The arrow up is the ascending order of a new column.
  const bool descending = column->Title.SortMarker == smUpEh;
  table->SortOn(column->FieldName(), descending, true);
  for (const auto& c : grid->Columns) c->Title.SortMarker = smNoneEh;
  column->Title.SortMarker = descending ? smDownEh : smUpEh;
  grid->Invalidate();
}
