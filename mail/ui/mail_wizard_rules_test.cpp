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
