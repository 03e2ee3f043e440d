// The data list of the main data module: the shared beneficiary, payment-type and
// organisation lists, the received messages as the mail listener stores them, and the
// workstation register.
#include "core/dm.h"

#include "data/field.h"
#include "db/transaction.h"

namespace {

// Sources of the beneficiary list, each tagged in FB.
const QStringList kVBenef = {
    QStringLiteral("select trim(P.UNNCODE) as Unn, trim(PA.BANKCODEPROVIDER) as BANKCODE, "
                   "trim(PA.ACCOUNTPROVIDER) as ACCOUNT, trim(P.NAME) as name, cast(null as varchar(12)) as UNPB, "
                   "cast(null as varchar(255)) as NameB, 'PR_B' as FB, "
                   "case when P.STATE = 2 then 'Да' else 'Нет' end as IsCheckTK "
                   "from PROVIDERSACCOUNT PA join PROVIDERS P on P.PROVIDERCODE = PA.PROVIDERCODE "
                   "where PA.ACCOUNTSTATE = 0 "
                   "and not exists (select 1 from BOOKAGENCY B where B.ACCOUNT = PA.ACCOUNTPROVIDER) "
                   "and not exists (select 1 from BOOKACCOUNTUNPVB B where B.ACCOUNT = PA.ACCOUNTPROVIDER) "
                   "and not exists (select 1 from BOOKUNPFOTK B where B.ACCOUNT = PA.ACCOUNTPROVIDER)"),
    QStringLiteral("union all select UNN, BANKCODE, ACCOUNT, NAME, UNPB, NAMEB, 'RB_FB', 'Да' from BOOKAGENCY "
                   "where coalesce(ACCOUNT, '') <> '' and (TODATE is null or TODATE > current_date)"),
    QStringLiteral("union all select UNN, BANKCODE, ACCOUNT, NAME, UNPB, NAMEB, 'VB1_FB', 'Да' from BOOKACCOUNTUNPVB "
                   "where coalesce(ACCOUNT, '') <> '' and (TODATE is null or TODATE > current_date)"),
    QStringLiteral("union all select UNN, BANKCODE, ACCOUNT, NAME, UNPB, NAMEB, 'MB_FB', 'Да' from BOOKUNPFOTK "
                   "where coalesce(ACCOUNT, '') <> '' and (TODATE is null or TODATE > current_date)"),
    QStringLiteral("union all select UNPB, BANKCODE, ACCOUNT, NAMEB, UNPB, NAMEB, 'RB_B', 'Да' from BOOKAGENCY "
                   "where coalesce(ACCOUNT, '') <> '' and (TODATE is null or TODATE > current_date)"),
    QStringLiteral("union all select UNPB, BANKCODE, ACCOUNT, NAMEB, UNPB, NAMEB, 'VB1_B', 'Да' from BOOKACCOUNTUNPVB "
                   "where coalesce(ACCOUNT, '') <> '' and (TODATE is null or TODATE > current_date)"),
    QStringLiteral("union all select UNPB, BANKCODE, ACCOUNT, NAMEB, UNPB, NAMEB, 'MB_B', 'Да' from BOOKUNPFOTK "
                   "where coalesce(ACCOUNT, '') <> '' and (TODATE is null or TODATE > current_date)"),
    QStringLiteral("union all select UNP, BANKCODE, '', NAME, UNP, NAME, 'FL_B', 'Да' from BANKS "
                   "where coalesce(UNP, '') <> '' and (FINISHDATE is null or FINISHDATE >= current_date)"),
    QStringLiteral("union all select BOUNP, '', '', BONAME, BOUNP, BONAME, 'EQ_ACC', 'Да' from BO_VBS"),
    QStringLiteral("union all select UNPB, BANKCODE, ACCOUNT, NAME, UNPB, NAMEB, 'GUFSZN', 'Да' from BOOKAGENCY "
                   "where AGNTYPE = 4 and (TODATE is null or TODATE > current_date)"),
    QStringLiteral("union all select UNN, BANKCODE, ACCOUNT, NAME, UNPB, NAMEB, 'FSZN  ', 'Да' from BOOKAGENCY "
                   "where AGNTYPE = 4 and (TODATE is null or TODATE > current_date)"),
};

void Bind(data::Query& q, const QString& name, db::Database* d, db::Transaction* t) {
  q.Name = name;
  q.Database = d;
  q.Transaction = t;
}

}  // namespace

void TDM::SetUpDataLists() {
  DmSqlList.Name = QStringLiteral("DmSqlList");
  DmSqlList.IBTransaction = &IBTransactSQL;
  DmSqlList.DateFormat = QStringLiteral("DD.MM.YYYY");
  DmSqlList.TimeFormat = QStringLiteral("HH:MI:SS");
  DmQrTemp.Database = &IBDB;
  DmQrTemp.Transaction = &IBTransactSQL;
  DmSqlList.IBQueryTemp = &DmQrTemp;
  Bind(DmDsIBTemp, QStringLiteral("DmDsIBTemp"), &IBDB, &IBTransactSQL);
  Bind(qrWorkSt_, QStringLiteral("qrWorkSt"), &IBDB, &IBTransactSQL);
  Bind(qrMessRMail_, QStringLiteral("qrMessRMail"), &IBDB, &IBTransactSQL);
  Bind(qrMessRData_, QStringLiteral("qrMessRData"), &IBDB, &IBTransactSQL);
  Bind(qrMessUsersRead_, QStringLiteral("qrMessUsersRead"), &IBDB, &IBTransactSQL);

  DmListCol.Add(QStringLiteral("vbenef"), kVBenef);
  DmListCol.Add(QStringLiteral("bookpaytype"), {QStringLiteral("Select * from bookpaytype")});
  DmListCol.Add(QStringLiteral("organizations"),
                {QStringLiteral("select FinId, Organization, Name, UNN, TreasuryCode from BO")});
  // The message statements take their values as parameters.
  DmListCol.Add(QStringLiteral("MESS_RMAIL"), {QStringLiteral("select * from MESS_RMAIL"), QStringLiteral("where"),
                                              QStringLiteral("1=1 and GUID = :GUID")});
  DmListCol.Add(QStringLiteral("MESS_RDATA"),
                {QStringLiteral("select * from MESS_RDATA"), QStringLiteral("where"), QStringLiteral("1=1")});
  DmListCol.Add(QStringLiteral("MESS_USERS_READ"),
                {QStringLiteral("select * from MESS_USERS_READ"), QStringLiteral("where"), QStringLiteral("1=1")});

  auto item = [&](TSIBSqlItems& parent, const QString& name, data::Query* q, data::MemTable* table) {
    TSIBSQLItem* it = parent.Add();
    it->DisplayName = name;
    it->Name = name;
    it->IBDataSet = q;
    it->SetMemTable(table);
    return it;
  };
  auto queryBeforeOpen = [this](TSIBSQLItem& it) { ItemQueryBeforeOpen(it); };
  VBenefItem = item(DmSqlList.Items, QStringLiteral("vbenef"), &DmDsIBTemp, &MtVBenef);
  VBenefItem->OpenOptions = ooFromDataSet | ooUseSelfFields;
  VBenefItem->FieldsSettings << QStringLiteral("ACCOUNT=aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_")
                             << QStringLiteral("BANKCODE=aaa aaa aaa aa;0;_");
  BookPayTypeItem = item(DmSqlList.Items, QStringLiteral("bookpaytype"), &DmDsIBTemp, &MtBookPayType);
  OrganizationsItem = item(DmSqlList.Items, QStringLiteral("organizations"), &DmDsIBTemp, &MtOrganizations);
  for (TSIBSQLItem* it : {VBenefItem, BookPayTypeItem, OrganizationsItem}) {
    it->SaveOptions = TSaveOptions::tgAll;
    it->OnItemBeforeOpen = queryBeforeOpen;
  }

  auto logItemError = [this](TSIBSQLItem&, const QString& text) { LogError(text); };
  ItemMessRMail = item(DmSqlList.Items, QStringLiteral("MESS_RMAIL"), &qrMessRMail_, &MtMess_RMail);
  ItemMessRMail->TableName = QStringLiteral("MESS_RMAIL");
  ItemMessRMail->KeyName = QStringLiteral("ID");
  ItemMessRMail->GeneratorName = QStringLiteral("GEN_MESS_RMAIL_ID");
  ItemMessRMail->SaveOptions = TSaveOptions::tgFromDataSet;
  ItemMessRMail->OpenOptions = ooFromDataSet | ooChild;
  ItemMessRMail->OnItemBeforeOpen = [this](TSIBSQLItem& it) { MessRMailBeforeOpen(it); };
  ItemMessRMail->OnItemError = logItemError;
  ItemMessRdata = item(ItemMessRMail->Items, QStringLiteral("MESS_RDATA"), &qrMessRData_, &MtMess_RData);
  ItemMessRdata->TableName = QStringLiteral("MESS_RDATA");
  ItemMessRdata->GeneratorName = QStringLiteral("GEN_MESS_RDATA_ID");
  ItemMessUsersRead = item(ItemMessRMail->Items, QStringLiteral("MESS_USERS_READ"), &qrMessUsersRead_, &MtMess_Users_Read);
  ItemMessUsersRead->TableName = QStringLiteral("MESS_USERS_READ");
  ItemMessUsersRead->GeneratorName = QStringLiteral("GEN_MESS_USERS_READ_ID");
  for (TSIBSQLItem* it : {ItemMessRdata, ItemMessUsersRead}) {
    it->KeyName = QStringLiteral("ID");
    it->MasterId = QStringLiteral("MESS_RMAIL_ID");
    it->SaveOptions = TSaveOptions::tgAll;
    it->OnItemBeforeOpen = [this](TSIBSQLItem& i) { MessChildBeforeOpen(i); };
    it->OnItemError = logItemError;
  }

  WorkStItem = item(DmSqlList.Items, QStringLiteral("WorkSt"), &qrWorkSt_, &MtWorkSt);
  WorkStItem->TableName = QStringLiteral("WORKSTATIONS");
  WorkStItem->KeyName = QStringLiteral("ID");
  WorkStItem->GeneratorName = QStringLiteral("GEN_WORKSTATIONS_ID");
  WorkStItem->SaveOptions = TSaveOptions::tgAll;
  WorkStItem->OnItemBeforeOpen = [this](TSIBSQLItem& it) { WorkStBeforeOpen(it); };
  WorkStItem->OnItemError = logItemError;
}

void TDM::ItemQueryBeforeOpen(TSIBSQLItem& item) {
  if (TStringsItem* list = DmListCol.FindList(item.DisplayName)) {
    item.SQL = list->List;
    item.IBDataSet->SetSQL(item.SQL);
  }
}

void TDM::MessRMailBeforeOpen(TSIBSQLItem& item) {
  TStringsItem* list = DmListCol.FindList(item.DisplayName);
  if (!list) return;
  item.SQL = list->List;
  item.IBDataSet->SetSQL(item.SQL);
  item.IBDataSet->ParamByName(QStringLiteral("GUID")).SetAsString(RMessGuid);
}

void TDM::MessChildBeforeOpen(TSIBSQLItem& item) {
  TStringsItem* list = DmListCol.FindList(item.DisplayName);
  if (!list) return;
  const bool masterHasRow = MtMess_RMail.Active() && !MtMess_RMail.IsEmpty();
  QStringList sql = list->List;
  const QString condition = item.MasterId + QStringLiteral(" = :") + item.MasterId;
  for (QString& line : sql) line.replace(QStringLiteral("1=1"), condition);
  if (!masterHasRow) item.Close(false);
  item.SQL = sql;
  item.IBDataSet->SetSQL(sql);
  item.IBDataSet->ParamByName(item.MasterId)
      .SetAsInteger(masterHasRow ? MtMess_RMail.FieldByName(ItemMessRMail->KeyName).AsLargeInt() : -1);
}

void TDM::WorkStBeforeOpen(TSIBSQLItem& item) {
  item.SQL = {QStringLiteral("Select ID, TASK, FINID, APPVERS, FBVERS, DBGUID, COMPUTER_NAME, WINVER, CAPTION, UNN, "
                             "DATE_UPDAPP, LASTDATEON from WORKSTATIONS where ") +
              Workstations::IdentityCondition()};
  data::Query& q = *item.IBDataSet;
  q.SetSQL(item.SQL);
  const WorkstationIdentity& id = pendingWorkstation_;
  q.ParamByName(QStringLiteral("FINID")).SetAsInteger(id.FinId);
  q.ParamByName(QStringLiteral("APPVERS")).SetAsString(id.AppVers);
  q.ParamByName(QStringLiteral("FBVERS")).SetAsString(id.FbVers);
  q.ParamByName(QStringLiteral("DBGUID")).SetAsString(id.DbGuid);
  q.ParamByName(QStringLiteral("COMPUTER_NAME")).SetAsString(id.ComputerName);
  q.ParamByName(QStringLiteral("WINVER")).SetAsString(id.WinVer);
  q.ParamByName(QStringLiteral("CAPTION")).SetAsString(id.Caption);
  q.ParamByName(QStringLiteral("UNN")).SetAsString(id.Unn);
}

void TDM::RegisterWorkstation() {
  if (!UseWorkSt()) return;
  pendingWorkstation_ = Workstations::StoredForm(CurrentWorkstation());
  WorkStItem->Requery();
  if (!MtWorkSt.Active()) return;
  const QDateTime now = clock_->now();
  if (MtWorkSt.IsEmpty()) {
    const WorkstationIdentity& id = pendingWorkstation_;
    // The list posts a new row at once with its letter and a temporary key.
    MtWorkSt.Append();
    MtWorkSt.Edit();
    MtWorkSt.FieldByName(QStringLiteral("TASK")).SetAsInteger(24000);
    MtWorkSt.FieldByName(QStringLiteral("FINID")).SetAsInteger(id.FinId);
    MtWorkSt.FieldByName(QStringLiteral("APPVERS")).SetAsString(id.AppVers);
    MtWorkSt.FieldByName(QStringLiteral("FBVERS")).SetAsString(id.FbVers);
    MtWorkSt.FieldByName(QStringLiteral("DBGUID")).SetAsString(id.DbGuid);
    MtWorkSt.FieldByName(QStringLiteral("COMPUTER_NAME")).SetAsString(id.ComputerName);
    MtWorkSt.FieldByName(QStringLiteral("WINVER")).SetAsString(id.WinVer);
    MtWorkSt.FieldByName(QStringLiteral("CAPTION")).SetAsString(id.Caption);
    MtWorkSt.FieldByName(QStringLiteral("UNN")).SetAsString(id.Unn);
    MtWorkSt.FieldByName(QStringLiteral("DATE_UPDAPP")).SetAsDateTime(now);
    MtWorkSt.FieldByName(QStringLiteral("LASTDATEON")).SetAsDateTime(now);
    MtWorkSt.Post();
  } else {
    MtWorkSt.Edit();
    MtWorkSt.FieldByName(QStringLiteral("LASTDATEON")).SetAsDateTime(now);
    MtWorkSt.Post();
  }
  WorkStItem->SaveRecord();
  CommitIfActive(IBTransactSQL);
}
