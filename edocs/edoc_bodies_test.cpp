// The bodies of the program's e-documents: their XML against golden files, their fill from a
// print query's rows, their cards, and the envelope the real adapter library makes of them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/format.h"
#include "common/xml_service.h"
#include "data/field.h"
#include "edocs/edoc_kinds.h"
#include "edocs/edocs_test_support.h"
#include "tools/testsupport/testsupport.h"

using data::FieldType;
using edocstest::FakeContext;
using edocstest::FillTable;
using testsupport::Stream;

namespace {

QByteArray golden(const char* name) {
  QFile f(testsupport::SourceDir() + QStringLiteral("/edocs/testdata/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// The payment order's print rows: two classification lines with both View and DView and
// both SummItem and AllSum, and no FBENEF_ columns.
void PaymentRows(data::MemTable& t, const QString& viewOperation = QStringLiteral("01"), bool withDocCode = true,
                 FieldType totalType = FieldType::BCD) {
  const QDate date(2024, 2, 1);
  std::vector<edocstest::Column> columns = {
      {"FINID", FieldType::Integer},          {"SETID", FieldType::Integer},
      {"DOCNUMBER", FieldType::Integer},      {"PERSONALNUMBER", FieldType::Integer},
      {"DOCDATE", FieldType::Date},           {"DOCCODE", FieldType::Smallint},
      {"ORGANIZATION", FieldType::Integer},   {"KODPUR", FieldType::String, 10},
      {"KODKNP", FieldType::String, 10},      {"BENEFICIARYSTATUS", FieldType::String, 10},
      {"BANKCODEPROVIDER", FieldType::String, 11}, {"ACCOUNTPROVIDER", FieldType::String, 34},
      {"BANKNAMEPROVIDER", FieldType::String, 255}, {"UNNCODEPROVIDER", FieldType::String, 12},
      {"NAMEPROVIDER", FieldType::String, 255}, {"BANKCODEPAYER", FieldType::String, 11},
      {"ACCOUNTPAYER", FieldType::String, 34}, {"BANKNAMEPAYER", FieldType::String, 255},
      {"UNNCODEPAYER", FieldType::String, 12}, {"NAMEPAYER", FieldType::String, 255},
      {"UNN2", FieldType::String, 12},        {"ASSIGNMENT1", FieldType::String, 255},
      {"ASSIGNMENT2", FieldType::String, 255}, {"DATECOMMIDITY", FieldType::Date},
      {"ASSIGNMENTSYMBOL", FieldType::String, 5}, {"NALOGFLAG", FieldType::Smallint},
      {"ORDERSYMBOL", FieldType::String, 10}, {"ALLSUMM", totalType},
      {"CURRENCYCODE", FieldType::Integer},   {"VIEWOPERATION", FieldType::String, 2},
      {"CHAPTER", FieldType::Integer},        {"SECTION", FieldType::Smallint},
      {"SUBSECTION", FieldType::Smallint},    {"VIEW", FieldType::Smallint},
      {"DVIEW", FieldType::Smallint},         {"PARAGRAPH", FieldType::Smallint},
      {"PROGRAM", FieldType::Smallint},       {"SUBPROGRAM", FieldType::Smallint},
      {"GRP", FieldType::Integer},            {"ARTICLE", FieldType::Smallint},
      {"SUBARTICLE", FieldType::Smallint},    {"ITEM", FieldType::Smallint},
      {"SUMMITEM", FieldType::BCD},           {"ALLSUM", FieldType::BCD}};
  auto row = [&](int chapter, int item, double summItem, double allSum) {
    std::vector<QVariant> r = {90001, 2, 12, 7, date, 1, 1001, QStringLiteral("20"), QStringLiteral("102"), QStringLiteral("01"),
                               QStringLiteral("153001749"), QStringLiteral("BY48AKBB30120000000000000001"),
                               QStringLiteral("  ОАО \"Демобанк\"  "), QStringLiteral("100000004"),
                               QStringLiteral("ОАО \"Энергосбыт\""), QStringLiteral("153001749"),
                               QStringLiteral("BY69AKBB36020000000000000000"), QStringLiteral("ОАО \"Демобанк\""),
                               QStringLiteral("190000001"), QStringLiteral("ГУ \"Демонстрационное учреждение\""),
                               QStringLiteral("190000002"), QStringLiteral("Оплата по счету 5 & "),
                               QStringLiteral("от 01.02.2024"), QDate(2024, 1, 31), QStringLiteral("01001"), 0,
                               QStringLiteral("01"), 1234.56, 974, viewOperation,
                               chapter, 9, 1, 5, 6, 1, 0, 0, 3, 1, 10, item, summItem, allSum};
    return r;
  };
  if (!withDocCode) columns.erase(columns.begin() + 5);
  std::vector<std::vector<QVariant>> rows = {row(10, 3, 1.5, 1000), row(11, 4, 2.5, 234.56)};
  if (!withDocCode)
    for (auto& r : rows) r.erase(r.begin() + 5);
  for (const auto& c : columns) t.AddFieldDef(QLatin1String(c.name), c.type, c.size);
  t.CreateTable();
  t.Open();
  for (const auto& r : rows) {
    t.Append();
    for (int i = 0; i < int(r.size()); ++i) t.GetField(i)->SetValue(r[size_t(i)]);
    t.Post();
  }
  t.First();
}

void RefRows(data::MemTable& t) {
  FillTable(t,
            {{"TYPE_DOC_REF", FieldType::Integer}, {"DATA_DOC_REF", FieldType::Date}, {"NUMBER_DOC_REF", FieldType::String, 50},
             {"NAME_REF", FieldType::String, 255}},
            {{1, QDate(2024, 1, 29), QStringLiteral("5"), QStringLiteral("Счет")}});
}

class Bodies : public ::testing::Test {
 protected:
  void SetUp() override { SetCardStripsXmlChars(true); }
  void TearDown() override { SetCardStripsXmlChars(false); }
  FakeContext context;
};

TEST(EDocKinds, KindOfACode) {
  for (std::size_t i = 0; i < EDocKindCodes.size(); ++i) EXPECT_EQ(EDocKindOf(EDocKindCodes[i]), i) << EDocKindCodes[i];
  EXPECT_EQ(EDocKindOf(228), 12);
  EXPECT_EQ(EDocKindOf(-1), 0);
  EXPECT_EQ(EDocKindOf(5), 0);
}

TEST_F(Bodies, PaymentOrderFromItsPrintRowsEqualsTheGoldenBody) {
  data::MemTable rows, refs;
  PaymentRows(rows);
  RefRows(refs);
  TOrvanePayment body(context);
  body.LoadFromDataSet(&rows);
  body.RefDocs.LoadFromDataSet(&refs);
  EXPECT_FALSE(rows.Active()) << "the loader closes its query";
  EXPECT_TRUE(refs.Active()) << "the referred documents' query stays open";
  const QByteArray xml = body.SaveToStream();
  EXPECT_EQ(xml, golden("payment_body.xml")) << xml.toStdString();
  EXPECT_EQ(body.FinId, 90000);
  EXPECT_EQ(body.Assignment, QStringLiteral("Оплата по счету 5 & от 01.02.2024"));
  EXPECT_EQ(body.Provider.BankName, QStringLiteral("ОАО \"Демобанк\""));
  EXPECT_EQ(body.TotalSummWrite, QStringLiteral("Одна тысяча двести тридцать четыре белорусских рубля"));
  ASSERT_EQ(body.Details.count(), 2);
  EXPECT_EQ(body.Details[0]->ItemIndex, 1);
  EXPECT_EQ(body.Details[1]->ItemIndex, 2);
  EXPECT_EQ(body.Details[0]->IDView, 6) << "DView wins over View";
  EXPECT_EQ(body.Details[1]->ISumm, 2345600) << "AllSum wins over SummItem";
  EXPECT_EQ(body.AttachedFileName(), QStringLiteral("TOrvanePayment-12.xml"));

  // The body reads back into an equal body.
  TPayment plain;
  EXPECT_FALSE(plain.LoadFromStream(xml)) << "a plain payment order reads only an element \"Payment\"";
  TOrvanePayment again(context);
  ASSERT_TRUE(again.LoadFromStream(xml));
  EXPECT_EQ(again.SaveToStream(), xml);
}

TEST_F(Bodies, PaymentOrderEdgesOfItsFill) {
  {
    data::MemTable rows;
    PaymentRows(rows, QStringLiteral("99"));
    TOrvanePayment body(context);
    body.LoadFromDataSet(&rows);
    EXPECT_EQ(body.Details.count(), 0);
    EXPECT_TRUE(body.SaveToStream().contains("<Details/>"));
  }
  {
    data::MemTable rows;
    PaymentRows(rows, QStringLiteral("01"), /*withDocCode=*/false);
    TOrvanePayment body(context);
    try {
      body.LoadFromDataSet(&rows);
      FAIL() << "no error without DocCode";
    } catch (const data::DataError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("Field 'DocCode' not found"))) << e.message().toStdString();
    }
  }
  {
    // Another currency takes the words with kopecks; SummItem alone fills the sum.
    data::MemTable lines;
    FillTable(lines, {{"CHAPTER", FieldType::Integer}, {"SUMMITEM", FieldType::BCD}, {"VIEW", FieldType::Integer}},
              {{10, 7.25, 3}});
    TDetails details;
    details.LoadFromDataSet(&lines);
    ASSERT_EQ(details.count(), 1);
    EXPECT_EQ(details[0]->ISumm, 72500);
    EXPECT_EQ(details[0]->IDView, 3);
    EXPECT_EQ(details[0]->IOrganization, -1) << "a column that is not there is skipped";
    EXPECT_TRUE(lines.Eof());
    details.LoadFromDataSet(nullptr);
    EXPECT_EQ(details.count(), 1);
  }
}

TEST_F(Bodies, PaymentOrderAmountIsTheShortestExactTextAndATotalBeyondTheExactRangeIsTold) {
  const struct {
    double total;
    const char* text;
  } cases[] = {{12345678901234.56, "12345678901234,56"}, {1234.5, "1234,5"},   {100, "100"},
               {0.01, "0,01"},                           {-7.25, "-7,25"},     {0, "0"},
               {922337203685477.5, "922337203685477,5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    data::MemTable rows;
    PaymentRows(rows, QStringLiteral("01"), true, FieldType::Float);
    for (rows.First(); !rows.Eof(); rows.Next()) {
      rows.Edit();
      rows.FieldByName(QStringLiteral("ALLSUMM")).SetAsFloat(c.total);
      rows.Post();
    }
    rows.First();
    TOrvanePayment body(context);
    body.LoadFromDataSet(&rows);
    const QByteArray xml = body.SaveToStream();
    EXPECT_TRUE(xml.contains(QByteArray("<TotalSumm>") + c.text + "</TotalSumm>")) << xml.toStdString();
    TOrvanePayment again(context);
    ASSERT_TRUE(again.LoadFromStream(xml));
    EXPECT_EQ(again.TotalSumm, c.total);
  }
  for (double total : {9999999999999999.99, -1e18}) {
    data::MemTable rows;
    PaymentRows(rows, QStringLiteral("01"), true, FieldType::Float);
    rows.Edit();
    rows.FieldByName(QStringLiteral("ALLSUMM")).SetAsFloat(total);
    rows.Post();
    TOrvanePayment body(context);
    try {
      body.LoadFromDataSet(&rows);
      ADD_FAILURE() << "no error for " << total;
    } catch (const EConvertError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("вне диапазона точных сумм программы"))) << e.what();
    }
  }
}

TEST_F(Bodies, NoticeAndPurchaseStatementEqualTheirGoldenBodies) {
  data::MemTable notice;
  FillTable(notice,
            {{"SETID", FieldType::Integer}, {"FINID", FieldType::Integer}, {"DOCNUMBER", FieldType::Integer},
             {"DOCDATE", FieldType::Date}, {"ASSIGNMENT", FieldType::String, 255}, {"CHAPTER", FieldType::Integer},
             {"ORGANIZATION", FieldType::Integer}, {"SECTION", FieldType::Smallint}, {"SUBSECTION", FieldType::Smallint},
             {"DVIEW", FieldType::Smallint}, {"PARAGRAPH", FieldType::Smallint}, {"PROGRAM", FieldType::Smallint},
             {"SUBPROGRAM", FieldType::Smallint}, {"ARTICLE", FieldType::Smallint}, {"SUBARTICLE", FieldType::Smallint},
             {"ITEM", FieldType::Smallint}, {"ALLSUM", FieldType::BCD}, {"OPERKIND", FieldType::String, 10},
             {"NAME", FieldType::String, 255}, {"GRP", FieldType::Integer}, {"BUDGETNAME", FieldType::String, 100}},
            {{2, 90100, 4, QDate(2024, 3, 5), QStringLiteral("Уточнение <по ПП № 1>"), 10, 1001, 9, 1, 1, 1, 0, 0, 1, 10, 3,
              -200, QStringLiteral("Списано"), QStringLiteral("ГУ \"Учреждение\""), 1, QStringLiteral("1-Республиканский")},
             {2, 90100, 4, QDate(2024, 3, 5), QStringLiteral("Уточнение <по ПП № 1>"), 10, 1001, 9, 1, 1, 1, 0, 0, 1, 10, 4,
              200, QStringLiteral("Зачислено"), QStringLiteral("ГУ \"Учреждение\""), 1, QStringLiteral("1-Республиканский")}});
  TOrvaneReqNotice n(context);
  n.LoadFromDataSet(&notice);
  EXPECT_EQ(n.SaveToStream(), golden("notice_body.xml")) << n.SaveToStream().toStdString();
  EXPECT_FALSE(notice.Active());

  data::MemTable stat;
  FillTable(stat,
            {{"SETID", FieldType::Integer}, {"FINID", FieldType::Integer}, {"OWNERID", FieldType::Integer},
             {"DOCNUMBER", FieldType::Integer}, {"DOCDATE", FieldType::Date}, {"ORGANIZATION", FieldType::Integer},
             {"ORGNAME", FieldType::String, 255}, {"BANKCODEPROVIDER", FieldType::String, 11},
             {"ACCOUNTPROVIDER", FieldType::String, 34}, {"PROVIDERNAME", FieldType::String, 255},
             {"COUNTRY", FieldType::String, 100}, {"TOTALSUM", FieldType::BCD}, {"CURRENCYSUM", FieldType::BCD},
             {"CURRENCYCODE", FieldType::Integer}, {"REASON", FieldType::String, 255}, {"KINDBUYING", FieldType::String, 255},
             {"CALCULATIONINFO", FieldType::String, 255}, {"BASISINFO", FieldType::String, 255},
             {"TREASURYNAME", FieldType::String, 255}, {"CURRENCYCODE2", FieldType::Integer}},
            {{2, 90001, 190000001, 3, QDate(2024, 4, 10), 1001, QStringLiteral("ГУ \"Учреждение\""), QStringLiteral("153001749"),
              QStringLiteral("BY48AKBB30120000000000000001"), QStringLiteral("ООО \"Поставщик\""),
              QStringLiteral("Республика Беларусь"), 2400.5, 800.25, 840, QStringLiteral("Поставка оборудования"),
              QStringLiteral("Из одного источника"), QStringLiteral("По тарифам"), QStringLiteral("Договор № 15"),
              QStringLiteral("Управление казначейства"), 933}});
  TOrvaneContrStat s(context);
  s.LoadFromDataSet(&stat);
  EXPECT_EQ(s.SaveToStream(), golden("contrstat_body.xml")) << s.SaveToStream().toStdString();
  EXPECT_EQ(s.FinId, 90000);
  EXPECT_FALSE(stat.Active());

  // The statement's query is closed also when its fill fails.
  data::MemTable broken;
  FillTable(broken, {{"FINID", FieldType::Integer}}, {{1}});
  TOrvaneContrStat failed(context);
  EXPECT_THROW(failed.LoadFromDataSet(&broken), data::DataError);
  EXPECT_FALSE(broken.Active());
}

TEST_F(Bodies, TheFiveCardsFollowTheTable) {
  TOrvanePayment payment(context);
  payment.PersonalNumber = 7;
  payment.DocNumber = 12;
  payment.DocDate = QStringLiteral("01.02.2024");
  payment.Organization = 1001;
  payment.FinId = 90000;
  payment.Payer.Unn = QStringLiteral("190000002");
  payment.Payer.Name = QStringLiteral("Плательщик <&> \"А\"");
  TOrvaneReqNotice notice(context);
  notice.DocNumber = 4;
  notice.DocDate = QStringLiteral("05.03.2024");
  notice.Organization = 1001;
  notice.FinId = 90100;
  TOrvaneContrStat stat(context);
  stat.DocNumber = 3;
  stat.DocDate = QStringLiteral("10.04.2024");
  stat.Organization = 1001;
  stat.FinId = 90100;
  TOrvaneReqDocCancel cancel(context);
  cancel.DocNum = QStringLiteral(" 15 ");
  cancel.ReqDate = QStringLiteral("11/04/2024");
  cancel.Organization = 1001;
  cancel.FinId = 90100;
  TOrvaneReqCashEdit cash(context);
  cash.DocNum = QStringLiteral("16");
  cash.ReqDate = QStringLiteral("12.04.2024");
  cash.Organization = 1001;
  cash.FinId = 90100;

  const struct {
    TEDocBody* body;
    int code, countSign;
    const char* num;
    const char* date;
    int finId, sourceTreasury, addresseeTreasury;
    const char* addresseeUnp;
    const char* addresseeName;
  } cases[] = {
      {&payment, 1, 2, "7", "01.02.2024", 90000, 0, 1300, "190000002", "Плательщик  \"А\""},
      {&notice, 3, 2, "4", "05.03.2024", 90100, 1300, 1300, "", ""},
      {&stat, 31, 2, "3", "10.04.2024", 90100, 1300, 1300, "", ""},
      {&cancel, 83, 3, "15", "11.04.2024", 90100, 1301, 1301, "", ""},
      {&cash, 84, 4, "16", "12.04.2024", 90100, 1300, 1300, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body->className().toStdString());
    QString text;
    c.body->GetCardXML(text);
    EXPECT_FALSE(text.startsWith(QLatin1String("<?xml"))) << "the card element alone";
    TEDocInfo card;
    ASSERT_TRUE(card.LoadFromStream(win1251::fromUnicode(text)));
    EXPECT_EQ(card.DocType.DocTypeId, c.code);
    EXPECT_EQ(card.DocType.DocName, QString());
    EXPECT_EQ(card.DocNum(), QString::fromUtf8(c.num));
    EXPECT_EQ(card.DocDate(), QString::fromUtf8(c.date));
    EXPECT_EQ(card.CountSign, c.countSign);
    EXPECT_EQ(card.ViewDoc.ViewCode, 1);
    EXPECT_EQ(card.DocSource.Domen.DomenId, 24000);
    EXPECT_EQ(card.DocSource.OrgInfo.OrgName(), QStringLiteral("ГУ \"Ромашка  Ко\""));
    EXPECT_EQ(card.DocSource.OrgInfo.UNP, QStringLiteral("190000001"));
    EXPECT_EQ(card.DocSource.OrgInfo.UNK, 1001);
    EXPECT_EQ(card.DocSource.OrgInfo.FinId, c.finId);
    EXPECT_EQ(card.DocSource.OrgInfo.TreasuryCode, c.sourceTreasury);
    EXPECT_EQ(card.Addressee.Domen.DomenId, 22000);
    EXPECT_EQ(card.Addressee.OrgInfo.FinId, c.finId);
    EXPECT_EQ(card.Addressee.OrgInfo.TreasuryCode, c.addresseeTreasury);
    EXPECT_EQ(card.Addressee.OrgInfo.UNP, QString::fromUtf8(c.addresseeUnp));
    EXPECT_EQ(card.Addressee.OrgInfo.OrgName(), QString::fromUtf8(c.addresseeName));
    EXPECT_EQ(card.Addressee.OrgInfo.UNK, 0);
  }
  EXPECT_EQ(context.asked, (std::vector<int>{1, 1, 1, 83, 84})) << "the notice and the statement ask for code 1";
  EXPECT_EQ(cash.AttachedFileName(), QStringLiteral("TOrvaneReqCashEdit-0.xml")) << "the request's number";
  cash.ReqNumber = 5;
  EXPECT_EQ(cash.AttachedFileName(), QStringLiteral("TOrvaneReqCashEdit-5.xml"));
  cancel.DocNumber = 8;
  EXPECT_EQ(cancel.AttachedFileName(), QStringLiteral("TOrvaneReqDocCancel-8.xml"));
}

TEST_F(Bodies, RequestBodiesWriteTheirFieldsInOrder) {
  TOrvaneReqCashEdit cash(context);
  cash.ReqNumber = 5;
  cash.OrgName = QStringLiteral("Учреждение");
  const QByteArray xml = cash.SaveToStream();
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<OrvaneReqCashEdit>\r\n"));
  const QList<QByteArray> order = {"<SetId>", "<FinId>", "<OwnerId>", "<ReqNumber>5", "<ReqDate/>", "<DocNum/>",
                                   "<Organization>", "<OrgName>", "<Assignment/>"};
  qsizetype at = 0;
  for (const QByteArray& tag : order) {
    const qsizetype next = xml.indexOf(tag, at);
    EXPECT_GT(next, at) << tag.constData();
    at = next;
  }
  TOrvaneReqDocCancel cancel(context);
  EXPECT_TRUE(cancel.SaveToStream().contains("<DocNumberOstrel>0</DocNumberOstrel>\r\n  <DocDate/>"));
  EXPECT_FALSE(cancel.SaveToStream().contains("CardClass"));
}

// The envelope through the real library: its card, the body as its data part and the file
// name. Without a classifier book beside the test or the library the card stays as given.
TEST_F(Bodies, CreateEDocMakesTheEnvelopeOfBodyAndCard) {
  const QString lib = testsupport::BinDir() + QStringLiteral("/libvossel.so");
  const testsupport::TempDir here;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(here.path()));
  struct Back {
    QString folder;
    ~Back() { QDir::setCurrent(folder); }
  } back{previous};
  for (const char* book : {"Vossel.xml", "libvossel.xml"}) {
    ASSERT_FALSE(QFile::exists(testsupport::BinDir() + QLatin1Char('/') + QLatin1String(book))) << book;
    ASSERT_FALSE(QFile::exists(QLatin1String(book))) << book;
  }
  const Vossel library(lib);
  ASSERT_TRUE(library.loaded());

  data::MemTable rows, refs;
  PaymentRows(rows);
  RefRows(refs);
  TOrvanePayment body(context);
  body.LoadFromDataSet(&rows);
  body.RefDocs.LoadFromDataSet(&refs);
  Stream dest("old");
  dest.device.seek(3);
  body.CreateEDoc(&dest.device, library);
  EXPECT_EQ(dest.device.pos(), 0);
  const QByteArray envelope = dest.data.mid(3);
  ASSERT_TRUE(envelope.startsWith("<?xml")) << dest.data.left(200).toStdString();

  QString card;
  body.GetCardXML(card);
  TEDocInfo expected, stored;
  expected.LoadFromStream(win1251::fromUnicode(card));
  ASSERT_TRUE(stored.LoadFromStream(envelope));
  EXPECT_EQ(stored.SaveToString(), expected.SaveToString());
  Stream in(envelope), data, name;
  library.CSExtractDataFromXMLEDoc(in.device, data.device);
  EXPECT_EQ(data.data, body.SaveToStream());
  QString fileName;
  library.CSEDocDataFileName(in.device, fileName);
  EXPECT_EQ(fileName, QStringLiteral("TOrvanePayment-12.xml"));

  // Without the library Dest is left alone.
  Stream untouched("keep");
  untouched.device.seek(2);
  body.CreateEDoc(&untouched.device, Vossel());
  EXPECT_EQ(untouched.data, "keep");
  EXPECT_EQ(untouched.device.pos(), 2);
  body.CreateEDoc(nullptr, library);
}

TEST(RemoveSignatures, EmptiesTheFirstSignaturesOrLeavesTheBytes) {
  const QByteArray unsignedDoc =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc Id=\"x\">\r\n <TEDocBody>a\r\nb</TEDocBody>\r\n</TEDoc>";
  for (const QByteArray& bytes : {unsignedDoc, QByteArray("not xml"), QByteArray("<Signatures><S/></Signatures>")}) {
    Stream s(bytes);
    s.device.seek(4);
    EXPECT_FALSE(RemoveEDocSignatures(s.device));
    EXPECT_EQ(s.data, bytes);
    EXPECT_EQ(s.device.pos(), 0);
  }
  Stream s(QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc Id=\"x\"><TEDocBody>x</TEDocBody>"
                      "<Signatures a=\"1\"><Signature>1</Signature><Signature>2</Signature></Signatures>"
                      "<Signatures><Signature>3</Signature></Signatures></TEDoc>"));
  ASSERT_TRUE(RemoveEDocSignatures(s.device));
  EXPECT_EQ(s.data, QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc Id=\"x\">\r\n"
                               "  <TEDocBody>x</TEDocBody>\r\n  <Signatures/>\r\n  <Signatures>\r\n"
                               "    <Signature>3</Signature>\r\n  </Signatures>\r\n</TEDoc>\r\n"));
  EXPECT_EQ(s.device.pos(), 0);
}

}  // namespace
