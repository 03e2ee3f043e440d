// The contract-terms file and the records' e-documents against a demo database: the file as
// written and read, the loading of files with its replacement rules and store failures, the
// e-documents made through the registration dialog, their import and the treasury's answers,
// the copies and the register restricted to one e-document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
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
#include "core/app_settings.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "db/statement.h"
#include "edocs/card_line.h"
#include "edocs/ui/edoc_registrar.h"
#include "edocs/ui/form_archive_ecp.h"
#include "edocs/ui/reg_edoc.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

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

// With the real adapter library and the budget chosen, as the registration dialog needs it.
class ContractEDoc : public ContractXml {
 protected:
  void SetUp() override {
    ContractXml::SetUp();
    SetProgramPaths();
    SetCardStripsXmlChars(true);
    dm->SelectBudget(1);
    dm->SetId = 2;
    dm->FinId = 90100;
    dm->Organization = 1001;
    dm->TreasuryCode = 1300;
    ASSERT_TRUE(library.loaded());
    dm->SetAdapter(&library);
    QDir(TEDocRegistrar::ContentFolder()).removeRecursively();
    // The dialog as the user fills it: a number, then "Сохранить".
    M().ShowRegEDocDialog = [this](TfrmRegEDoc& d) {
      ++dialogs;
      if (!acceptDialog) return false;
      d.edNumber->setText(QStringLiteral("К-") + QString::number(dialogs));
      d.btnSaveClick();
      return d.StoredEDocId > 0;
    };
  }
  void TearDown() override {
    TEDocRegistrar::ForgetHidden();
    ContractXml::TearDown();
    SetCardStripsXmlChars(false);
  }
  QByteArray Ecp(int id) {
    db::Transaction t(Other(), {QStringLiteral("read_committed"), QStringLiteral("read")});
    db::Statement st(t, QStringLiteral("select ECP from EDOCDATA where ID = :ID"));
    st.param(QStringLiteral("ID")).setInt(id);
    st.open();
    return st.fetch() ? st.field(0).asBytes() : QByteArray();
  }
  void SetEcp(int id, const QByteArray& ecp) {
    db::Transaction t(Other(), {QStringLiteral("read_committed"), QStringLiteral("write")});
    db::Statement st(t, QStringLiteral("update EDOCDATA set ECP = :ECP where ID = :ID"));
    st.param(QStringLiteral("ECP")).setBytes(ecp);
    st.param(QStringLiteral("ID")).setInt(id);
    st.execute();
    t.commit();
  }
  // The e-document of record 1002, made through the dialog.
  int MakeEDoc() {
    OpenRecord(1002);
    EXPECT_TRUE(M().CreateContractEDoc());
    return int(Scalar(Other(), QStringLiteral("select max(ID) from EDOCDATA where EDOCCODE = 228")).toInt());
  }
  int StateOf(const QString& guid) {
    return Scalar(Other(), QStringLiteral("select STATECODE from ORVANE_CONTR where CONTR_GUID = '%1'").arg(guid)).toInt();
  }
  static QByteArray WithAddition(const QByteArray& ecp, const QString& fragment) {
    return AddXMLTextToElem(QStringLiteral("TEDocAdd"), win1251::fromUnicode(fragment), ecp);
  }

  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  int dialogs = 0;
  bool acceptDialog = true;
};

TEST_F(ContractEDoc, ARecordBecomesAKind228EDocumentThroughTheRegistrationDialog) {
  const qint64 eDocs = Count(Other(), QStringLiteral("select count(*) from EDOCDATA"));
  const int id = MakeEDoc();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from EDOCDATA")), eDocs + 1);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select UID from EDOCDATA where ID = %1").arg(id)).toString(), kGuid1002);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select STATECODE from ORVANE_CONTR where ID = 1002")).toInt(), 1);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select UNK from ORVANE_CONTR where ID = 1002")).toInt(), 1001);
  const QString temp = QDir(TEDocRegistrar::ContentFolder()).filePath(QStringLiteral("temp"));
  EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("KI_*")}, QDir::Files).isEmpty());

  // Cancelled: the state stays, the file goes.
  acceptDialog = false;
  OpenRecord(1009);
  EXPECT_FALSE(M().CreateContractEDoc());
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select STATECODE from ORVANE_CONTR where ID = 1009")).toInt(), 0);
  EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("KI_*")}, QDir::Files).isEmpty());

  // A refused store of the record: no dialog, no e-document.
  acceptDialog = true;
  Refuse("ORVANE_CONTR", 1009);
  OpenRecord(1009);
  M().MtContr.Edit();
  M().MtContr.FieldByName(QStringLiteral("CONTRACT_NUM")).SetAsString(QStringLiteral("9-НР/1"));
  M().MtContr.Post();
  EXPECT_FALSE(M().CreateContractEDoc());
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from EDOCDATA")), eDocs + 1);
  Exec(Other(), QStringLiteral("delete from TEST_REFUSED_UPDATE"));

  // Without kind 228 among the user's kinds.
  const qsizetype told = boxes.asked().size();
  Exec(Other(), QStringLiteral("delete from USERTOEDOC where EDOCCODE = 228"));
  OpenRecord(1009);
  EXPECT_FALSE(M().CreateContractEDoc());
  EXPECT_EQ(dialogs, 2);
  ASSERT_EQ(boxes.asked().size(), told + 1);
  EXPECT_EQ(boxes.asked().last().text, QStringLiteral("Нет разрешений для создания ЭД.  "));

  // The register on exactly that e-document.
  bool shown = false;
  M().ShowArchiveWindow = [&](TfrmArchiveECP& w) {
    w.show();
    QApplication::processEvents();
    shown = true;
    ASSERT_TRUE(w.ibqMain.Active());
    EXPECT_EQ(w.ibqMain.RecordCount(), 1);
    EXPECT_EQ(w.ibqMain.FieldByName(QStringLiteral("ID")).AsInteger(), id);
    w.UpdateActions();
    for (QAction* a : {w.acFilter, w.acReqCashEdit, w.acLoadEDoc, w.acSqlFilter, w.acFind})
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.acCreateEDoc->isEnabled());
    EXPECT_EQ(w.tbcMain->currentIndex(), 2);
    EXPECT_TRUE(w.grab().save(testsupport::TestOutputFolder(QStringLiteral("contracts")) +
                              QStringLiteral("/contract-edoc-register.png")));
    w.close();
  };
  M().ShowContractEDocInRegister(id);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(M().ListCol.FindList(QStringLiteral("ListSqlReestr"))->List.join(QLatin1Char(' ')).contains(
      QStringLiteral("/*Filter*/ 1=1")));
}

TEST_F(ContractEDoc, AStoredEDocumentIsImportedInTheStateItsAdditionsGive) {
  const int id = MakeEDoc();
  const QByteArray made = Ecp(id);
  struct Case {
    QString addition;
    int state;
    QString reason;
  };
  const Case cases[] = {
      {QString(), 1, {}},
      {QStringLiteral("<ConfirmationDoc><DocNumber>5</DocNumber></ConfirmationDoc>"), 9, {}},
      {QStringLiteral("<NotConfirmationDoc><Note>Нет\tподписи\r\nруководителя</Note></NotConfirmationDoc>"), 6,
       QStringLiteral("Нетподписируководителя")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SetEcp(id, c.addition.isEmpty() ? made : WithAddition(made, c.addition));
    M().ImportContractEDoc(id);
    EXPECT_EQ(Headers(kGuid1002), 1);
    EXPECT_EQ(StateOf(kGuid1002), c.state);
    EXPECT_EQ(Scalar(Other(), QStringLiteral("select REASONOFREFUSAL from ORVANE_CONTR where CONTR_GUID = '%1'")
                                  .arg(kGuid1002))
                  .toString(),
              c.reason);
    EXPECT_EQ(M().LastContractId,
              Scalar(Other(), QStringLiteral("select ID from ORVANE_CONTR where CONTR_GUID = '%1'").arg(kGuid1002)).toString());
    EXPECT_EQ(Rows(M().LastContractId.toInt()), 3);
  }
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where ID = 1002")), 0);

  // An e-document of the old template, without the term days, residency and parent.
  QByteArray data;
  {
    QBuffer source, dest(&data);
    source.setData(made);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    library.CSExtractDataFromXMLEDoc(source, dest);
  }
  auto doc = XmlDocument::parse(data);
  ASSERT_TRUE(doc);
  doc->root()->removeChildrenIf([](const XmlNode& n) {
    return n.name() == QLatin1String("executionTermDays") || n.name() == QLatin1String("executionTermTYPE_Days") ||
           n.name() == QLatin1String("Resident") || n.name() == QLatin1String("ParentContrGUID");
  });
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(made));
  testsupport::Stream old(doc->write()), envelope;
  library.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QStringLiteral("KI_old.xml"), old.device,
                          envelope.device);
  SetEcp(id, WithAddition(envelope.data, QStringLiteral("<ConfirmationDoc/>")));
  Exec(Other(), QStringLiteral("update EDOCDATA set UID = '{0LD00000-0000-4000-8000-000000000001}' where ID = %1").arg(id));
  M().ImportContractEDoc(id);
  EXPECT_EQ(StateOf(QStringLiteral("{0LD00000-0000-4000-8000-000000000001}")), 9);

  // Another kind, or a file of another shape, changes nothing.
  const qint64 headers = Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR"));
  const int other = Scalar(Other(), QStringLiteral("select first 1 ID from EDOCDATA where EDOCCODE <> 228")).toInt();
  M().ImportContractEDoc(other);
  testsupport::Stream shape(QByteArray("<?xml version=\"1.0\"?><contract><price>1</price></contract>")), wrong;
  library.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QStringLiteral("KI_wrong.xml"), shape.device,
                          wrong.device);
  SetEcp(id, wrong.data);
  M().ImportContractEDoc(id);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR")), headers);

  // With the store refused the stored record stays.
  SetEcp(id, made);
  Exec(Other(), QStringLiteral("update EDOCDATA set UID = '%1' where ID = %2").arg(kGuid1002).arg(id));
  Refuse("ORVANE_CONTR", 0);
  M().ImportContractEDoc(id);
  EXPECT_EQ(Headers(kGuid1002), 1);
  EXPECT_EQ(StateOf(kGuid1002), 6);
  EXPECT_TRUE(M().LastContractId.isEmpty());
}

TEST_F(ContractEDoc, TheTreasurysAnswerReplacesTheRecordOfItsGuid) {
  const int id = MakeEDoc();
  const QByteArray made = Ecp(id);
  Exec(Other(), QStringLiteral("update ORVANE_CONTR set SETID = 1, UNK = 7 where ID = 1002"));
  auto apply = [this](const QByteArray& envelope) {
    QBuffer stream;
    stream.setData(envelope);
    stream.open(QIODevice::ReadOnly);
    M().ApplyContractAnswer(stream);
  };
  // Refused by the treasury: the note trimmed; the one stored row's set and owner, the card's
  // organisation code, the answer's budget code 90001 as 90000.
  QByteArray refused = WithAddition(made, QStringLiteral("<NotConfirmationDoc><Note>  Нет подписи  </Note></NotConfirmationDoc>"));
  refused.replace("<FinId>90100</FinId>", "<FinId>90001</FinId>");
  ASSERT_TRUE(refused.contains("<FinId>90001</FinId>"));
  apply(refused);
  const QString first = M().LastContractId;
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(Headers(kGuid1002), 1);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where ID = 1002")), 0);
  EXPECT_EQ(Rows(1002), 0);
  EXPECT_EQ(Rows(first.toInt()), 3);
  const QString row = QStringLiteral(" from ORVANE_CONTR where ID = ") + first;
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select STATECODE") + row).toInt(), 6);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select REASONOFREFUSAL") + row).toString(), QStringLiteral("Нет подписи"));
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select SETID") + row).toInt(), 1);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select OWNERID") + row).toInt(), 190000001);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select UNK") + row).toInt(), 1001);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select FINID") + row).toInt(), 90000);

  // Confirmed: no refusal in the box "AddBox".
  apply(made);
  EXPECT_EQ(StateOf(kGuid1002), 9);
  EXPECT_NE(M().LastContractId, first);
  // Without the box's identifier the file's own state.
  QByteArray plain = made;
  plain.replace("<TEDocAdd Id=\"AddBox\"", "<TEDocAdd");
  ASSERT_NE(plain, made);
  apply(plain);
  EXPECT_EQ(StateOf(kGuid1002), 0) << "the record's state when its file was written";

  // A refused store: the stored record stays, nothing names a record.
  const QString kept = M().LastContractId;
  Refuse("ORVANE_CONTR", 0);
  apply(refused);
  EXPECT_TRUE(M().LastContractId.isEmpty());
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select ID from ORVANE_CONTR where CONTR_GUID = '%1'").arg(kGuid1002)).toString(),
            kept);
  EXPECT_EQ(StateOf(kGuid1002), 0);
}

TEST_F(ContractXml, CopiesAreUnsavedRecordsInTheSetTheyAreMadeFor) {
  OpenRecord(1002);
  ASSERT_TRUE(M().CopyContractThroughXml(true, true, true));
  data::MemTable& h = M().MtContr;
  EXPECT_TRUE(h.FieldByName(QStringLiteral("CONTR_GUID")).AsString().isEmpty());
  EXPECT_EQ(h.FieldByName(QStringLiteral("SETID")).AsInteger(), 2);
  EXPECT_TRUE(M().LastContractId.isEmpty());
  for (data::MemTable* t : {&M().MtContr, &M().MtContrItems, &M().MtContrPay}) {
    ASSERT_FALSE(t->IsEmpty());
    for (t->First(); !t->Eof(); t->Next()) EXPECT_EQ(t->FieldByName(QStringLiteral("Action")).AsString(), QStringLiteral("A"));
  }
  EXPECT_EQ(M().MtContrPay.RecordCount(), 2);
  EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("$$$temp.xml")));
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where CONTR_GUID = '%1'").arg(kGuid1002)), 1);

  // Into the next year: the next set, or the current one when it is the newest.
  ASSERT_TRUE(M().CopyContractThroughXml(true, true, false));
  EXPECT_EQ(h.FieldByName(QStringLiteral("SETID")).AsInteger(), 2);
  dm->SetId = 1;
  OpenRecord(1008);
  ASSERT_TRUE(M().CopyContractThroughXml(true, true, false));
  EXPECT_EQ(h.FieldByName(QStringLiteral("SETID")).AsInteger(), 2);
  ASSERT_TRUE(M().IBList.SaveItem(M().ItemContr));
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where CONTRACT_NUM = '8'")), 2);
}

}  // namespace
