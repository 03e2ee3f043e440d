#include "data/query.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "data/cached_updates.h"
#include "data/dataset_routines.h"
#include "data/memtable.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

using namespace data;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class QueryTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase tdb;
  db::Database& dbase = tdb.database();
  db::Transaction tr{dbase};

  void exec(const QString& sql) {
    db::Transaction t(dbase);
    db::Statement s(t, sql);
    s.execute();
    t.commit();
  }
  QStringList names(const QString& sql) {
    db::Transaction t(dbase);
    db::Statement s(t, sql);
    QStringList out;
    for (s.open(); s.fetch();) out << s.field(0).asString();
    return out;
  }
  void lines() {
    exec("insert into FW_DOC (ID, NUM) values (1, 'D1')");
    exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (1, 1, 'one', 1)");
    exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (2, 1, 'two', 2)");
    exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (3, 1, 'three', 3)");
  }
};

}  // namespace

TEST(QueryParams, NamesOutsideTextsAndComments) {
  EXPECT_EQ(ParamNamesOf("select ':X', \":Y\" from T where A = :A and B = :b -- :C\n and c = :A /* :D */ and D=:D2"),
            (QStringList{"A", "b", "D2"}));
}

TEST_F(QueryTest, SelectTypesValuesAndParameters) {
  exec(u("insert into FW_DOC (ID, NUM, NOTE, D, SUMMA, AMOUNT, STAMP, BODY, PIC) values "
         "(1, 'O''Neil', 'Счёт №1', '2024-03-05', 1234.56, 0.1, '2024-03-05 10:11:12.345', 'текст', x'00FF')"));
  exec("insert into FW_DOC (ID, NUM) values (2, 'second')");
  Query q;
  q.Transaction = &tr;
  q.SetSQL(QStringList{"select ID, NUM, NOTE, D, SUMMA, AMOUNT, STAMP, BODY, PIC from FW_DOC", "where ID >= :FROM_ID order by ID"});
  q.ParamByName("FROM_ID").SetAsInteger(1);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("ID").DataType(), FieldType::Integer);
  EXPECT_EQ(q.FieldByName("NUM").DataType(), FieldType::String);
  EXPECT_EQ(q.FieldByName("NUM").Size(), 20);
  EXPECT_EQ(q.FieldByName("SUMMA").DataType(), FieldType::BCD);
  EXPECT_EQ(q.FieldByName("AMOUNT").DataType(), FieldType::Float);
  EXPECT_EQ(q.FieldByName("STAMP").DataType(), FieldType::DateTime);
  EXPECT_EQ(q.FieldByName("BODY").DataType(), FieldType::Memo);
  EXPECT_EQ(q.FieldByName("PIC").DataType(), FieldType::Blob);
  EXPECT_EQ(q.FieldByName("NUM").AsString(), "O'Neil");
  EXPECT_EQ(q.FieldByName("NOTE").AsString(), u("Счёт №1"));
  EXPECT_EQ(q.FieldByName("D").AsDate(), QDate(2024, 3, 5));
  EXPECT_EQ(q.FieldByName("SUMMA").AsCurrency(), 12345600);
  EXPECT_EQ(q.FieldByName("SUMMA").AsString(), "1234,56");
  EXPECT_EQ(q.FieldByName("AMOUNT").AsFloat(), 0.1);
  EXPECT_EQ(q.FieldByName("STAMP").AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12, 345), Qt::UTC));
  EXPECT_EQ(q.FieldByName("BODY").AsString(), u("текст"));
  EXPECT_EQ(q.FieldByName("PIC").AsBytes(), QByteArray("\x00\xFF", 2));
  q.Next();
  EXPECT_TRUE(q.FieldByName("SUMMA").IsNull());
  EXPECT_TRUE(q.FieldByName("BODY").IsNull());
  // The parameter keeps its value through a new text with the same name; refresh rereads
  q.SetSQL("select NUM from FW_DOC where ID > :FROM_ID");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  exec("update FW_DOC set NUM = 'changed' where ID = 2");
  tr.commit();  // a new snapshot
  q.Refresh();
  EXPECT_EQ(q.FieldByName("NUM").AsString(), "changed");
  EXPECT_THROW(q.ParamByName("NONE"), DataError);
  Query none;
  none.SetSQL("select 1 from RDB$DATABASE");
  EXPECT_THROW(none.Open(), DataError);
  Query bad;
  bad.Transaction = &tr;
  bad.SetSQL("select NOPE from FW_DOC");
  EXPECT_THROW(bad.Open(), db::Error);
  EXPECT_FALSE(bad.Active());
}

// A memory table filled from a statement of its own reads the columns as a query does.
TEST_F(QueryTest, StatementColumnsIntoAMemoryTable) {
  db::Statement s(tr,
                  "select cast(12345678901.23 as numeric(15,2)) as BIG, cast(-0.0001 as numeric(9,4)) as TINY, "
                  "cast(1.123456 as numeric(18,6)) as FINE, cast('ab' as char(2) character set octets) as RAW, "
                  "cast(null as numeric(15,2)) as NONE from RDB$DATABASE");
  s.open();
  MemTable t;
  for (int i = 0; i < s.fieldCount(); ++i) {
    const FieldType type = FieldTypeOf(s.fieldInfo(i));
    t.AddFieldDef(s.fieldInfo(i).name, type, IsStringType(type) ? s.fieldInfo(i).size : 0);
  }
  t.CreateTable();
  t.Open();
  ASSERT_TRUE(s.fetch());
  t.Append();
  for (int i = 0; i < s.fieldCount(); ++i) AssignFromColumn(*t.GetField(i), s.field(i));
  t.Post();
  EXPECT_EQ(t.FieldByName("BIG").DataType(), FieldType::BCD);
  EXPECT_EQ(t.FieldByName("BIG").AsCurrency(), 123456789012300);  // exact, beyond a double's cents
  EXPECT_EQ(t.FieldByName("TINY").AsCurrency(), -1);
  EXPECT_EQ(t.FieldByName("FINE").DataType(), FieldType::Float);
  EXPECT_DOUBLE_EQ(t.FieldByName("FINE").AsFloat(), 1.123456);
  EXPECT_EQ(t.FieldByName("RAW").DataType(), FieldType::Bytes);
  EXPECT_EQ(t.FieldByName("RAW").AsBytes(), "ab");
  EXPECT_TRUE(t.FieldByName("NONE").IsNull());
}

TEST_F(QueryTest, FetchOnDemandAndExec) {
  Query fill;
  fill.Transaction = &tr;
  fill.SetSQL("execute procedure FW_FILL_BENCH(:N)");
  fill.ParamByName("N").SetAsInteger(50);
  fill.ExecSQL();
  Query upd;
  upd.Transaction = &tr;
  upd.SetSQL("update FW_BENCH set QTY = 0 where ID <= :N");
  upd.ParamByName("N").SetAsInteger(5);
  upd.ExecSQL();
  EXPECT_EQ(upd.RowsAffected(), 5);
  tr.commit();
  Query q;
  q.Transaction = &tr;
  q.FetchOnDemand = true;
  q.SetSQL("select ID, QTY from FW_BENCH order by ID");
  q.Open();
  EXPECT_EQ(q.ViewRowCount(), 1);  // only what the cursor needed
  q.MoveBy(9);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 10);
  EXPECT_EQ(q.ViewRowCount(), 10);
  EXPECT_EQ(q.RecordCount(), 50);
  q.Last();
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 50);
  // A memory table filled from the query shares its rows' bytes and outlives it
  MemTable copy;
  copy.LoadFromDataSet(q);
  q.Close();
  EXPECT_EQ(copy.RecordCount(), 50);
  EXPECT_TRUE(copy.Locate("ID", 3));
  EXPECT_EQ(copy.FieldByName("QTY").AsInteger(), 0);
}

TEST_F(QueryTest, CachedUpdatesApplyThroughStatementsWithOldValues) {
  lines();
  Query provider;
  provider.Transaction = &tr;
  provider.SetSQL("select ID, DOC_ID, NAME, QTY from FW_DOC_LINE order by ID");
  CachedDataSet cds;
  cds.Provider = &provider;
  cds.InsertSQL = "insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (:ID, :DOC_ID, :NAME, :QTY)";
  cds.ModifySQL = "update FW_DOC_LINE set ID = :ID, NAME = :NAME, QTY = :QTY where ID = :OLD_ID";
  cds.DeleteSQL = "delete from FW_DOC_LINE where ID = :OLD_ID";
  cds.Open();
  EXPECT_FALSE(provider.Active());
  ASSERT_EQ(cds.RecordCount(), 3);
  // The key itself changes: the row is found by its old value
  cds.First();
  cds.Edit();
  cds.FieldByName("ID").SetAsInteger(10);
  cds.FieldByName("NAME").SetAsString("O'ne");
  cds.Post();
  EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Modified);
  cds.Next();
  cds.Delete();
  cds.Append();
  cds.FieldByName("ID").SetAsInteger(4);
  cds.FieldByName("DOC_ID").SetAsInteger(1);
  cds.FieldByName("NAME").SetAsString(u("четыре"));
  cds.Post();
  EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Inserted);
  EXPECT_EQ(cds.ChangeCount(), 3);
  EXPECT_EQ(names("select NAME from FW_DOC_LINE order by ID"), (QStringList{"one", "two", "three"}));  // nothing yet
  cds.ApplyUpdates(tr);
  EXPECT_EQ(cds.ChangeCount(), 0);
  EXPECT_EQ(names("select ID || ':' || NAME from FW_DOC_LINE order by ID"), (QStringList{"3:three", u("4:четыре"), "10:O'ne"}));
  // Cancelled changes leave the rows as read
  cds.First();
  cds.Edit();
  cds.FieldByName("NAME").SetAsString("x");
  cds.Post();
  cds.Last();
  cds.Delete();
  cds.Append();
  cds.FieldByName("ID").SetAsInteger(5);
  cds.Post();
  cds.CancelUpdates();
  EXPECT_FALSE(cds.UpdatesPending());
  QStringList inMemory;
  for (cds.First(); !cds.Eof(); cds.Next()) inMemory << cds.FieldByName("NAME").AsString();
  inMemory.sort();
  EXPECT_EQ(inMemory, (QStringList{"O'ne", "three", u("четыре")}));
}

TEST_F(QueryTest, RefusedCachedUpdateRollsBackAndKeepsTheChanges) {
  lines();
  Query provider;
  provider.Transaction = &tr;
  provider.SetSQL("select ID, DOC_ID, NAME, QTY from FW_DOC_LINE order by ID");
  CachedDataSet cds;
  cds.Provider = &provider;
  cds.InsertSQL = "insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (:ID, :DOC_ID, :NAME, :QTY)";
  cds.ModifySQL = "update FW_DOC_LINE set NAME = :NAME where ID = :OLD_ID";
  cds.DeleteSQL = "delete from FW_DOC_LINE where ID = :OLD_ID";
  cds.Open();
  cds.Edit();
  cds.FieldByName("NAME").SetAsString("first");
  cds.Post();
  cds.Append();
  cds.FieldByName("ID").SetAsInteger(9);
  cds.FieldByName("DOC_ID").SetAsInteger(77);  // no such document
  cds.FieldByName("NAME").SetAsString("orphan");
  cds.Post();
  try {
    cds.ApplyUpdates(tr);
    FAIL() << "the orphan line was accepted";
  } catch (const DataError& e) {
    EXPECT_TRUE(e.message().contains("insert into FW_DOC_LINE")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("FOREIGN KEY")) << e.message().toStdString();
  }
  EXPECT_FALSE(tr.active());
  EXPECT_EQ(cds.ChangeCount(), 2);
  EXPECT_EQ(names("select NAME from FW_DOC_LINE where ID = 1"), QStringList{"one"});  // rolled back
}

TEST_F(QueryTest, ReopenQueryRestoresTheCursorAlsoOnFailure) {
  testsupport::EnsureApplication();
  exec("insert into FW_DOC (ID, NUM) values (1, 'x')");
  Query q;
  q.Transaction = &tr;
  q.SetSQL("select NUM from FW_DOC");
  ReopenQuery(q);
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  q.SetSQL("select NOPE from FW_DOC");
  EXPECT_THROW(ReopenQuery(q), db::Error);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QueryTest, BlobsOnDemandAreReadWhenAskedForInTheHeldTransaction) {
  exec(u("insert into FW_DOC (ID, NUM, BODY, PIC) values (1, 'a', 'первый текст', x'00FF')"));
  exec("insert into FW_DOC (ID, NUM) values (2, 'b')");
  exec(u("insert into FW_DOC (ID, NUM, BODY) values (3, 'c', 'третий')"));
  tr.setAutoCommit(true);
  Query q;
  q.Transaction = &tr;
  q.BlobsOnDemand = true;
  q.SetSQL(QStringList{"select ID, NUM, BODY, PIC from FW_DOC order by ID"});
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.BlobReads(), 0) << "nothing read at the fetch";
  EXPECT_TRUE(tr.active()) << "the cursor is done, the transaction stays for the ids";
  EXPECT_EQ(q.FieldByName("NUM").AsString(), "a");
  EXPECT_EQ(q.BlobReads(), 0);
  EXPECT_FALSE(q.FieldByName("BODY").IsNull());
  EXPECT_EQ(q.FieldByName("BODY").AsString(), u("первый текст"));
  EXPECT_EQ(q.FieldByName("PIC").AsBytes(), QByteArray("\x00\xFF", 2));
  const Field& body = q.FieldByName("BODY");
  EXPECT_TRUE(q.ViewValue(1, body).isNull()) << "a NULL stays NULL without a read";
  EXPECT_EQ(q.ViewValue(2, body).toString(), u("третий"));
  const int reads = q.BlobReads();
  EXPECT_GE(reads, 3);
  // Another cursor of the shared transaction coming and going does not end it.
  EXPECT_EQ(names("select NUM from FW_DOC where ID = 2"), QStringList{"b"});
  {
    db::Statement other(tr, "select count(*) from FW_DOC");
    other.open();
    other.fetch();
  }
  EXPECT_TRUE(tr.active());
  EXPECT_EQ(q.ViewValue(0, body).toString(), u("первый текст"));
  q.Close();
  EXPECT_FALSE(tr.active()) << "closing the query lets the transaction end";
  // Without the option the contents come with the rows.
  Query plain;
  plain.Transaction = &tr;
  plain.SetSQL(QStringList{"select ID, BODY from FW_DOC order by ID"});
  plain.Open();
  EXPECT_EQ(plain.FieldByName("BODY").AsString(), u("первый текст"));
  EXPECT_EQ(plain.BlobReads(), 0);
}

// A query kept prepared opens again with its new parameter values, in a transaction that ended
// and started again, in another transaction, and with another text.
TEST_F(QueryTest, AQueryKeptPreparedOpensAgainWithNewValues) {
  lines();
  Query q;
  q.KeepPrepared = true;
  q.Transaction = &tr;
  q.SetSQL("select NAME from FW_DOC_LINE where QTY >= :N order by ID");
  const auto namesFrom = [&](int n) {
    q.Close();
    q.ParamByName("N").SetAsInteger(n);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName("NAME").AsString();
    return out;
  };
  EXPECT_EQ(namesFrom(2), (QStringList{"two", "three"}));
  EXPECT_EQ(namesFrom(3), (QStringList{"three"}));
  tr.commit();
  EXPECT_EQ(namesFrom(1), (QStringList{"one", "two", "three"}));
  {
    db::Transaction other(dbase);
    q.Transaction = &other;
    EXPECT_EQ(namesFrom(2), (QStringList{"two", "three"}));
    q.Close();
  }
  q.Transaction = &tr;
  EXPECT_EQ(namesFrom(3), (QStringList{"three"})) << "the transaction the statement was prepared in is gone";
  q.Close();
  q.SetSQL("select NAME from FW_DOC_LINE where QTY < :N order by ID");
  EXPECT_EQ(namesFrom(3), (QStringList{"one", "two"}));
}
