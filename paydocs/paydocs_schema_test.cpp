// The payment documents' part of the reference schema, its test overlay and the demo
// documents, as the register windows and the routines read them.
#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "paydocs/paydoc_checks.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/paydocs_test_helpers.h"

namespace {

class Schema : public paytest::DemoDatabase {
 protected:
  // EXECUTE PROCEDURE on the document list's transaction, as the register windows run them;
  // the output named.
  QVariant Execute(const QString& sql, const QVariantList& values, const QString& output) {
    db::Statement s(docs->transaction, sql);
    for (int i = 0; i < values.size(); ++i) s.param(s.paramNames()[i]).setValue(values[i]);
    s.execute();
    const QVariant v = s.field(output).value();
    docs->transaction.commit();
    return v;
  }
  // The last number of the demo owner's documents in data set 2, before a step that numbers one.
  int LastDocNumber() {
    return Scalar(QStringLiteral("select max(DOCNUMBER) from PAYMENTDOC where SETID = 2 and FINID = 90100 and "
                                 "OWNERID = 190000001"))
        .toInt();
  }
};

TEST_F(Schema, HoldsEveryObjectThePaymentDocumentsName) {
  const char* relations[] = {"PAYMENTDOC",        "PAYMENTDOCSCORES", "PAYMENTDOC_REF", "BOOK_REF",
                             "VT_PAYMENTDOC_FB",  "VT_PAYMENTDOCSCORES", "V_BOACCOUNTS", "V_ECPDOCS",
                             "PAYTYPE_KODPUR",    "EPURPOSE",         "STATPURP",       "VBSGROUP",
                             "BOOKFS",            "BOOKPAYTYPE",      "BOOKAGENCY",     "BOOKACCOUNTUNPVB",
                             "BOOKUNPFOTK",       "BO_VBS",           "PROVIDERS",      "PROVIDERSACCOUNT",
                             "TREASURYSACCOUNTS", "TTREASURY",        "BOCHAPTER",      "ERRMESSAGES",
                             "FSTATESDOC",        "EDOCDATA",         "EDOCTODOC"};
  for (const char* r : relations)
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'")
                         .arg(QLatin1String(r)))
                  .toInt(),
              1)
        << r;
  const char* procedures[] = {"SP_REGISTRDOC",          "SP_DOUBLEPLAT_FS_FB",          "DECODEMASKFS",
                              "PAYDOC_CHECKANDUPDATE_FB", "PAYDOC_CHECKANDUPDATE_FS1_FB", "PAYDOC_CHECKANDUPDATE_FS2_FB",
                              "PAYDOC_GETEXTRABUDGET_FS1", "PAYDOC_GETEXTRABUDGET_FS2",  "UTILS_CHECKUNN",
                              "PAYDOC_DEL",             "SP_GETPOSSIBLESUM",            "SP_GETPOSSIBLECONTRSUM",
                              "SP_GETRESERVSUM"};
  for (const char* p : procedures)
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = '%1'")
                         .arg(QLatin1String(p)))
                  .toInt(),
              1)
        << p;
  // Header columns that the register windows keep, and the rows' new columns.
  const char* headerColumns[] = {"NAMEORG", "NAMEBANKPROVIDER", "REQUESTCODE", "REGLEVEL", "VBSGRP", "SOURCE",
                                 "DATEGOODS", "POSTRELNUMBER", "UNN2", "FBENEF_IDENTIF"};
  for (const char* c : headerColumns)
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'PAYMENTDOC' "
                                    "and RDB$FIELD_NAME = '%1'")
                         .arg(QLatin1String(c)))
                  .toInt(),
              1)
        << c;
  for (const char* c : {"DCATEGORY", "CURRENCYCODE"})
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                    "'PAYMENTDOCSCORES' and RDB$FIELD_NAME = '%1'")
                         .arg(QLatin1String(c)))
                  .toInt(),
              1)
        << c;
  // The texts of the codes that the checks record; none for the success result 1.
  const int codes[] = {2,    -1,   -2,   -3,   -6,   -7,   -8,   -10,  -12,  -13,  -15,  -16,  -17,  -18,
                       -19,  -20,  -21,  -24,  -30,  -31,  -32,  -50,  -51,  -60,  -83,  -84,  -121, -122,
                       -123, -124, -130, -131, -132, -133, -134, -135, -136, -137, -138, -140, -141, -142,
                       -144, -145, -146, -147, -148, -149, -150, -151, -152, -154, -155, -156, -157, -159,
                       -160, -161, -162};
  for (int code : codes)
    EXPECT_FALSE(Scalar(QStringLiteral("select ERRNAME from ERRMESSAGES where ERRCODE = %1").arg(code))
                     .toString()
                     .isEmpty())
        << code;
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ERRMESSAGES where ERRCODE = 1")).toInt(), 0);
}

TEST_F(Schema, TheHeaderSelectGivesNoSignaturesForADocumentWithoutEDocument) {
  docs->Load(1001);
  ASSERT_TRUE(docs->doc->IsOpen(true));
  data::MemTable& h = docs->mtDoc;
  EXPECT_EQ(h.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger(), -1);
  EXPECT_TRUE(h.FieldByName(QStringLiteral("EDOCID")).IsNull());
  EXPECT_EQ(h.FieldByName(QStringLiteral("STATEDOCCODENAME")).AsString(), QStringLiteral("Новый_0"));
  EXPECT_EQ(h.FieldByName(QStringLiteral("MASKFS_TEXT")).AsString(), QStringLiteral("Бюджет"));
  EXPECT_EQ(h.FieldByName(QStringLiteral("CURRENCYCODE2")).AsInteger(), 933);
  EXPECT_EQ(h.FieldByName(QStringLiteral("ALLSUMMOST")).AsCurrency(), 0);
  EXPECT_TRUE(h.FindField(QStringLiteral("BUDGET"))) << "the window's own field";
  EXPECT_EQ(docs->mtRows.RecordCount(), 2);
  EXPECT_EQ(docs->mtRows.FieldByName(QStringLiteral("FS_TEXT")).AsString(), QStringLiteral("Бюджет"));
  ASSERT_EQ(docs->mtRefs.RecordCount(), 1);
  EXPECT_EQ(docs->mtRefs.FieldByName(QStringLiteral("NAME_REF")).AsString(), QStringLiteral("Счет"));

  Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE, SIGNCOUNT, SIGNNAME) values (5001, 1, 1, 'Иванов')"));
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (5001, 1002, 'DOC')"));
  docs->Load(1002);
  EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger(), 1);
  EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("EDOCID")).AsInteger(), 5001);
  EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("NAIMPUR")).AsString(), QStringLiteral("Уплата налогов"));
  EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("FNAIMKNP")).AsString(),
            QStringLiteral("Уплата налогов, сборов и других обязательных платежей в бюджет"));
}

TEST_F(Schema, TheDemoHoldsDocumentsOfEveryFundKindAndState) {
  const struct {
    int id;
    int mask;
    int state;
    TTypePayDoc kind;
    const char* fundText;
  } cases[] = {
      {1001, 1, 0, TTypePayDoc::tpdPayOther, "Бюджет"}, {1002, 1, -2, TTypePayDoc::tpdNalog, "Бюджет"},
      {1003, 1, -1, TTypePayDoc::tpdPers, "Бюджет"},    {1004, 1, 9, TTypePayDoc::tpdfin, "Бюджет"},
      {1005, 1, 0, TTypePayDoc::tpdVsys, "Бюджет"},     {1006, 2, -2, TTypePayDoc::tpdPayOther, "ВБС ГО"},
      {1007, 2, -1, TTypePayDoc::tpdNalog, "ВБС ГО"},   {1008, 2, 0, TTypePayDoc::tpdPayOther, "ВБС ГО"},
      {1009, 2, 9, TTypePayDoc::tpdPayOther, "ВБС ГО"}, {1010, 4, -2, TTypePayDoc::tpdPayOther, "ВБС БО"},
      {1011, 4, -1, TTypePayDoc::tpdPers, "ВБС БО"},    {1012, 4, 0, TTypePayDoc::tpdVbs2Hlp, "ВБС БО"},
      {1013, 4, 9, TTypePayDoc::tpdPayOther, "ВБС БО"}, {1014, 1, 4, TTypePayDoc::tpdPayOther, "Бюджет"},
  };
  const QString checks[] = {QString(), QStringLiteral("PAYDOC_CHECKANDUPDATE_FB"), QStringLiteral("PAYDOC_CHECKANDUPDATE_FS1_FB"),
                            QString(), QStringLiteral("PAYDOC_CHECKANDUPDATE_FS2_FB")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    docs->Load(c.id);
    ASSERT_TRUE(docs->doc->IsOpen(true));
    EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("MASKFS")).AsInteger(), c.mask);
    EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("STATEDOCCODE")).AsInteger(), c.state);
    EXPECT_EQ(docs->mtDoc.FieldByName(QStringLiteral("MASKFS_TEXT")).AsString(), QString::fromUtf8(c.fundText));
    EXPECT_EQ(TypePayDocOfDocument(docs->doc), c.kind);
    EXPECT_FALSE(docs->mtDoc.FieldByName(QStringLiteral("NAMEORG")).AsString().isEmpty());
    ASSERT_GT(docs->mtRows.RecordCount(), 0);
    for (docs->mtRows.First(); !docs->mtRows.Eof(); docs->mtRows.Next())
      EXPECT_EQ(docs->mtRows.FieldByName(QStringLiteral("FS")).AsInteger(), c.mask >> 1);
    EXPECT_EQ(docs->mtRefs.RecordCount() > 0, true);
    EXPECT_TRUE(CheckDocSum(docs->list, c.id));
    EXPECT_EQ(Execute(QStringLiteral("EXECUTE PROCEDURE %1 (:DocId)").arg(checks[c.mask]), {c.id},
                      QStringLiteral("RESULT"))
                  .toInt(),
              1);
  }
}

TEST_F(Schema, TheBeneficiaryListHoldsEveryListCodeAsTheDatabaseReturnsIt) {
  dm->VBenefItem->Open();
  QSet<QString> codes;
  for (dm->MtVBenef.First(); !dm->MtVBenef.Eof(); dm->MtVBenef.Next())
    codes.insert(dm->MtVBenef.FieldByName(QStringLiteral("FB")).AsString());
  const QSet<QString> expected = {"PR_B  ", "RB_FB ", "VB1_FB", "MB_FB ", "RB_B  ", "VB1_B ",
                                  "MB_B  ", "FL_B  ", "EQ_ACC", "GUFSZN", "FSZN  "};
  EXPECT_EQ(codes, expected);
  dm->MtVBenef.SetFilter(QStringLiteral("[FB] = 'VB1_FB'"));
  dm->MtVBenef.SetFiltered(true);
  EXPECT_EQ(dm->MtVBenef.RecordCount(), 1);
  EXPECT_EQ(dm->MtVBenef.FieldByName(QStringLiteral("ACCOUNT")).AsString().indexOf(QStringLiteral("360297")), 8);
}

TEST_F(Schema, TheOverlayChoosesAnswersPerCall) {
  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, RESULT) values ('PAYDOC_CHECKANDUPDATE_FB', 1, -55)"));
  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, ERROR_TEXT) values ('PAYDOC_CHECKANDUPDATE_FB', 3, 'Сервер недоступен')"));
  const QString check = QStringLiteral("EXECUTE PROCEDURE PAYDOC_CHECKANDUPDATE_FB (:DocId)");
  EXPECT_EQ(Execute(check, {1001}, QStringLiteral("RESULT")).toInt(), -55);
  EXPECT_EQ(Execute(check, {1001}, QStringLiteral("RESULT")).toInt(), 1) << "the second call is the procedure's own";
  try {
    Execute(check, {1001}, QStringLiteral("RESULT"));
    ADD_FAILURE() << "the third call is refused";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("Сервер недоступен"))) << e.text().toStdString();
  }
  docs->transaction.rollback();
  EXPECT_EQ(Scalar(QStringLiteral("select list(ARGS, '|') from CALL_LOG where PROC_NAME = 'PAYDOC_CHECKANDUPDATE_FB'"))
                .toString(),
            QStringLiteral("1001|1001|1001"));

  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, DOCID) values ('SP_REGISTRDOC', 1005)"));
  db::Statement reg(docs->transaction, QStringLiteral("EXECUTE PROCEDURE SP_REGISTRDOC (:USERCODE, :OUTERDOC, :SETID, "
                                                      ":FINID, :FORCENEWDOC, :OWNERID, :VIEWOPERATION, :SOURCE)"));
  for (const auto& [name, value] : {std::pair<const char*, QVariant>{"USERCODE", 1}, {"OUTERDOC", 3}, {"SETID", 2},
                                    {"FINID", 90100}, {"FORCENEWDOC", 0}, {"OWNERID", 190000001},
                                    {"VIEWOPERATION", QStringLiteral("01")}, {"SOURCE", 0}})
    reg.param(QLatin1String(name)).setValue(value);
  reg.execute();
  EXPECT_EQ(reg.field(QStringLiteral("DOCID")).asInt(), 1005);
  EXPECT_EQ(reg.field(QStringLiteral("MAXNOM")).asInt(), 5);
  docs->transaction.commit();

  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, OSTATOK) values ('PAYDOC_GETEXTRABUDGET_FS2', 123.45)"));
  EXPECT_EQ(Execute(QStringLiteral("EXECUTE PROCEDURE PAYDOC_GETEXTRABUDGET_FS2 (:DOCID, :ORGANIZATION)"), {1010, 1001},
                    QStringLiteral("OSTATOK"))
                .toDouble(),
            123.45);
}

TEST_F(Schema, TheOverlayAnswersTheSumsOfTheReadTransaction) {
  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, OSTATOK) values ('SP_GETPOSSIBLESUM', 1, 777.5)"));
  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, OSTATOK) values ('SP_GETRESERVSUM', 40)"));
  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, OSTATOK) values ('SP_GETPOSSIBLECONTRSUM', 12.25)"));
  docs->Load(1001);
  EXPECT_EQ(dm->PossibleItemSum(docs->mtRows, 90100, 1001, 10, 0, QDate::currentDate(), 0), 7775000);
  EXPECT_LT(dm->PossibleItemSum(docs->mtRows, 90100, 1001, 10, 0, QDate::currentDate(), 0), 0)
      << "the procedure's own answer: no reserve, less what the other demo documents took";
  EXPECT_EQ(dm->ReserveSum(docs->mtRows, 1001), 400000);
  EXPECT_EQ(dm->PossibleContractSum(docs->mtRows, 1001), 122500);
}

TEST_F(Schema, TheOverlayRefusesTheUpdateOfAMarkedDocument) {
  Exec(QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID) values ('PAYMENTDOC', 1001)"));
  Exec(QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID, ERROR_TEXT) values ('PAYMENTDOCSCORES', 1002, 'Строки заняты')"));
  EXPECT_THROW(Exec(QStringLiteral("update PAYMENTDOC set ALLSUMM = 1 where ID = 1001")), db::Error);
  Exec(QStringLiteral("update PAYMENTDOC set ALLSUMM = 320 where ID = 1002"));
  try {
    Exec(QStringLiteral("update PAYMENTDOCSCORES set TOTALSUM = 1 where MASTERID = 1002"));
    ADD_FAILURE() << "the rows of 1002 are refused";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("Строки заняты"))) << e.text().toStdString();
  }
  Exec(QStringLiteral("update PAYMENTDOCSCORES set TOTALSUM = TOTALSUM where MASTERID = 1001"));
}

TEST_F(Schema, RegistrationHandsOutTheNewestBlankDocumentUnlessANewOneIsForced) {
  auto registerDoc = [&](int force) {
    db::Statement s(docs->transaction, QStringLiteral("EXECUTE PROCEDURE SP_REGISTRDOC (:USERCODE, :OUTERDOC, :SETID, "
                                                      ":FINID, :FORCENEWDOC, :OWNERID, :VIEWOPERATION, :SOURCE)"));
    s.param(QStringLiteral("USERCODE")).setInt(1);
    s.param(QStringLiteral("OUTERDOC")).setInt(3);
    s.param(QStringLiteral("SETID")).setInt(2);
    s.param(QStringLiteral("FINID")).setInt(90100);
    s.param(QStringLiteral("FORCENEWDOC")).setInt(force);
    s.param(QStringLiteral("OWNERID")).setInt(190000001);
    s.param(QStringLiteral("VIEWOPERATION")).setString(QStringLiteral("99"));
    s.param(QStringLiteral("SOURCE")).setInt(0);
    s.execute();
    const std::pair<int, int> r{s.field(QStringLiteral("DOCID")).asInt(), s.field(QStringLiteral("MAXNOM")).asInt()};
    docs->transaction.commit();
    return r;
  };
  const int lastId = Scalar(QStringLiteral("select max(ID) from PAYMENTDOC")).toInt();
  const int lastNumber = LastDocNumber();
  const auto first = registerDoc(0);
  EXPECT_GT(first.first, lastId);
  EXPECT_EQ(first.second, lastNumber + 1) << "numbered after the demo's last";
  EXPECT_EQ(Scalar(QStringLiteral("select STATEDOCCODE || ';' || VIEWOPERATION || ';' || USERNAME from PAYMENTDOC where ID = %1")
                       .arg(first.first))
                .toString(),
            QStringLiteral("-1;99;SYSDBA"));
  EXPECT_EQ(registerDoc(0), first) << "the blank document is handed out again";
  const auto forced = registerDoc(1);
  EXPECT_EQ(forced.first, first.first + 1);
  EXPECT_EQ(forced.second, lastNumber + 2);
  Exec(QStringLiteral("update PAYMENTDOC set ASSIGNMENT1 = 'Оплата' where ID = %1").arg(forced.first));
  EXPECT_EQ(registerDoc(0), first) << "a document with a purpose is not blank; the newest blank one is";
  // Another user's blank document, perhaps the one that user's workstation is filling in, is
  // left alone: the caller gets a new one.
  Exec(QStringLiteral("update PAYMENTDOC set USERNAME = 'ПЕТРОВ' where ID = %1").arg(first.first));
  const auto own = registerDoc(0);
  EXPECT_EQ(own.first, forced.first + 1);
  EXPECT_EQ(Scalar(QStringLiteral("select USERNAME from PAYMENTDOC where ID = %1").arg(first.first)).toString(), QStringLiteral("ПЕТРОВ"));
}

TEST_F(Schema, CopyRemainderAndUnpCheck) {
  const int lastNumber = LastDocNumber();
  db::Statement copy(docs->transaction, QStringLiteral("EXECUTE PROCEDURE SP_DOUBLEPLAT_FS_FB (:PDOCID, :STATEDOCCODE, :PSETID)"));
  copy.param(QStringLiteral("PDOCID")).setInt(1008);
  copy.param(QStringLiteral("STATEDOCCODE")).setInt(-1);
  copy.param(QStringLiteral("PSETID")).setNull();
  copy.execute();
  const int id = copy.field(QStringLiteral("DOCID")).asInt();
  docs->transaction.commit();
  EXPECT_EQ(Scalar(QStringLiteral("select SETID || ';' || DOCNUMBER || ';' || STATEDOCCODE || ';' || ALLSUMM || ';' || "
                                  "coalesce(DATEGOODS, '-') || ';' || coalesce(PERSONALNUMBER, 0) || ';' || VBSGRP "
                                  "from PAYMENTDOC where ID = %1")
                       .arg(id))
                .toString(),
            QStringLiteral("2;%1;-1;1500.00;-;0;2").arg(lastNumber + 1));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOCSCORES where MASTERID = %1").arg(id)).toInt(), 2);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOC_REF where MASTER_ID = %1").arg(id)).toInt(), 2);

  // Group 1 of ВБС ГО: 50000 less the ready and executed documents 1008 (group 2: not counted),
  // 1009 (2200); the document asked about is not counted.
  EXPECT_EQ(Execute(QStringLiteral("EXECUTE PROCEDURE PAYDOC_GETEXTRABUDGET_FS1 (:DOCID, :ORGANIZATION, :VBSGRP)"),
                    {1006, 1001, 1}, QStringLiteral("OSTATOK"))
                .toDouble(),
            47800.0);
  EXPECT_EQ(Execute(QStringLiteral("EXECUTE PROCEDURE PAYDOC_GETEXTRABUDGET_FS2 (:DOCID, :ORGANIZATION)"), {1012, 1001},
                    QStringLiteral("OSTATOK"))
                .toDouble(),
            96900.0)
      << "100000 less 1013 (3100); 1012 itself is left out";

  for (const auto& [unp, valid] : {std::pair<const char*, int>{"511111111", 1}, {"100000022", 1}, {"100000023", 0},
                                   {"12'345678", 0}, {"10000002", 0}, {"", 0}}) {
    db::Statement s(docs->transaction, QStringLiteral("select * from UTILS_CHECKUNN(:UNN)"));
    s.param(QStringLiteral("UNN")).setString(QLatin1String(unp));
    s.open();
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.field(0).asInt(), valid) << unp;
    s.close();
    docs->transaction.commit();
  }
}

// The reference schema as ./dev run creates it, without the tests' overlay: the server check
// itself, as the treasury would run it.
class TreasuryCheck : public ::testing::Test {
 protected:
  void SetUp() override { db->open(); }
  // A document that the treasury takes, with the columns given (values in SQL) in its place,
  // and one row of its total.
  int Check(int id, const QMap<QString, QString>& columns, const char* procedure = "PAYDOC_CHECKANDUPDATE_FB") {
    QMap<QString, QString> all = {
        {QStringLiteral("SETID"), QStringLiteral("2")},          {QStringLiteral("FINID"), QStringLiteral("90100")},
        {QStringLiteral("OWNERID"), QStringLiteral("190000001")}, {QStringLiteral("ORGANIZATION"), QStringLiteral("1001")},
        {QStringLiteral("DOCNUMBER"), QString::number(id)},       {QStringLiteral("DOCDATE"), QStringLiteral("CURRENT_DATE")},
        {QStringLiteral("DOCCODE"), QStringLiteral("1")},         {QStringLiteral("MASKFS"), QStringLiteral("1")},
        {QStringLiteral("STATEDOCCODE"), QStringLiteral("-1")},   {QStringLiteral("ALLSUMM"), QStringLiteral("10")},
        {QStringLiteral("ACCOUNTPROVIDER"), QStringLiteral("'BY48AKBB30120000000000000001'")},
        {QStringLiteral("BANKCODEPROVIDER"), QStringLiteral("'153001749'")},
        {QStringLiteral("UNPPROVIDER"), QStringLiteral("'100000007'")},
        {QStringLiteral("ASSIGNMENT1"), QStringLiteral("'Оплата'")},
        {QStringLiteral("ASSIGNMENTSYMBOL"), QStringLiteral("'01001'")},
    };
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) all.insert(it.key(), it.value());
    dmtest::Exec(*db, QStringLiteral("insert into PAYMENTDOC (ID, %1) values (%2, %3)")
                          .arg(all.keys().join(QStringLiteral(", ")))
                          .arg(id)
                          .arg(all.values().join(QStringLiteral(", "))));
    dmtest::Exec(*db, QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, "
                                     "PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM) values (%1, "
                                     "10, 9, 1, 1, 1, 0, 0, 1, 10, 1, 0, %2)")
                          .arg(id)
                          .arg(all.value(QStringLiteral("ALLSUMM"))));
    db::Transaction t(*db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    db::Statement s(t, QStringLiteral("EXECUTE PROCEDURE %1(:DOCID)").arg(QLatin1String(procedure)));
    s.param(QStringLiteral("DOCID")).setInt(id);
    s.execute();
    const int result = s.field(QStringLiteral("RESULT")).asInt();
    t.commit();
    return result;
  }
  QString Text(int code) {
    return dmtest::Scalar(*db, QStringLiteral("select ERRNAME from ERRMESSAGES where ERRCODE = %1").arg(code)).toString();
  }
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true, /*overlay=*/false};
  std::unique_ptr<db::Database> db = tdb.newAttachment();
};

TEST_F(TreasuryCheck, EachBadDocumentIsRefusedWithItsOwnCodeAndText) {
  const struct {
    const char* name;
    QMap<QString, QString> columns;
    int code;
  } cases[] = {
      {"a document the treasury takes", {}, 1},
      {"an older 13-digit account and a BIC of 11", {{"ACCOUNTPROVIDER", "'3012000000001'"}, {"BANKCODEPROVIDER", "'AKBBBY2XXXX'"}}, 1},
      {"a BIC of 8 and no payment code", {{"BANKCODEPROVIDER", "'AKBBBY2X'"}, {"ASSIGNMENTSYMBOL", "null"}}, 1},
      {"a zero total", {{"ALLSUMM", "0"}}, -170},
      {"a negative total", {{"ALLSUMM", "-5"}}, -170},
      {"a date in 1900", {{"DOCDATE", "'1900-01-01'"}}, -3},
      {"a 5-character account", {{"ACCOUNTPROVIDER", "'BY123'"}}, -6},
      {"an IBAN with wrong check digits", {{"ACCOUNTPROVIDER", "'BY11AKBB30120000000000000001'"}}, -6},
      {"a 3-character bank code", {{"BANKCODEPROVIDER", "'153'"}}, -8},
      {"a bank code of 10 digits", {{"BANKCODEPROVIDER", "'1530017490'"}}, -8},
      {"a payer UNP that is not 9 digits", {{"OWNERID", "12345"}}, -171},
      {"no beneficiary UNP", {{"UNPPROVIDER", "''"}}, -172},
      {"a beneficiary UNP failing its check digit", {{"UNPPROVIDER", "'123456789'"}}, -10},
      {"an empty purpose", {{"ASSIGNMENT1", "'   '"}}, -173},
      {"the payment code ABCDE", {{"ASSIGNMENTSYMBOL", "'ABCDE'"}}, -83},
      {"a total that is not the rows' sum comes first", {{"ALLSUMM", "0"}, {"DOCDATE", "'1900-01-01'"}}, -170},
  };
  int id = 9000;
  QSet<int> codes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(++id, c.columns), c.code);
    if (c.code == 1) continue;
    EXPECT_FALSE(Text(c.code).isEmpty()) << "a Russian text of the code";
    codes.insert(c.code);
  }
  EXPECT_EQ(codes.size(), 9) << "each fault its own code";
  // The off-budget windows' procedures check the same.
  EXPECT_EQ(Check(++id, {{"ACCOUNTPROVIDER", "'BY11AKBB30120000000000000001'"}}, "PAYDOC_CHECKANDUPDATE_FS1_FB"), -6);
  EXPECT_EQ(Check(++id, {{"ASSIGNMENTSYMBOL", "'12AB5'"}}, "PAYDOC_CHECKANDUPDATE_FS2_FB"), -83);
  EXPECT_EQ(Check(++id, {}, "PAYDOC_CHECKANDUPDATE_FS2_FB"), 1);
  EXPECT_EQ(Text(-170), QStringLiteral("Сумма документа должна быть больше нуля"));
}

}  // namespace
