// The mail wizards' work over the reference database and real folders: requests registered
// and carried by one packet per recipient, the treasury packets of the finance bodies, and the
// accounting files with the year in their names for one run only.
#include "mail/ui/mail_wizard_run.h"

#include <QRegularExpression>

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
  // The names the run listed, one per line of its texts, sorted.
  QStringList Listed() const {
    QStringList names;
    for (const QString& text : info) names << text.split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
  }
  // A treasury packet's name: the budget's letter, the treasury office, the packet's number and
  // the owner.
  static bool PacketOf(const QString& name, char budgetLetter) {
    return QRegularExpression(QStringLiteral("^%1%2\\d{4}\\.%3$").arg(QLatin1Char(budgetLetter)).arg(kTreasury).arg(kOwner))
        .match(name)
        .hasMatch();
  }
  // Documents included into the next packet (state 1) of a finance body of the owner: a payment
  // order, and an e-document of other parties of a code.
  void PaymentOrder(int id, int finId) {
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, ALLSUMM, STATEDOCCODE) "
                        "values (%1, 2, %2, %3, %1, current_date, 5, 1)")
             .arg(id)
             .arg(finId)
             .arg(kOwner));
  }
  void OtherPartiesEDoc(int id, int finId, int code) {
    Exec(QStringLiteral("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, STATEDOCCODE) values (%1, 2, %2, %3, %4, 1)")
             .arg(id)
             .arg(finId)
             .arg(kOwner)
             .arg(code));
    Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, -1, 'FREE')").arg(id));
  }
  // The rows the stand-ins of the payment orders' and other parties' SELECTs answer.
  void ItemRows() {
    Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (11, 'MAIL_SELECTPAYDOCS_FB', null, 1, 'row')");
    Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (12, 'MAIL_SELECTFREEDOCS', null, 1, 'row')");
  }
  // One value of each recorded call of a procedure.
  QStringList ArgValues(const QString& proc, const QString& name) {
    QStringList values;
    for (const QString& a : Args(proc)) values << a.section(name + u'=', 1).section(u';', 0, 0);
    return values;
  }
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

// Two finance bodies of the owner with documents of their own; the second one is of another
// budget, which the packet's name shows.
constexpr int kBodyA = 90300, kBodyB = 90400;
std::pair<int, int> BudgetTreasuryOf(int finId) { return {finId == kBodyA ? 1 : 3, kTreasury}; }

TEST_F(WizardRun, TreasuryPacketsOfEachFinanceBodyLandInTheOutFolder) {
  ItemRows();
  PaymentOrder(9301, kBodyA);
  PaymentOrder(9401, kBodyB);
  PaymentOrder(9402, kBodyB);
  ASSERT_TRUE(FormDocPackets(*dm, *listener, {kBodyA, kBodyB}, 1, BudgetTreasuryOf, Hooks()));
  EXPECT_EQ(steps, 2);
  ASSERT_EQ(info.size(), 2) << "one text per finance body";
  const QStringList listed = Listed();
  EXPECT_EQ(OutFiles(), listed) << "the list names exactly the files in the outgoing folder";
  ASSERT_EQ(listed.size(), 2);
  EXPECT_TRUE(PacketOf(info[0], 'l')) << info[0].toStdString();
  EXPECT_TRUE(PacketOf(info[1], 'd')) << info[1].toStdString();
  // Each body's packet selects its own documents in the wizard's mode.
  EXPECT_EQ(ArgValues("MAIL_SELECTPAYDOCS_FB", "FINID"), (QStringList{"90300", "90400"}));
  EXPECT_EQ(ArgValues("MAIL_SELECTPAYDOCS_FB", "MODE"), (QStringList{"1", "1"}));
}

TEST_F(WizardRun, ACancelAfterTheFirstFinanceBodyKeepsItsPacketAndFormsNoOther) {
  ItemRows();
  PaymentOrder(9301, kBodyA);
  PaymentOrder(9401, kBodyB);
  bool cancel = false;
  WizardRunHooks hooks{[&](const QString& text) {
                         info << text;
                         cancel = true;
                       },
                       [this] { ++steps; }, [&] { return cancel; }};
  EXPECT_FALSE(FormDocPackets(*dm, *listener, {kBodyA, kBodyB}, 1, BudgetTreasuryOf, hooks));
  EXPECT_EQ(steps, 0);
  ASSERT_EQ(info.size(), 1);
  EXPECT_EQ(OutFiles(), Listed());
  ASSERT_EQ(OutFiles().size(), 1);
  EXPECT_TRUE(PacketOf(OutFiles()[0], 'l')) << OutFiles()[0].toStdString();
  EXPECT_EQ(ArgValues("MAIL_SELECTPAYDOCS_FB", "FINID"), QStringList{"90300"}) << "nothing selected for the second body";
}

TEST_F(WizardRun, APaymentOrderAndAContractTermsEDocumentGoInOneRun) {
  ItemRows();
  PaymentOrder(9301, kBodyA);
  OtherPartiesEDoc(9351, kBodyA, 228);
  EXPECT_EQ(CollectKindsOf(*dm, kBodyA, 1), (TWizardKinds{4, 28}));
  EXPECT_TRUE(CollectKindsOf(*dm, kBodyB, 1).empty());

  ASSERT_TRUE(FormDocPackets(*dm, *listener, {kBodyA}, 1, BudgetTreasuryOf, Hooks()));
  ASSERT_EQ(info.size(), 1) << "one finance body, one run";
  // The listener puts the payment orders and each document of other parties in packets of
  // their own: the run lists both, and the e-document's packet selects it by its id.
  EXPECT_EQ(Listed().size(), 2) << info[0].toStdString();
  EXPECT_EQ(OutFiles(), Listed());
  EXPECT_EQ(ArgValues("MAIL_SELECTPAYDOCS_FB", "FINID"), QStringList{"90300"});
  EXPECT_EQ(ArgValues("MAIL_SELECTFREEDOCS", "MODE"), QStringList{"9351"});
  EXPECT_EQ(Args("MAIL_SELECTNOTICES"), QStringList{});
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
