// The shared queries of the main data module that the windows of every subsystem open.
#include "core/dm.h"

#include "core/security.h"

namespace {

const QString kUnpListTail = QStringLiteral(
    " left join (select first 1 OWNERID from USERS where USERNAME = upper(:UserName)) U"
    "  on U.OWNERID = cast(O.UNN as integer) "
    "where /*Filter*/ 1=1 and ((U.OWNERID is not null and :DefUnp = 1) or (:DefUnp = 0)) "
    "order by U.OWNERID desc, O.UNN");

}  // namespace

QList<data::Query*> TDM::SharedQueries() {
  return {&ibqDataSet,      &ibqUser,          &ibqUnpList,          &ibqUnpList2,    &ibqBudget,
          &ibqFinIdToBudget, &ibqOptions2,     &ibqBudgetLevel,      &ibqMailOptions, &ibqCurrency,
          &ibqOrganization, &ibqVbsGrp,        &qrMailPath,         &ibqBanks,       &ibqFindBank,
          &ibqSubstituteChapter, &ibqFStatesDoc, &ibqFStatesDoc2,    &ibqErrMessages, &ibqViewDocument,
          &ibqSource,       &ibqProviders,     &ibqTreasury,         &ibqUNKBux,      &ibqSetIdUnion,
          &QrBookFS,        &QrProvAgn};
}

void TDM::SetUpQueries() {
  const struct { data::Query* q; const char* name; QString sql; } queries[] = {
      {&ibqDataSet, "ibqDataSet",
       QStringLiteral("select SETID as ID, DYEAR, DYEAR || ' год' as NAME, NAME as NAME2, BUDGET from DATASET "
                      "where BUDGET = :Budget order by SETID desc")},
      {&ibqUser, "ibqUser", QStringLiteral("select * from USERS where USERNAME = :USERNAME")},
      {&ibqUnpList, "ibqUnpList",
       QStringLiteral("select O.UNN, O.NAME, U.OWNERID from (select MO.UNN, max(coalesce(BO.NAME, MO.NAME)) as NAME "
                      "from MAINOPTIONS MO left join BO on BO.UNN = MO.UNN and BO.BUDGET = MO.BUDGET and "
                      "BO.ORGANIZATION = MO.ORGANIZATION group by MO.UNN) O") + kUnpListTail},
      {&ibqUnpList2, "ibqUnpList2",
       QStringLiteral("select O.UNN, O.NAME, U.OWNERID from (select BO.UNN, max(coalesce(BO.NAME, MO.NAME)) as NAME "
                      "from BO left join MAINOPTIONS MO on MO.UNN = BO.UNN and MO.BUDGET = BO.BUDGET and "
                      "MO.ORGANIZATION = BO.ORGANIZATION group by BO.UNN) O") + kUnpListTail},
      {&ibqBudget, "ibqBudget",
       QStringLiteral("select distinct FB.BUDGET as ID, FB.BUDGET || ' - ' || BL.NAME as NAME from FINIDTOBUDGET FB "
                      "join MAINOPTIONS MO on MO.UNN = FB.OWNERID and MO.BUDGET = FB.BUDGET and "
                      "MO.TREASURYCODE = FB.TREASURYCODE join BUDGETLEVEL BL on BL.BUDGET = FB.BUDGET "
                      "where FB.OWNERID = :OwnerId order by 2")},
      {&ibqFinIdToBudget, "ibqFinIdToBudget",
       QStringLiteral("select FinId as Id, FinId as Name, FinId from FinidToBudget where OwnerId = :OwnerId and "
                      "(Budget = :Budget or :Budget = -1) group by FinId")},
      {&ibqOptions2, "ibqOptions2",
       QStringLiteral("select UNN, FINID, BUDGET, TREASURYCODE, TREASURYUNN, ORGANIZATION from V_MAINOPTIONS "
                      "where UNN = :UNN order by BUDGET")},
      {&ibqBudgetLevel, "ibqBudgetLevel",
       QStringLiteral("select BUDGET as ID, BUDGET || ' - ' || NAME as NAME, CHR2, CHR from BUDGETLEVEL order by BUDGET")},
      {&ibqMailOptions, "ibqMailOptions",
       QStringLiteral("select list(BUDGET || '=' || CHR2, ',') as OUTCHRLIST, list(CHR || '=' || BUDGET, ',') as "
                      "INCHRLIST from BUDGETLEVEL")},
      {&ibqCurrency, "ibqCurrency",
       QStringLiteral("select CURRENCYCODE as ID, cast(CURRENCYCODE as varchar(3)) as NAME, CURRENCYCODE, CONNECTIONID, "
                      "ISACTIVE from V_CURRENCY order by ISACTIVE desc")},
      {&ibqOrganization, "ibqOrganization",
       QStringLiteral("select FinId, Organization, Name, UNN, TreasuryCode from BO where FinId = :FinID")},
      {&ibqVbsGrp, "ibqVbsGrp",
       QStringLiteral("select distinct VBSGRP from VBSGROUP where SETID = :SETID and ORGANIZATION = :ORGANIZATION "
                      "order by 1")},
      {&qrMailPath, "qrMailPath",
       QStringLiteral("select D.DOMENNAME, M.DOMENCODE, M.MAILIN, M.MAILOUT, M.MAILARCH, M.MAILERR from MAILPATH M "
                      "join DOMENTYPE D on D.DOMENCODE = M.DOMENCODE where /*Filter*/ 1=1 order by M.DOMENCODE")},
      {&ibqBanks, "ibqBanks",
       QStringLiteral("select BankCode, Name, ShortBankCode, FinishDate from V_BANKS order by ShortBankCode, "
                      "BankCode desc")},
      {&ibqFindBank, "ibqFindBank",
       QStringLiteral("select * from BANKS where MFO = :BankCode and (FinishDate is null or FinishDate >= "
                      "current_date) order by FinishDate")},
      {&ibqSubstituteChapter, "ibqSubstituteChapter",
       QStringLiteral("select distinct BC.Chapter from BOCHAPTER BC join BO on BO.ID = BC.BOID where "
                      "BO.ORGANIZATION = :Org and BO.FINID = :FinId and BC.FREEZE = 0 order by BC.Chapter desc")},
      {&ibqFStatesDoc, "ibqFStatesDoc",
       QStringLiteral("select StateDocCode, Name || '_' || StateDocCode as Name, StateDocCode as Id from FSTATESDOC")},
      {&ibqFStatesDoc2, "ibqFStatesDoc2",
       QStringLiteral("select StateDocCode as Id, Name || '_' || StateDocCode as Name from FSTATESDOC where "
                      "StateDocCode in (-1, 0, 2, 3, 4, 6, 9) order by 1")},
      {&ibqErrMessages, "ibqErrMessages", QStringLiteral("select ERRCODE, ERRNAME from ERRMESSAGES")},
      {&ibqViewDocument, "ibqViewDocument",
       QStringLiteral("select DocCode as Id, Name from FVIEWDOCUMENT where DocCode <> 2 order by DocCode")},
      {&ibqSource, "ibqSource",
       QStringLiteral("select 0 as Id, 'Расходы' as Name from RDB$DATABASE union all select 1, 'Ист.фин-я' from "
                      "RDB$DATABASE")},
      {&ibqProviders, "ibqProviders",
       QStringLiteral("select P.ProviderCode, PA.BankCodeProvider, PA.AccountProvider, P.Name as ProviderName, "
                      "P.UnnCode from PROVIDERS P join PROVIDERSACCOUNT PA on PA.PROVIDERCODE = P.PROVIDERCODE")},
      {&ibqTreasury, "ibqTreasury",
       QStringLiteral("select UNN, BUDGET, BUDGETNAME, TREASURYCODE, TREASURYUNN, TREASURYNAME, ORGANIZATION from "
                      "v_mainoptions MO where BUDGET = :BUDGET and FINID = :FINID")},
      {&ibqUNKBux, "ibqUNKBux",
       QStringLiteral("select count(*) as CNT from BO where UNN = :UNN and FinId = :FinId and exists (select 1 from "
                      "BO B2 where B2.UNN = :UNN and B2.FinId = :FinId and B2.Organization = :UNK)")},
      {&ibqSetIdUnion, "ibqSetIdUnion",
       QStringLiteral("select D5.SETID from DATASET D5 join DATASET D0 on D0.DYEAR = D5.DYEAR where D0.SETID = "
                      ":SetId and D0.BUDGET = 0 and D5.BUDGET = 5")},
      {&QrBookFS, "QrBookFS", QStringLiteral("select * from BOOKFS order by fs")},
      {&QrProvAgn, "QrProvAgn",
       QStringLiteral("select BA.TREASURY as AGN_treasury, BA.name as AGN_NAME, BA.unn as AGN_UNN, P.unncode as "
                      "Prov_UNN, PA.bankcodeprovider as Prov_BankCode, PA.accountprovider as Prov_Account from "
                      "BOOKAGENCY BA join PROVIDERSACCOUNT PA on PA.BANKCODEPROVIDER = BA.BANKCODE and "
                      "PA.ACCOUNTPROVIDER = BA.ACCOUNT join PROVIDERS P on P.PROVIDERCODE = PA.PROVIDERCODE")},
  };
  for (const auto& e : queries) {
    e.q->Name = QLatin1String(e.name);
    e.q->Database = &IBDB;
    e.q->Transaction = &IBTransactRead;
    e.q->SetSQL(e.sql);
  }

  ibqMailPath.Name = QStringLiteral("ibqMailPath");
  ibqMailPath.Provider = &qrMailPath;
  ibqMailPath.InsertSQL = QStringLiteral(
      "insert into MAILPATH (DomenCode, MailIn, MailOut, MailArch, MailErr) values (:DomenCode, :MailIn, :MailOut, "
      ":MailArch, :MailErr)");
  ibqMailPath.ModifySQL = QStringLiteral(
      "update MAILPATH set MailIn = :MailIn, MailOut = :MailOut, MailArch = :MailArch, MailErr = :MailErr "
      "where DomenCode = :OLD_DomenCode");
  ibqMailPath.DeleteSQL = QStringLiteral("delete from MAILPATH where DomenCode = :OLD_DomenCode");

  ibqDataSet.BeforeOpen = [this](data::DataSet&) {
    ibqDataSet.ParamByName(QStringLiteral("Budget")).SetAsInteger(Budget == 5 ? 5 : 0);
  };
  auto unpListParams = [this](data::Query& q) {
    q.ParamByName(QStringLiteral("UserName")).SetAsString(CurrentUserName());
    q.ParamByName(QStringLiteral("DefUnp")).SetAsInteger(SecurityMgr.HasRight(urOwnUnpOnly) ? 1 : 0);
  };
  ibqUnpList.BeforeOpen = [this, unpListParams](data::DataSet&) { unpListParams(ibqUnpList); };
  ibqUnpList2.BeforeOpen = [this, unpListParams](data::DataSet&) { unpListParams(ibqUnpList2); };
  ibqBudget.BeforeOpen = [this](data::DataSet&) {
    ibqBudget.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(GetOwnerId());
  };
  ibqFinIdToBudget.ParamByName(QStringLiteral("Budget")).SetAsInteger(-1);
  ibqFinIdToBudget.BeforeOpen = [this](data::DataSet&) {
    ibqFinIdToBudget.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(GetOwnerId());
  };
  ibqOrganization.BeforeOpen = [this](data::DataSet&) {
    ibqOrganization.ParamByName(QStringLiteral("FinID")).SetAsInteger(FinId);
  };
  ibqVbsGrp.BeforeOpen = [this](data::DataSet&) {
    ibqVbsGrp.ParamByName(QStringLiteral("SETID")).SetAsInteger(SetId);
    ibqVbsGrp.ParamByName(QStringLiteral("ORGANIZATION")).SetAsInteger(Organization);
  };
}
