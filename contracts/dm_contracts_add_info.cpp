#include "contracts/dm_contracts_add_info.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/log_thread.h"
#include "core/window_openers.h"
#include "db/error.h"
#include "framework/date_edit.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"

TDMContractsAddInfo* DMContractsAddInfo = nullptr;

namespace {

// The purpose codes of each payment code, KODPL being the payment code's form "*SCSS".
const QStringList kPtKodPur = {
    QStringLiteral("select \"YEAR\", SCT, SSCT, KODPUR, KODKNP, '*' || LPAD(CAST(SCT AS VARCHAR(6)), 2, '0') || "
                   "LPAD(CAST(SSCT AS VARCHAR(6)), 2, '0') as KODPL"),
    QStringLiteral("from PAYTYPE_KODPUR"),
    QStringLiteral("where KODPUR is not null and KODKNP is not null"),
};

const QStringList kContrSQL = {
    QStringLiteral("select c.FINID, c.ID, c.OWNERID, c.UNK, c.ORVANE_LOADDATE, c.CONTR_GUID, c.CONTRACT_DATE,"),
    QStringLiteral("  c.CONTRACT_EXECUTIONTERM, c.CONTRACT_NUM, c.CONTRACT_PRICE, c.CONTRACT_PRICECURRENCYCODE,"),
    QStringLiteral("  c.CONTRACT_TITLE, c.PROVIDER_ACCOUNT, c.PROVIDER_BANKCODE, c.PROVIDER_BANKNAME, c.PROVIDER_TITLE,"),
    QStringLiteral("  c.PROVIDER_UNP, c.REASONOFREFUSAL, c.SETID, c.STATECODE, c.PAYMENT_PROC, c.USER_NAME,"),
    QStringLiteral("  c.PARENTCONTRGUID, c.RESIDENT, c.CONTRACT_EXECUTIONTERMDAYS, c.TYPE_DAYS,"),
    QStringLiteral("  cast(case when c.RESIDENT = 1 then 'ДА' else 'НЕТ' end as varchar(3)) as RESIDENT_TEXT,"),
    QStringLiteral("  cast(case c.TYPE_DAYS when 2 then 'рабоч.' when 1 then 'календ.' end as varchar(7)) as TYPE_DAYS_TEXT"),
    QStringLiteral("from ORVANE_CONTR c"),
    QStringLiteral("where 1=1"),
};

const QStringList kContrItemsSQL = {
    QStringLiteral("select ID, MASTER_ID, FINYEAR, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM,"),
    QStringLiteral("  DCATEGORY, ARTICLE, SUBARTICLE, ITEM, TOTALSUM, CURRENCYCODE, SOURCE, FINID, UNK, OSTRELID"),
    QStringLiteral("from ORVANE_CONTRACTITEMS"),
    QStringLiteral("where 1=1"),
    QStringLiteral("order by ID"),
};

const QStringList kContrPaySQL = {
    QStringLiteral("select ID, MASTER_ID, TYPE_PAY, DATE_PAY, SUM_PAY,"),
    // The branches are padded to the longer one, nine characters.
    QStringLiteral("  cast(cast(case TYPE_PAY when 2 then 'Расчёт' when 1 then 'Авансовый' end as char(9)) as varchar(10))"),
    QStringLiteral("    as TYPE_PAY_TEXT"),
    QStringLiteral("from ORVANE_CONTRPAY"),
    QStringLiteral("where 1=1"),
    QStringLiteral("order by DATE_PAY, ID"),
};

QStringList ViewSQL(bool agreements) {
  return {
      QStringLiteral("select distinct c.ID, c.FINID, c.SETID, c.UNK, c.CONTRACT_NUM, c.CONTRACT_DATE, c.CONTRACT_PRICE,"),
      QStringLiteral("  c.CONTRACT_EXECUTIONTERM, c.CONTRACT_EXECUTIONTERMDAYS,"),
      QStringLiteral("  cast(case c.TYPE_DAYS when 2 then 'рабоч.' when 1 then 'календ.' end as varchar(7)) as TYPE_DAYS,"),
      QStringLiteral("  cast(case when c.RESIDENT = 1 then 'ДА' else 'НЕТ' end as varchar(3)) as RESIDENT,"),
      QStringLiteral("  c.PROVIDER_UNP, c.STATECODE, s.NAME as DOC_STATE_TEXT, c.CONTR_GUID, c.PARENTCONTRGUID"),
      QStringLiteral("from ORVANE_CONTR c"),
      QStringLiteral("left join FSTATESDOC s on s.STATEDOCCODE = c.STATECODE"),
      QStringLiteral("left join ORVANE_CONTRPAY cp on cp.MASTER_ID = c.ID"),
      QStringLiteral("left join ORVANE_CONTRACTITEMS ci on ci.MASTER_ID = c.ID"),
      agreements ? QStringLiteral("where (c.PARENTCONTRGUID is not null and trim(c.PARENTCONTRGUID) <> '') and 1=1")
                 : QStringLiteral("where (c.PARENTCONTRGUID is null or trim(c.PARENTCONTRGUID) = '') and 1=1"),
      QStringLiteral("order by c.ID"),
  };
}

const QStringList kSprProviders = {
    QStringLiteral("select v.BANKCODEPROVIDER, v.ACCOUNTPROVIDER, replace(v.NAME, '''', '\"') as NAME_, v.NAME,"),
    QStringLiteral("  v.PROVIDERCODE, v.UNNCODE, v.ISCHECKOSTREL, replace(b.NAME, '''', '\"') as BANK_NAME_,"),
    QStringLiteral("  b.NAME as BANK_NAME, v.GROUPCODE"),
    QStringLiteral("from V_PROVIDERSACCOUNT v"),
    QStringLiteral("join BANKS b on b.BANKCODE = v.BANKCODEPROVIDER"),
    QStringLiteral("where b.FINISHDATE >= current_date or b.FINISHDATE is null"),
    QStringLiteral("order by v.UNNCODE, v.BANKCODEPROVIDER, v.ACCOUNTPROVIDER"),
};

const QStringList kInvest = {
    QStringLiteral("select UNK, SETID, FINID, OBJCODE, OBJNAME, OBJGUID, ISETI"),
    QStringLiteral("from INVOBJECTS"),
    QStringLiteral("where OBJCODE is not null"),
    QStringLiteral("--and UNK = *CURRUNK"),
    QStringLiteral("order by OBJCODE"),
};

// One empty row of the search criteria, named as the conditions they make.
const QStringList kContrSearch = {
    QStringLiteral("select cast(null as integer) as ID,"),
    QStringLiteral("  cast(null as varchar(64)) as \"UPPER(c.CONTRACT_NUM) like\","),
    QStringLiteral("  cast(null as date) as \"c.CONTRACT_DATE>=\", cast(null as date) as \"c.CONTRACT_DATE<=\","),
    QStringLiteral("  cast(null as double precision) as \"c.CONTRACT_PRICE>=\","),
    QStringLiteral("  cast(null as double precision) as \"c.CONTRACT_PRICE<=\","),
    QStringLiteral("  cast(null as date) as \"c.CONTRACT_EXECUTIONTERM>=\", cast(null as date) as \"c.CONTRACT_EXECUTIONTERM<=\","),
    QStringLiteral("  cast(null as varchar(255)) as \"UPPER(c.PROVIDER_TITLE) LIKE\","),
    QStringLiteral("  cast(null as varchar(12)) as \"UPPER(c.PROVIDER_UNP) LIKE\","),
    QStringLiteral("  cast(null as varchar(34)) as \"UPPER(c.PROVIDER_ACCOUNT) LIKE\","),
    QStringLiteral("  cast(null as varchar(11)) as \"UPPER(c.PROVIDER_BANKCODE) LIKE\","),
    QStringLiteral("  cast(null as varchar(255)) as \"UPPER(c.PROVIDER_BANKNAME) LIKE\","),
    QStringLiteral("  cast(null as varchar(255)) as \"UPPER(c.REASONOFREFUSAL) LIKE\","),
    QStringLiteral("  cast(null as varchar(255)) as \"UPPER(c.PAYMENT_PROC) LIKE\","),
    QStringLiteral("  cast(null as integer) as \"ci.finyear>=\", cast(null as integer) as \"ci.finyear<=\","),
    QStringLiteral("  cast(null as integer) as \"ci.CHAPTER=\", cast(null as integer) as \"ci.SECTION=\","),
    QStringLiteral("  cast(null as integer) as \"ci.SUBSECTION=\", cast(null as integer) as \"ci.DVIEW=\","),
    QStringLiteral("  cast(null as integer) as \"ci.PARAGRAPH=\", cast(null as integer) as \"ci.PROGRAM=\","),
    QStringLiteral("  cast(null as integer) as \"ci.SUBPROGRAM=\", cast(null as integer) as \"ci.DCATEGORY=\","),
    QStringLiteral("  cast(null as integer) as \"ci.ARTICLE=\", cast(null as integer) as \"ci.SUBARTICLE=\","),
    QStringLiteral("  cast(null as integer) as \"ci.ITEM=\", cast(null as integer) as \"ci.FINID=\""),
    QStringLiteral("from RDB$DATABASE where 1=0"),
};

const QStringList kContrNotNull = {
    QStringLiteral("--SETID"),
    QStringLiteral("--UNK"),
    QStringLiteral("CONTRACT_TITLE, Предмет договора"),
    QStringLiteral("CONTRACT_NUM, Номер договора"),
    QStringLiteral("CONTRACT_DATE, Дата заключения договора"),
    QStringLiteral("CONTRACT_PRICE, Сумма договора"),
    QStringLiteral("--CONTRACT_PRICECURRENCYCODE,"),
    QStringLiteral("--CONTRACT_EXECUTIONTERM,Срок исполнения договора"),
    QStringLiteral("--PROVIDER_TITLE,Наименование поставщика"),
    QStringLiteral("PROVIDER_UNP, УНП поставщика"),
    QStringLiteral("PROVIDER_ACCOUNT, Счёт поставщика"),
    QStringLiteral("PROVIDER_BANKCODE, Код банка"),
    QStringLiteral("--PROVIDER_BANKNAME, Наименование банка"),
    QStringLiteral("-STATECODE"),
    QStringLiteral("--REASONOFREFUSAL"),
    QStringLiteral("--ORVANE_LOADDATE"),
    QStringLiteral("--USER_NAME"),
    QStringLiteral("--CONTR_GUID"),
    QStringLiteral("PAYMENT_PROC, Порядок расчётов"),
};

const QStringList kContrNonResNotNull = {
    QStringLiteral("--SETID"),
    QStringLiteral("--UNK"),
    QStringLiteral("CONTRACT_TITLE, Предмет договора"),
    QStringLiteral("CONTRACT_NUM, Номер договора"),
    QStringLiteral("CONTRACT_DATE, Дата заключения договора"),
    QStringLiteral("CONTRACT_PRICE, Сумма договора"),
    QStringLiteral("--CONTRACT_PRICECURRENCYCODE,"),
    QStringLiteral("--CONTRACT_EXECUTIONTERM,Срок исполнения договора"),
    QStringLiteral("--PROVIDER_TITLE,Наименование поставщика"),
    QStringLiteral("--PROVIDER_UNP, УНП поставщика"),
    QStringLiteral("--PROVIDER_ACCOUNT, Счёт поставщика"),
    QStringLiteral("--PROVIDER_BANKCODE, Код банка"),
    QStringLiteral("--PROVIDER_BANKNAME, Наименование банка"),
    QStringLiteral("-STATECODE"),
    QStringLiteral("--REASONOFREFUSAL"),
    QStringLiteral("--ORVANE_LOADDATE"),
    QStringLiteral("--USER_NAME"),
    QStringLiteral("--CONTR_GUID"),
    QStringLiteral("PAYMENT_PROC, Порядок расчётов"),
    QStringLiteral("--NR_IDNUM"),
    QStringLiteral("NR_NAME, Наименование нерезидента"),
    QStringLiteral("NR_BANKNAME, Наименование банка нерезидента"),
    QStringLiteral("NR_ACCOUNT, Счет нерезидента"),
    QStringLiteral("--NR_BANKCODE"),
    QString(),
};

const QStringList kContrItemsNotNull = {
    QStringLiteral("CHAPTER,Гл"),    QStringLiteral("SECTION,Рд"),    QStringLiteral("SUBSECTION,ПРд"),
    QStringLiteral("DVIEW,Вид"),     QStringLiteral("PARAGRAPH,Пар"), QStringLiteral("PROGRAM,Пр"),
    QStringLiteral("SUBPROGRAM,ППр"), QStringLiteral("DCATEGORY,Кт"), QStringLiteral("ARTICLE,Ст"),
    QStringLiteral("SUBARTICLE,ПСт"), QStringLiteral("ITEM,Эл"),      QStringLiteral("TOTALSUM,Сумма"),
    QStringLiteral("FINID, Код бюджета"), QStringLiteral("UNK,УНК"),  QStringLiteral("FINYEAR, Год"),
};

const QStringList kContrPayNotNull = {
    QStringLiteral("TYPE_PAY_TEXT, Тип платежа"),
    QStringLiteral("DATE_PAY, Дата платежа"),
    QStringLiteral("SUM_PAY, Сумма"),
};

// The text with each ":NAME" of the values given as its literal, as the debug log shows it.
QStringList WithValues(QStringList sql, const std::vector<std::pair<QString, QVariant>>& values) {
  for (QString& line : sql)
    for (const auto& [name, value] : values) {
      QString literal;
      if (!value.isValid() || value.isNull()) literal = QStringLiteral("null");
      else if (value.typeId() == QMetaType::QString)
        literal = QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
      else literal = value.toString();
      line.replace(QRegularExpression(QLatin1Char(':') + name + QStringLiteral("\\b"),
                                      QRegularExpression::CaseInsensitiveOption),
                   literal);
    }
  return sql;
}

// The first "1=1" of the text replaced by the condition.
QStringList ReplaceCondition(QStringList sql, const QString& condition) {
  for (QString& line : sql) {
    const int at = line.indexOf(QStringLiteral("1=1"));
    if (at >= 0) {
      line.replace(at, 3, condition);
      break;
    }
  }
  return sql;
}

void Bind(data::Query& q, const std::vector<std::pair<QString, QVariant>>& values) {
  for (const auto& [name, value] : values) q.ParamByName(name).SetValue(value);
}

QVariant KeyValue(const QString& key) {
  bool ok = false;
  const qlonglong id = key.trimmed().toLongLong(&ok);
  return ok ? QVariant(id) : QVariant(key.trimmed());
}

}  // namespace

TDMContractsAddInfo::TDMContractsAddInfo(TDM& dm, QObject* parent)
    : QObject(parent),
      IBTransact(dm.IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
      LaySwitch(this),
      zAPI(this, dm.GetClock()),
      ShowDelay(dm.GetClock(), 300),
      ActShowNSI(QStringLiteral("НСИ")),
      ActShowProviders(QStringLiteral("Реестр поставщиков")),
      ActSqlSearch(QStringLiteral("Отбор")),
      ActSqlSearchDop(QStringLiteral("Отбор")),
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
  SetUpLists();
  SetUpItems();
  SetUpXml();
  DSContr.SetDataSet(&MtContr);
  DSContrItems.SetDataSet(&MtContrItems);
  DSPay.SetDataSet(&MtContrPay);
  DSContrView.SetDataSet(&MtContrView);
  DSContrViewDop.SetDataSet(&MtContrViewDop);
  DSSearch.SetDataSet(&MtSearch);
  DSpr_Providers.SetDataSet(&MtSpr_Providers);
  DSInvest.SetDataSet(&MtInvest);
  DSEpurpose.SetDataSet(&MtEPurpose);
  DStatpurp.SetDataSet(&MtStatPurp);
  // The window timer only looks at the one-shot; it runs while a step is pending.
  TimerShow.setObjectName(QStringLiteral("TimerShow"));
  TimerShow.setInterval(20);
  connect(&TimerShow, &QTimer::timeout, this, &TDMContractsAddInfo::TimerShowTimer);
  LaySwitch.setObjectName(QStringLiteral("LaySwitch"));
  ActShowNSI.setObjectName(QStringLiteral("ActShowNSI"));
  ActShowProviders.setObjectName(QStringLiteral("ActShowProviders"));
  ActShowReestrED.setObjectName(QStringLiteral("ActShowReestrED"));
  ActSqlSearch.setObjectName(QStringLiteral("ActSqlSearch"));
  ActSqlSearchDop.setObjectName(QStringLiteral("ActSqlSearchDop"));
  connect(&ActSqlSearch, &QAction::triggered, this, [this] { SearchContracts(); });
  connect(&ActSqlSearchDop, &QAction::triggered, this, [this] { SearchAgreements(); });
  connect(&ActShowNSI, &QAction::triggered, this,
          [] { TWindowOpeners::Instance().OpenOrTell(QStringLiteral("TfrmNSI")); });
  connect(&ActShowProviders, &QAction::triggered, this,
          [] { TWindowOpeners::Instance().OpenOrTell(QStringLiteral("TfrmProviders")); });
  ResetFormatSettings();
  DMContractsAddInfo = this;
  FormServices::Instance().IBList = &IBList;
  InitLists();
}

TDMContractsAddInfo::~TDMContractsAddInfo() {
  TimerShow.stop();
  hook_.reset();
  if (FormServices::Instance().IBList == &IBList) FormServices::Instance().IBList = nullptr;
  if (DMContractsAddInfo == this) DMContractsAddInfo = nullptr;
}

namespace {
QString EditorLayouts(const QStringList& lines) {
  QStringList out;
  bool editor = false;
  for (const QString& line : lines) {
    if (line.startsWith(u'[')) editor = line.startsWith(QLatin1String("[frmContractsAddInfoEdit_"));
    if (editor) out << line;
  }
  return out.join(u'\n');
}
}  // namespace

void TDMContractsAddInfo::SetUpLists() {
  ListCol.Add(QStringLiteral("contrview"), ViewSQL(false));
  ListCol.Add(QStringLiteral("ContrViewDop"), ViewSQL(true));
  ListCol.Add(QStringLiteral("ContrSQL"), kContrSQL);
  ListCol.Add(QStringLiteral("ContrItemsSQL"), kContrItemsSQL);
  ListCol.Add(QStringLiteral("ContrPaySQL"), kContrPaySQL);
  ListCol.Add(QStringLiteral("epurpose"),
              {QStringLiteral("select KODPUR, NAIMPUR, DATE_INPUT from EPURPOSE where ISRB = 1")});
  ListCol.Add(QStringLiteral("statpurp"), {QStringLiteral("select KODKNP, NAIMKNP, FNAIMKNP from STATPURP")});
  ListCol.Add(QStringLiteral("Invest"), kInvest);
  ListCol.Add(QStringLiteral("Contr_NotNull"), kContrNotNull);
  ListCol.Add(QStringLiteral("Contr_NonRes_NotNull"), kContrNonResNotNull);
  ListCol.Add(QStringLiteral("ContrItems_NotNull"), kContrItemsNotNull);
  ListCol.Add(QStringLiteral("ContrPay_NotNull"), kContrPayNotNull);
  ListCol.Add(QStringLiteral("TypePay"), {QStringLiteral("Авансовый"), QStringLiteral("Расчёт   ")});
  ListCol.Add(QStringLiteral("Log"));
  ListCol.Add(QStringLiteral("ListSqlReestr"));
  // The default layouts, as the text resources of the module hold them.
  for (const char* name : {"DefColumns", "DefColumns1", "DefColumns2", "DefForms"}) {
    QFile file(QStringLiteral(":/contracts/%1.ini").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) continue;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    ListCol.Add(QLatin1String(name), lines);
    // The editor's layouts are what the grid services read for its grids while the columns file
    // lacks them; the other sections stay what "load the default settings" writes out.
    if (qstrcmp(name, "DefColumns1") == 0) TDMMnuGrdEh::AddDefaultSections(EditorLayouts(lines));
  }
}

void TDMContractsAddInfo::SetUpItems() {
  auto add = [this](TSIBSqlItems& parent, const QString& name, data::Query& query, data::MemTable& table) {
    query.Name = QStringLiteral("qr") + name;
    query.Database = &dm_.IBDB;
    query.Transaction = &IBTransact;
    TSIBSQLItem* item = parent.Add();
    item->Name = name;
    item->DisplayName = name;
    item->IBDataSet = &query;
    item->SetMemTable(&table);
    item->OnItemError = [this](TSIBSQLItem& it, const QString& message) { ItemError(it, message); };
    return item;
  };
  TSIBSQLItem* contr = add(IBList.Items, QStringLiteral("Contr"), qrContr_, MtContr);
  contr->SQL = kContrSQL;
  contr->TableName = QStringLiteral("ORVANE_CONTR");
  contr->KeyName = QStringLiteral("ID");
  contr->GeneratorName = QStringLiteral("GEN_ORVANE_CONTR_ID");
  contr->GuidField = QStringLiteral("CONTR_GUID");
  contr->SaveOptions = TSaveOptions::tgFromDataSet;
  contr->DefValues = {QStringLiteral("CONTRACT_PRICECURRENCYCODE=933")};
  contr->FieldsSettings << QStringLiteral("CONTRACT_PRICE==Сумма=C=R==")
                        << QStringLiteral("PROVIDER_ACCOUNT=aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_=====")
                        << QStringLiteral("PROVIDER_BANKCODE=aaa aaa aaa aa;0;_=====")
                        << QStringLiteral("RESIDENT_TEXT======T") << QStringLiteral("TYPE_DAYS_TEXT======T");
  contr->OnItemBeforeOpen = [this](TSIBSQLItem& it) { ContrBeforeOpen(it); };
  contr->OnItemAfterOpen = [this](TSIBSQLItem&) {
    if (Listener) Listener->ContractOpened();
  };
  contr->OnItemAfterLoadDefValues = [this](TSIBSQLItem& it) { NewRowDefaults(it); };

  TSIBSQLItem* items = add(contr->Items, QStringLiteral("ContrItems"), qrContrItems_, MtContrItems);
  items->SQL = kContrItemsSQL;
  items->TableName = QStringLiteral("ORVANE_CONTRACTITEMS");
  items->KeyName = QStringLiteral("ID");
  items->GeneratorName = QStringLiteral("GEN_ORVANE_CONTRACTITEMS_ID");
  items->MasterId = QStringLiteral("MASTER_ID");
  items->DefValues = {QStringLiteral("CURRENCYCODE=933"), QStringLiteral("DCATEGORY=0"), QStringLiteral("TOTALSUM=0")};
  items->FieldsSettings << QStringLiteral("TOTALSUM==Сумма=C===");
  items->OnItemBeforeOpen = [this](TSIBSQLItem& it) { DetailBeforeOpen(it); };
  items->OnItemAfterOpen = [this](TSIBSQLItem&) {
    if (Listener) Listener->ContractItemsChanged();
  };
  items->OnItemAfterPost = [this](TSIBSQLItem&) {
    if (Listener) Listener->ContractItemsChanged();
  };
  items->OnItemAfterLoadDefValues = [this](TSIBSQLItem& it) { NewRowDefaults(it); };

  TSIBSQLItem* pay = add(contr->Items, QStringLiteral("ContrPay"), qrContrPay_, MtContrPay);
  pay->SQL = kContrPaySQL;
  pay->TableName = QStringLiteral("ORVANE_CONTRPAY");
  pay->KeyName = QStringLiteral("ID");
  pay->GeneratorName = QStringLiteral("GEN_ORVANE_CONTRPAY_ID");
  pay->MasterId = QStringLiteral("MASTER_ID");
  pay->FieldsSettings << QStringLiteral("TYPE_PAY_TEXT======T") << QStringLiteral("SUM_PAY==Сумма=C=R==")
                      << QStringLiteral("DATE_PAY====C==");
  pay->OnItemBeforeOpen = [this](TSIBSQLItem& it) { DetailBeforeOpen(it); };
  pay->OnItemAfterOpen = [this](TSIBSQLItem&) {
    if (!Listener) return;
    Listener->ContractPayOpened();
    if (TDBGridEh* grid = Listener->PayGrid()) HookPayDateColumns(grid);
  };

  TSIBSQLItem* view = add(IBList.Items, QStringLiteral("contrview"), qrContrView_, MtContrView);
  view->SQL = ViewSQL(false);
  view->KeyName = QStringLiteral("ID");
  view->FieldsSettings << QStringLiteral("CONTRACT_PRICE==Сумма====");
  view->OnItemBeforeOpen = [this](TSIBSQLItem& it) { ContrViewBeforeOpen(it); };
  view->OnItemAfterOpen = [this](TSIBSQLItem& it) {
    if (it.IsOpen(true)) LastContractId = MtContrView.FieldByName(QStringLiteral("ID")).AsString();
  };
  view->OnItemScroll = [this](TSIBSQLItem& it) { ListScroll(it); };

  TSIBSQLItem* dop = add(IBList.Items, QStringLiteral("ContrViewDop"), qrContrViewDop_, MtContrViewDop);
  dop->SQL = ViewSQL(true);
  dop->KeyName = QStringLiteral("ID");
  dop->FieldsSettings << QStringLiteral("CONTRACT_PRICE==Сумма====");
  dop->OnItemBeforeOpen = [this](TSIBSQLItem& it) { ContrViewDopBeforeOpen(it); };
  dop->OnItemAfterOpen = [this](TSIBSQLItem&) {
    if (Listener) Listener->AgreementsOpened();
  };
  dop->OnItemScroll = [this](TSIBSQLItem& it) { ListScroll(it); };

  TSIBSQLItem* search = add(IBList.Items, QStringLiteral("ContrSearch"), qrSearch_, MtSearch);
  search->SQL = kContrSearch;
  search->CharSeparator = QLatin1Char('$');
  search->FieldsSettings = {QStringLiteral("c.CONTRACT_PRICE>=$$Сумма$C$R$$"), QStringLiteral("c.CONTRACT_PRICE<=$$Сумма$C$R$$")};

  add(IBList.Items, QStringLiteral("Spr_Providers"), qrSpr_Providers_, MtSpr_Providers)->SQL = kSprProviders;
  add(IBList.Items, QStringLiteral("Years"), qrYears_, MtYears)->SQL = {
      QStringLiteral("select SETID, DYEAR, NAME from DATASET order by SETID")};
  add(IBList.Items, QStringLiteral("DocStates"), qrDocStates_, MtDocStates)->SQL = {
      QStringLiteral("select STATEDOCCODE, NAME from FSTATESDOC order by STATEDOCCODE")};
  add(IBList.Items, QStringLiteral("ptkodpur"), qrPtKodPur_, MtPtKodPur)->SQL = kPtKodPur;
  add(IBList.Items, QStringLiteral("epurpose"), qrEPurpose_, MtEPurpose)->OnItemBeforeOpen =
      [this](TSIBSQLItem& it) { ItemBeforeOpen(it); };
  add(IBList.Items, QStringLiteral("statpurp"), qrStatPurp_, MtStatPurp)->OnItemBeforeOpen =
      [this](TSIBSQLItem& it) { ItemBeforeOpen(it); };
  TSIBSQLItem* invest = add(IBList.Items, QStringLiteral("invest"), qrInvest_, MtInvest);
  invest->SQL = kInvest;
  invest->FieldsSettings << QStringLiteral("UNK==УНК====") << QStringLiteral("FINID==ФО====")
                         << QStringLiteral("OBJCODE==Код объекта====") << QStringLiteral("OBJNAME==Наименование====")
                         << QStringLiteral("OBJGUID==UID====") << QStringLiteral("ISETI==ETI====")
                         << QStringLiteral("SETID=====F=");
  invest->OnItemBeforeOpen = [this](TSIBSQLItem& it) { InvestBeforeOpen(it); };
}

void TDMContractsAddInfo::ItemError(TSIBSQLItem& item, const QString& message) {
  static const QStringList shown = {QStringLiteral("CONTR"), QStringLiteral("CONTRITEMS"), QStringLiteral("CONTRPAY"),
                                    QStringLiteral("CONTRVIEW")};
  // The look-ups' errors reach the caller of their open (the first open raises).
  if (shown.contains(item.DisplayName.toUpper())) MsgBox(message, QString(), mb::OKCANCEL | mb::ICONERROR);
}

void TDMContractsAddInfo::ItemBeforeOpen(TSIBSQLItem& item) {
  // The look-up selects live in the named lists, so that they are read afresh at every open.
  if (TStringsItem* list = ListCol.FindList(item.DisplayName)) {
    item.SQL = list->List;
    item.IBDataSet->SetSQL(item.SQL);
  }
}

void TDMContractsAddInfo::ContrBeforeOpen(TSIBSQLItem& item) {
  std::vector<std::pair<QString, QVariant>> values;
  QStringList sql;
  if (LastContractId.trimmed().isEmpty()) {
    sql = ReplaceCondition(item.SQL, QStringLiteral(" (ID IS NULL )"));
  } else {
    sql = ReplaceCondition(item.SQL, QStringLiteral(" (ID = :ID )"));
    values.emplace_back(QStringLiteral("ID"), KeyValue(LastContractId));
  }
  item.IBDataSet->SetSQL(sql);
  Bind(*item.IBDataSet, values);
  item.LoggedSQL = WithValues(sql, values);
}

QString TDMContractsAddInfo::CurrentContractKey() const {
  if (!MtContr.Active() || MtContr.IsEmpty()) return {};
  return MtContr.FieldByName(QStringLiteral("ID")).AsString();
}

void TDMContractsAddInfo::DetailBeforeOpen(TSIBSQLItem& item) {
  const QString key = CurrentContractKey();
  std::vector<std::pair<QString, QVariant>> values;
  QStringList sql;
  if (key.trimmed().isEmpty()) {
    sql = ReplaceCondition(item.SQL, QStringLiteral(" (MASTER_ID IS NULL )"));
  } else {
    sql = ReplaceCondition(item.SQL, QStringLiteral(" (MASTER_ID = :MASTER_ID )"));
    values.emplace_back(QStringLiteral("MASTER_ID"), KeyValue(key));
  }
  item.IBDataSet->SetSQL(sql);
  Bind(*item.IBDataSet, values);
  item.LoggedSQL = WithValues(sql, values);
}

void TDMContractsAddInfo::ContrViewBeforeOpen(TSIBSQLItem& item) {
  if (KeepViewSql && !lastViewSql_.isEmpty()) {
    item.IBDataSet->SetSQL(lastViewSql_);
    Bind(*item.IBDataSet, lastViewParams_);
    item.LoggedSQL = lastViewLogged_;
    return;
  }
  if (TStringsItem* list = ListCol.FindList(QStringLiteral("contrview"))) item.SQL = list->List;
  QStringList sql, logged;
  std::vector<std::pair<QString, QVariant>> values;
  if (!ContractCondition.IsEmpty()) {
    sql = ReplaceCondition(item.SQL, ContractCondition.Fragment);
    values = ContractCondition.Params;
    logged = ReplaceCondition(item.SQL, ContractCondition.Text);
  } else {
    sql = ReplaceCondition(item.SQL, QStringLiteral(" (c.SETID = :SETID) and (c.FINID = :FINID) and (c.OWNERID = :OWNERID)"));
    values = {{QStringLiteral("SETID"), dm_.SetId}, {QStringLiteral("FINID"), dm_.FinId},
              {QStringLiteral("OWNERID"), dm_.GetOwnerId()}};
    // The log keeps the owner's UNP as the condition names it.
    logged = WithValues(sql, {{QStringLiteral("SETID"), dm_.SetId}, {QStringLiteral("FINID"), dm_.FinId}});
    for (QString& line : logged) line.replace(QStringLiteral(":OWNERID"), dm_.OwnerUnp);
  }
  item.IBDataSet->SetSQL(sql);
  Bind(*item.IBDataSet, values);
  item.LoggedSQL = logged;
  lastViewSql_ = sql;
  lastViewLogged_ = logged;
  lastViewParams_ = values;
}

void TDMContractsAddInfo::KeepContractOfGuid(const QString& guid) {
  QStringList text = ViewSQL(false);
  if (TStringsItem* list = ListCol.FindList(QStringLiteral("contrview"))) text = list->List;
  const QString fragment = QStringLiteral(" c.CONTR_GUID = :PARENT_GUID");
  lastViewParams_ = {{QStringLiteral("PARENT_GUID"), guid}};
  lastViewSql_ = ReplaceCondition(text, fragment);
  lastViewLogged_ = ReplaceCondition(text, QStringLiteral(" c.CONTR_GUID = '") + guid + QLatin1Char('\''));
}

void TDMContractsAddInfo::ContrViewDopBeforeOpen(TSIBSQLItem& item) {
  if (TStringsItem* list = ListCol.FindList(QStringLiteral("ContrViewDop"))) item.SQL = list->List;
  QString fragment, text;
  std::vector<std::pair<QString, QVariant>> values;
  if (MtContrView.Active() && !MtContrView.IsEmpty()) {
    const QString guid = MtContrView.FieldByName(QStringLiteral("CONTR_GUID")).AsString();
    if (!guid.isEmpty()) {
      fragment = QStringLiteral(" (C.PARENTCONTRGUID = :CUR_CONTR_GUID)");
      values.emplace_back(QStringLiteral("CUR_CONTR_GUID"), guid);
      text = WithValues({fragment}, values).first();
    }
  }
  if (!AgreementCondition.IsEmpty()) {
    fragment += (fragment.isEmpty() ? QString() : QStringLiteral(" and ")) + AgreementCondition.Fragment;
    text += (text.isEmpty() ? QString() : QStringLiteral(" and ")) + AgreementCondition.Text;
    values.insert(values.end(), AgreementCondition.Params.begin(), AgreementCondition.Params.end());
  }
  const QStringList sql = fragment.isEmpty() ? item.SQL : ReplaceCondition(item.SQL, fragment);
  item.IBDataSet->SetSQL(sql);
  Bind(*item.IBDataSet, values);
  item.LoggedSQL = text.isEmpty() ? sql : ReplaceCondition(item.SQL, text);
}

void TDMContractsAddInfo::InvestBeforeOpen(TSIBSQLItem& item) {
  if (TStringsItem* list = ListCol.FindList(QStringLiteral("Invest"))) item.SQL = list->List;
  // The organisation code is a parameter only where the statement uses it, not in comments.
  QStringList sql = item.SQL;
  bool used = false;
  for (QString& line : sql) {
    const int comment = line.indexOf(QStringLiteral("--"));
    QString code = comment >= 0 ? line.left(comment) : line;
    if (code.contains(QStringLiteral("*CURRUNK"))) {
      code.replace(QStringLiteral("*CURRUNK"), QStringLiteral(":CURRUNK"));
      used = true;
      line = code + (comment >= 0 ? line.mid(comment) : QString());
    }
  }
  std::vector<std::pair<QString, QVariant>> values;
  if (used) values.emplace_back(QStringLiteral("CURRUNK"), dm_.Organization);
  item.IBDataSet->SetSQL(sql);
  Bind(*item.IBDataSet, values);
  item.LoggedSQL = WithValues(sql, values);
}

void TDMContractsAddInfo::NewRowDefaults(TSIBSQLItem& item) {
  data::MemTable* t = item.MemTable();
  auto set = [t](const char* name, const QVariant& value) {
    if (data::Field* f = t->FindField(QLatin1String(name))) f->SetValue(value);
  };
  if (&item == ItemContr) {
    set("STATECODE", int(csNew));
    set("USER_NAME", dm_.CurrentUserName());
    set("OWNERID", dm_.GetOwnerId());
    set("ORVANE_LOADDATE", dm_.GetClock().now());
  }
  set("UNK", dm_.Organization);
  set("FINID", dm_.FinId);
  set("OSTRELID", dm_.TreasuryCode);
  set("SETID", dm_.SetId);
  set("CURRENCYCODE", 933);
  set("CONTRACT_PRICECURRENCYCODE", 933);
  if (&item == ItemContrItems) set("FINYEAR", YearOfSet(dm_.SetId));
}

void TDMContractsAddInfo::InitLists() {
  ItemContr = IBList.ItemByName(QStringLiteral("Contr"));
  ItemContrItems = IBList.ItemByName(QStringLiteral("ContrItems"));
  ItemContrPay = IBList.ItemByName(QStringLiteral("ContrPay"));
  ItemContrView = IBList.ItemByName(QStringLiteral("contrview"));
  ItemContrViewDop = IBList.ItemByName(QStringLiteral("ContrViewDop"));
  ItemContrSearch = IBList.ItemByName(QStringLiteral("ContrSearch"));
  ItemYears = IBList.ItemByName(QStringLiteral("Years"));
  ItemSprProviders = IBList.ItemByName(QStringLiteral("Spr_Providers"));
  ItemDocStates = IBList.ItemByName(QStringLiteral("DocStates"));
  ItemPtKodPur = IBList.ItemByName(QStringLiteral("ptkodpur"));
  ItemEPurpose = IBList.ItemByName(QStringLiteral("epurpose"));
  ItemStatPurp = IBList.ItemByName(QStringLiteral("statpurp"));
  ItemInvest = IBList.ItemByName(QStringLiteral("invest"));
  for (TSIBSQLItem* item : {ItemContr, ItemContrItems, ItemContrPay, ItemContrView, ItemContrViewDop, ItemSprProviders,
                            ItemStatPurp, ItemEPurpose, ItemInvest, ItemContrSearch, ItemYears})
    item->Close(true);
  LogList = ListCol.FindList(QStringLiteral("Log"));
  PaymentProcListFile = ProgramFolder() + QStringLiteral("list.txt");
  // The program has no extension, so ".srch" is added to its name.
  ContractSearchFile = QDir(ProgramFolder()).filePath(QStringLiteral("orvane.srch"));
  if (!dm_.IBDB.connected()) return;
  try {
    ItemYears->Open();
    ItemDocStates->Reopen();
    ItemContrSearch->Reopen();
    ItemContrSearch->Append();
    if (MtSearch.Editing()) MtSearch.Post();
  } catch (const db::Error& e) {
    LogError(e.text());
  }
  try {
    ItemPtKodPur->Open();
  } catch (const db::Error& e) {
    LogError(ItemPtKodPur->DisplayName + QStringLiteral(": ") + e.text());
  }
}

// ---- the current record

void TDMContractsAddInfo::ListScroll(TSIBSQLItem& item) {
  if (&item != DrivingItem || !item.IsOpen(true)) return;
  LastContractId = item.MemTable()->FieldByName(QStringLiteral("ID")).AsString();
  if (!SyncAgreements) return;
  TimerMode = &item == ItemContrView ? 1 : 2;
  ShowDelay.Restart();
  if (!TimerShow.isActive()) TimerShow.start();
}

void TDMContractsAddInfo::TimerShowTimer() {
  if (!ShowDelay.Pending()) {
    TimerShow.stop();
    return;
  }
  if (!ShowDelay.Expired()) return;
  TimerShow.stop();
  RunShowStep();
}

void TDMContractsAddInfo::SyncCurrentRecord() {
  // The wait runs the pending step at once; no event loop turns meanwhile.
  if (!ShowDelay.Pending()) return;
  ShowDelay.Stop();
  TimerShow.stop();
  RunShowStep();
}

void TDMContractsAddInfo::RunShowStep() {
  if (TimerMode == 1) {
    if (ItemContrView->IsOpen(true)) {
      ItemContr->Reopen();
      if (SyncAgreements) ItemContrViewDop->Reopen();
    } else {
      ItemContrViewDop->Close(false);
      ItemContr->Close(false);
    }
  } else if (TimerMode == 2) {
    if (ItemContrViewDop->IsOpen(true)) ItemContr->Reopen();
    else ItemContr->Close(false);
  }
}

void TDMContractsAddInfo::RefreshContracts() {
  ItemContrView->Reopen();
  ItemContr->Reopen();
  TimerMode = 1;
  SyncAgreements = true;
  ShowDelay.Restart();
  SyncCurrentRecord();
  ResetFormatSettings();
}

int TDMContractsAddInfo::OpenContractList() {
  if (!ListCol.FindList(QStringLiteral("contrview"))) return -1;
  const QString key = CurrentContractKey();
  RefreshContracts();
  if (!key.isEmpty() && ItemContrView->IsOpen(true)) {
    // The record follows the list row it stands on again.
    if (MtContrView.Locate(QStringLiteral("ID"), KeyValue(key)) && key != CurrentContractKey()) {
      LastContractId = key;
      ItemContr->Reopen();
    }
  }
  return 0;
}

void TDMContractsAddInfo::RememberCurrentContract() {
  if (ItemContr->IsOpen(true)) LastContractId = CurrentContractKey();
}

void TDMContractsAddInfo::RememberLoadedContract() {
  if (MtContr.Active() && !MtContr.IsEmpty()) LastContractId = CurrentContractKey();
}

void TDMContractsAddInfo::NewContract() {
  LastContractId.clear();
  ItemContr->Reopen();
  ItemContr->Append();
  MtContr.Edit();
}

void TDMContractsAddInfo::NormalizeTermFields() {
  if (!MtContr.Active() || MtContr.IsEmpty()) return;
  if (!MtContr.Editing()) MtContr.Edit();
  data::Field& term = MtContr.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERM"));
  data::Field& days = MtContr.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERMDAYS"));
  const bool termEmpty = term.AsString().trimmed().isEmpty();
  const bool daysEmpty = days.AsString().trimmed().isEmpty();
  if (!termEmpty && daysEmpty) MtContr.FieldByName(QStringLiteral("TYPE_DAYS")).SetAsInteger(-1);
  if (daysEmpty) days.Clear();
  if (termEmpty) term.Clear();
  MtContr.Post();
}

int TDMContractsAddInfo::YearOfSet(int setId) {
  if (!ItemYears->IsOpen(false) && dm_.IBDB.connected()) ItemYears->Open();
  if (!MtYears.Active()) return -1;
  const QVariant year = MtYears.Lookup(QStringLiteral("SETID"), {setId}, QStringLiteral("DYEAR"));
  return year.isValid() && !year.isNull() ? year.toInt() : -1;
}

bool TDMContractsAddInfo::NextYearExists() {
  struct Closer {
    data::Query& q;
    ~Closer() { q.Close(); }
  } closer{dm_.ibqDataSet};
  dm_.ibqDataSet.Close();
  dm_.ibqDataSet.Open();
  if (dm_.ibqDataSet.IsEmpty()) return false;
  dm_.ibqDataSet.First();  // the newest set comes first
  return dm_.ibqDataSet.FieldByName(QStringLiteral("ID")).AsInteger() != dm_.SetId;
}

void TDMContractsAddInfo::FillComboItems(TSIBSQLItem* item, QComboBox* combo, bool reopen, bool addBlank) {
  if (!item || !combo) return;
  if (reopen) item->Reopen();
  combo->clear();
  if (!item->IsOpen(true)) return;
  const QString field = combo->property("DataField").toString();
  data::MemTable* t = item->MemTable();
  if (addBlank) combo->addItem(QString());
  data::Field* f = t->FindField(field);
  if (!f) return;
  const data::Bookmark here = t->GetBookmark();
  t->DisableControls();
  for (t->First(); !t->Eof(); t->Next()) combo->addItem(f->AsString());
  if (t->BookmarkValid(here)) t->GotoBookmark(here);
  t->EnableControls();
}

// ---- grid routines

TColumnEh* TDMContractsAddInfo::FindGridColumn(TDBGridEh* grid, const QString& fieldName) {
  if (!grid) return nullptr;
  const QString wanted = fieldName.trimmed().toUpper();
  for (const auto& c : grid->Columns)
    if (c->FieldName().trimmed().toUpper() == wanted) return c.get();
  return nullptr;
}

void TDMContractsAddInfo::ResetGridColumns(TDBGridEh* grid) {
  if (grid) grid->Columns.RebuildColumns();
}

void TDMContractsAddInfo::ShowGridFindDialog(TDBGridEh* grid) { TDBGridEhList::FindIn(grid); }

void TDMContractsAddInfo::ShowGridFilterRow(TDBGridEh* grid, bool visible) { TDBGridEhList::ShowFilterRowOf(grid, visible); }

void TDMContractsAddInfo::SetPanelColor(QWidget* panel, const QColor& color) {
  if (!panel) return;
  auto paint = [&color](QWidget* w, QPalette::ColorRole role) {
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
  };
  paint(panel, QPalette::Window);
  for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (qobject_cast<TDBEdit*>(child) || qobject_cast<TDBMemo*>(child) || qobject_cast<DateEditBase*>(child))
      paint(child, QPalette::Base);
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

bool TDMContractsAddInfo::TryParseDate(const QString& text, QDate& date) {
  if (text.size() != 10) return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!text[i].isDigit() || text[i].unicode() > '9') return false;
  if (text[2] != QLatin1Char('.') || text[5] != QLatin1Char('.')) return false;
  const int day = text.left(2).toInt();
  const int month = text.mid(3, 2).toInt();
  const int year = text.mid(6).toInt();
  if (month < 1 || month > 12 || day < 1) return false;
  static const int kLast[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kLast[month - 1]) return false;
  const QDate d(year, month, day);
  if (!d.isValid()) return false;
  date = d;
  return true;
}

bool TDMContractsAddInfo::ValidatePayDateCell(QWidget* cellEditor, const QString& text) {
  QDate date;
  if (text.trimmed().isEmpty() || TryParseDate(text, date)) return true;
  ShowDateError(cellEditor, text);
  return false;
}

void TDMContractsAddInfo::ShowDateError(QWidget* control, const QString& text) {
  zAPI.Hide();
  zAPI.AutoCloseMode = TAutoCloseMode::acTimeOut;
  zAPI.TimeOut = 3000;
  zAPI.BalloonIcon = TBalloonIconType::bError;
  zAPI.SetTitle(QStringLiteral("Ошибка"));
  zAPI.SetPrompt({QStringLiteral("Неверно указана дата: ") + text});
  if (control) zAPI.ShowAt(control);
}

void TDMContractsAddInfo::HookPayDateColumns(TDBGridEh* grid) {
  if (!grid) return;
  for (const auto& c : grid->Columns) {
    const data::Field* f = c->Field();
    if (!f || (f->DataType() != data::FieldType::Date && f->DataType() != data::FieldType::DateTime &&
               f->DataType() != data::FieldType::TimeStamp))
      continue;
    c->OnUpdateData = [this, grid](TColumnEh&, QString& text, QVariant&, bool&, bool& handled) {
      QWidget* editor = QApplication::focusWidget();
      if (!editor || !grid->isAncestorOf(editor)) editor = grid;
      if (!ValidatePayDateCell(editor, text)) handled = true;
    };
  }
}

void TDMContractsAddInfo::LogToMain(int kind, const QString& text) {
  if (!MainLog) return;
  switch (kind) {
    case 1: MainLog->AddNotice(text); break;
    case 2: MainLog->AddError(text); break;
    default: MainLog->AddLine(text, 0, true, 0); break;
  }
}
