// The mail wizards' work over the reference database and real folders: requests registered
// and carried by one packet per recipient, the treasury packets of the finance bodies, and the
// accounting files with the year in their names for one run only.
#include "mail/ui/mail_wizard_run.h"

#include "core/dm_test_helpers.h"
#include "mail/mail_data.h"
#include "mail/mail_listener_test_helpers.h"

namespace {

using namespace mailtest;

class WizardRun : public Listener {
 protected:
  WizardRunHooks Hooks() {
    return {[this](const QString& text) { info << text; }, [this] { ++steps; }, [] { return false; }};
  }
  // The test's stand-in of the request table's SELECT answers one row to each packet.
  void SetUp() override {
    Listener::SetUp();
    // The domains' folders of the mail paths are the test's.
    Exec(QStringLiteral("update MAILPATH set MAILOUT = '%1' where DOMENCODE in (24000, 11000)").arg(dir.file("out")));
    dm->ReloadMailPaths();
    Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (1, 'MAIL_SELECTQUERY', null, 1, 'row')");
  }
  QStringList OutFiles() { return QDir(dir.file("out")).entryList(QDir::Files, QDir::Name); }
  QStringList info;
  int steps = 0;
};

TEST_F(WizardRun, RequestsOfEachRecipientGoInItsOwnPacket) {
  QueryOptions options;
  options.setId = 2;
  const std::set<int> codes = AccountStatementAllCodes(7);
  const QDate b(2026, 3, 1), e(2026, 3, 31);
  auto datesOf = [&](int code) { return QueryDatesOf(code, b, e, clock.now()); };
  ASSERT_TRUE(FormRequests(*dm, *listener, {kTreasury * 100000 + 7, kTreasury * 100000 + 3}, codes, options, datesOf, b, e, Hooks()));
  EXPECT_EQ(steps, 2);
  ASSERT_EQ(info.size(), 2);
  EXPECT_EQ(OutFiles().size(), 2) << info.join(" ").toStdString();
  for (const QString& text : info) EXPECT_TRUE(OutFiles().contains(QFileInfo(text).fileName())) << text.toStdString();
  const QString rows = dmtest::Scalar(tdb.database(),
                                      "select list(FINID || ':' || DATACODE || ':' || PARAMS || ':' || PACKETNUMBER, '|') from "
                                      "(select * from MAILQUERY order by ID)")
                           .toString();
  EXPECT_EQ(rows, QStringLiteral("7:22:SetId=2,CurrencyCode=933,Par=-1,FS=1:-1|7:23:SetId=2,CurrencyCode=933,Par=-1,FS=2:-1|"
                                 "3:22:SetId=2,CurrencyCode=933,FS=1:-1|3:23:SetId=2,CurrencyCode=933,FS=2:-1"));
  // Each recipient's packet asks for its own budget's requests after they were registered.
  QStringList budgets;
  for (const QString& a : Args("MAIL_SELECTQUERY")) budgets << a.section("BUDGET=", 1).section(';', 0, 0);
  EXPECT_EQ(budgets, (QStringList{"7", "3"}));
}

TEST_F(WizardRun, ACancelKeepsTheRecipientsAlreadyFormed) {
  const QDate b(2026, 3, 1), e(2026, 3, 1);
  auto datesOf = [&](int code) { return QueryDatesOf(code, b, e, clock.now()); };
  bool cancel = false;
  WizardRunHooks hooks{[this](const QString& text) { info << text; }, [&] { cancel = true; }, [&] { return cancel; }};
  EXPECT_FALSE(FormRequests(*dm, *listener, {kTreasury * 100000 + 1, kTreasury * 100000 + 3, kTreasury * 100000 + 5}, {3}, {},
                           datesOf, b, e, hooks));
  EXPECT_EQ(info.size(), 2) << "the first is formed and stepped, the second ends the run";
  EXPECT_EQ(dmtest::Count(tdb.database(), "select count(*) from MAILQUERY"), 2);
}

TEST_F(WizardRun, AccountingFilesCarryTheYearForThisRunOnly) {
  Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (2, 'MAIL_BUXSELECTPLAN', null, 1, 'row')");
  TMailData mailData(nullptr, clock);
  AccountingRun run;
  run.rows = {kFinId * 1000};
  run.kinds = {9};
  run.begin = QDate(2026, 11, 25);
  run.end = QDate(2026, 12, 1);
  run.yearInName = true;
  ASSERT_TRUE(FormAccounting(*dm, mailData, run, Hooks()));
  EXPECT_FALSE(mailData.IsYearToFile);
  EXPECT_FALSE(IsYearToFile);
  ASSERT_EQ(info.size(), 1);
  const QString name = QFileInfo(info[0]).fileName();
  EXPECT_EQ(name.mid(1, 3), QStringLiteral("001")) << name.toStdString();
  EXPECT_EQ(name.count(u'.'), 2) << "the year after the owner's number: " << name.toStdString();
  EXPECT_EQ(Args("MAIL_BUXSELECTPLAN").size(), 1);
  // A run that ends in an error resets the year too.
  WizardRunHooks failing = Hooks();
  failing.AddInfo = [](const QString&) { throw std::runtime_error("disk full"); };
  EXPECT_THROW(FormAccounting(*dm, mailData, run, failing), std::runtime_error);
  EXPECT_FALSE(mailData.IsYearToFile);
  EXPECT_FALSE(IsYearToFile);
}

}  // namespace
