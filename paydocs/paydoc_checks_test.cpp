// The checks and state updates of a stored payment document, run on a register window's
// data list over the demo database.
#include <gtest/gtest.h>

#include <QFile>

#include "common/codec.h"
#include "common/logsink.h"
#include "db/error.h"
#include "paydocs/paydoc_checks.h"
#include "paydocs/paydocs_test_helpers.h"

namespace {

class Checks : public paytest::DemoDatabase {
 protected:
  // A document of the test's own with the payment code, tax flag and mask given, and rows.
  void Document(int id, const QString& symbol, int nalogFlag, int maskFs = 1, const QString& total = "100",
                const QStringList& rows = {}) {
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ASSIGNMENTSYMBOL, NALOGFLAG, MASKFS, ALLSUMM, "
                        "STATEDOCCODE) values (%1, 2, 90100, 190000001, '%2', %3, %4, %5, 0)")
             .arg(id)
             .arg(symbol)
             .arg(nalogFlag)
             .arg(maskFs)
             .arg(total));
    for (const QString& sum : rows)
      Exec(QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, FS, TOTALSUM) values (%1, 10, 0, %2)")
               .arg(id)
               .arg(sum));
  }
  QString Stored(int id, const QString& columns) {
    return Scalar(QStringLiteral("select %1 from PAYMENTDOC where ID = %2").arg(columns).arg(id)).toString();
  }
  void PaymentType(const QString& sct, const QString& ssct, int fVbs, int year = QDate::currentDate().year()) {
    Exec(QStringLiteral("insert into BOOKPAYTYPE (SCT, SSCT, DYEAR, F_VBS) values ('%1', '%2', %3, %4)")
             .arg(sct, ssct)
             .arg(year)
             .arg(fVbs));
  }
};

TEST_F(Checks, TaxFlagAgainstThePaymentCode) {
  PaymentType(QStringLiteral("12"), QStringLiteral("34"), 0);
  PaymentType(QStringLiteral("12"), QStringLiteral("35"), 1);
  PaymentType(QStringLiteral("12"), QStringLiteral("36"), 0, QDate::currentDate().year() - 1);
  const struct {
    int id;
    const char* symbol;
    int flag;
    bool fix;
    int result;
    int stored;
  } cases[] = {
      {1, "1123", 0, true, -2, 0},     // four characters
      {2, "1A234", 0, true, -3, 0},    // a letter among the first two digits
      {3, "11234", 0, true, 2, 0},     // a tax code with flag 0 counts as no tax payment
      {4, "", 1, true, 0, 1},          // no code: nothing changes
      {5, "11236", 1, true, -4, 1},    // only last year's book has it
      {6, "11234", 2, true, 1, 1},     // a tax code: flag 1 stored
      {7, "11234", 2, false, 1, 2},    // without fix nothing is stored
      {8, "11235", 1, true, 2, 0},     // not a tax code: flag 0 stored
      {9, "11235", 2, true, 2, 2},     // a natural person keeps its flag
      {10, "112 4", 0, true, -3, 0},   // a blank among the digits
  };
  for (const auto& c : cases) Document(c.id, QLatin1String(c.symbol), c.flag);
  for (const auto& c : cases) {
    EXPECT_EQ(CheckNalogFlag(docs->list, c.id, c.fix), c.result) << c.id;
    EXPECT_EQ(Stored(c.id, QStringLiteral("NALOGFLAG")).toInt(), c.stored) << c.id;
  }
  EXPECT_EQ(CheckNalogFlag(docs->list, 999, true), -1) << "a missing document";
}

TEST_F(Checks, TheFinancialHelpKindGetsItsFundsAsOneChange) {
  Document(11, QStringLiteral("09501"), 3, 1, QStringLiteral("100"), {QStringLiteral("60"), QStringLiteral("40")});
  Document(12, QStringLiteral("09501"), 3, 1, QStringLiteral("100"), {QStringLiteral("100")});
  Document(13, QStringLiteral("09501"), 3, 4, QStringLiteral("100"), {QStringLiteral("100")});
  RecordingLogSink log;
  EXPECT_EQ(CheckNalogFlag(docs->list, 11, false), -1);
  EXPECT_EQ(Stored(11, QStringLiteral("MASKFS")), QStringLiteral("4"));
  EXPECT_EQ(Scalar(QStringLiteral("select list(FS, ',') from PAYMENTDOCSCORES where MASTERID = 11")).toString(),
            QStringLiteral("2,2"));
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("Признак налога не соответствует источнику средств документа")});
  EXPECT_TRUE(log.errors.isEmpty());

  // The rows refuse: the mask is not left half-changed to be committed later.
  Exec(QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID, ERROR_TEXT) values ('PAYMENTDOCSCORES', 12, 'Строки заняты')"));
  log.lines.clear();
  EXPECT_EQ(CheckNalogFlag(docs->list, 12, true), -1);
  ASSERT_EQ(log.errors.size(), 2);
  EXPECT_EQ(log.errors[0], QStringLiteral("Ошибка чтения файла: данные повреждены!"));
  EXPECT_TRUE(log.errors[1].contains(QStringLiteral("Строки заняты"))) << log.errors[1].toStdString();
  EXPECT_FALSE(docs->transaction.active());
  docs->transaction.start();
  docs->transaction.commit();
  EXPECT_EQ(Stored(12, QStringLiteral("MASKFS")), QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("select FS from PAYMENTDOCSCORES where MASTERID = 12")).toInt(), 0);

  log.lines.clear();
  EXPECT_EQ(CheckNalogFlag(docs->list, 13, true), -1) << "already of the ВБС БО funds";
  EXPECT_TRUE(log.lines.isEmpty());
  EXPECT_EQ(Scalar(QStringLiteral("select FS from PAYMENTDOCSCORES where MASTERID = 13")).toInt(), 0);
}

TEST_F(Checks, TheStatementsGoToTheDebugLogWithTheirValues) {
  Document(21, QStringLiteral("11234"), 0);
  PaymentType(QStringLiteral("12"), QStringLiteral("34"), 1);
  docs->list.SetUseDebug(true);
  CheckNalogFlag(docs->list, 21, true);
  QFile f(docs->list.LogFileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString log = win1251::toUnicode(f.readAll());
  const QString year = QString::number(QDate::currentDate().year());
  EXPECT_EQ(log, QStringLiteral("Select AssignmentSymbol, NalogFlag, MaskFs from PaymentDoc where id = '21'\r\n"
                                "Select F_VBS from bookpaytype where SCt = '12' and SSCT = '34' and DYEAR = '") +
                     year + QStringLiteral("'\r\n"));
}

TEST_F(Checks, SumOfTheRowsAgainstTheTotal) {
  Document(31, QString(), 0, 1, QStringLiteral("100"), {QStringLiteral("60"), QStringLiteral("40")});
  Document(32, QString(), 0, 1, QStringLiteral("100"), {QStringLiteral("60"), QStringLiteral("39.99")});
  Document(33, QString(), 0, 1, QStringLiteral("100"));
  Document(34, QString(), 0, 1, QStringLiteral("null"));
  EXPECT_TRUE(CheckDocSum(docs->list, 31));
  EXPECT_FALSE(CheckDocSum(docs->list, 32));
  EXPECT_TRUE(CheckDocSum(docs->list, 33)) << "no rows";
  EXPECT_TRUE(CheckDocSum(docs->list, 34)) << "no total, no rows";
  EXPECT_FALSE(CheckDocSum(docs->list, 999)) << "an unknown id";
}

TEST_F(Checks, MergingErrorCodes) {
  const struct {
    const char* given;
    const char* stored;
    const char* merged;
  } cases[] = {
      {"-131;", "-133;", "-131;-133;"},
      {"-31;", "-131;", "-31;-131;"},
      {"-131;", "-31;", "-131;-31;"},
      {"-1;-131;", "-1;-131;", "-1;-131;"},
      {"-10;-1;", "-1;-124;-10;", "-10;-1;-124;"},
      {"", "-5;", "-5;"},
      {"-5;", "", "-5;"},
      {"-5", " -7 ;;", "-5;-7;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MergeErrorCodes(QLatin1String(c.given), QLatin1String(c.stored)), QLatin1String(c.merged))
        << c.given << " + " << c.stored;
}

TEST_F(Checks, AnErroneousDocumentKeepsTheStoredCodes) {
  Exec(QStringLiteral("update PAYMENTDOC set DATEGOODS = '-133;' where ID = 1001"));
  docs->Load(1001);
  SetDocumentErroneous(docs->list, QStringLiteral("-131;"));
  EXPECT_EQ(Stored(1001, QStringLiteral("DATEGOODS || ';' || STATEDOCCODE")), QStringLiteral("-131;-133;;-1"));
  EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("STATEDOCCODE")).AsInteger(), -1);
  EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("DATEGOODS")).AsString(), QStringLiteral("-131;-133;"));
  EXPECT_EQ(docs->mtDoc.State(), data::DataSetState::Browse);
  EXPECT_FALSE(docs->transaction.active());

  Exec(QStringLiteral("update PAYMENTDOC set DATEGOODS = '-131;' where ID = 1001"));
  SetDocumentErroneous(docs->list, QStringLiteral("-31;"));
  EXPECT_EQ(Stored(1001, QStringLiteral("DATEGOODS")), QStringLiteral("-31;-131;"));

  // A store that the database refuses raises with its text and changes nothing.
  Exec(QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID) values ('PAYMENTDOC', 1001)"));
  EXPECT_THROW(SetDocumentErroneous(docs->list, QStringLiteral("-1;")), db::Error);
  EXPECT_EQ(Stored(1001, QStringLiteral("DATEGOODS")), QStringLiteral("-31;-131;"));
  EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("DATEGOODS")).AsString(), QStringLiteral("-31;-131;"));
  EXPECT_FALSE(docs->transaction.active());
}

TEST_F(Checks, ActualBeneficiaryUnpAndAgencyAccount) {
  docs->Load(1003);
  data::MemTable& h = docs->mtDoc;
  const struct {
    const char* unp;
    bool valid;
  } cases[] = {{"511111111", true}, {"100000022", true}, {"100000023", false}, {"1000'0002", false}, {"", false}};
  for (const auto& c : cases) {
    h.Edit();
    h.FieldByName(QStringLiteral("FBENEF_UNN")).SetAsString(QLatin1String(c.unp));
    h.Post();
    EXPECT_EQ(CheckFBenefUnn(docs->doc), c.valid) << c.unp;
  }
  EXPECT_TRUE(CheckFBenefIdentif(docs->doc));

  const struct {
    const char* account;
    bool agency;
  } accounts[] = {{" BY35AKBB36020000000000000030 ", true},  // the agency collects for itself
                  {"BY90AKBB36020000000000000010", false},   // an agency collecting for the treasury
                  {"BY21AKBB30120000000000000002", false},
                  {"BY40AKBB'36020000000000000030", false},
                  {"", false}};
  for (const auto& c : accounts) {
    h.Edit();
    h.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).SetAsString(QLatin1String(c.account));
    h.Post();
    EXPECT_EQ(IsAgencyAccount(docs->doc), c.agency) << c.account;
  }
  docs->doc->Close(false);
  EXPECT_FALSE(IsAgencyAccount(docs->doc));
  EXPECT_FALSE(CheckFBenefUnn(docs->doc));
}

TEST_F(Checks, ReferredDocumentKindsMustBeKnown) {
  docs->Load(1008);
  data::MemTable& r = docs->mtRefs;
  ASSERT_EQ(r.RecordCount(), 2);
  r.Last();
  const data::Bookmark current = r.GetBookmark();
  EXPECT_TRUE(RefTypesKnown(docs->refs));
  r.First();
  r.Edit();
  r.FieldByName(QStringLiteral("TYPE_DOC_REF")).SetAsInteger(77);
  r.Post();
  r.Last();
  EXPECT_FALSE(RefTypesKnown(docs->refs));
  EXPECT_EQ(r.GetBookmark(), current) << "the current row stays";
  r.First();
  r.Edit();
  r.FieldByName(QStringLiteral("TYPE_DOC_REF")).Clear();
  r.Post();
  EXPECT_FALSE(RefTypesKnown(docs->refs)) << "a referred document without a kind";
  docs->refs->Close(false);
  EXPECT_TRUE(RefTypesKnown(docs->refs)) << "nothing open, nothing unknown";
}

TEST_F(Checks, DroppingTheStoredEDocumentOfTheDocument) {
  Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE) values (5001, 1)"));
  Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE) values (5002, 31)"));
  Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE) values (5003, 1)"));
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (5001, 1008, 'DOC')"));
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (5002, 1008, 'STAT')"));
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (5003, 1009, 'DOC')"));
  docs->Load(1008);
  docs->mtRows.Append();  // a row not yet stored: its key is a temporary negative one
  docs->mtRows.Post();
  DropDocEDoc(docs->rows);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCDATA where ID >= 5001")).toInt(), 3);
  docs->mtRows.First();
  DropDocEDoc(docs->rows);
  EXPECT_EQ(Scalar(QStringLiteral("select list(ID, ',') from (select ID from EDOCDATA where ID >= 5001 order by ID)"))
                .toString(),
            QStringLiteral("5002,5003"));
  EXPECT_FALSE(docs->transaction.active());
}

}  // namespace
