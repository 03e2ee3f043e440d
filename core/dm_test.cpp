#include "core/dm.h"

#include <QDate>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/logsink.h"
#include "core/app_settings.h"
#include "core/fileutils.h"
#include <QDir>
#include <QStandardPaths>
#include "common/program_folder.h"
#include "core/dm_test_helpers.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "data/field.h"
#include "db/error.h"
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <thread>
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

using dmtest::Count;
using dmtest::Exec;

namespace {

// The main data module over a fresh demo database, with a settings file of its own.
class DMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    IniSetId = 1;
    dm = std::make_unique<TDM>(nullptr, &clock);
    dm->IBDB.setDatabaseName(tdb.connectionString());
  }
  void TearDown() override {
    dm.reset();
    AppIni.reset();
  }
  void Connect() {
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
  }
  // Statements on a second attachment, so that the module's own transactions stay apart.
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<db::Database> other;
  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  std::unique_ptr<TDM> dm;
};

TEST_F(DMTest, ConnectingSwitchesToTheDataSetOfTheCurrentYear) {
  Connect();
  EXPECT_EQ(dm->SetId, 2);
  EXPECT_EQ(IniFile(AppIni->fileName()).ReadInteger(QStringLiteral("Common"), QStringLiteral("SetID"), 0), 2);
  EXPECT_FALSE(dm->IsClosingDB);
  EXPECT_EQ(SecurityMgr.Rights, 0) << "SYSDBA has no USERS row";
  EXPECT_EQ(dm->UnpList, QStringList{QStringLiteral("190000001=ГУ \"Демонстрационное учреждение\"")});
  EXPECT_TRUE(dm->UnpListChanged);
  EXPECT_EQ(dm->cdsMailPath.RecordCount(), 3);
  EXPECT_FALSE(dm->AutoUpdateDB);
  EXPECT_EQ(dm->VersionBase(), QStringLiteral("1"));
}

TEST_F(DMTest, WithoutADataSetOfTheYearTheSettingStays) {
  Exec(Other(), "DELETE FROM DATASET WHERE SETID = 2");
  Connect();
  EXPECT_EQ(dm->SetId, 1);
  EXPECT_EQ(IniFile(AppIni->fileName()).ReadString(QStringLiteral("Common"), QStringLiteral("SetID"), QStringLiteral("none")),
            QStringLiteral("none"));
}

TEST_F(DMTest, SelectBudgetTakesTheOwnersOptionsAndKeepsTheFinanceBodyOfAnUnknownBudget) {
  Exec(Other(), "INSERT INTO FINIDTOBUDGET (FINID, BUDGET, OWNERID, TREASURYCODE) VALUES (90200, 1, 190000001, 1300)");
  Connect();
  dm->OwnerUnp = QStringLiteral("190000001");
  dm->FinId = 90200;
  dm->SelectBudget(1);
  EXPECT_EQ(dm->Budget, 1);
  EXPECT_EQ(dm->TreasuryCode, 1300);
  EXPECT_EQ(dm->Organization, 1001);
  EXPECT_EQ(dm->FinIdList, (QStringList{QStringLiteral("90100"), QStringLiteral("90200")}));
  EXPECT_EQ(dm->FinId, 90200) << "a finance body of the list stays";
  EXPECT_EQ(WorkDate.date(), QDate::currentDate());
  EXPECT_EQ(dm->GetOrgName(), QStringLiteral("1-Республиканский"));

  dm->FinId = 12345;
  dm->SelectBudget(1);
  EXPECT_EQ(dm->FinId, 90100) << "one outside the list gives way to the first";

  dm->SelectBudget(3);  // no options row of budget 3
  EXPECT_EQ(dm->Budget, 3);
  EXPECT_EQ(dm->FinId, 90100);
  EXPECT_EQ(dm->FinIdList, (QStringList{QStringLiteral("90100"), QStringLiteral("90200")}));

  dm->OwnerUnp = QStringLiteral("1' or '1'='1");
  dm->SelectBudget(1);
  EXPECT_EQ(dm->TreasuryCode, 0) << "an unknown owner has no options";
  EXPECT_EQ(dm->Organization, 0);
}

TEST_F(DMTest, ContextLookUps) {
  Connect();
  dm->OwnerUnp = QStringLiteral("190000001");
  dm->TreasuryCode = 77;
  EXPECT_EQ(dm->TreasuryCodeOfFinId(90100), 1300);
  EXPECT_EQ(dm->TreasuryCodeOfFinId(11111), 77);
  dm->SetFinId(90100);
  EXPECT_EQ(dm->FinId, 90100);
  EXPECT_EQ(dm->Organization, 1001);

  QStringList letters;
  dm->GetBudgetLetters(&letters, true);
  EXPECT_EQ(letters.size(), 7);
  EXPECT_TRUE(letters.contains(QStringLiteral("U=5")));
  dm->GetBudgetLetters(&letters, false);
  EXPECT_TRUE(letters.contains(QStringLiteral("5=U")));
  QStringList incoming, outgoing;
  dm->GetBudgetLetters(&incoming, &outgoing);
  EXPECT_EQ(outgoing, letters);
  EXPECT_EQ(incoming.size(), 7);
  EXPECT_TRUE(incoming.contains(QStringLiteral("U=5")));

  dm->SetCurrency({974, 0, true});
  EXPECT_FALSE(dm->CurrencyActive) << "974 is not active in the database";
  dm->SetCurrency({933, 0, false});
  EXPECT_TRUE(dm->CurrencyActive);
  EXPECT_EQ(dm->CurrencyConnectionId, dm->AttachmentId());
  EXPECT_TRUE(dm->IsDateValidForCurrency(QDate(2016, 7, 2)));
  EXPECT_FALSE(dm->IsDateValidForCurrency(QDate(2016, 6, 30)));
}

TEST_F(DMTest, AReconnectionForgetsTheOldAttachment) {
  Connect();
  const qint64 first = dm->AttachmentId();
  dm->IBDB.close();
  Connect();
  EXPECT_NE(dm->AttachmentId(), first);
}

TEST_F(DMTest, VersionBaseWithoutSettingsTableIsEmpty) {
  dmtest::DropOptionalTable(Other(), QStringLiteral("DBSETTINGS"));
  Connect();
  EXPECT_EQ(dm->ReadVersionBase(), QString());
  EXPECT_EQ(dm->VersionBase(), QString());
  EXPECT_FALSE(dm->ReadAutoUpdate());
  EXPECT_FALSE(dm->VersionEngine().isEmpty());
  EXPECT_EQ(dm->IsFb5(), dm->VersionEngine() == QLatin1String("5.0.1"));
}

TEST_F(DMTest, ServerDateIsHeldForADay) {
  Connect();
  int reads = 0;
  dm->IBDB.setTraceHook([&](const QString& sql) {
    if (sql.contains(QLatin1String("CURRENT_DATE as date"))) ++reads;
  });
  const QDate today = dm->ServerDate();
  EXPECT_EQ(today, QDate::currentDate());
  clock.set(QDateTime(today, QTime(23, 59)));
  dm->ServerDate();
  EXPECT_EQ(reads, 1);
  clock.set(QDateTime(today.addDays(1), QTime(0, 1)));
  dm->ServerDate();
  EXPECT_EQ(reads, 2);
}

TEST_F(DMTest, ProbeClassifiesItsFailures) {
  QString info;
  EXPECT_EQ(dm->ProbeDatabaseFile(tdb.path(), info), 0);
  EXPECT_TRUE(info.contains(QLatin1String("Firebird"))) << info.toStdString();
  EXPECT_EQ(dm->ProbeDatabaseFile(dir.file(QStringLiteral("missing.fdb")), info), -2);
  EXPECT_TRUE(info.contains(QLatin1String("I/O error"))) << info.toStdString();
  EXPECT_EQ(dm->ProbeDatabaseFile(QStringLiteral("localhost/1:") + tdb.path(), info), -3);
  EXPECT_FALSE(info.isEmpty());
}

TEST(DMServerTest, ProbeWithAWrongPasswordIsALoginFailure) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(testsupport::DbMode::Server);
  TDM dm;
  DbUserName = testsupport::ServerUser();
  DbPassword = QStringLiteral("wrong");
  QString info;
  EXPECT_EQ(dm.ProbeDatabaseFile(tdb.connectionString(), info), -1);
  DbPassword.clear();
}

TEST_F(DMTest, OwnerAndFinanceBodyChecksBindTheOwner) {
  Connect();
  auto& o = Other();
  Exec(o, "INSERT INTO BO (FINID, ORGANIZATION, NAME, UNN, BUDGET) VALUES (90099, 1001, 'VBS', '190000001', 7)");
  EXPECT_TRUE(dm->CheckUnk(QStringLiteral("190000001"))) << "same organisation in budgets 1 and 7";
  Exec(o, "UPDATE BO SET ORGANIZATION = 1002 WHERE BUDGET = 7");
  EXPECT_FALSE(dm->CheckUnk(QStringLiteral("190000001")));
  Exec(o, "INSERT INTO BO (FINID, ORGANIZATION, NAME, UNN, BUDGET) VALUES (90101, 1003, 'Second', '190000001', 1)");
  EXPECT_TRUE(dm->CheckUnk(QStringLiteral("190000001"))) << "two budget-1 rows are not compared";
  EXPECT_TRUE(dm->CheckUnk(QStringLiteral("1' or ''='")));

  dm->OwnerUnp = QStringLiteral("190000001");
  dm->FinId = 90100;
  EXPECT_TRUE(dm->CheckFinBody(90100));
  dm->FinId = 55555;
  EXPECT_THROW(dm->CheckFinBody(55555), std::runtime_error);
  EXPECT_THROW(dm->CheckFinBody(-1), std::runtime_error);

  dm->FinId = 90100;
  Exec(o, "INSERT INTO TREASURYSACCOUNTS (TREASURYCODE, FINID, BUDGET, ACCOUNTPAYER) VALUES (1300, 90100, 2, "
          "'BY11AKBB3602')");
  EXPECT_TRUE(dm->IsTreasuryPayerAccount(QStringLiteral("BY11AKBB3602")));
  EXPECT_FALSE(dm->IsTreasuryPayerAccount(QStringLiteral("BY69AKBB36020000000000000000")))
      << "budget 1 accounts do not count";
  EXPECT_FALSE(dm->IsTreasuryPayerAccount(QStringLiteral("x') or ('1'='1")));
}

TEST_F(DMTest, NamesOfBanksStatesAndErrors) {
  Connect();
  auto& o = Other();
  Exec(o, "INSERT INTO BANKS (BANKCODE, NAME) VALUES ('111', ' Bank ''One'' ')");
  Exec(o, "INSERT INTO ERRMESSAGES (ERRCODE, ERRNAME) VALUES (-983, ' Wrong length ')");
  QString text;
  dm->GetBankName(QStringLiteral(" 111 "), text);
  EXPECT_EQ(text, QStringLiteral("Bank ”One”"));
  dm->FindBankCode(QStringLiteral("153001749"), text);
  EXPECT_EQ(text, QStringLiteral("153001749"));
  dm->DocStateName(9, text);
  EXPECT_EQ(text, QStringLiteral("Обработан_9"));
  dm->DocStateName(1, text);
  EXPECT_EQ(text, QString()) << "state 1 is not listed";
  dm->ErrMessage(-983, text);
  EXPECT_EQ(text, QStringLiteral("Wrong length"));
  dm->ErrCodeText(-984, text);
  EXPECT_EQ(text, QStringLiteral("-984"));
  dm->SubstituteChapter(QStringLiteral("1001"), QStringLiteral("10"), 90100, text);
  EXPECT_EQ(text, QStringLiteral("10"));
  dm->SubstituteChapter(QStringLiteral("1001"), QStringLiteral("12"), 90100, text);
  EXPECT_EQ(text, QStringLiteral("10")) << "the highest open chapter";
  dm->SubstituteChapter(QStringLiteral("9"), QStringLiteral("12"), 90100, text);
  EXPECT_EQ(text, QString());
}

TEST_F(DMTest, CheckPaymentDocDispatchesByFundMask) {
  Connect();
  Exec(Other(), "INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, MASKFS) VALUES (1, 2, 90100, 190000001, 1)");
  Exec(Other(), "INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, MASKFS) VALUES (3, 2, 90100, 190000001, 3)");
  dm->SetDocumentCheck(1, [](int id, QString& error) {
    error = QStringLiteral("checked");
    return id * 10;
  });
  QString error = QStringLiteral("old");
  EXPECT_EQ(dm->CheckPaymentDoc(1, error), 10);
  EXPECT_EQ(error, QStringLiteral("checked"));
  EXPECT_EQ(dm->CheckPaymentDoc(3, error), -5);
  EXPECT_EQ(dm->CheckPaymentDoc(99, error), -5);
}

TEST_F(DMTest, CheckTaxFlagsSetsTheFlagByThePaymentBook) {
  Connect();
  auto& o = Other();
  Exec(o, QStringLiteral("INSERT INTO BOOKPAYTYPE (SCT, SSCT, DYEAR, F_VBS) VALUES ('12', '34', %1, 0)")
              .arg(QDate::currentDate().year()));
  Exec(o, QStringLiteral("INSERT INTO BOOKPAYTYPE (SCT, SSCT, DYEAR, F_VBS) VALUES ('12', '35', %1, 2)")
              .arg(QDate::currentDate().year()));
  Exec(o, QStringLiteral("INSERT INTO BOOKPAYTYPE (SCT, SSCT, DYEAR, F_VBS) VALUES ('2', '7', %1, 0)")
              .arg(QDate::currentDate().year()));
  const struct { int id; const char* symbol; int flag; } docs[] = {
      {1, "11234", 0},  // budget payment: flag set
      {2, "11235", 1},  // off-budget code: flag cleared
      {3, "", 1},       // no code: standard payment
      {4, "1123", 0},   // wrong length: left
      {5, "1AB34", 0},  // letters: left
      {6, "10207", 0},  // a text book compares texts: "02" is not "2"
  };
  for (const auto& d : docs)
    Exec(o, QStringLiteral("INSERT INTO PAYMENTDOC (ID, ASSIGNMENTSYMBOL, NALOGFLAG, SETID, FINID, OWNERID, DOCDATE, "
                           "STATEDOCCODE) VALUES (%1, '%2', %3, 2, 90100, 190000001, '2024-05-01', 1)")
                .arg(d.id)
                .arg(QLatin1String(d.symbol))
                .arg(d.flag));
  dm->CheckTaxFlags();
  EXPECT_EQ(dmtest::Scalar(o, "SELECT LIST(NALOGFLAG, '') FROM (SELECT NALOGFLAG FROM PAYMENTDOC WHERE ID < 1000 ORDER BY ID)").toString(),
            QStringLiteral("100000"));
  dm->CheckTaxFlags();
  EXPECT_EQ(dmtest::Scalar(o, "SELECT LIST(NALOGFLAG, '') FROM (SELECT NALOGFLAG FROM PAYMENTDOC WHERE ID < 1000 ORDER BY ID)").toString(),
            QStringLiteral("100000")) << "a second run changes nothing";
}

TEST_F(DMTest, CheckTaxFlagsFindsCodesOfANumericBookByTheirValue) {
  auto& o = Other();
  Exec(o, QStringLiteral("DROP TABLE BOOKPAYTYPE"));
  Exec(o, QStringLiteral("CREATE TABLE BOOKPAYTYPE (ID INTEGER NOT NULL PRIMARY KEY, SCT SMALLINT, SSCT SMALLINT, "
                         "DYEAR SMALLINT, F_VBS SMALLINT)"));
  const int year = QDate::currentDate().year();
  Exec(o, QStringLiteral("INSERT INTO BOOKPAYTYPE VALUES (1, 2, 5, %1, 0)").arg(year));
  Exec(o, QStringLiteral("INSERT INTO BOOKPAYTYPE VALUES (2, 2, 6, %1, 1)").arg(year));
  Exec(o, QStringLiteral("INSERT INTO BOOKPAYTYPE VALUES (3, 2, 7, %1, 0)").arg(year - 1));
  const struct { int id; const char* symbol; int flag; } docs[] = {
      {1, "10205", 0},  // "02" and "05" find 2 and 5: flag set
      {2, "10206", 1},  // off-budget code: flag cleared
      {3, "10207", 0},  // only last year's book has it: left
      {4, "1020A", 0},  // a letter: left
  };
  for (const auto& d : docs)
    Exec(o, QStringLiteral("INSERT INTO PAYMENTDOC (ID, ASSIGNMENTSYMBOL, NALOGFLAG, SETID, FINID, OWNERID, DOCDATE, "
                           "STATEDOCCODE) VALUES (%1, '%2', %3, 2, 90100, 190000001, '2024-05-01', 1)")
                .arg(d.id)
                .arg(QLatin1String(d.symbol))
                .arg(d.flag));
  Connect();
  dm->CheckTaxFlags();
  EXPECT_EQ(dmtest::Scalar(o, "SELECT LIST(NALOGFLAG, '') FROM (SELECT NALOGFLAG FROM PAYMENTDOC WHERE ID < 1000 ORDER BY ID)").toString(),
            QStringLiteral("1000"));
  EXPECT_FALSE(dm->IBTransactSQL.active());
}

TEST_F(DMTest, CalculatedFields) {
  data::MemTable t;
  t.AddFieldDef(QStringLiteral("ARTICLE"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("GRP"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("FINID"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("BUDGET"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("SOURCE"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("SOURCENAME"), data::FieldType::String, 20);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName(QStringLiteral("ARTICLE")).SetAsInteger(10);
  t.FieldByName(QStringLiteral("GRP")).SetAsInteger(9);
  t.FieldByName(QStringLiteral("FINID")).SetAsInteger(90001);
  t.FieldByName(QStringLiteral("SOURCE")).SetAsInteger(1);
  dm->Budget = 1;
  dm->SetArticleGroup(t.FieldByName(QStringLiteral("ARTICLE")), t.FieldByName(QStringLiteral("GRP")));
  EXPECT_EQ(t.FieldByName(QStringLiteral("GRP")).AsInteger(), 1);
  dm->Budget = 5;
  dm->SetArticleGroup(t.FieldByName(QStringLiteral("ARTICLE")), t.FieldByName(QStringLiteral("GRP")));
  EXPECT_TRUE(t.FieldByName(QStringLiteral("GRP")).IsNull());
  TDM::CalcBudgetFields(t);
  EXPECT_EQ(t.FieldByName(QStringLiteral("BUDGET")).AsInteger(), 5);
  EXPECT_EQ(t.FieldByName(QStringLiteral("SOURCENAME")).AsString(), QStringLiteral("Ист.фин-я"));
  t.FieldByName(QStringLiteral("SOURCE")).Clear();
  TDM::CalcBudgetFields(t);
  EXPECT_TRUE(t.FieldByName(QStringLiteral("SOURCENAME")).IsNull());
}

TEST_F(DMTest, WorkstationAndMessagesOfTheLoggedInUser) {
  Connect();
  dm->OwnerUnp = QStringLiteral("190000001");
  dm->FinId = 90100;
  dm->MainCaption = QStringLiteral("Orvane - O'Neil");
  dm->UpdateWorkstation();
  dm->UpdateWorkstation();
  auto& o = Other();
  EXPECT_EQ(Count(o, "SELECT count(*) FROM WORKSTATIONS WHERE CAPTION = 'Orvane - O''Neil' AND FINID = 90100"), 1);
  EXPECT_EQ(dmtest::Scalar(o, "SELECT DBGUID FROM WORKSTATIONS").toString(), dm->DBGUID());

  Exec(o, "DELETE FROM MESS_RMAIL");  // the demo's own messages
  Exec(o, "INSERT INTO MESS_RMAIL (ID, UNN, DATE_CREATE) VALUES (4, '190000001', CURRENT_TIMESTAMP)");
  Exec(o, QStringLiteral("INSERT INTO MESS_USERS_READ (MESS_RMAIL_ID, USER_NAME, COMPUTER_NAME) VALUES (4, 'SYSDBA', "
                         "'%1')").arg(dm->ComputerName()));
  Exec(o, "INSERT INTO MESS_RMAIL (ID, UNN, DATE_CREATE) VALUES (5, '190000001', CURRENT_TIMESTAMP)");
  QStringList shown{QStringLiteral("old")};
  dm->PollNewMessages(shown);
  EXPECT_EQ(shown, QStringList{QStringLiteral("5")});
}

}  // namespace

namespace {

// Two workstations whose logins come from "DB Settings", as the program's do.
TEST(DMServerTest, LocksOfTwoUsersThroughTheSettingsRole) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(testsupport::DbMode::Server);
  testsupport::TempDir dir;
  const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch() % 1000000);
  const QString userA = QStringLiteral("DMA_") + tag, userB = QStringLiteral("DMB_") + tag;
  for (const QString& u : {userA, userB})
    tdb.database().executeImmediate(QStringLiteral("CREATE USER %1 PASSWORD 'pw'").arg(u));

  auto workstation = [&](const QString& user) {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(user.toLower() + QStringLiteral(".ini")));
    AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), tdb.connectionString());
    AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("user_name"), user);
    AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("Hash21"),
                        TIBDatabaseINI::EncodePassword(QStringLiteral("pw")));
    AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("sql_role"), QStringLiteral("ORVANE_USER"));
    auto dm = std::make_unique<TDM>();
    dm->IBDB.open();
    return dm;
  };
  // The administrator's login, as the start-up holds it.
  DbUserName = testsupport::ServerUser();
  DbPassword = testsupport::ServerPassword();
  auto a = workstation(userA);
  auto b = workstation(userB);
  EXPECT_EQ(a->CurrentUserName(), userA);
  EXPECT_EQ(dmtest::Scalar(b->IBDB, "SELECT CURRENT_ROLE FROM RDB$DATABASE").toString().trimmed(),
            QStringLiteral("ORVANE_USER"));

  ASSERT_TRUE(a->LockDoc(7, 1));
  EXPECT_TRUE(b->IsDocLockedByOther(7, 1));
  b->DeleteStaleLocks();
  EXPECT_EQ(dmtest::Count(tdb.database(), "SELECT count(*) FROM DOCLOCKS"), 1) << "B must see A's attachment";
  a->IBDB.close();
  EXPECT_FALSE(b->IsDocLockedByOther(7, 1));
  EXPECT_EQ(dmtest::Count(tdb.database(), "SELECT count(*) FROM DOCLOCKS"), 0);

  a.reset();
  b.reset();
  AppIni.reset();
  DbUserName.clear();
  DbPassword.clear();
  for (const QString& u : {userA, userB}) tdb.database().executeImmediate(QStringLiteral("DROP USER %1").arg(u));
}

}  // namespace

namespace {

TEST_F(DMTest, RegisterWorkstationThroughItsItem) {
  Connect();
  std::vector<QString> errors;
  dm->OwnerUnp = QStringLiteral("190000001");
  dm->FinId = 90100;
  dm->MainCaption = QStringLiteral("Orvane - ГУ \"O'Neil\"");
  dm->RegisterWorkstation();
  auto& o = Other();
  ASSERT_EQ(Count(o, "SELECT count(*) FROM WORKSTATIONS"), 1);
  EXPECT_EQ(dmtest::Scalar(o, "SELECT CAPTION FROM WORKSTATIONS").toString(), QStringLiteral("Orvane - ГУ ”O'Neil”"));
  Exec(o, "UPDATE WORKSTATIONS SET LASTDATEON = '2000-01-01'");
  clock.set(clock.now().addSecs(60));
  dm->RegisterWorkstation();
  EXPECT_EQ(Count(o, "SELECT count(*) FROM WORKSTATIONS"), 1);
  EXPECT_EQ(Count(o, "SELECT count(*) FROM WORKSTATIONS WHERE LASTDATEON > '2001-01-01'"), 1);
  dm->UpdateWorkstation();
  EXPECT_EQ(Count(o, "SELECT count(*) FROM WORKSTATIONS"), 1) << "both paths find the same row";
  dm->OwnerUnp = QStringLiteral("200000002");
  dm->RegisterWorkstation();
  EXPECT_EQ(Count(o, "SELECT count(*) FROM WORKSTATIONS"), 2) << "another owner is another row";
}

TEST_F(DMTest, AReceivedMessageIsFoundByItsGuidWithItsRows) {
  Connect();
  auto& o = Other();
  Exec(o, "INSERT INTO MESS_RMAIL (ID, UNN, GUID) VALUES (17, '190000001', '{A-1}')");
  Exec(o, "INSERT INTO MESS_RMAIL (ID, UNN, GUID) VALUES (18, '190000001', '{A-2}')");
  Exec(o, "INSERT INTO MESS_RDATA (MESS_RMAIL_ID, CAPTION) VALUES (17, 'one')");
  Exec(o, "INSERT INTO MESS_RDATA (MESS_RMAIL_ID, CAPTION) VALUES (17, 'two')");
  Exec(o, "INSERT INTO MESS_RDATA (MESS_RMAIL_ID, CAPTION) VALUES (18, 'other')");
  Exec(o, "INSERT INTO MESS_USERS_READ (MESS_RMAIL_ID, USER_NAME) VALUES (17, 'ANNA')");

  dm->RMessGuid = QStringLiteral("{A-1}");
  dm->ItemMessRMail->Open();
  EXPECT_EQ(dm->MtMess_RMail.RecordCount(), 1);
  EXPECT_EQ(dm->MtMess_RData.RecordCount(), 2);
  EXPECT_EQ(dm->MtMess_Users_Read.RecordCount(), 1);

  dm->RMessGuid = QStringLiteral("{A-1}' or '1'='1");
  dm->ItemMessRMail->Requery();
  EXPECT_EQ(dm->MtMess_RMail.RecordCount(), 0);
  EXPECT_EQ(dm->MtMess_RData.RecordCount(), 0) << "no master, no rows";
}

TEST_F(DMTest, SharedListsOpen) {
  Connect();
  Exec(Other(), "INSERT INTO BOOKAGENCY (UNN, BANKCODE, ACCOUNT, NAME, UNPB, NAMEB, AGNTYPE) VALUES "
                "('1', '153001749', 'BY11', 'Agency', '2', 'B', 4)");
  for (TSIBSQLItem* it : {dm->VBenefItem, dm->BookPayTypeItem, dm->OrganizationsItem}) {
    QString error;
    it->OnItemError = [&](TSIBSQLItem&, const QString& text) { error = text; };
    it->Open();
    EXPECT_TRUE(error.isEmpty()) << it->DisplayName.toStdString() << ": " << error.toStdString();
  }
  // The agency row appears as the book row, its UNPB side, and twice as a fund agency;
  // the demo banks with their UNP once each.
  auto rows = [&](const QString& filter) {
    dm->MtVBenef.SetFilter(filter);
    dm->MtVBenef.SetFiltered(true);
    const int n = dm->MtVBenef.RecordCount();
    dm->MtVBenef.SetFiltered(false);
    return n;
  };
  EXPECT_EQ(rows(QStringLiteral("[ACCOUNT] = 'BY11'")), 4);
  EXPECT_EQ(rows(QStringLiteral("[FB] = 'FL_B  '")), 2);
  EXPECT_EQ(dm->MtVBenef.FieldByName(QStringLiteral("ACCOUNT")).EditMask(),
            QStringLiteral("aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_"));
  EXPECT_EQ(dm->MtOrganizations.RecordCount(), 1);
}

}  // namespace

namespace {

TEST_F(DMTest, RefreshKeepsTheRowAndShowsADatabaseError) {
  Connect();
  data::Query* q = dm->NewQuery();
  q->SetSQL(QStringLiteral("select DOMENCODE from DOMENTYPE where DOMENCODE between 10000 and 25000 order by DOMENCODE"));
  q->Open();
  q->Next();
  q->Next();
  EXPECT_EQ(q->FieldByName(QStringLiteral("DOMENCODE")).AsInteger(), 24000);
  Exec(Other(), "INSERT INTO DOMENTYPE (DOMENCODE, DOMENNAME) VALUES (10000, 'first')");
  dm->RefreshQuery(q);
  EXPECT_EQ(q->RecordCount(), 5) << "the new row is seen";
  EXPECT_EQ(q->RecNo(), 3);
  dm->RefreshDataSetAt(q, QStringLiteral("DOMENCODE"));
  EXPECT_EQ(q->FieldByName(QStringLiteral("DOMENCODE")).AsInteger(), 22000) << "located again by its key";

  testsupport::MessageBoxAnswerer answerer;
  q->Close();
  q->Transaction->commit();
  Exec(Other(), "DROP TABLE MAILPATH");
  Exec(Other(), "DROP VIEW V_DOMEN");
  Exec(Other(), "DROP TABLE DOMENTYPE");
  dm->RefreshDataSet(q);
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_TRUE(answerer.asked()[0].text.contains(QLatin1String("DOMENTYPE"))) << answerer.asked()[0].text.toStdString();
  EXPECT_FALSE(q->Active());
  dm->FreeQuery(q);
  EXPECT_EQ(q, nullptr);
}

}  // namespace

namespace {

TEST_F(DMTest, TheSqlMonitorWritesStatementsToTheDayLog) {
  dm->SetLogDirName(dir.path());
  clock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
  EXPECT_EQ(dm->SlogFile.LogName(), dir.file(QStringLiteral("20260305.log")));
  Connect();
  dm->SetSqlMonitorEnabled(true);
  dm->ReadServerDate();
  // A statement of a worker thread reaches the log on the module's thread.
  {
    db::Transaction t(dm->IBDB);
    db::Statement s(t, QStringLiteral("select 'from a worker' from RDB$DATABASE"));
    std::thread([&] {
      s.open();
      s.fetch();
      s.close();
    }).join();
    EXPECT_FALSE(win1251::toUnicode(dir.read(QStringLiteral("20260305.log"))).contains(QLatin1String("from a worker")));
    QCoreApplication::processEvents();
  }
  dm->SetSqlMonitorEnabled(false);
  dm->ReadVersionBase();
  const QString log = win1251::toUnicode(dir.read(QStringLiteral("20260305.log")));
  EXPECT_TRUE(log.contains(QLatin1String("CURRENT_DATE as date"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QLatin1String("from a worker")));
  EXPECT_FALSE(log.contains(QLatin1String("VERSIONBASE")));
}

}  // namespace

namespace {

TEST_F(DMTest, PossibleItemSumTakesTheLaterDatesQuarter) {
  Connect();
  Exec(Other(), "ALTER PROCEDURE SP_GETPOSSIBLESUM (SETID INTEGER, FINID INTEGER, DOCID INTEGER, CHAPTER INTEGER, "
                "ORGANIZATION INTEGER, SECTION INTEGER, SUBSECTION INTEGER, DVIEW INTEGER, PARAGRAPH INTEGER, "
                "PROGRAM INTEGER, SUBPROGRAM INTEGER, ARTICLE INTEGER, SUBARTICLE INTEGER, ITEM INTEGER, "
                "KVARTAL SMALLINT, DTYPE SMALLINT, SOURCE SMALLINT) RETURNS (DSUM NUMERIC(18, 4)) AS "
                "BEGIN DSUM = KVARTAL * 1000 + DOCID * 10 + ARTICLE + SETID / 100.00; SUSPEND; END");
  data::MemTable line;
  line.AddFieldDef(QStringLiteral("MASTERID"), data::FieldType::Integer);
  line.AddFieldDef(QStringLiteral("ARTICLE"), data::FieldType::Integer);
  line.CreateTable();
  line.Open();
  line.Append();
  line.FieldByName(QStringLiteral("MASTERID")).SetAsInteger(7);
  line.FieldByName(QStringLiteral("ARTICLE")).SetAsInteger(3);
  line.Post();
  const QDate today = QDate::currentDate();
  auto quarterOf = [](const QDate& d) { return (d.month() - 1) / 3 + 1; };
  auto sum = [&](const QDate& docDate) { return dm->PossibleItemSum(line, 90100, 1001, 10, 1, docDate, 0); };
  const QDate later = today.addMonths(3);
  EXPECT_EQ(sum(later), (quarterOf(later) * 1000 + 73) * 10000 + 200) << "a document dated ahead";
  EXPECT_EQ(sum(today.addMonths(-6)), (quarterOf(today) * 1000 + 73) * 10000 + 200) << "a back-dated one";
  dm->IsClosingDB = true;
  EXPECT_EQ(sum(today), (4 * 1000 + 73) * 10000 + 200);
  EXPECT_EQ(dm->ReserveSum(line, 1001), 0);
  EXPECT_EQ(dm->PossibleContractSum(line, 1001), 0);
}

}  // namespace

namespace {

TEST_F(DMTest, EverySharedQueryOpensOnTheReferenceSchema) {
  Connect();
  dm->OwnerUnp = QStringLiteral("190000001");
  dm->FinId = 90100;
  dm->Organization = 1001;
  for (data::Query* q : dm->SharedQueries()) {
    for (int i = 0; i < q->GetParams().Count(); ++i)
      if (q->GetParams()[i].IsNull()) q->GetParams()[i].SetAsInteger(0);
    EXPECT_NO_THROW(q->Open()) << q->Name.toStdString();
    q->Close();
  }
  dm->ibqFinIdToBudget.Open();
  EXPECT_EQ(dm->ibqFinIdToBudget.RecordCount(), 1) << "all budgets of the owner";
  dm->ibqDataSet.Open();
  EXPECT_EQ(dm->ibqDataSet.FieldByName(QStringLiteral("NAME")).AsString(),
            QString::number(QDate::currentDate().year()) + QStringLiteral(" год"));
}

}  // namespace

namespace {

// A sound device that remembers what it was asked to play.
class RecordingOutput : public SoundOutput {
 public:
  explicit RecordingOutput(QStringList* played) : played_(played) {}
  bool DeviceExists() override { return true; }
  QStringList DeviceDescriptions() override { return {QStringLiteral("test")}; }
  bool Open(const QString& fileName, qint64& lengthBytes) override {
    opened_ = fileName;
    lengthBytes = 1000;
    return true;
  }
  void Play() override { played_->append(opened_); }
  void Stop() override {}
  void Close() override {}
  qint64 PositionBytes() override { return 0; }
  double BytesToSeconds(qint64 bytes) override { return bytes / 1000.0; }
  void SetVolume(double) override {}
  void SetEqualizer(const std::array<int, 10>&, const std::array<int, 10>&) override {}
  void SetBufferSeconds(double) override {}

 private:
  QStringList* played_;
  QString opened_;
};

TEST_F(DMTest, TheMessageSoundFollowsTheSetting) {
  QStandardPaths::setTestModeEnabled(true);
  Connect();
  QStringList played;
  dm->Sound = std::make_unique<TAudioObject>(nullptr, std::make_unique<RecordingOutput>(&played));
  const QString folder = AppDataSubFolder(ProgramBaseName());
  QDir().mkpath(folder);
  QFile f(folder + QStringLiteral("Sound.mp3"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ID3");
  f.close();

  AppIni->WriteString(QStringLiteral("Common"), QStringLiteral("UseSound"), QStringLiteral("false"));
  dm->PlayMessageSound();
  EXPECT_TRUE(played.isEmpty());
  AppIni->WriteString(QStringLiteral("Common"), QStringLiteral("UseSound"), QStringLiteral("True"));
  dm->PlayMessageSound();
  EXPECT_EQ(played, QStringList{f.fileName()}) << "read again after a value other than TRUE";

  dm->Sound.reset();
  TDM without;
  without.Sound.reset();
  AppIni->WriteString(QStringLiteral("Common"), QStringLiteral("UseSound"), QStringLiteral("TRUE"));
  EXPECT_EQ(without.UseSound(), false) << "no sound object, no sound";
  QFile::remove(f.fileName());
}

TEST_F(DMTest, OnAFreshProfileTheProgramsOwnChimeIsWrittenAndPlayed) {
  QStandardPaths::setTestModeEnabled(true);
  Connect();
  const QString file = AppDataSubFolder(ProgramBaseName()) + QStringLiteral("Sound.mp3");
  QFile::remove(file);
  QStringList played;
  dm->Sound = std::make_unique<TAudioObject>(nullptr, std::make_unique<RecordingOutput>(&played));
  RecordingLogSink log;
  dm->PlayMessageSound();
  EXPECT_EQ(played, QStringList{file});
  QByteArray chime;
  ASSERT_TRUE(TDM::LoadResourceStream(QStringLiteral("SNDMESS"), chime));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), chime);
  qint64 length = 0;
  EXPECT_TRUE(CreateSystemSoundOutput()->Open(file, length)) << "the landed player decodes it";
  EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
  QFile::remove(file);
}

TEST_F(DMTest, WithoutASoundDeviceTheMessageSoundSaysSoOnceInRussian) {
  QStandardPaths::setTestModeEnabled(true);
  Connect();
  dm->Sound.reset();
  RecordingLogSink log;
  dm->PlayMessageSound();
  dm->PlayMessageSound();
  ASSERT_EQ(log.lines.size(), 1);
  EXPECT_EQ(log.lines[0], NoSoundDeviceText());
  EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("Звуковое устройство")));

  AppIni->WriteString(QStringLiteral("Common"), QStringLiteral("UseSound"), QStringLiteral("FALSE"));
  TDM quiet;
  quiet.Sound.reset();
  quiet.IBDB.setDatabaseName(tdb.connectionString());
  quiet.IBDB.setUser(tdb.user());
  quiet.IBDB.setPassword(tdb.password());
  quiet.IBDB.open();
  quiet.PlayMessageSound();
  EXPECT_EQ(log.lines.size(), 1) << "a sound switched off is no missing device";
}

}  // namespace

namespace {

TEST_F(DMTest, MailFoldersEditedInTheCacheReachTheCopyAfterReload) {
  Connect();
  ASSERT_EQ(dm->cdsMailPath.RecordCount(), 3);
  EXPECT_EQ(dm->cdsMailPath.FieldByName(QStringLiteral("DOMENNAME")).DisplayLabel(), QStringLiteral("Домен"));
  EXPECT_FALSE(dm->ibqMailPath.Active()) << "closed again after the copy";

  dm->ibqMailPath.Open();
  ASSERT_TRUE(dm->ibqMailPath.Locate(QStringLiteral("DOMENCODE"), 24000));
  dm->ibqMailPath.Edit();
  dm->ibqMailPath.FieldByName(QStringLiteral("MAILIN")).SetAsString(QStringLiteral("/srv/mail/in'1"));
  dm->ibqMailPath.Post();
  dm->ibqMailPath.ApplyUpdates(dm->IBTransactWrite);
  dm->ReloadMailPaths();
  ASSERT_TRUE(dm->cdsMailPath.Locate(QStringLiteral("DOMENCODE"), 24000));
  EXPECT_EQ(dm->cdsMailPath.FieldByName(QStringLiteral("MAILIN")).AsString(), QStringLiteral("/srv/mail/in'1"));
  EXPECT_EQ(Count(Other(), "SELECT count(*) FROM MAILPATH WHERE MAILIN = '/srv/mail/in''1'"), 1);
}

}  // namespace

namespace {

TEST_F(DMTest, AReconnectionForgetsTheFactsOfTheOldDatabase) {
  Connect();
  const QString guid = dm->DBGUID();
  ASSERT_TRUE(dm->UseLocks());
  ASSERT_TRUE(dm->UseRMess());
  dm->IBDB.close();
  // The next database has none of the optional tables.
  testsupport::TestDatabase second;
  for (const char* t : {"DOCLOCKS", "MESS_RMAIL", "WORKSTATIONS"})
    dmtest::DropOptionalTable(second.database(), QLatin1String(t));
  second.database().close();
  dm->IBDB.setDatabaseName(second.connectionString());
  Connect();
  dm->ForgetConnectionFacts();
  EXPECT_FALSE(dm->UseLocks());
  EXPECT_FALSE(dm->UseRMess());
  EXPECT_FALSE(dm->UseWorkSt());
  EXPECT_NE(dm->DBGUID(), guid);
}

}  // namespace

namespace {

// The canvas of a tool bar after the arrow was drawn over a button.
QImage ToolBarCanvas(const std::function<void(QPainter&)>& draw) {
  QImage canvas(200, 60, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QPainter p(&canvas);
  draw(p);
  return canvas;
}

TEST_F(DMTest, TheDropDownArrowGoesByTheButtonsRightEdgeAndMovesWhenPressed) {
  const QImage arrow = dm->ImgList.Image(TImageList::kDropDownArrow);
  ASSERT_FALSE(arrow.isNull());
  EXPECT_EQ(arrow.size(), QSize(16, 16));
  // A down arrow: each row of it is narrower than the one above.
  QList<int> widths;
  for (int y = 0; y < arrow.height(); ++y) {
    int w = 0;
    for (int x = 0; x < arrow.width(); ++x) w += qAlpha(arrow.pixel(x, y)) > 0;
    if (w) widths << w;
  }
  ASSERT_GE(widths.size(), 2);
  EXPECT_TRUE(std::is_sorted(widths.rbegin(), widths.rend()) && widths.first() > widths.last());

  struct Case {
    QRect button;
    bool pressed;
    QPoint at;
  } cases[] = {{QRect(0, 0, 23, 22), false, {9, 4}},
               {QRect(0, 0, 23, 22), true, {10, 5}},
               {QRect(100, 7, 36, 22), false, {122, 11}},
               {QRect(100, 7, 36, 22), true, {123, 12}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToolBarCanvas([&](QPainter& p) { dm->DrawToolButtonArrow(p, c.button, c.pressed); }),
              ToolBarCanvas([&](QPainter& p) { p.drawImage(c.at, arrow); }))
        << c.button.x() << " pressed " << c.pressed;
  }

  QToolBar bar;
  bar.resize(200, 40);
  auto* button = new QToolButton(&bar);
  button->setGeometry(40, 3, 30, 22);
  button->setDown(true);
  EXPECT_EQ(ToolBarCanvas([&](QPainter& p) { dm->DrawToolButtonArrow(p, *button); }),
            ToolBarCanvas([&](QPainter& p) { p.drawImage(QPoint(57, 8), arrow); }));
}

TEST_F(DMTest, ClassificationCheckTakesTheLinesValuesByName) {
  Connect();
  struct Case {
    const char* what;
    QVariantHash values;
    int result;
  } cases[] = {
      {"the finance body's organisation", {{"finid", 90100}, {"Organization", 1001}, {"MODE", 1}}, 0},
      {"an organisation of no BO row", {{"FINID", 90100}, {"ORGANIZATION", 1002}, {"MODE", 1}}, 1},
      {"an open chapter", {{"FINID", 90100}, {"ORGANIZATION", 1001}, {"CHAPTER", 10}, {"MODE", 2}}, 0},
      {"another chapter", {{"FINID", 90100}, {"ORGANIZATION", 1001}, {"CHAPTER", 11}, {"MODE", 2}}, 1},
      {"a chapter left null", {{"FINID", 90100}, {"ORGANIZATION", 1001}, {"MODE", 2}}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(dm->spClass(c.values), c.result) << c.what;
  EXPECT_FALSE(dm->IBTransactRead.active()) << "the read transaction is not held open";

  data::MemTable line;
  line.AddFieldDef(QStringLiteral("ORGANIZATION"), data::FieldType::Integer);
  line.AddFieldDef(QStringLiteral("CHAPTER"), data::FieldType::Integer);
  line.AddFieldDef(QStringLiteral("TOTALSUM"), data::FieldType::Float);
  line.CreateTable();
  line.Open();
  line.Append();
  line.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(1001);
  line.FieldByName(QStringLiteral("CHAPTER")).SetAsInteger(10);
  line.Post();
  EXPECT_EQ(dm->spClass(line, 90100, 2), 0);
  EXPECT_EQ(dm->spClass(line, 90200, 2), 1) << "the finance body given, not the context's";
  Exec(Other(), "UPDATE BOCHAPTER SET FREEZE = 1 WHERE CHAPTER = 10");
  EXPECT_EQ(dm->spClass(line, 90100, 2), 1) << "a frozen chapter";
}

TEST_F(DMTest, RisendingCommitsItsCallAndRollsBackAFailedOne) {
  Exec(Other(), "ALTER PROCEDURE CHECK_RISENDING (UNN VARCHAR(12), BUDGET SMALLINT, TREASURYCODE INTEGER) "
                "RETURNS (RESULT INTEGER) AS BEGIN "
                "INSERT INTO MAILLOGS (ID, SETID, FINID, OWNERID, LOGDATE, TEXT) VALUES "
                "(GEN_ID(GEN_MAILLOGS_ID, 1), 0, :TREASURYCODE, :BUDGET, CURRENT_DATE, :UNN); "
                "IF (BUDGET = 9) THEN EXCEPTION EXC_PAYDOC_DEL; "
                "RESULT = BUDGET * 10 + MOD(TREASURYCODE, 10); SUSPEND; END");
  Connect();
  EXPECT_EQ(dm->spRisending(190000001, 5, 1303), 53);
  EXPECT_FALSE(dm->IBTransactWrite.active());
  EXPECT_EQ(Count(Other(), "SELECT count(*) FROM MAILLOGS WHERE TEXT = '190000001' AND OWNERID = 5 AND FINID = 1303"),
            1);

  EXPECT_THROW(dm->spRisending(190000001, 9, 1300), db::Error);
  EXPECT_FALSE(dm->IBTransactWrite.active());
  EXPECT_EQ(Count(Other(), "SELECT count(*) FROM MAILLOGS"), 1) << "nothing of the failed call stays";
  EXPECT_EQ(dm->spRisending(190000001, 1, 1300), 10) << "the next call starts afresh";
}

TEST_F(DMTest, ThePrintQueriesCalculatedFields) {
  Connect();
  dm->OwnerUnp = QStringLiteral("190000001");
  dm->SelectBudget(1);
  data::MemTable t;
  t.AddFieldDef(QStringLiteral("Article"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("GRP"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("BudgetName"), data::FieldType::String, 100);
  t.AddFieldDef(QStringLiteral("Reason"), data::FieldType::String, 200);
  t.AddFieldDef(QStringLiteral("Reason1"), data::FieldType::String, 100);
  t.AddFieldDef(QStringLiteral("Reason2"), data::FieldType::String, 100);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName(QStringLiteral("Article")).SetAsInteger(45);
  const QString reason = QString(60, QLatin1Char('a')) + QStringLiteral(" bbbbbbbbbbbbbbbbbbbbbb");
  t.FieldByName(QStringLiteral("Reason")).SetAsString(reason);
  dm->ibqPlatPrintCalcFields(t);
  EXPECT_EQ(t.FieldByName(QStringLiteral("Grp")).AsInteger(), 2);
  t.FieldByName(QStringLiteral("Grp")).Clear();
  dm->ibqPrintNoticeCalcFields(t);
  EXPECT_EQ(t.FieldByName(QStringLiteral("GRP")).AsInteger(), 2);
  EXPECT_EQ(t.FieldByName(QStringLiteral("BudgetName")).AsString(), QStringLiteral("1-Республиканский"));
  TDM::ibqPrintContStatCalcFields(t);
  EXPECT_EQ(t.FieldByName(QStringLiteral("Reason1")).AsString(), reason.left(61));
  EXPECT_EQ(t.FieldByName(QStringLiteral("Reason2")).AsString(), reason.mid(61));
}

}  // namespace

namespace {

TEST_F(DMTest, FundClassLabelsOnlyInTheSocialFundBudget) {
  data::MemTable t;
  t.AddFieldDef(QStringLiteral("CHAPTER"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("ITEM"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("FS_TEXT"), data::FieldType::String, 20);
  t.AddFieldDef(QStringLiteral("TOTALSUM"), data::FieldType::Float);
  t.CreateTable();
  t.Open();
  auto labels = [&] {
    QStringList l;
    for (const char* f : {"CHAPTER", "ITEM", "FS_TEXT", "TOTALSUM"})
      l << t.FieldByName(QString::fromLatin1(f)).DisplayLabel();
    return l;
  };
  const QStringList before = labels();
  dm->Budget = 1;
  dm->SetFundClassLabels(t);
  EXPECT_EQ(labels(), before);
  dm->Budget = 5;
  dm->SetFundClassLabels(t);
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("Гл"), QStringLiteral("ПСт+Эл"), QStringLiteral("Средства"),
                                   before.last()}));
}

}  // namespace
