// The register of received reports in the test database: a report the mail brings is
// registered with its e-document and signer, and a deleted one leaves nothing behind.
#include "common/codec.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "reference/plan_windows_test_helpers.h"

namespace {

class ReportsRegisterTest : public PlanWindowsTest {
 protected:
  void SetUp() override {
    PlanWindowsTest::SetUp();
    // Only this test's reports, without the demo's.
    Exec("delete from REPORTS");
  }
  // MAIL_LOADREPORT as the mail listener calls it, with the register's fields when given.
  void Load(const QByteArray& report, const QVariant& ecp, const QString& card, bool registerFields) {
    db::Transaction t(dm->IBDB);
    QString sql = QStringLiteral(
        "execute procedure MAIL_LOADREPORT (2, 90100, 'R190000001.130', '2025-03-01', :REPORT, :ECP, :CARD, 7, "
        "190000001, 0");
    sql += registerFields ? QStringLiteral(", 8, 'Ассигнования свободные от договоров', 1001, '2025-03-31', 7)")
                          : QStringLiteral(")");
    db::Statement s(t, sql);
    s.param(QStringLiteral("REPORT")).setBytes(report);
    if (ecp.isValid()) s.param(QStringLiteral("ECP")).setBytes(ecp.toByteArray());
    else s.param(QStringLiteral("ECP")).setNull();
    s.param(QStringLiteral("CARD")).setString(card);
    s.execute();
    t.commit();
  }
};

TEST_F(ReportsRegisterTest, AReceivedReportIsRegisteredWithItsEDocumentAndSigner) {
  const qint64 kept = Count("select count(*) from MAILREPORTS");
  // The envelope is windows-1251, as the treasury office writes it.
  Load("plain", win1251::fromUnicode(u"<TEDoc><Signature><OwnerName>Казначей Т.</OwnerName></Signature></TEDoc>"),
       "EDOCCODE:30;SIGNCOUNT:1", true);
  EXPECT_EQ(Count("select count(*) from MAILREPORTS"), kept + 1) << "kept there as before";
  EXPECT_EQ(Scalar("select R.REPORTCODE || '|' || R.DISPLAYNAME || '|' || R.ORGANIZATION || '|' || R.REQUESTNUMBER || '|' || "
                   "cast(R.EDATE as date) || '|' || R.FILENAME || '|' || ED.SIGNNAME || '|' || iif(R.LOADDATE is null, 'no', 'yes') "
                   "from REPORTS R join V_ECPDOCS ED on ED.DOCID = R.ID and ED.DOCTYPE = 'REP'")
                .toString()
                .toStdString(),
            "8|Ассигнования свободные от договоров|1001|7|2025-03-31|R190000001.130|Казначей Т.|yes");

  // A record without the register's fields and without an ECP: the report is the e-document.
  Load("<TEDoc/>", QVariant(), "EDOCCODE:30", false);
  EXPECT_EQ(Scalar("select count(*) || '|' || min(coalesce(R.REPORTCODE, -1)) from REPORTS R where R.REPORTCODE is null")
                .toString(),
            "1|-1");
  EXPECT_EQ(Scalar("select cast(ED.ECP as varchar(20)) from REPORTS R join V_ECPDOCS ED on ED.DOCID = R.ID and "
                   "ED.DOCTYPE = 'REP' where R.REPORTCODE is null")
                .toString(),
            "<TEDoc/>");
}

TEST_F(ReportsRegisterTest, ADeletedReportTakesItsEDocumentUnlessSomethingElseLinksIt) {
  Load("a", QByteArray("<TEDoc/>"), "EDOCCODE:30", true);
  Load("b", QByteArray("<TEDoc/>"), "EDOCCODE:30", true);
  const QVariant first = Scalar("select min(ID) from REPORTS");
  const QVariant second = Scalar("select max(ID) from REPORTS");
  const QVariant secondEDoc =
      Scalar(QStringLiteral("select EDOCID from EDOCTODOC where DOCTYPE = 'REP' and DOCID = %1").arg(second.toInt()));
  // The second report's e-document is also linked to a payment document.
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, 1, 'DOC')").arg(secondEDoc.toInt()));
  const qint64 edocs = Count("select count(*) from EDOCDATA");
  Exec(QStringLiteral("-- удаление отчета\nDELETE FROM REPORTS WHERE ID = %1").arg(first.toInt()));
  Exec(QStringLiteral("DELETE FROM REPORTS WHERE ID = %1").arg(second.toInt()));
  EXPECT_EQ(Count("select count(*) from EDOCTODOC where DOCTYPE = 'REP'"), 0);
  EXPECT_EQ(Count("select count(*) from EDOCDATA"), edocs - 1) << "the linked one stays";
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCDATA where ID = %1").arg(secondEDoc.toInt())), 1);
}

}  // namespace
