// The main data module's e-document services against a fresh demo database (with the tests'
// overlay, which records procedure calls and lets a test choose their answers), the real
// adapter library, the crypto stand-in, the scripted stand-in of the library, and the test
// print server on a bus of the test's own.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QThread>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/edoc_prop.h"
#include "common/logsink.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/xml_service.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "data/field.h"
#include "db/error.h"
#include "db/statement.h"
#include "edocs/card_line.h"
#include "edocs/edoc_kinds.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/fake_vossel.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/private_bus.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

using dmtest::Count;
using dmtest::Exec;

namespace {

constexpr int kDemoPayment = 1001;  // the demo's payment order, notice and purchase statement

struct Stream {
  explicit Stream(const QByteArray& bytes = {}) : data(bytes), device(&data) { device.open(QIODevice::ReadWrite); }
  QByteArray data;
  QBuffer device;
};

class DMEDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    SetCardStripsXmlChars(true);
    dm = std::make_unique<TDM>(nullptr, &clock);
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    ASSERT_EQ(dm->FinId, 90100);
    ASSERT_TRUE(library.loaded());
    dm->SetAdapter(&library);
    // The demo brings e-documents of its own; counts below are taken relative to them.
    demoEDocs = Count(Other(), "select count(*) from EDOCDATA");
    demoLinks = Count(Other(), "select count(*) from EDOCTODOC");
  }
  void TearDown() override {
    dm.reset();
    AppIni.reset();
    SetCardStripsXmlChars(false);
  }
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  // The arguments of every recorded call of a procedure, in order.
  QStringList Calls(const char* proc) {
    db::Transaction t(Other(), {QStringLiteral("read_committed"), QStringLiteral("read")});
    db::Statement s(t, QStringLiteral("select ARGS from CALL_LOG where PROC_NAME = :P order by ID"));
    s.param(QStringLiteral("P")).setString(QLatin1String(proc));
    QStringList out;
    for (s.open(); s.fetch();) out << s.field(0).asString();
    return out;
  }
  QByteArray Ecp(int id) {
    db::Transaction t(Other(), {QStringLiteral("read_committed"), QStringLiteral("read")});
    db::Statement s(t, QStringLiteral("select ECP from EDOCDATA where ID = :ID"));
    s.param(QStringLiteral("ID")).setInt(id);
    s.open();
    return s.fetch() ? s.field(0).asBytes() : QByteArray();
  }
  QVariant Column(const QString& sql) { return dmtest::Scalar(Other(), sql); }
  int LastEDocId() { return Column(QStringLiteral("select max(ID) from EDOCDATA")).toInt(); }
  // An envelope of the real library around a small payload, with the card given.
  QByteArray Envelope(TEDocInfo& card, const QByteArray& payload = "payload", const QString& name = QStringLiteral("p.xml")) {
    Stream data(payload), out;
    library.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), name, data.device, out.device);
    return out.data;
  }
  QByteArray PaymentCardEnvelope(int finId = 90100) {
    TEDocInfo card;
    card.DocType.DocTypeId = 1;
    card.SetDocNum(QStringLiteral("7"));
    card.DocSource.OrgInfo.FinId = finId;
    card.DocSource.Domen.DomenId = 24000;
    card.Addressee.Domen.DomenId = 22000;
    return Envelope(card);
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<db::Database> other;
  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  std::unique_ptr<TDM> dm;
  int demoEDocs = 0;
  int demoLinks = 0;
};

// ---------------------------------------------------------------- creating

TEST_F(DMEDocs, ThePaymentOrderBecomesAStoredLinkedEDocument) {
  ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 1));
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs + 1);
  const int id = LastEDocId();
  const QByteArray ecp = Ecp(id);

  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(ecp));
  EXPECT_EQ(card.DocType.DocTypeId, 1);
  EXPECT_EQ(card.DocNum(), QStringLiteral("7"));
  EXPECT_EQ(card.DocSource.OrgInfo.OrgName(), QStringLiteral("ГУ \"Демонстрационное учреждение\""));
  EXPECT_EQ(card.Addressee.OrgInfo.TreasuryCode, 1300);

  Stream in(ecp), body;
  library.CSExtractDataFromXMLEDoc(in.device, body.device);
  TOrvanePayment payment(*dm);
  ASSERT_TRUE(payment.LoadFromStream(body.data)) << body.data.left(300).toStdString();
  EXPECT_EQ(payment.Details.count(), 2);
  EXPECT_EQ(payment.RefDocs.count(), 1);
  EXPECT_EQ(payment.RefDocs[0]->Name_Ref, QStringLiteral("Счет"));
  EXPECT_EQ(payment.Assignment, QStringLiteral("Оплата электроэнергии по счету № 15 за январь"));
  EXPECT_EQ(payment.TotalSumm, 1500.0);
  EXPECT_EQ(payment.Details[1]->ISumm, 5000000);
  EXPECT_EQ(payment.Payer.Account, QStringLiteral("BY69AKBB36020000000000000000"));
  EXPECT_EQ(payment.FPayer_Name, QString()) << "no rule calculates it";

  Stream again(ecp);
  QString line;
  MakeEDocCardLine(again.device, QString(), line, library);
  EXPECT_EQ(Column(QStringLiteral("select EDOCCARD from EDOCDATA where ID = %1").arg(id)).toString(), line);
  EXPECT_EQ(Column(QStringLiteral("select EDOCCODE from EDOCDATA where ID = %1").arg(id)).toInt(), 1);
  EXPECT_EQ(Column(QStringLiteral("select SIGNCOUNT from EDOCDATA where ID = %1").arg(id)).toInt(), 0);
  TEDocProp facts;
  facts.LoadFromBytes(ecp);
  EXPECT_FALSE(facts.Id.isEmpty());
  EXPECT_EQ(Column(QStringLiteral("select UID from EDOCDATA where ID = %1").arg(id)).toString(), facts.Id);
  EXPECT_EQ(Column(QStringLiteral("select DOCTYPE from V_ECPDOCS where ID = %1").arg(id)).toString(), QStringLiteral("DOC"));
  EXPECT_EQ(Column(QStringLiteral("select DOCID from V_ECPDOCS where ID = %1").arg(id)).toInt(), kDemoPayment);
  EXPECT_EQ(Calls("SP_ENABLESIGN"), QStringList{QStringLiteral("1001;DOC;1")});
  EXPECT_FALSE(dm->IBTransactLoad.active());
  EXPECT_FALSE(dm->IBTransactSQL.active());
}

TEST_F(DMEDocs, ADocumentsNewEDocumentReplacesTheOneOfItsKind) {
  ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 1));
  const int first = LastEDocId();
  ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 3));  // another kind stays
  ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 1));
  const int second = LastEDocId();
  EXPECT_GT(second, first);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs + 2);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from EDOCDATA where ID = %1").arg(first)), 0);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCTODOC where DOCID = 1001"), 2);
  EXPECT_EQ(Count(Other(), "select count(*) from V_ECPDOCS where DOCID = 1001 and DOCTYPE = 'DOC' and EDOCCODE = 1"), 1);
}

TEST_F(DMEDocs, NoticeAndPurchaseStatementAreStoredWithTheirTags) {
  const struct {
    int code;
    const char* tag;
    const char* root;
  } cases[] = {{3, "RNOT", "<OrvaneReqNotice>"}, {31, "STAT", "<OrvaneContrStat>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, c.code));
    const int id = LastEDocId();
    Stream in(Ecp(id)), body;
    library.CSExtractDataFromXMLEDoc(in.device, body.device);
    EXPECT_TRUE(body.data.contains(c.root));
    EXPECT_EQ(Column(QStringLiteral("select DOCTYPE from V_ECPDOCS where ID = %1").arg(id)).toString(), QLatin1String(c.tag));
    EXPECT_EQ(Column(QStringLiteral("select EDOCCODE from EDOCDATA where ID = %1").arg(id)).toInt(), c.code);
  }
  // The notice's lines come from the current view of its lines, with their group.
  Stream in(Ecp(LastEDocId() - 1)), body;
  library.CSExtractDataFromXMLEDoc(in.device, body.device);
  TOrvaneReqNotice notice(*dm);
  ASSERT_TRUE(notice.LoadFromStream(body.data));
  ASSERT_EQ(notice.Details.count(), 2);
  EXPECT_EQ(notice.Details[0]->ISumm, -2000000);
  EXPECT_EQ(notice.Details[0]->ICategory, 1);
  EXPECT_EQ(notice.BudgetName, QStringLiteral("1-Республиканский"));
}

TEST_F(DMEDocs, WhatTheDatabaseRefusesOrNoBodyCoversIsNotStored) {
  Exec(Other(), "insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, RESULT) values ('SP_ENABLESIGN', 1, 0)");
  EXPECT_FALSE(dm->CreateDocEDoc(kDemoPayment, 1));
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs);

  EXPECT_FALSE(dm->CreateDocEDoc(kDemoPayment, -38));
  EXPECT_FALSE(dm->CreateDocEDoc(kDemoPayment, 27));
  EXPECT_FALSE(dm->CreateDocEDoc(kDemoPayment, 5));
  EXPECT_EQ(Calls("SP_ENABLESIGN"),
            (QStringList{QStringLiteral("1001;DOC;1"), QStringLiteral("1001;DOC;-38"), QStringLiteral("1001;REP;27")}));
  EXPECT_TRUE(Calls("MAIL_EDOCTODOC").isEmpty());
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs);

  // A document that is no longer new gets none.
  Exec(Other(), "update PAYMENTDOC set STATEDOCCODE = 2 where ID = 1001");
  EXPECT_FALSE(dm->CreateDocEDoc(kDemoPayment, 1));
  // Without the library there is no envelope, and nothing is stored.
  Exec(Other(), "update PAYMENTDOC set STATEDOCCODE = 0 where ID = 1001");
  const Vossel none;
  dm->SetAdapter(&none);
  EXPECT_FALSE(dm->CreateDocEDoc(kDemoPayment, 1));
  EXPECT_TRUE(Calls("MAIL_EDOCTODOC").isEmpty());
}

TEST_F(DMEDocs, TheReferredDocumentsStatementIsLoggedWithItsValue) {
  dm->SetLogDirName(dir.path());
  dm->SetSqlMonitorEnabled(true);
  ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 1));
  const QString log = win1251::toUnicode(dir.read(clock.now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log")));
  EXPECT_TRUE(log.contains(QStringLiteral(
      "select pd.id, pd.master_id, pd.type_doc_ref, pd.data_doc_ref, pd.number_doc_ref, br.name as Name_Ref  from "
      "PaymentDoc_ref pd left join book_ref br on br.id = pd.type_doc_ref where pd.master_Id = 1001")))
      << log.toStdString();
}

// ---------------------------------------------------------------- storing and look-ups

TEST_F(DMEDocs, StoreEDocChoosesTheFinanceBodyAndKeepsTheBytes) {
  TEDocInfo none;
  Stream noKind(Envelope(none));
  EXPECT_EQ(dm->StoreEDoc(noKind.device, -1, -1, QString()), -1);
  EXPECT_TRUE(Calls("MAIL_EDOCTODOC").isEmpty());

  Stream zero(PaymentCardEnvelope(0));
  const int first = dm->StoreEDoc(zero.device, -1, -1, QString());
  EXPECT_GT(first, 0);
  dm->Budget = 5;
  Stream social(PaymentCardEnvelope(90000));
  EXPECT_GT(dm->StoreEDoc(social.device, -1, -1, QStringLiteral("{given-uid}")), first);
  dm->Budget = 1;
  Stream own(PaymentCardEnvelope(90200));
  dm->StoreEDoc(own.device, -1, -1, QString());
  const QStringList calls = Calls("MAIL_EDOCTODOC");
  ASSERT_EQ(calls.size(), 3);
  EXPECT_TRUE(calls[0].startsWith(QLatin1String("2;90100;190000001;-1;DOC;-1;EDocCode:1;"))) << calls[0].toStdString();
  EXPECT_TRUE(calls[1].startsWith(QLatin1String("2;90001;190000001;-1;DOC;-1;"))) << calls[1].toStdString();
  EXPECT_TRUE(calls[1].contains(QLatin1String(";UID:{given-uid};"))) << calls[1].toStdString();
  EXPECT_TRUE(calls[2].startsWith(QLatin1String("2;90200;"))) << calls[2].toStdString();
  EXPECT_EQ(Column(QStringLiteral("select UID from EDOCDATA where ID = %1").arg(first + 1)).toString(),
            QStringLiteral("{given-uid}"));

  // Every byte a well-formed card can hold comes back as it went in.
  QByteArray text;
  for (int b = 0x20; b < 0x100; ++b)
    if (b != '<' && b != '&') text += char(b);
  text += "\t\r\n";
  TEDocInfo card;
  card.DocType.DocTypeId = 1;
  QByteArray bytes = PaymentCardEnvelope();
  bytes.replace("<TEDocAdd/>", "<TEDocAdd>" + text + "</TEDocAdd>");
  ASSERT_TRUE(IsXMLWithElem(bytes, QStringLiteral("TEDocAdd")));
  Stream every(bytes);
  const int id = dm->StoreEDoc(every.device, -1, -1, QString());
  EXPECT_EQ(Ecp(id), bytes);
  Stream loaded;
  dm->LoadEDoc(loaded.device, id);
  EXPECT_EQ(loaded.data, bytes);
  EXPECT_EQ(loaded.device.pos(), 0);

  // And the column keeps any byte string, as a received envelope may carry.
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += char(b);
  {
    db::Transaction t(Other());
    db::Statement s(t, TDM::spLoadEDocSQL);
    s.param(QStringLiteral("SETID")).setInt(2);
    s.param(QStringLiteral("FINID")).setInt(90100);
    s.param(QStringLiteral("OWNERID")).setInt(190000001);
    s.param(QStringLiteral("DOCID")).setInt(-1);
    s.param(QStringLiteral("DOCTYPE")).setString(QStringLiteral("FREE"));
    s.param(QStringLiteral("EDOCID")).setInt(-1);
    s.param(QStringLiteral("EDOCCARD")).setString(QStringLiteral("EDocCode:201"));
    s.param(QStringLiteral("ECP")).setBytes(all);
    s.param(QStringLiteral("ECPITEMS")).setString(QString());
    s.execute();
    const int raw = s.field(QStringLiteral("RESULT")).asInt();
    t.commit();
    Stream back;
    dm->LoadEDoc(back.device, raw);
    EXPECT_EQ(back.data, all);
  }
}

TEST_F(DMEDocs, ARefusedStoreLeavesNothingOpenAndTheNextOneStandsAlone) {
  Stream stream(PaymentCardEnvelope());
  try {
    dm->StoreEDoc(stream.device, -1, 4711, QString());
    FAIL() << "a store into a row that does not exist went through";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("Электронный документ не найден (ID=4711)"))) << e.text().toStdString();
  }
  EXPECT_FALSE(dm->IBTransactLoad.active());
  Exec(Other(), "insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, ERROR_TEXT) values ('MAIL_EDOCTODOC', 2, 'refused')");
  EXPECT_THROW(dm->StoreEDoc(stream.device, -1, -1, QString()), db::Error);
  EXPECT_FALSE(dm->IBTransactLoad.active());
  const int id = dm->StoreEDoc(stream.device, kDemoPayment, -1, QString());
  EXPECT_GT(id, 0);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs + 1) << "only the last store's row";
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCTODOC"), demoLinks + 1);
  // A store over an existing row keeps its id and link and takes its relations back.
  Exec(Other(), QStringLiteral("update EDOCDATA set RELATIONS = 'R1' where ID = %1").arg(id));
  EXPECT_EQ(dm->StoreEDoc(stream.device, kDemoPayment, id, QString()), id);
  EXPECT_TRUE(Calls("MAIL_EDOCTODOC").last().endsWith(QLatin1String(";R1")));
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCTODOC"), demoLinks + 1);
}

TEST_F(DMEDocs, LookUps) {
  auto& o = Other();
  Exec(o, "insert into ECERTIFICATE (EUSERID, PUBLICKEYID, UNN, BUDGET, KEYTYPE) values ('u1', 'KEY1', 190000001, 2, 'CRPT')");
  Exec(o, "insert into ECERTIFICATE (EUSERID, PUBLICKEYID, UNN, BUDGET, KEYTYPE) values ('u2', 'KEY 2', 190000001, 2, 'CRPT')");
  Exec(o, "insert into ECERTIFICATE (EUSERID, PUBLICKEYID, UNN, BUDGET, KEYTYPE) values ('u3', 'SIGN', 190000001, 2, 'SIGN')");
  QString recipients = QStringLiteral("old");
  dm->GetCryptRecipients(2, recipients);
  EXPECT_EQ(recipients, QStringLiteral("KEY1;\"KEY 2\""));
  dm->GetCryptRecipients(3, recipients);
  EXPECT_EQ(recipients, QString());

  Exec(o, "insert into EDOCDETAIL (EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN) values (1, 2, 2, '2023-01-01')");
  Exec(o, "insert into EDOCDETAIL (EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN) values (1, 1, 1, '2024-01-01')");
  EXPECT_EQ(dm->EDocViewCode(1), 1);
  EXPECT_EQ(dm->EDocSignCount(1), 1);
  EXPECT_EQ(dm->EDocViewCode(777), -1);
  EXPECT_EQ(dm->EDocSignCount(777), 1);
  EXPECT_EQ(dm->EDocSignCount(201), 2);

  Exec(o, "insert into MAINOPTIONS (UNN, BUDGET, TREASURYCODE, ORGANIZATION, CRYPTDOC) values ('190000001', 5, 1300, 1001, 0)");
  dm->SelectBudget(1);
  EXPECT_TRUE(dm->IsCryptDocBudget(1));
  EXPECT_FALSE(dm->IsCryptDocBudget(5));
  EXPECT_FALSE(dm->IsCryptDocBudget(3));
  EXPECT_EQ(dm->GetOrgName(), QStringLiteral("1-Республиканский")) << "the options' row stays";
  struct Listener : IBudgetCryptSource {
    std::optional<TBudgetCryptOptions> BudgetCryptOptions(int budget) const override {
      if (budget == 3) return TBudgetCryptOptions{3, 0, 1};
      return std::nullopt;
    }
  } listener;
  dm->SetBudgetCryptSource(&listener);
  EXPECT_TRUE(dm->IsCryptDocBudget(3));
  EXPECT_FALSE(dm->IsCryptDocBudget(1));
  dm->SetBudgetCryptSource(nullptr);

  Stream untouched("keep");
  dm->LoadEDoc(untouched.device, 4711);
  EXPECT_EQ(untouched.data, "keep");
  data::MemTable t;
  t.AddFieldDef(QStringLiteral("B"), data::FieldType::Blob);
  t.CreateTable();
  t.Open();
  t.Append();
  t.Post();
  TDM::BlobToStream(&t.FieldByName(QStringLiteral("B")), &untouched.device);
  EXPECT_EQ(untouched.data, "keep");
  TDM::BlobToStream(nullptr, &untouched.device);
  TDM::BlobToStream(&t.FieldByName(QStringLiteral("B")), nullptr);

  // Every look-up opens with its parameters.
  for (data::Query* q : dm->EDocQueries()) {
    SCOPED_TRACE(q->Name.toStdString());
    q->Close();
    for (int i = 0; i < q->GetParams().Count(); ++i) {
      data::Param& p = q->GetParams()[i];
      if (p.Value.isValid()) continue;
      p.SetAsInteger(p.Name.compare(QLatin1String("OwnerId"), Qt::CaseInsensitive) == 0 ? 190000001 : 1);
    }
    EXPECT_NO_THROW(q->Open());
    q->Close();
  }
  dm->ibqDomen.Open();
  EXPECT_EQ(dm->ibqDomen.RecordCount(), 5);
  EXPECT_TRUE(dm->ibqDomen.Locate(QStringLiteral("ID"), 22000));
  dm->ibqDomen.Close();
}

TEST(DMEDocTags, TagsAndCodesOfTheKinds) {
  const char* tags[] = {"FREE", "DOC", "DOC", "RNOT", "STAT", "REP", "REP", "REP", "REP", "REP", "FREE", "FREE", "FREE", "FREE"};
  for (int kind = 0; kind <= 13; ++kind) {
    QString tag;
    TDM::DocTypeTag(kind, tag);
    EXPECT_EQ(tag, QLatin1String(tags[kind])) << kind;
  }
  QString tag;
  TDM::DocTypeTagOfCode(31, tag);
  EXPECT_EQ(tag, QStringLiteral("STAT"));
  TDM::DocTypeTagOfCode(5, tag);
  EXPECT_EQ(tag, QStringLiteral("FREE"));
  const int codes[] = {-1, 1, -1, -1, 31, -1, -1, -1, -1, -1, 83, 84, -1, -1};
  for (int kind = 0; kind <= 13; ++kind) EXPECT_EQ(TDM::EDocCodeOfKind(kind), codes[kind]) << kind;
}

// ---------------------------------------------------------------- signing

class DMSigning : public DMEDocs {
 protected:
  void SetUp() override {
    DMEDocs::SetUp();
    ASSERT_TRUE(stub.ok());
    library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
    ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 1));
    id = LastEDocId();
  }
  QVariant Of(const char* column) { return Column(QStringLiteral("select %1 from EDOCDATA where ID = %2").arg(QLatin1String(column)).arg(id)); }

  testsupport::CryptoStub stub;
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  int id = 0;
};

TEST_F(DMSigning, SignVerifyAndRemoveTheSignature) {
  const QString uid = Of("UID").toString();
  EXPECT_FALSE(dm->IsEDocSigned(id));
  ASSERT_TRUE(dm->SignEDoc(id));
  EXPECT_TRUE(dm->IsEDocSigned(id));
  Stream signedDoc(Ecp(id));
  EXPECT_EQ(dm->CountSigns(signedDoc.device), 1);
  EXPECT_EQ(Of("SIGNCOUNT").toInt(), 1);
  EXPECT_EQ(Of("UID").toString(), uid);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs + 1);
  EXPECT_EQ(Column(QStringLiteral("select DOCID from V_ECPDOCS where ID = %1").arg(id)).toInt(), kDemoPayment);
  EXPECT_TRUE(Of("EDOCCARD").toString().contains(QLatin1String(";SignCount:1;")));

  try {
    dm->SignEDoc(id);
    FAIL() << "signed twice";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Документ уже имеет подпись ?!"));
  }

  Stream source(Ecp(id)), dest;
  EXPECT_TRUE(dm->VerifyEDoc(source.device, dest.device));
  EXPECT_EQ(dest.device.pos(), 0);
  EXPECT_TRUE(dest.data.contains("<OrvanePayment>")) << dest.data.left(200).toStdString();

  // A card text changed after signing fails the check with the library's words.
  QByteArray tampered = Ecp(id);
  ASSERT_TRUE(tampered.contains("<DocNum>7</DocNum>"));
  tampered.replace("<DocNum>7</DocNum>", "<DocNum>8</DocNum>");
  Stream bad(tampered), out;
  try {
    dm->VerifyEDoc(bad.device, out.device);
    FAIL() << "a changed card verified";
  } catch (const ECSException& e) {
    EXPECT_FALSE(e.message().isEmpty());
  }

  dm->RemoveEDocSigns(id);
  EXPECT_FALSE(dm->IsEDocSigned(id));
  EXPECT_EQ(Of("SIGNCOUNT").toInt(), 0);
  EXPECT_EQ(Of("UID").toString(), uid);
  EXPECT_TRUE(Ecp(id).contains("<Signatures/>"));
  EXPECT_TRUE(dm->SignEDoc(id)) << "signed again";
  EXPECT_TRUE(dm->IsEDocSigned(id));
  EXPECT_EQ(password.shown(), 1) << "the library remembers the password";
}

TEST_F(DMSigning, AnAnswerWithoutCertificateOrACancelledPasswordStoresNothing) {
  const QByteArray before = Ecp(id);
  testsupport::FakeVossel fake;
  ASSERT_TRUE(fake.ok());
  dm->SetAdapter(&fake.lib());
  testsupport::MessageBoxAnswerer boxes;
  RecordingLogSink log;
  fake.script("SignData", 0, "<TEDoc><Signatures><Signature>x</Signature></Signatures></TEDoc>");
  try {
    dm->SignEDoc(id);
    FAIL() << "an answer without the signer's certificate was stored";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка подписи. Возможно сертификат не загружен в хранилище."));
  }
  EXPECT_EQ(Ecp(id), before);
  EXPECT_EQ(fake.input("SignData", "data"), before);
  EXPECT_TRUE(fake.input("SignData", "params").contains("<XmlBoxId>CommonBox</XmlBoxId>"));

  fake.script("SignData", -7, win1251::fromUnicode(u"Не задан пароль личного ключа"));
  EXPECT_FALSE(dm->SignEDoc(id));
  EXPECT_EQ(Ecp(id), before);
  EXPECT_TRUE(boxes.asked().isEmpty());
  EXPECT_TRUE(log.lines.isEmpty());
  EXPECT_TRUE(Calls("MAIL_EDOCTODOC").size() == 1) << "only the first store";
  EXPECT_EQ(fake.live(), 0);
}

TEST_F(DMEDocs, VerifyWithoutTheLibraryRaises) {
  const Vossel none;
  dm->SetAdapter(&none);
  Stream source(PaymentCardEnvelope()), dest("keep");
  EXPECT_THROW(dm->VerifyEDoc(source.device, dest.device), ECSException);
  EXPECT_EQ(dest.data, "keep");
}

// ---------------------------------------------------------------- the print server

class DMPrintServer : public DMEDocs {
 protected:
  void SetUp() override {
    DMEDocs::SetUp();
    ASSERT_TRUE(bus.ok());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
    dm->PDFServerConnection.busAddress = bus.address();
    dm->PDFServerConnection.clock = &clock;
    dm->PDFServerConnection.pause = [this](int ms) {
      QThread::msleep(5);
      clock.advanceMs(ms);
    };
    dm->WaitPause = [this](int ms) {
      waited += ms;
      clock.advanceMs(ms);
    };
    dm->ProgramArguments.clear();
  }
  void TearDown() override {
    dm->PDFServer.reset();
    if (server.state() != QProcess::NotRunning) {
      server.terminate();
      server.waitForFinished(5000);
    }
    DMEDocs::TearDown();
  }
  void StartServer(const QStringList& extra = {}) {
    server.setProgram(testsupport::BinDir() + QStringLiteral("/fake-edocviewer"));
    server.setArguments(QStringList{QStringLiteral("--out"), dir.file(QStringLiteral("printed.txt"))} + extra);
    server.start();
    ASSERT_TRUE(server.waitForStarted());
    QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), QStringLiteral("probe"));
    for (int i = 0; i < 500 && !probe.interface()->isServiceRegistered(CoEDocViewer::kService).value(); ++i)
      QThread::msleep(10);
    ASSERT_TRUE(probe.interface()->isServiceRegistered(CoEDocViewer::kService).value());
  }
  QString Printed() { return QString::fromUtf8(dir.read(QStringLiteral("printed.txt"))); }

  testsupport::PrivateBus bus;
  QProcess server;
  int waited = 0;
};

TEST_F(DMPrintServer, WithoutAServerTheCopyIsAnErrorLine) {
  testsupport::MessageBoxAnswerer boxes;
  RecordingLogSink log;
  dm->ProgramArguments = {QStringLiteral("NV"), QStringLiteral("x")};
  EXPECT_TRUE(dm->ConnectPDFServer());
  EXPECT_FALSE(dm->PDFServer);
  Stream doc("<TEDoc/>");
  dm->ShowEDocCopy(&doc.device);
  EXPECT_EQ(log.errors, QStringList{QStringLiteral("PDFServer не определен.")});
  EXPECT_EQ(waited, 500);

  dm->ProgramArguments.clear();
  EXPECT_FALSE(dm->ConnectPDFServer()) << "no server on the bus and none in the program folder";
  dm->ShowEDocCopy(&doc.device);
  EXPECT_EQ(log.errors.size(), 2);
  EXPECT_EQ(log.errors.last(), QStringLiteral("PDFServer не определен."));
  EXPECT_TRUE(boxes.asked().isEmpty());
  dm->ShowEDocCopy(nullptr);
}

TEST_F(DMPrintServer, TheEnvelopeReachesTheServerAndAFailedCallLetsItGo) {
  StartServer();
  ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 1));
  Stream doc(Ecp(LastEDocId()));
  dm->ShowEDocCopy(&doc.device);
  ASSERT_TRUE(dm->PDFServer);
  const QString text = win1251::toUnicode(doc.data);
  EXPECT_TRUE(text.contains(QStringLiteral("Демонстрационное учреждение")));
  EXPECT_TRUE(Printed() == text) << "the text did not arrive unchanged";

  server.terminate();
  server.waitForFinished(5000);
  StartServer({QStringLiteral("--fail")});
  testsupport::MessageBoxAnswerer boxes;
  dm->ShowEDocCopy(&doc.device);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].flags & mb::ICONERROR);
  EXPECT_FALSE(boxes.asked()[0].text.trimmed().isEmpty());
  EXPECT_FALSE(dm->PDFServer) << "released for the next call";
  waited = 0;
  dm->ShowEDocCopy(&doc.device);
  EXPECT_EQ(waited, 500) << "the next copy connects again";
  EXPECT_EQ(boxes.asked().size(), 2);
}

}  // namespace
