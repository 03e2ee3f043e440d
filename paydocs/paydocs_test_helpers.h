#pragma once
// What the tests of the payment routines share: the main data module over a fresh demo
// database, and a register window's data list over one stored payment document.
#include <gtest/gtest.h>

#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/sib_sql_list.h"
#include "paydocs/paydoc_selects.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace paytest {

// The items "Doc", "DocScores" and "DocRef" of the budget window's selects on a transaction
// of their own (not committing by itself), as a register window holds them.
class DocList {
 public:
  explicit DocList(db::Database& database)
      : transaction(database, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}) {
    list.Name = QStringLiteral("IBSqlListTest");
    list.IBTransaction = &transaction;
    for (data::Query* q : {&temp, &qDoc, &qRows, &qRefs}) {
      q->Database = &database;
      q->Transaction = &transaction;
    }
    list.IBQueryTemp = &temp;
    doc = add(list.Items, QStringLiteral("Doc"), qDoc, mtDoc, paydoc_sql::Doc());
    doc->TableName = QStringLiteral("PAYMENTDOC");
    doc->GeneratorName = QStringLiteral("GEN_PAYMENTDOC_ID");
    doc->AddFields << QStringLiteral("BUDGET, I, 0");
    doc->OnItemBeforeOpen = [this](TSIBSQLItem& it) { it.IBDataSet->ParamByName(QStringLiteral("Id")).SetAsInteger(docId); };
    rows = add(doc->Items, QStringLiteral("DocScores"), qRows, mtRows, paydoc_sql::DocScores());
    rows->TableName = QStringLiteral("PAYMENTDOCSCORES");
    rows->GeneratorName = QStringLiteral("GEN_PAYMENTDOCSCORES_ID");
    rows->MasterId = QStringLiteral("MASTERID");
    rows->OnItemBeforeOpen = [this](TSIBSQLItem& it) { it.IBDataSet->ParamByName(QStringLiteral("MasterId")).SetAsInteger(masterKey()); };
    refs = add(doc->Items, QStringLiteral("DocRef"), qRefs, mtRefs, paydoc_sql::DocRef());
    refs->TableName = QStringLiteral("PAYMENTDOC_REF");
    refs->GeneratorName = QStringLiteral("GEN_PAYMENTDOC_REF_ID");
    refs->MasterId = QStringLiteral("MASTER_ID");
    refs->OnItemBeforeOpen = [this](TSIBSQLItem& it) { it.IBDataSet->ParamByName(QStringLiteral("Master_ID")).SetAsInteger(masterKey()); };
  }

  // Reads the document as a register window does: the list's transaction committed, the
  // header opened with its rows and referred documents.
  void Load(int id) {
    docId = id;
    list.CommitTransaction(false);
    doc->Open();
  }

  db::Transaction transaction;
  data::Query temp, qDoc, qRows, qRefs;
  data::MemTable mtDoc, mtRows, mtRefs;
  TSIBSqlList list;
  TSIBSQLItem* doc = nullptr;
  TSIBSQLItem* rows = nullptr;
  TSIBSQLItem* refs = nullptr;
  int docId = -1;

 private:
  static TSIBSQLItem* add(TSIBSqlItems& parent, const QString& name, data::Query& q, data::MemTable& t,
                          const QStringList& sql) {
    TSIBSQLItem* it = parent.Add();
    it->Name = name;
    it->DisplayName = name;
    it->IBDataSet = &q;
    it->SetMemTable(&t);
    it->SQL = sql;
    it->KeyName = QStringLiteral("ID");
    return it;
  }
  int masterKey() const { return mtDoc.Active() && !mtDoc.IsEmpty() ? mtDoc.FieldByName(QStringLiteral("ID")).AsInteger() : -1; }
};

// The main data module connected to a fresh demo database, in the demo owner's budget 1.
class DemoDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    docs = std::make_unique<DocList>(dm->IBDB);
  }
  void TearDown() override {
    docs.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  // Statements on a second attachment, committed at once.
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  void Exec(const QString& sql) { dmtest::Exec(Other(), sql); }
  QVariant Scalar(const QString& sql) { return dmtest::Scalar(Other(), sql); }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<db::Database> other;
  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<DocList> docs;
};

}  // namespace paytest
