#include "core/shared_sql.h"

#include <gtest/gtest.h>

#include "core/dm_test_helpers.h"
#include "db/error.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

using dmtest::Count;
using dmtest::Exec;
using dmtest::Scalar;

namespace {

class SharedSqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.SetId = 2;
    ctx.FinId = 90100;
    ctx.Budget = 1;
    ctx.Organization = 1001;
    ctx.TreasuryCode = 1300;
    ctx.OwnerUnp = QStringLiteral("190000001");
    SharedSql.Bind(&db, &sqlTransaction, &ctx);
  }
  void TearDown() override { SharedSql.Bind(nullptr, nullptr, nullptr); }

  testsupport::TestDatabase tdb;
  db::Database& db = tdb.database();
  db::Transaction sqlTransaction{db};
  WorkingContext ctx;
};

TEST_F(SharedSqlTest, ReadingRoutines) {
  Exec(db, "INSERT INTO DATASET (SETID, DYEAR, NAME, CLOSINGTURNOVER) VALUES (2, 2026, 'y', 0)");
  Exec(db, "INSERT INTO DATASET (SETID, DYEAR, NAME, CLOSINGTURNOVER) VALUES (3, 2025, 'c', 1)");
  EXPECT_EQ(YearOfDataSet(2), 2026);
  EXPECT_FALSE(IsClosingTurnoverDB(2));
  EXPECT_TRUE(IsClosingTurnoverDB(3));

  EXPECT_EQ(MaxEDocId(), 0);
  Exec(db, "INSERT INTO EDOCDATA (ID, EDOCCODE) VALUES (41, 1)");
  Exec(db, "INSERT INTO EDOCDATA (ID, EDOCCODE) VALUES (17, 1)");
  EXPECT_EQ(MaxEDocId(), 41);

  EXPECT_FALSE(LastBankDate().isValid());
  const char* docs[] = {
      "(2, 90100, 190000001, 9, '2026-03-02')",  // the latest executed one
      "(2, 90100, 190000001, 9, '2026-02-01')",
      "(2, 90100, 190000001, 3, '2026-04-01')",  // not executed
      "(2, 90101, 190000001, 9, '2026-05-01')",  // another finance body
  };
  for (const char* d : docs)
    Exec(db, QStringLiteral("INSERT INTO PAYMENTDOC (SETID, FINID, OWNERID, STATEDOCCODE, BANKDATE) VALUES ") +
                 QLatin1String(d));
  EXPECT_EQ(LastBankDate(), QDate(2026, 3, 2));

  Exec(db, "INSERT INTO BANKS (BANKCODE, NAME) VALUES ('153001749', '  ОАО \"Банк\"  ')");
  EXPECT_EQ(BankNameOf(QStringLiteral(" 153001749 ")), QStringLiteral("ОАО \"Банк\""));
  EXPECT_EQ(BankNameOf(QStringLiteral("' or ''='")), QString());
  EXPECT_FALSE(sqlTransaction.active());
}

TEST_F(SharedSqlTest, WritingRoutinesCommitAtOnce) {
  auto other = tdb.newAttachment();
  other->open();

  SetUserRights(QStringLiteral("ivanov"), 2049, 0);
  EXPECT_EQ(Count(*other, "SELECT SHARES FROM USERS WHERE USERNAME = 'IVANOV'"), 2049);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM USERS WHERE USERNAME = 'IVANOV' AND OWNERID IS NULL"), 1);
  SetUserRights(QStringLiteral("ivanov"), 1, 190000001);
  EXPECT_EQ(Count(*other, "SELECT OWNERID FROM USERS WHERE USERNAME = 'IVANOV'"), 190000001);

  SetUserEDocAccess(QStringLiteral("ivanov"), 83, true);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM USERTOEDOC WHERE USERNAME = 'IVANOV' AND EDOCCODE = 83"), 1);
  SetUserEDocAccess(QStringLiteral("ivanov"), 83, false);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM USERTOEDOC"), 0);

  // The mail logs keep the budget in their finance-body column.
  Exec(db, "INSERT INTO MAILLOGS (SETID, FINID, OWNERID, LOGDATE) VALUES (2, 1, 190000001, '2026-01-10')");
  Exec(db, "INSERT INTO MAILLOGS (SETID, FINID, OWNERID, LOGDATE) VALUES (2, 1, 190000001, '2026-02-10')");
  Exec(db, "INSERT INTO MAILLOGS (SETID, FINID, OWNERID, LOGDATE) VALUES (2, 90100, 190000001, '2026-01-10')");
  DeleteMailLogs(QDate(2026, 1, 1), QDate(2026, 1, 31));
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM MAILLOGS"), 2);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM MAILLOGS WHERE FINID = 1 AND LOGDATE = '2026-02-10'"), 1);

  const QString parent = QStringLiteral("{P-1'x}"), child = QStringLiteral("{C-2}");
  LinkEDocs(parent, child);
  LinkEDocs(parent, child);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM EDOCLINKS WHERE PARENT_UID = '{P-1''x}' AND CHILD_UID = '{C-2}'"), 1);
  UnlinkEDocs(parent, child);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM EDOCLINKS"), 0);

  Exec(db, "INSERT INTO MAILOUTFILES (SETID, OWNERID, FILENAME) VALUES (2, 190000001, 'OUT0001.PAK')");
  CheckOutFile(2, 190000001, QStringLiteral("out0001.pak"));
  EXPECT_EQ(Count(*other, "SELECT CHECKEDOUT FROM MAILOUTFILES"), 1);

  Exec(db, "INSERT INTO PROVIDERS (PROVIDERCODE, NAME) VALUES (5, 'P')");
  DeleteProvider(5);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM PROVIDERS"), 0);

  Exec(db, "INSERT INTO CURRENCY (CURRENCYCODE, ISACTIVE) VALUES (933, 1)");
  RegisterSession(933);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM SESSIONCURRENCY WHERE CURRENCYCODE = 933 AND HOST <> ''"), 1);
  EXPECT_GT(Count(db, "SELECT CONNECTIONID FROM V_CURRENCY WHERE CURRENCYCODE = 933"), 0) << "seen by its own attachment";

  ClearBudgetData(1);
  EXPECT_EQ(Scalar(*other, "SELECT ARGS FROM CALL_LOG WHERE PROC_NAME = 'UTILS_DELETE'").toString(),
            QStringLiteral("1;2;90100;1;190000001"));
  EXPECT_FALSE(sqlTransaction.active());
}

TEST_F(SharedSqlTest, ClearBudgetDataOfReservesTakesTheNextCodeAfterWholeHundreds) {
  const struct { int treasuryCode; int left; const char* kept; } cases[] = {
      {1300, 2, "1302,1305"},
      {1305, 3, "1300,1301,1302"},
  };
  for (const auto& c : cases) {
    Exec(db, "DELETE FROM GIASLTRESERVSUM");
    for (int code : {1300, 1301, 1302, 1305})
      Exec(db, QStringLiteral("INSERT INTO GIASLTRESERVSUM (UNK, TKID, RSUM) VALUES (1001, %1, 1)").arg(code));
    Exec(db, "INSERT INTO GIASLTRESERVSUM (UNK, TKID, RSUM) VALUES (2002, 1300, 1)");  // another organisation
    ctx.TreasuryCode = c.treasuryCode;
    ClearBudgetData(400);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM GIASLTRESERVSUM WHERE UNK = 1001"), c.left) << c.treasuryCode;
    EXPECT_EQ(Scalar(db, "SELECT LIST(TKID, ',') FROM (SELECT TKID FROM GIASLTRESERVSUM WHERE UNK = 1001 ORDER BY TKID)")
                  .toString(),
              QLatin1String(c.kept));
    EXPECT_EQ(Count(db, "SELECT count(*) FROM GIASLTRESERVSUM WHERE UNK = 2002"), 1);
  }
}

TEST_F(SharedSqlTest, DeletePaymentDocWithoutADatabaseSaysSoInRussian) {
  SharedSql.Bind(nullptr, nullptr, nullptr);
  testsupport::MessageBoxAnswerer answerer;
  EXPECT_FALSE(DeletePaymentDoc(1));
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text.trimmed(), QStringLiteral("Общий запрос не связан с базой данных"));
}

TEST_F(SharedSqlTest, DeletePaymentDocShowsTheServersRefusal) {
  Exec(db, "INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, STATEDOCCODE) VALUES (1, 2, 90100, 190000001, 0)");
  Exec(db, "INSERT INTO PAYMENTDOCSCORES (MASTERID, TOTALSUM) VALUES (1, 5)");
  Exec(db, "INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, STATEDOCCODE) VALUES (2, 2, 90100, 190000001, 2)");
  testsupport::MessageBoxAnswerer answerer;
  EXPECT_TRUE(DeletePaymentDoc(1));
  EXPECT_EQ(Count(db, "SELECT count(*) FROM PAYMENTDOC WHERE ID = 1"), 0);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM PAYMENTDOCSCORES"), 0);
  EXPECT_TRUE(answerer.asked().isEmpty());

  EXPECT_FALSE(DeletePaymentDoc(2));
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_TRUE(answerer.asked()[0].text.contains(QStringLiteral("Документ отправлен и не может быть удален")));
  EXPECT_EQ(Count(db, "SELECT count(*) FROM PAYMENTDOC WHERE ID = 2"), 1);
  EXPECT_FALSE(sqlTransaction.active());
}

TEST_F(SharedSqlTest, DeleteEDocRemovesLinksAndReturnsTheContractToStateZero) {
  // Uids arrive in received documents and may hold an apostrophe.
  Exec(db, "INSERT INTO EDOCDATA (ID, EDOCCODE, UID) VALUES (5, 228, 'X''1')");
  Exec(db, "INSERT INTO EDOCDATA (ID, EDOCCODE, UID) VALUES (6, 1, NULL)");
  Exec(db, "INSERT INTO ORVANE_CONTR (CONTR_GUID, STATECODE) VALUES ('X''1', 3)");
  Exec(db, "INSERT INTO EDOCLINKS (PARENT_UID, CHILD_UID) VALUES ('X''1', 'B')");
  Exec(db, "INSERT INTO EDOCLINKS (PARENT_UID, CHILD_UID) VALUES ('A', 'X''1')");
  Exec(db, "INSERT INTO EDOCLINKS (PARENT_UID, CHILD_UID) VALUES ('A', 'B')");

  DeleteEDoc(5);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM EDOCDATA WHERE ID = 5"), 0);
  EXPECT_EQ(Count(db, "SELECT STATECODE FROM ORVANE_CONTR"), 0);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM EDOCLINKS"), 1);

  // Without a UID no link is touched, and the row still goes.
  DeleteEDoc(6);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM EDOCDATA"), 0);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM EDOCLINKS"), 1);
  EXPECT_FALSE(sqlTransaction.active());
}

TEST_F(SharedSqlTest, DeleteEDocThatFailsLeavesEverythingAsItWas) {
  Exec(db, "INSERT INTO EDOCDATA (ID, EDOCCODE, UID) VALUES (5, 228, 'U5')");
  Exec(db, "INSERT INTO ORVANE_CONTR (CONTR_GUID, STATECODE) VALUES ('U5', 3)");
  Exec(db, "INSERT INTO EDOCLINKS (PARENT_UID, CHILD_UID) VALUES ('U5', 'B')");
  Exec(db, "CREATE EXCEPTION E_KEEP 'kept'");
  Exec(db, "CREATE TRIGGER EDOCDATA_KEEP FOR EDOCDATA BEFORE DELETE AS BEGIN EXCEPTION E_KEEP; END");

  try {
    DeleteEDoc(5);
    FAIL() << "the delete must fail";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("kept"))) << e.text().toStdString();
  }
  EXPECT_FALSE(sqlTransaction.active()) << "rolled back, not left open";
  // The next routine commits; nothing of the failed one may come with it.
  EXPECT_EQ(MaxEDocId(), 5);
  auto other = tdb.newAttachment();
  other->open();
  EXPECT_EQ(Count(*other, "SELECT STATECODE FROM ORVANE_CONTR"), 3);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM EDOCLINKS"), 1);
  EXPECT_EQ(Count(*other, "SELECT count(*) FROM EDOCDATA"), 1);
}

TEST_F(SharedSqlTest, CheckBankAccountAsksTheDatabaseOnlyWhenTheFormFits) {
  // A procedure that accepts everything shows whether it was asked at all.
  Exec(db, "ALTER PROCEDURE UTILS_CHECKACCOUNT (BANKCODE VARCHAR(11), ACCOUNT VARCHAR(34)) RETURNS (RESULT SMALLINT) "
           "AS BEGIN RESULT = 1; SUSPEND; END");
  Exec(db, "INSERT INTO BANKS (BANKCODE, NAME) VALUES ('153001749', 'Nine')");
  Exec(db, "INSERT INTO BANKS (BANKCODE, NAME) VALUES ('15300174', 'Eight')");
  const struct { const char* code; const char* account; bool result; } cases[] = {
      {"999999999", "3012000000001", false},                // no such bank
      {"153001749", "BY69AKBB36020000000000000000", false},  // 9-character code, 28-character account
      {" 153001749 ", " 3012000000001 ", true},
      {"15300174", "BY69AKBB36020000000000000000", true},   // other codes are not length-tested
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckBankAccount(QLatin1String(c.code), QLatin1String(c.account)), c.result) << c.code;
}

}  // namespace
