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

}  // namespace
