// The mail wizards' rules: the resend limit's text, the item kinds of a finance body, the
// period checks, the provider parameters and the request codes with their parameter texts.
#include "mail/ui/mail_wizard_rules.h"

#include <gtest/gtest.h>

TEST(MailWizardRules, ResendLimitTellsTheMinutesLeftWithTheirEnding) {
  struct Case { int result; QString minutes; };
  const Case cases[] = {{1, "89 минут."}, {60, "30 минут."}, {69, "21 минуту."}, {88, "2 минуты."}, {79, "11 минут."},
                        {89, "1 минуту."}, {86, "4 минуты."}, {66, "24 минуты."}, {78, "12 минут."}};
  for (const Case& c : cases) {
    const QString text = ResendLimitText(c.result);
    EXPECT_TRUE(text.contains(QStringLiteral("через   ") + c.minutes + QStringLiteral("\n\r\n\r"))) << c.result << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Действует ограничение, установленное казначейским органом.\n\r")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Для однократного снятия ограничения обратитесь в казначейский орган.")));
  }
  for (int allowed : {-5, 0, 90, 120}) EXPECT_TRUE(ResendLimitText(allowed).isEmpty()) << allowed;
}

TEST(MailWizardRules, KindsOfADocumentListFollowTheirKindIndexes) {
  EXPECT_EQ(CollectKinds({7, 1, 1}), (TWizardKinds{4, 28}));
  EXPECT_EQ(CollectKinds({3, 4, 0}), (TWizardKinds{26, 29, 28}));
  EXPECT_TRUE(CollectKinds({}).empty());
}

TEST(MailWizardRules, PeriodChecksBoundTheLengthAndRefuseAReversedPeriod) {
  const QString week = QStringLiteral("Период запроса не должен превышать 7 календарных дней.");
  const QString month = QStringLiteral("Период запроса не должен превышать 31 календарный день.");
  struct Case { QDate b, e; int max; QString error; };
  const Case cases[] = {
      {QDate(2026, 3, 1), QDate(2026, 3, 7), 6, {}},     {QDate(2026, 3, 1), QDate(2026, 3, 8), 6, week},
      {QDate(2026, 3, 7), QDate(2026, 3, 1), 6, week},   {QDate(2026, 3, 1), QDate(2026, 3, 31), 30, {}},
      {QDate(2026, 3, 1), QDate(2026, 4, 1), 30, month}, {QDate(2026, 3, 2), QDate(2026, 3, 1), 30, month},
      {QDate(2026, 3, 1), QDate(), 6, week},
  };
  for (const Case& c : cases) EXPECT_EQ(PeriodError(c.b, c.e, c.max), c.error) << c.b.toString().toStdString();
  EXPECT_EQ(PeriodBalloonText(week), QStringLiteral("Внимание !\n\r\n\r") + week);
}

TEST(MailWizardRules, ProviderParametersNeedTheirLengths) {
  EXPECT_TRUE(ProviderParamsValid(" 123456789 ", "12345678", "1234567890123"));
  EXPECT_TRUE(ProviderParamsValid("123456789", "123456789AB", "BY12AKBB30120000000000000000"));
  EXPECT_FALSE(ProviderParamsValid("12345678", "12345678", "1234567890123"));
  EXPECT_FALSE(ProviderParamsValid("123456789", "1234567890", "1234567890123"));
  EXPECT_FALSE(ProviderParamsValid("123456789", "12345678", " 123456789012 "));
}

TEST(MailWizardRules, AccountStatementAllGoesByBudget) {
  EXPECT_EQ(AccountStatementAllCodes(7), (std::set<int>{22, 23}));
  EXPECT_EQ(AccountStatementAllCodes(3), (std::set<int>{5, 23}));
  EXPECT_EQ(AccountStatementAllCodes(1), (std::set<int>{5}));
  EXPECT_EQ(AccountStatementAllCodes(6), (std::set<int>{5}));
  EXPECT_TRUE(AccountStatementAllCodes(8).empty());
}

TEST(MailWizardRules, RequestParametersAreTheCodesOwnEntries) {
  QueryOptions o;
  o.setId = 3;
  o.finId = 501;
  o.organization = 77;
  o.par = QStringLiteral("1a2");
  struct Case { int code, budget; QString params; };
  QueryOptions edocs = o;
  edocs.edocsPage = true;
  edocs.edocCode = 228;
  edocs.edocId = QStringLiteral(" 45 ");
  edocs.edocByLoadDate = true;
  const Case cases[] = {
      {4, 5, "SetId=3"},
      {5, 5, "SetId=3,CurrencyCode=933,Par=12,FS=0"},
      {22, 7, "SetId=3,CurrencyCode=933,Par=-1,FS=1"},
      {23, 3, "SetId=3,CurrencyCode=933,Par=12,FS=2"},
      {6, 5, "SetId=3,CurrPlan=0,CurrencyCode=933"},
      {18, 5, "SetId=3,Par=-1,FinID=501,UNK=77"},
      {19, 5, "SetId=3,FinID=501,Organization=77"},
      {20, 6, "SetId=3,FinID=501"},
      {14, 5, ""},
      {12, 5, "SetId=3"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildQueryParams(c.code, c.budget, o), c.params) << c.code;
  EXPECT_EQ(BuildQueryParams(12, 5, edocs), QStringLiteral("SetId=3,EDocCode=228,EDocId=45"));
  edocs.edocId.clear();
  EXPECT_EQ(BuildQueryParams(12, 5, edocs), QStringLiteral("SetId=3,EDocCode=228,EDocLoad=1"));
  QueryOptions p = o;
  p.providerAll = false;
  p.unp = "123456789";
  p.bankCode = "12345678";
  p.account = "1234567890123";
  EXPECT_EQ(BuildQueryParams(14, 5, p), QStringLiteral("SetId=3,UNP=123456789,BankCode=12345678,AccountCode=1234567890123"));
  o.par.clear();
  o.withCurrentDay = true;
  EXPECT_EQ(BuildQueryParams(5, 5, o), QStringLiteral("SetId=3,CurrencyCode=933,FS=0"));
  EXPECT_EQ(BuildQueryParams(22, 7, o), QStringLiteral("SetId=3,CurrencyCode=933,Par=1,FS=1"));
}

TEST(MailWizardRules, RequestDatesAreNullWhereTheCodeSendsNone) {
  const QDate b(2026, 3, 1), e(2026, 3, 7);
  const QDateTime now(QDate(2026, 3, 9), QTime(10, 30));
  for (int code : {1, 2, 3, 8, 14}) {
    const QueryDates d = QueryDatesOf(code, b, e, now);
    EXPECT_TRUE(d.bdate.isNull() && d.edate.isNull()) << code;
  }
  for (int code : {9, 19}) {
    const QueryDates d = QueryDatesOf(code, b, e, now);
    EXPECT_TRUE(d.bdate.isNull()) << code;
    EXPECT_EQ(d.edate.toDateTime(), now);
  }
  const QueryDates d6 = QueryDatesOf(6, b, e, now);
  EXPECT_TRUE(d6.bdate.isNull());
  EXPECT_EQ(d6.edate.toDate(), e);
  const QueryDates d4 = QueryDatesOf(4, b, e, now);
  EXPECT_EQ(d4.bdate.toDate(), b);
  EXPECT_EQ(d4.edate.toDate(), e);
}

// Over a fresh reference database.
#include <memory>

#include "core/clock.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class MailWizardDb : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    dm = std::make_unique<TDM>(nullptr, &clock);
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->Budget = 5;
    dm->TreasuryCode = 1303;
  }
  void TearDown() override {
    other.reset();
    dm.reset();
  }
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  void Exec(const QString& sql) { dmtest::Exec(Other(), sql); }
  QString Text(const QString& sql) { return dmtest::Scalar(Other(), sql).toString(); }

  ManualClock clock{QDateTime(QDate(2026, 12, 1), QTime(10, 0))};
  testsupport::TestDatabase tdb;
  std::unique_ptr<db::Database> other;
  std::unique_ptr<TDM> dm;
};

TEST_F(MailWizardDb, ResendLimitAsksTheTreasuryForTheOwnerBudgetAndOffice) {
  EXPECT_TRUE(CheckResendLimit(*dm).isEmpty()) << "no limit set";
  Exec("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, RESULT) values ('CHECK_RISENDING', 2, 69)");
  Exec("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, RESULT) values ('CHECK_RISENDING', 3, 90)");
  EXPECT_TRUE(CheckResendLimit(*dm).contains(QStringLiteral("через   21 минуту.")));
  EXPECT_TRUE(CheckResendLimit(*dm).isEmpty());
  EXPECT_EQ(Text("select list(ARGS, '|') from CALL_LOG where PROC_NAME = 'CHECK_RISENDING'"),
            QStringLiteral("190000001;5;1303|190000001;5;1303|190000001;5;1303"));
  EXPECT_FALSE(dm->IBTransactWrite.active());
}

TEST_F(MailWizardDb, RequestsAreRegisteredForTheNextPacket) {
  const QDateTime now(QDate(2026, 3, 9), QTime(10, 30));
  InsertQuery(*dm, 7, 22, QueryDatesOf(22, QDate(2026, 3, 1), QDate(2026, 3, 31), now), "SetId=2,CurrencyCode=933,Par=-1,FS=1");
  InsertQuery(*dm, 3, 14, QueryDatesOf(14, QDate(2026, 3, 1), QDate(2026, 3, 7), now), QString());
  InsertQuery(*dm, 3, 9, QueryDatesOf(9, QDate(2026, 3, 1), QDate(2026, 3, 7), now), "SetId=2,CurrencyCode=933");
  EXPECT_FALSE(dm->IBTransactWrite.active());
  EXPECT_EQ(Text("select list(FINID || ':' || DATACODE || ':' || coalesce(BDATE, 'null') || ':' || coalesce(EDATE, 'null') || ':' || "
                 "PACKETNUMBER || ':' || OWNERID || ':' || coalesce(PARAMS, ''), '|') from (select * from MAILQUERY where "
                 "PACKETNUMBER = -1 and OWNERID = 190000001 and DATACODE in (22, 14, 9) order by ID)"),
            QStringLiteral("7:22:2026-03-01:2026-03-31:-1:190000001:SetId=2,CurrencyCode=933,Par=-1,FS=1|"
                           "3:14:null:null:-1:190000001:|3:9:null:2026-03-09:-1:190000001:SetId=2,CurrencyCode=933"));
}

}  // namespace
