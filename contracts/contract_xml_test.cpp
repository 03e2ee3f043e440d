// The contract-terms file and the records' e-documents against a demo database: the file as
// written and read, the loading of files with its replacement rules and store failures, the
// e-documents made through the registration dialog, their import and the treasury's answers,
// the copies and the register restricted to one e-document.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <cstring>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/logsink.h"
#include "common/message_queue.h"
#include "common/vossel.h"
#include "common/xml_service.h"
#include "contracts/contracts_test_helpers.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "db/statement.h"
#include "edocs/card_line.h"
#include "edocs/ui/edoc_registrar.h"
#include "edocs/ui/form_archive_ecp.h"
#include "edocs/ui/reg_edoc.h"
#include "tools/testsupport/modal_answerer.h"

using dmtest::Count;
using dmtest::Exec;
using dmtest::Scalar;

namespace {

const QString kGuid1002 = QStringLiteral("{C0D01002-0000-4000-8000-000000001002}");
const QString kGuid1003 = QStringLiteral("{C0D01003-0000-4000-8000-000000001003}");

QByteArray Golden(const char* name) {
  QFile f(testsupport::SourceDir() + QStringLiteral("/contracts/testdata/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ContractXml : public ContractsFixture {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ContractsFixture::SetUp();
    dm->IBDB.open();
    dm->UnpList = {QStringLiteral("190000002=Другая организация"), QStringLiteral("190000001=ГУО \"Школа № 1\"")};
  }
  void TearDown() override {
    module.reset();
    MessageQueue.Reset();
    ContractsFixture::TearDown();
  }
  TDMContractsAddInfo& M() {
    if (!module) module = std::make_unique<TDMContractsAddInfo>(*dm);
    return *module;
  }
  // The record of the golden file: two classification rows, no payments, a term in days.
  void NewGoldenRecord() {
    TDMContractsAddInfo& m = M();
    m.NewContract();
    data::MemTable& h = m.MtContr;
    if (!h.Editing()) h.Edit();
    auto set = [&h](const char* name, const QVariant& v) { h.FieldByName(QLatin1String(name)).SetValue(v); };
    set("CONTRACT_TITLE", QStringLiteral("  Поставка & монтаж <оборудования>  "));
    set("CONTRACT_NUM", QStringLiteral("17/2"));
    set("CONTRACT_DATE", QDate(2022, 1, 24));
    set("CONTRACT_PRICE", 1234567.5);
    set("CONTRACT_EXECUTIONTERMDAYS", 30);
    set("TYPE_DAYS", 1);
    set("PAYMENT_PROC", QStringLiteral("По факту поставки"));
    set("PROVIDER_TITLE", QStringLiteral("ОАО \"Энергосбыт\""));
    set("RESIDENT", 1);
    set("PROVIDER_ACCOUNT", QStringLiteral("BY48AKBB30120000000000000001"));
    set("PROVIDER_BANKCODE", QStringLiteral("153001749"));
    set("PROVIDER_BANKNAME", QStringLiteral("ОАО \"Демобанк\""));
    set("PROVIDER_UNP", QStringLiteral("100000004"));
    h.Post();
    for (int article : {1, 2}) {
      m.ItemContrItems->Append();
      data::MemTable& r = m.MtContrItems;
      if (!r.Editing()) r.Edit();
      auto row = [&r](const char* name, const QVariant& v) { r.FieldByName(QLatin1String(name)).SetValue(v); };
      row("FINYEAR", 2022);
      row("CHAPTER", 10);
      row("SECTION", 1);
      row("SUBSECTION", 2);
      row("DVIEW", 1);
      row("PARAGRAPH", 0);
      row("PROGRAM", 1);
      row("SUBPROGRAM", 0);
      row("ARTICLE", article);
      row("SUBARTICLE", 3);
      row("ITEM", 0);
      row("TOTALSUM", article == 1 ? 1000000.0 : 234567.5);
      r.Post();
    }
  }
  // A stored record opened as the current one.
  void OpenRecord(int id) {
    M().LastContractId = QString::number(id);
    M().ItemContr->Reopen();
  }
  int Headers(const QString& guid) {
    return int(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where CONTR_GUID = '%1'").arg(guid)));
  }
  int Rows(int id) {
    return int(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRACTITEMS where MASTER_ID = %1").arg(id)) +
               Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRPAY where MASTER_ID = %1").arg(id)));
  }
  void Refuse(const char* table, int id) {
    Exec(Other(), QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID) values ('%1', %2)")
                      .arg(QLatin1String(table))
                      .arg(id));
  }
  // The record written to a file of the test folder.
  QString Written(int id, const char* name) {
    OpenRecord(id);
    QString written;
    const QString file = dir.file(QLatin1String(name));
    EXPECT_TRUE(M().SaveContractXml(file, false, written));
    return file;
  }

  std::unique_ptr<TDMContractsAddInfo> module;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(ContractXml, ARecordIsWrittenAsTheGoldenFileAndReadBackUnchanged) {
  NewGoldenRecord();
  const QString file = dir.file(QStringLiteral("golden.xml"));
  QString written;
  ASSERT_TRUE(M().SaveContractXml(file, false, written));
  EXPECT_EQ(written, file);
  EXPECT_EQ(ReadAll(file), Golden("contract_written.xml"));

  // An unknown keyword.
  XmlNode node(XmlNode::Element, QStringLiteral("x"));
  node.setAttribute(QStringLiteral("keyword"), QStringLiteral("WHAT"));
  QString value;
  M().SXMLLoad.OnGetData(M().SXMLLoad, &node, value);
  EXPECT_EQ(value, QStringLiteral("     ???     "));

  // Read back through a copy: the same values, the title trimmed and unescaped.
  ASSERT_TRUE(M().CopyContractThroughXml(false, false, true));
  data::MemTable& h = M().MtContr;
  EXPECT_EQ(h.FieldByName(QStringLiteral("CONTRACT_TITLE")).AsString(), QStringLiteral("Поставка & монтаж <оборудования>"));
  EXPECT_EQ(h.FieldByName(QStringLiteral("CONTRACT_DATE")).AsDateTime().date(), QDate(2022, 1, 24));
  EXPECT_DOUBLE_EQ(h.FieldByName(QStringLiteral("CONTRACT_PRICE")).AsFloat(), 1234567.5);
  EXPECT_EQ(h.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERMDAYS")).AsInteger(), 30);
  EXPECT_TRUE(h.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERM")).IsNull());
  EXPECT_EQ(M().MtContrItems.RecordCount(), 2);
  EXPECT_TRUE(M().MtContrPay.IsEmpty());
  EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("$$$temp.xml")));
}

// The golden file with one element's text replaced, read into the record.
struct ReadCase {
  const char* element;
  QString text;
  QVariant expected;  // invalid: the field stays empty
  QString logged;     // the error line, or none
};

TEST_F(ContractXml, ValuesAreReadInEveryAcceptedFormAndBadOnesAreLoggedAndLeftEmpty) {
  const QString golden = win1251::toUnicode(Golden("contract_written.xml"));
  const QString nbsp = QString(QChar(0x00A0));
  const ReadCase cases[] = {
      {"contractDate", QStringLiteral("1642982400"), QDate(2022, 1, 24), {}},
      {"contractDate", QStringLiteral("24.01.2022"), QDate(2022, 1, 24), {}},
      {"contractDate", QStringLiteral("31.02.2024"), {},
       QStringLiteral("Ошибка данных в файле. <contractDate>   Значение не является датой.")},
      {"contractDate", QStringLiteral("вчера"), {}, QStringLiteral("Ошибка данных в файле. <contractDate>   вчера")},
      {"contractDate", QString(), {}, {}},
      {"contractPrice", QStringLiteral("1 500,5"), 1500.5, {}},
      {"contractPrice", QStringLiteral("1500.5"), 1500.5, {}},
      {"contractPrice", QStringLiteral("1500'5"), 1500.5, {}},
      {"contractPrice", QStringLiteral("1") + nbsp + QStringLiteral("500,5"), 1500.5, {}},
      {"contractPrice", QStringLiteral(",5"), 0.5, {}},
      {"contractPrice", QStringLiteral("abc"), {},
       QStringLiteral("Ошибка данных в файле. <contractPrice> Значение не является числом.")},
      {"contractPrice", QString(), {}, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(QLatin1String(c.element), c.text).toStdString());
    const QString open = QLatin1Char('<') + QLatin1String(c.element) + QLatin1Char('>');
    const QString close = QStringLiteral("</") + QLatin1String(c.element) + QLatin1Char('>');
    QString text = golden;
    const qsizetype from = text.indexOf(open) + open.size();
    text.replace(from, text.indexOf(close) - from, c.text);
    RecordingLogSink log;
    ASSERT_TRUE(M().XMLDocW.LoadFromBytes(win1251::fromUnicode(text)));
    M().LastContractId.clear();
    M().SXMLLoad.ImportXML();
    data::MemTable& h = M().MtContr;
    if (h.Editing()) h.Post();
    const data::Field& f = h.FieldByName(QLatin1String(strcmp(c.element, "contractDate") == 0 ? "CONTRACT_DATE" : "CONTRACT_PRICE"));
    if (!c.expected.isValid()) EXPECT_TRUE(f.IsNull());
    else if (c.expected.typeId() == QMetaType::QDate) EXPECT_EQ(f.AsDateTime().date(), c.expected.toDate());
    else EXPECT_DOUBLE_EQ(f.AsFloat(), c.expected.toDouble());
    EXPECT_EQ(log.errors, c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
  }
  EXPECT_TRUE(boxes.asked().isEmpty());

  // A payment's type fills its text while the row is read.
  QString withPayment = golden;
  withPayment.replace(QStringLiteral("<payments/>"),
                      QStringLiteral("<payments><payment><type>2</type><date>1642982400</date><sum>10,5</sum></payment>"
                                     "</payments>"));
  ASSERT_TRUE(M().XMLDocW.LoadFromBytes(win1251::fromUnicode(withPayment)));
  M().SXMLLoad.ImportXML();
  data::MemTable& p = M().MtContrPay;
  if (p.Editing()) p.Post();
  ASSERT_EQ(p.RecordCount(), 1);
  EXPECT_EQ(p.FieldByName(QStringLiteral("TYPE_PAY_TEXT")).AsString(), QStringLiteral("Расчёт   "));
  EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("SUM_PAY")).AsFloat(), 10.5);
  EXPECT_EQ(p.FieldByName(QStringLiteral("DATE_PAY")).AsDateTime().date(), QDate(2022, 1, 24));
}

TEST_F(ContractXml, FilesAreLoadedAsWorkingCopiesOrIndependentCopiesAndAFailedStoreKeepsTheStoredRecord) {
  // Another owner: -3, nothing stored.
  const qint64 headers = Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR"));
  const QString working = Written(1002, "KI_working.xml");
  QByteArray foreign = ReadAll(working);
  foreign.replace("<OwnerID>190000001</OwnerID>", "<OwnerID>190000002</OwnerID>");
  dir.write(QStringLiteral("KI_foreign.xml"), foreign);
  EXPECT_EQ(M().LoadContractFromFile(dir.file(QStringLiteral("KI_foreign.xml"))), -3);
  // Another shape, and a file that is no XML, whose error reaches the running queue.
  dir.write(QStringLiteral("KI_other.xml"), QByteArray("<?xml version=\"1.0\"?><contract><price>1</price></contract>"));
  EXPECT_EQ(M().LoadContractFromFile(dir.file(QStringLiteral("KI_other.xml"))), -2);
  dir.write(QStringLiteral("KI_broken.xml"), QByteArray("<contract><titleContract>"));
  MessageQueue.Start();
  EXPECT_EQ(M().LoadContractFromFile(dir.file(QStringLiteral("KI_broken.xml"))), -2);
  EXPECT_EQ(MessageQueue.Count(), 1);
  MessageQueue.Reset();
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR")), headers);

  // A refused store: -1, and the working copy stands with all its rows; also when only its
  // classification rows are refused after the header went in.
  Refuse("ORVANE_CONTR", 0);
  EXPECT_EQ(M().LoadContractFromFile(working), -1);
  Exec(Other(), QStringLiteral("delete from TEST_REFUSED_UPDATE"));
  Refuse("ORVANE_CONTRACTITEMS", 0);
  EXPECT_EQ(M().LoadContractFromFile(working), -1);
  EXPECT_TRUE(M().LastContractId.isEmpty());
  Exec(Other(), QStringLiteral("delete from TEST_REFUSED_UPDATE"));
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR")), headers);
  EXPECT_EQ(Headers(kGuid1002), 1);
  EXPECT_EQ(Rows(1002), 3);

  // The working copy in state 0 is replaced: one header of the GUID, in state -3, the old rows gone.
  EXPECT_EQ(M().LoadContractFromFile(working), 0);
  EXPECT_EQ(Headers(kGuid1002), 1);
  EXPECT_EQ(Rows(1002), 0);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where ID = 1002")), 0);
  const int fresh = M().LastContractId.toInt();
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select STATECODE from ORVANE_CONTR where ID = %1").arg(fresh)).toInt(), -3);
  EXPECT_EQ(Rows(fresh), 3);

  // A record in state 1 stays; the file becomes an independent copy.
  const QString sent = Written(1003, "KI_sent.xml");
  EXPECT_EQ(M().LoadContractFromFile(sent), 0);
  EXPECT_EQ(Headers(kGuid1003), 1);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select STATECODE from ORVANE_CONTR where ID = 1003")).toInt(), 1);
  const int copy = M().LastContractId.toInt();
  const QString guid = Scalar(Other(), QStringLiteral("select CONTR_GUID from ORVANE_CONTR where ID = %1").arg(copy)).toString();
  EXPECT_FALSE(guid.isEmpty());
  EXPECT_NE(guid, kGuid1003);
  EXPECT_TRUE(Scalar(Other(), QStringLiteral("select PARENTCONTRGUID from ORVANE_CONTR where ID = %1").arg(copy)).toString().isEmpty());
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select STATECODE from ORVANE_CONTR where ID = %1").arg(copy)).toInt(), -3);

  // The main window's opener, and the registration dialog's pre-check of a kind-228 file.
  M();
  TDMContractsAddInfo::RegisterOpeners();
  QVariant answer;
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("LoadContractFromFile"), {foreign}, &answer));
  EXPECT_EQ(answer.toInt(), -2) << "bytes are no file name";
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("LoadContractFromFile"),
                                              {dir.file(QStringLiteral("KI_foreign.xml"))}, &answer));
  EXPECT_EQ(answer.toInt(), -3);
  TWindowOpeners::Instance().Unregister(QStringLiteral("LoadContractFromFile"));
  ASSERT_NE(ContractsHook(), nullptr);
  EXPECT_TRUE(ContractsHook()->LoadContractXml(sent));
  EXPECT_FALSE(ContractsHook()->LoadContractXml(dir.file(QStringLiteral("KI_other.xml"))));
  // The two refused stores were told with the server's message.
  ASSERT_EQ(boxes.asked().size(), 2);
  for (const auto& b : boxes.asked()) EXPECT_TRUE(b.text.contains(QStringLiteral("отклонена тестом"))) << b.text.toStdString();
}

}  // namespace
