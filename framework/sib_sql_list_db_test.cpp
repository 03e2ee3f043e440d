#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/program_folder.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ib_query_thread.h"
#include "framework/sib_sql_list.h"
#include "tools/testsupport/test_database.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A fresh database with the two transactions and the work query of a data list, and the
// statements a test runs beside the list, each in a transaction of its own.
class ListDatabaseTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase tdb;
  db::Database& dbase = tdb.database();
  db::Transaction listTr{dbase, {"read_committed", "rec_version", "nowait"}};
  db::Transaction workTr{dbase, {"read_committed", "rec_version", "nowait"}};
  data::Query work;
  QStringList errors;

  // The list on those transactions.
  void attach(TSIBSqlList& list) {
    work.Transaction = &workTr;
    list.IBTransaction = &listTr;
    list.IBQueryTemp = &work;
  }
  // An item of PARENT over TABLE keyed by KEY, read by SQL through QUERY into MEM.
  static TSIBSQLItem* addItem(TSIBSqlItems& parent, const char* name, const char* sql, data::Query& query, const char* table,
                              const char* key, data::MemTable& mem) {
    TSIBSQLItem* it = parent.Add();
    it->DisplayName = name;
    it->SQL << sql;
    it->IBDataSet = &query;
    it->TableName = table;
    it->KeyName = key;
    it->SetMemTable(&mem);
    return it;
  }
  // The items' errors go to errors, each after its item's name.
  void collectErrors(std::initializer_list<TSIBSQLItem*> items) {
    for (TSIBSQLItem* it : items)
      it->OnItemError = [this](TSIBSQLItem& i, const QString& m) { errors << i.DisplayName + ": " + m; };
  }
  void exec(const QString& sql) {
    db::Transaction t(dbase);
    db::Statement s(t, sql);
    s.execute();
    t.commit();
  }
  QStringList rows(const QString& sql) {
    db::Transaction t(dbase);
    db::Statement s(t, sql);
    QStringList out;
    for (s.open(); s.fetch();) {
      QStringList cells;
      for (int i = 0; i < s.fieldCount(); ++i) cells << (s.field(i).isNull() ? QStringLiteral("<null>") : s.field(i).asString());
      out << cells.join('|');
    }
    return out;
  }
};

// A document list over FW_DOC with its lines, as a register window declares it.
class DataListTest : public ListDatabaseTest {
 protected:
  data::Query docQuery, lineQuery;
  data::MemTable docTable, lineTable;
  TSIBSqlList list;
  TSIBSQLItem* doc = nullptr;
  TSIBSQLItem* lines = nullptr;
  QStringList after;

  void SetUp() override {
    list.Name = "DocList";
    attach(list);
    doc = addItem(list.Items, "Doc", "select ID, NUM, NOTE, D, SUMMA, AMOUNT, STAMP, DOC_GUID, BODY, PIC from FW_DOC order by ID",
                  docQuery, "FW_DOC", "ID", docTable);
    doc->GeneratorName = "GEN_FW_DOC_ID";
    doc->GuidField = "DOC_GUID";
    lines = addItem(doc->Items, "Lines", "select ID, DOC_ID, NAME, QTY from FW_DOC_LINE where DOC_ID = :DOC_ID order by ID",
                    lineQuery, "FW_DOC_LINE", "ID", lineTable);
    lines->GeneratorName = "GEN_FW_DOC_LINE_ID";
    lines->MasterId = "DOC_ID";
    lines->OnItemBeforeOpen = [this](TSIBSQLItem& it) {
      const data::Field* key = docTable.Active() ? docTable.FindField("ID") : nullptr;
      it.IBDataSet->ParamByName("DOC_ID").SetValue(key && !key->IsNull() ? QVariant(key->AsInteger()) : QVariant(0));
    };
    collectErrors({doc, lines});
    for (TSIBSQLItem* it : {doc, lines}) {
      it->OnItemAfterInsert = [this](TSIBSQLItem& i) { after << "insert " + i.DisplayName; };
      it->OnItemAfterUpdate = [this](TSIBSQLItem& i) { after << "update " + i.DisplayName; };
    }
  }

  void newDocWithLines(const QString& num) {
    doc->Open();
    doc->Append();
    docTable.Edit();
    docTable.FieldByName("NUM").SetAsString(num);
    docTable.Post();
    for (const char* name : {"first", "second"}) {
      lines->Append();
      lineTable.Edit();
      lineTable.FieldByName("NAME").SetAsString(name);
      lineTable.Post();
    }
  }
  QString letter(data::MemTable& t) { return t.FieldByName("Action").AsString(); }
};

}  // namespace

TEST_F(DataListTest, NewMasterWithDetailsSavesWithTheGeneratorsKeys) {
  exec("set generator GEN_FW_DOC_ID to 40");
  testsupport::TempDir dir;
  const QString savedFolder = ProgramFolder();
  SetProgramFolder(dir.path());
  list.SetUseDebug(true);
  newDocWithLines("O'Neil");
  EXPECT_EQ(lineTable.FieldByName("DOC_ID").AsInteger(), -1);  // the master's temporary key
  docTable.Edit();
  docTable.FieldByName("NOTE").SetAsString(u("say \"да\""));
  docTable.FieldByName("D").SetValue(QDate(2024, 3, 5));
  docTable.FieldByName("SUMMA").SetAsString("1234,56");
  docTable.FieldByName("AMOUNT").SetAsFloat(1.0 / 3);
  docTable.FieldByName("STAMP").SetValue(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12, 999), Qt::UTC));
  docTable.FieldByName("BODY").SetAsString(u("длинный текст"));
  docTable.FieldByName("PIC").SetAsBytes(QByteArray("\x00\x01\x02", 3));
  docTable.Post();
  ASSERT_TRUE(list.SaveItem(doc)) << errors.join('\n').toStdString();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(after, (QStringList{"insert Doc", "insert Lines", "insert Lines"}));
  // One master row keyed from its generator, two lines with the master's real key
  EXPECT_EQ(rows("select ID, NUM, NOTE, D, SUMMA, STAMP, BODY, octet_length(PIC), char_length(DOC_GUID) from FW_DOC").join("/").toStdString(),
            u("41|O'Neil|say ”да”|05.03.2024|1234.56|05.03.2024 10:11:12|длинный текст|3|38").toStdString());
  EXPECT_EQ(rows("select DOC_ID, NAME from FW_DOC_LINE order by ID"), (QStringList{"41|first", "41|second"}));
  EXPECT_EQ(rows("select AMOUNT from FW_DOC")[0].left(17), "0.333333333333333");  // the literal's 15 digits
  // Memory holds the real keys and no letters
  EXPECT_EQ(docTable.FieldByName("ID").AsInteger(), 41);
  EXPECT_TRUE(docTable.FieldByName("DOC_GUID").AsString().startsWith('{'));
  EXPECT_EQ(letter(docTable), "");
  for (lineTable.First(); !lineTable.Eof(); lineTable.Next()) {
    EXPECT_EQ(lineTable.FieldByName("DOC_ID").AsInteger(), 41);
    EXPECT_EQ(letter(lineTable), "");
  }
  // The debug log keeps the statement text with its literals
  const QByteArray log = dir.read("DocList.log");
  EXPECT_TRUE(log.contains("INSERT INTO FW_DOC (\r\nID,NUM,NOTE,D,SUMMA,AMOUNT,STAMP,DOC_GUID\r\n) VALUES (\r\n'41','O''Neil','say \x94\xE4\xE0\x94','05.03.2024','1234,56',0.333333333333333,'05.03.2024 10:11:12','{"))
      << win1251::toUnicode(log).toStdString();
  EXPECT_TRUE(log.contains("Update FW_DOC set PIC = :PIC\r\n where ID = '41'"));
  SetProgramFolder(savedFolder);

  // An edited row writes UPDATE; a column whose name is inside the key's name is written too
  docTable.Edit();
  docTable.FieldByName("D").SetValue(QDate(2025, 1, 2));
  docTable.FieldByName("NOTE").Clear();
  docTable.Post();
  EXPECT_EQ(letter(docTable), "E");
  after.clear();
  ASSERT_TRUE(doc->SaveRecord());
  EXPECT_EQ(after, QStringList{"update Doc"});
  EXPECT_EQ(rows("select D, NOTE from FW_DOC").join("/").toStdString(), "02.01.2025|<null>");

  // Re-opened from the database, the values come back as saved
  doc->Open();
  EXPECT_EQ(docTable.FieldByName("NUM").AsString(), "O'Neil");
  EXPECT_EQ(docTable.FieldByName("BODY").AsString(), u("длинный текст"));
  EXPECT_EQ(lineTable.RecordCount(), 2);
  EXPECT_EQ(list.ItemRecordCount("lines"), 2);
}

TEST_F(DataListTest, FailingInsertKeepsItsLetterAndSendsNoDetails) {
  newDocWithLines("BAD");  // refused by the table's check
  EXPECT_FALSE(doc->ApplyUpdates());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Doc: ")) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains("FW_DOC_NUM_OK")) << errors[0].toStdString();
  EXPECT_TRUE(after.isEmpty());
  EXPECT_EQ(letter(docTable), "A");
  lineTable.First();
  EXPECT_EQ(letter(lineTable), "A");
  EXPECT_TRUE(rows("select ID from FW_DOC").isEmpty());
  EXPECT_TRUE(rows("select ID from FW_DOC_LINE").isEmpty());
  EXPECT_FALSE(list.SaveItem(doc));
  // Corrected, the same rows go through on the next try
  docTable.Edit();
  docTable.FieldByName("NUM").SetAsString("GOOD");
  docTable.Post();
  ASSERT_TRUE(doc->ApplyUpdates()) << errors.join('\n').toStdString();
  const QString key = docTable.FieldByName("ID").AsString();
  EXPECT_EQ(rows("select DOC_ID from FW_DOC_LINE"), (QStringList{key, key}));
  // Without a handler the error is shown and logged instead of being lost
  doc->OnItemError = nullptr;
  testsupport::MessageBoxAnswerer answerer;
  RecordingLogSink log;
  doc->Append();
  docTable.Edit();
  docTable.FieldByName("NUM").SetAsString("BAD");
  docTable.Post();
  EXPECT_FALSE(doc->SaveRecord());
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_TRUE(answerer.asked()[0].text.contains("FW_DOC_NUM_OK"));
  ASSERT_EQ(log.errors.size(), 1);
  EXPECT_TRUE(log.errors[0].startsWith(u("Ошибка записи данных (Doc)"))) << log.errors[0].toStdString();
  EXPECT_TRUE(log.errors[0].contains("FW_DOC_NUM_OK"));
}

TEST_F(DataListTest, FailingMasterDeleteLeavesTheDetails) {
  exec("insert into FW_DOC (ID, NUM) values (1, 'LOCKED')");
  exec("insert into FW_DOC (ID, NUM) values (2, 'FREE')");
  for (int i = 1; i <= 4; ++i)
    exec(QStringLiteral("insert into FW_DOC_LINE (ID, DOC_ID, NAME) values (%1, %2, 'l%1')").arg(i).arg(i <= 2 ? 1 : 2));
  doc->Open();
  ASSERT_EQ(docTable.RecordCount(), 2);
  ASSERT_EQ(lineTable.RecordCount(), 2);
  EXPECT_FALSE(doc->DeleteRecord());  // the trigger refuses the locked document
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(u("Документ заблокирован"))) << errors[0].toStdString();
  EXPECT_EQ(rows("select count(*) from FW_DOC_LINE where DOC_ID = 1"), QStringList{"2"});
  EXPECT_EQ(docTable.RecordCount(), 2);
  EXPECT_EQ(lineTable.RecordCount(), 2);
  EXPECT_FALSE(listTr.active());
  // The other document goes with its lines
  docTable.Last();
  lines->Reopen();
  EXPECT_TRUE(doc->DeleteRecord());
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(rows("select ID from FW_DOC"), QStringList{"1"});
  EXPECT_EQ(rows("select ID from FW_DOC_LINE order by ID"), (QStringList{"1", "2"}));
  EXPECT_EQ(docTable.RecordCount(), 1);
  EXPECT_EQ(lineTable.RecordCount(), 0);
}

TEST_F(DataListTest, WhatTheDeleteChangesBesideGoesInItsTransaction) {
  exec("insert into FW_DOC (ID, NUM) values (1, 'A')");
  exec("insert into FW_DOC (ID, NUM) values (2, 'B')");
  for (int i = 1; i <= 3; ++i) exec(QStringLiteral("insert into FW_DOC_LINE (ID, DOC_ID, NAME) values (%1, 1, 'l%1')").arg(i));
  doc->Open();
  ASSERT_EQ(lineTable.RecordCount(), 3);
  auto touchDoc = [this](const char* num) {
    return [this, num](TSIBSQLItem&, data::Query& work) {
      work.SetSQL(QStringLiteral("update FW_DOC set NUM = :NUM where ID = 1"));
      work.ParamByName("NUM").SetAsString(QLatin1String(num));
      work.ExecSQL();
    };
  };
  lines->OnItemDeleting = touchDoc("CHANGED");
  EXPECT_TRUE(lines->DeleteRecord());
  EXPECT_EQ(rows("select NUM from FW_DOC where ID = 1"), QStringList{"CHANGED"});
  EXPECT_EQ(rows("select count(*) from FW_DOC_LINE"), QStringList{"2"});

  // The second statement is refused (the check of NUM): the row stays as well.
  lines->OnItemDeleting = touchDoc("BAD");
  EXPECT_FALSE(lines->DeleteRecord());
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(rows("select NUM from FW_DOC where ID = 1"), QStringList{"CHANGED"});
  EXPECT_EQ(rows("select count(*) from FW_DOC_LINE"), QStringList{"2"});
  EXPECT_EQ(lineTable.RecordCount(), 2);
  EXPECT_FALSE(listTr.active());
}

TEST_F(DataListTest, TheMemoryTableKeepsTheQuerysExactNumericScaleAndPrecision) {
  doc->Open();
  const int i = docTable.FindFieldDef("SUMMA");
  ASSERT_GE(i, 0);
  EXPECT_EQ(docTable.FieldDefs()[size_t(i)].scale, 2);
  EXPECT_EQ(docTable.FieldDefs()[size_t(i)].precision, 18);
}

TEST_F(DataListTest, ABoundKeyIsLoggedInPlace) {
  exec("insert into FW_DOC (ID, NUM) values (7, 'A')");
  exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME) values (1, 7, 'x')");
  testsupport::TempDir dir;
  const QString savedFolder = ProgramFolder();
  SetProgramFolder(dir.path());
  list.SetUseDebug(true);
  auto bind = lines->OnItemBeforeOpen;
  lines->OnItemBeforeOpen = [&](TSIBSQLItem& it) {
    bind(it);
    it.LoggedSQL = QStringList{"select ID, DOC_ID, NAME, QTY from FW_DOC_LINE where DOC_ID = 7 order by ID"};
  };
  doc->Open();
  EXPECT_EQ(lineTable.RecordCount(), 1);
  EXPECT_EQ(lines->LastSQL, lines->LoggedSQL);
  EXPECT_EQ(lines->IBDataSet->SQL()[0], "select ID, DOC_ID, NAME, QTY from FW_DOC_LINE where DOC_ID = :DOC_ID order by ID");
  EXPECT_TRUE(dir.read("DocList.log").contains("--Lines\r\nselect ID, DOC_ID, NAME, QTY from FW_DOC_LINE where DOC_ID = 7 "));
  // A handler that shows nothing of its own leaves the text as it runs.
  lines->OnItemBeforeOpen = bind;
  lines->Reopen();
  EXPECT_TRUE(lines->LoggedSQL.isEmpty());
  EXPECT_TRUE(lines->LastSQL[0].contains(":DOC_ID"));
  SetProgramFolder(savedFolder);
}

TEST_F(DataListTest, BackgroundOpenFillsOnTheUserInterfaceThread) {
  exec("insert into FW_DOC (ID, NUM) values (1, 'A')");
  exec("insert into FW_DOC (ID, NUM) values (2, 'B')");
  doc->UseThread = true;
  bool opened = false;
  QThread* openedOn = nullptr;
  doc->OnItemAfterOpen = [&](TSIBSQLItem&) {
    opened = true;
    openedOn = QThread::currentThread();
  };
  doc->Open();
  EXPECT_FALSE(docTable.Active());  // empty until the callback
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
  EXPECT_EQ(openedOn, QCoreApplication::instance()->thread());
  EXPECT_EQ(docTable.RecordCount(), 2);
  EXPECT_EQ(lineTable.State(), data::DataSetState::Browse);  // details opened with it
  ASSERT_TRUE(doc->BackgroundDataSet());
  EXPECT_NE(doc->BackgroundDataSet()->Transaction, &listTr);  // the worker had a transaction of its own
  // A select the server refuses ends in OnItemError and a closed table
  opened = false;
  doc->SQL = QStringList{"select NOPE from FW_DOC"};
  doc->Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 10000));
  EXPECT_TRUE(errors[0].contains("NOPE")) << errors[0].toStdString();
  EXPECT_FALSE(opened);
  EXPECT_FALSE(docTable.Active());
}

TEST_F(DataListTest, RefusedSelectOnOpenAndReopen) {
  doc->Open();
  doc->SQL = QStringList{"select NOPE from FW_DOC"};
  // Open reports the error and lets it reach its caller too
  EXPECT_THROW(doc->Open(), db::Error);
  ASSERT_EQ(errors.size(), 1);
  // Reopen reports it and leaves the table open and empty, its structure kept
  doc->SQL = QStringList{"select ID, NUM from FW_DOC"};
  doc->Open();
  doc->SQL = QStringList{"select NOPE from FW_DOC"};
  doc->Reopen();
  EXPECT_EQ(errors.size(), 2);
  EXPECT_TRUE(docTable.Active());
  EXPECT_TRUE(docTable.IsEmpty());
  EXPECT_TRUE(docTable.FindField("NUM"));
}

TEST_F(DataListTest, QueryThreadRunsAStatementAndCommitsOrRollsBack) {
  struct Case {
    const char* sql;
    bool ok;
  };
  for (const Case c : {Case{"insert into FW_DOC (ID, NUM) values (7, 'bg')", true}, Case{"insert into FW_DOC (ID, NUM) values (8, 'BAD')", false}}) {
    db::Transaction t(dbase);
    data::Query q;
    q.Transaction = &t;
    q.SetSQL(c.sql);
    QString outcome;
    bool done = false;
    auto* thread = new TIBQueryThread(&t, 0, nullptr);
    thread->Query = &q;
    thread->OnSuccess = [&](TIBQueryThread&) { outcome = "success"; };
    thread->OnFailure = [&](TIBQueryThread& th) { outcome = "failure: " + th.ErrorMessage(); };
    QObject::connect(thread, &QObject::destroyed, [&] { done = true; });
    thread->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << c.sql;
    EXPECT_EQ(outcome.startsWith("success"), c.ok) << outcome.toStdString();
    EXPECT_FALSE(t.active());
  }
  EXPECT_EQ(rows("select ID from FW_DOC"), QStringList{"7"});
}

// ---- saves that fail

namespace {

enum class SaveFault { UnknownGenerator, GuidFetchFails, BlobRefused, RowDeletedMeanwhile };

struct SaveFaultCase {
  SaveFault fault;
  bool throughApplyUpdates;
};

std::string caseText(const SaveFaultCase& c) {
  static const char* names[] = {"UnknownGenerator", "GuidFetchFails", "BlobRefused", "RowDeletedMeanwhile"};
  return std::string(names[int(c.fault)]) + (c.throughApplyUpdates ? "_ApplyUpdates" : "_SaveRecord");
}
std::string caseName(const ::testing::TestParamInfo<SaveFaultCase>& info) { return caseText(info.param); }
void PrintTo(const SaveFaultCase& c, std::ostream* os) { *os << caseText(c); }

class DataListSaveFault : public DataListTest, public ::testing::WithParamInterface<SaveFaultCase> {
 protected:
  bool save() { return GetParam().throughApplyUpdates ? doc->ApplyUpdates() : doc->SaveRecord(); }
};

}  // namespace

TEST_P(DataListSaveFault, ReportsKeepsTheLetterAndLeavesNoTransaction) {
  const SaveFault fault = GetParam().fault;
  QString expectedLetter = "A";
  QString expectedText;  // what says where the save failed
  std::function<void()> cure;
  switch (fault) {
    case SaveFault::UnknownGenerator:
      doc->GeneratorName = "GEN_NOPE";
      expectedText = "GEN_NOPE";
      cure = [this] { doc->GeneratorName = "GEN_FW_DOC_ID"; };
      break;
    case SaveFault::GuidFetchFails:
      // A function of the database's own shadows the built-in one and refuses.
      exec("create function GEN_UUID returns char(16) character set octets as begin exception FW_DOC_LOCKED; end");
      expectedText = "GEN_UUID";
      cure = [this] { exec("drop function GEN_UUID"); };
      break;
    case SaveFault::BlobRefused:
      exec("create trigger FW_DOC_NO_PIC for FW_DOC before update as begin "
           "if (new.PIC is not null) then exception FW_DOC_LOCKED; end");
      expectedText = "FW_DOC_NO_PIC";
      cure = [this] { exec("drop trigger FW_DOC_NO_PIC"); };
      break;
    case SaveFault::RowDeletedMeanwhile:
      exec("insert into FW_DOC (ID, NUM, DOC_GUID) values (5, 'N5', '{guid}')");
      expectedLetter = "E";
      expectedText = u("другим пользователем");
      break;
  }
  doc->Open();
  if (fault == SaveFault::RowDeletedMeanwhile) {
    docTable.Edit();
    docTable.FieldByName("NOTE").SetAsString("mine");
    docTable.Post();
    std::unique_ptr<db::Database> other = tdb.newAttachment();
    other->open();
    db::Transaction t(*other);
    db::Statement(t, "delete from FW_DOC where ID = 5").execute();
    t.commit();
  } else {
    doc->Append();
    docTable.Edit();
    docTable.FieldByName("NUM").SetAsString("N1");
    docTable.FieldByName("PIC").SetAsBytes(QByteArray("\x01\x02\x03", 3));
    docTable.Post();
  }
  const bool listActive = listTr.active();  // the open's read, which the save leaves alone
  bool saved = true;
  EXPECT_NO_THROW(saved = save());
  EXPECT_FALSE(saved);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Doc: ")) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains(expectedText)) << errors[0].toStdString();
  EXPECT_EQ(letter(docTable), expectedLetter);
  EXPECT_TRUE(after.isEmpty());
  EXPECT_FALSE(workTr.active());
  EXPECT_EQ(listTr.active(), listActive);
  EXPECT_TRUE(rows("select ID from FW_DOC").isEmpty());  // neither the row nor a part of it

  if (!cure) return;
  // With the cause gone, the same save stores the row once, with its BLOB
  cure();
  errors.clear();
  EXPECT_TRUE(save()) << errors.join('\n').toStdString();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(letter(docTable), "");
  EXPECT_EQ(rows("select NUM, octet_length(PIC) from FW_DOC"), QStringList{"N1|3"});
  EXPECT_FALSE(workTr.active());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataListSaveFault,
                         ::testing::Values(SaveFaultCase{SaveFault::UnknownGenerator, false},
                                           SaveFaultCase{SaveFault::UnknownGenerator, true},
                                           SaveFaultCase{SaveFault::GuidFetchFails, false},
                                           SaveFaultCase{SaveFault::GuidFetchFails, true},
                                           SaveFaultCase{SaveFault::BlobRefused, false},
                                           SaveFaultCase{SaveFault::BlobRefused, true},
                                           SaveFaultCase{SaveFault::RowDeletedMeanwhile, false},
                                           SaveFaultCase{SaveFault::RowDeletedMeanwhile, true}),
                         caseName);

// ---- text keys

namespace {

// Classification codes keyed by text, where '007' and '7' are two rows, with lines that name
// their code.
class TextKeyTest : public ListDatabaseTest {
 protected:
  data::Query codeQuery, lineQuery;
  data::MemTable codeTable, lineTable;
  TSIBSqlList list;
  TSIBSQLItem* code = nullptr;
  TSIBSQLItem* lines = nullptr;

  void SetUp() override {
    exec("create table FW_CODE (CODE varchar(10) not null primary key, NAME varchar(40), PIC blob)");
    exec("create table FW_CODE_LINE (ID integer not null primary key, CODE varchar(10) not null, NAME varchar(40))");
    exec("create generator GEN_FW_CODE_LINE_ID");
    exec("insert into FW_CODE (CODE, NAME) values ('007', 'double-o')");
    exec("insert into FW_CODE (CODE, NAME) values ('7', 'seven')");
    exec("insert into FW_CODE_LINE (ID, CODE, NAME) values (1, '007', 'line of 007')");
    exec("insert into FW_CODE_LINE (ID, CODE, NAME) values (2, '7', 'line of 7')");
    exec("set generator GEN_FW_CODE_LINE_ID to 10");
    attach(list);
    code = addItem(list.Items, "Code", "select CODE, NAME, PIC from FW_CODE order by CODE", codeQuery, "FW_CODE", "CODE",
                   codeTable);
    lines = addItem(code->Items, "Lines", "select ID, CODE, NAME from FW_CODE_LINE where CODE = :CODE order by ID", lineQuery,
                    "FW_CODE_LINE", "ID", lineTable);
    lines->GeneratorName = "GEN_FW_CODE_LINE_ID";
    lines->MasterId = "CODE";
    lines->OnItemBeforeOpen = [this](TSIBSQLItem& it) {
      it.IBDataSet->ParamByName("CODE").SetAsString(codeTable.Active() ? codeTable.FieldByName("CODE").AsString() : QString());
    };
    collectErrors({code, lines});
  }

  QStringList memory(data::MemTable& t, const QString& columns) {
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) {
      QStringList cells;
      for (const QString& c : columns.split(',')) cells << t.FieldByName(c).AsString();
      out << cells.join('|');
    }
    return out;
  }
  void openOn(const QString& key) {
    code->Open();
    ASSERT_TRUE(codeTable.Locate("CODE", key, data::LocateOptions{}));
    lines->Reopen();
  }
};

}  // namespace

TEST_F(TextKeyTest, EditTouchesOnlyItsOwnRow) {
  openOn("007");
  codeTable.Edit();
  codeTable.FieldByName("NAME").SetAsString("bond");
  codeTable.FieldByName("PIC").SetAsBytes("Q");
  codeTable.Post();
  lineTable.Edit();
  lineTable.FieldByName("NAME").SetAsString("edited line");
  lineTable.Post();
  // The logged text names the one row the statement changes
  QStringList text;
  ASSERT_TRUE(code->BuildUpdateSQL(TSaveOptions::tgAll, text));
  EXPECT_EQ(text.last(), " and CODE = '007'");
  ASSERT_TRUE(list.SaveItem(code)) << errors.join('\n').toStdString();
  EXPECT_EQ(rows("select CODE, NAME, PIC from FW_CODE order by CODE"), (QStringList{"007|bond|Q", "7|seven|<null>"}));
  EXPECT_EQ(rows("select ID, CODE, NAME from FW_CODE_LINE order by ID"), (QStringList{"1|007|edited line", "2|7|line of 7"}));
  EXPECT_EQ(memory(codeTable, "CODE,NAME,Action"), (QStringList{"007|bond|", "7|seven|"}));
}

TEST_F(TextKeyTest, InsertKeepsLeadingZerosOfKeyAndMasterKey) {
  openOn("7");
  code->Append();
  codeTable.Edit();
  codeTable.FieldByName("CODE").SetAsString("0042");
  codeTable.FieldByName("NAME").SetAsString("answer");
  codeTable.FieldByName("PIC").SetAsBytes("P");
  codeTable.Post();
  lines->Append();
  lineTable.Edit();
  lineTable.FieldByName("NAME").SetAsString("line of 0042");
  lineTable.Post();
  ASSERT_TRUE(list.SaveItem(code)) << errors.join('\n').toStdString();
  EXPECT_EQ(rows("select CODE, NAME, PIC from FW_CODE order by CODE"),
            (QStringList{"0042|answer|P", "007|double-o|<null>", "7|seven|<null>"}));
  EXPECT_EQ(rows("select ID, CODE, NAME from FW_CODE_LINE order by ID"),
            (QStringList{"1|007|line of 007", "2|7|line of 7", "11|0042|line of 0042"}));
  EXPECT_EQ(memory(lineTable, "ID,CODE,Action"), (QStringList{"2|7|", "11|0042|"}));
}

TEST_F(TextKeyTest, DeleteTouchesOnlyItsOwnRowAndLines) {
  openOn("007");
  ASSERT_EQ(memory(lineTable, "ID"), QStringList{"1"});
  code->DeleteRecord();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(rows("select CODE from FW_CODE"), QStringList{"7"});
  EXPECT_EQ(rows("select ID, CODE from FW_CODE_LINE"), QStringList{"2|7"});
  EXPECT_EQ(memory(codeTable, "CODE"), QStringList{"7"});
  EXPECT_EQ(lineTable.RecordCount(), 0);
}
