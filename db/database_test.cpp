#include "db/database.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "common/codec.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

namespace {

using testsupport::DbMode;

const QStringList kRead = {"read_committed", "rec_version", "nowait", "read"};
const QStringList kWrite = {"read_committed", "rec_version", "nowait", "write"};

// Every test runs against an embedded database and against the private server.
class DatabaseTest : public ::testing::TestWithParam<DbMode> {
 protected:
  void SetUp() override {
    if (GetParam() == DbMode::Server) {
      ORVANE_REQUIRE_SERVER();
    }
    tdb = std::make_unique<testsupport::TestDatabase>(GetParam());
    db = &tdb->database();
  }

  qint64 count(db::Transaction& t, const QString& sql) {
    db::Statement s(t, sql);
    s.open();
    EXPECT_TRUE(s.fetch());
    return s.field(0).asInt64();
  }

  std::unique_ptr<testsupport::TestDatabase> tdb;
  db::Database* db = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Modes, DatabaseTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto& info) { return info.param == DbMode::Server ? "Server" : "Embedded"; });

TEST_P(DatabaseTest, ReaderSeesWritersRowOnlyAfterCommit) {
  db::Transaction reader(*db, kRead);
  db::Transaction writer(*db, kWrite);
  const QString countSql = QStringLiteral("select count(*) from CALL_LOG where PROC_NAME = 'visibility'");
  EXPECT_EQ(count(reader, countSql), 0);
  db::Statement insert(writer, QStringLiteral("insert into CALL_LOG (PROC_NAME) values (:NAME)"));
  insert.param("NAME").setString(QStringLiteral("visibility"));
  insert.execute();
  EXPECT_EQ(insert.rowsAffected(), 1u);
  EXPECT_EQ(count(writer, countSql), 1);
  EXPECT_EQ(count(reader, countSql), 0);
  writer.commit();
  EXPECT_FALSE(writer.active());
  EXPECT_EQ(count(reader, countSql), 1);
  EXPECT_TRUE(reader.active());
}

TEST_P(DatabaseTest, ProcedureReturnsBothOutputParameters) {
  db::Transaction t(*db, kWrite);
  db::Statement s(t, QStringLiteral("execute procedure SPLIT_AMOUNT(:AMOUNT, :PARTS)"));
  EXPECT_EQ(s.type(), db::StatementType::ExecProcedure);
  s.param("AMOUNT").setString(QStringLiteral("100.00"));
  s.param("PARTS").setInt(3);
  s.execute();
  ASSERT_EQ(s.fieldCount(), 2);
  EXPECT_EQ(s.field("PART_AMOUNT").asString(), QStringLiteral("33.33"));
  EXPECT_EQ(s.field("REMAINDER").asString(), QStringLiteral("0.01"));
  EXPECT_EQ(s.field(1).scaledValue(), 1);
  db::Statement log(t, QStringLiteral("select ARGS from CALL_LOG where PROC_NAME = 'SPLIT_AMOUNT'"));
  log.open();
  ASSERT_TRUE(log.fetch());
  EXPECT_EQ(log.field(0).asString(), QStringLiteral("100.00;3"));
}

TEST_P(DatabaseTest, SelectableProcedureAndGenerator) {
  db::Transaction t(*db, kWrite);
  db::Statement s(t, QStringLiteral("select I from COUNT_TO(:N)"));
  s.param("N").setInt(4);
  QList<int> seen;
  for (s.open(); s.fetch();) seen.append(s.field("I").asInt());
  EXPECT_EQ(seen, QList<int>({1, 2, 3, 4}));
  EXPECT_TRUE(s.eof());
  const qint64 first = t.genId(QStringLiteral("GEN_CALL_LOG"));
  EXPECT_EQ(t.genId(QStringLiteral("gen_call_log"), 10), first + 10);
  EXPECT_THROW(t.genId(QStringLiteral("GEN_CALL_LOG; drop table CALL_LOG")), db::Error);
  // INSERT ... RETURNING runs like a procedure: the returned values are the fields.
  db::Statement ins(t, QStringLiteral("insert into CALL_LOG (PROC_NAME) values (:NAME) returning ID"));
  ins.param("NAME").setString(QStringLiteral("returning"));
  ins.execute();
  EXPECT_EQ(ins.type(), db::StatementType::ExecProcedure);
  EXPECT_GT(ins.field("ID").asInt64(), first + 10);
}

TEST_P(DatabaseTest, BlobsRoundTripByteForByte) {
  QByteArray binary(3 * 1024 * 1024, Qt::Uninitialized);
  QRandomGenerator rng(42);
  rng.fillRange(reinterpret_cast<quint32*>(binary.data()), binary.size() / 4);
  // A windows-1251 document: Cyrillic, CR LF, and every byte value above 0x1F.
  QByteArray text = win1251::fromUnicode(QStringLiteral("{\\rtf1 Платёжное поручение № 7\r\nСумма: 100,00 руб.}\r\n"));
  for (int b = 0x20; b < 0x100; ++b) text.append(char(b));

  db::Transaction t(*db, kWrite);
  db::Statement ins(t, QStringLiteral("insert into DOCUMENT (ID, ACCOUNT_ID, DOC_NUM, DOC_DATE, AMOUNT, BODY) "
                                      "values (:ID, 1, '1', current_date, 0, :BODY)"));
  db::Statement rec(t, QStringLiteral("select BODY from DOCUMENT where ID = :ID"));
  ins.param("ID").setInt(1);  // the text BLOB column, with raw bytes
  {
    db::Statement acc(t, QStringLiteral("insert into ORG (ID, NAME) values (1, 'o')"));
    acc.execute();
    db::Statement a2(t, QStringLiteral("insert into ACCOUNT (ID, ORG_ID, ACC_NUM) values (1, 1, '1')"));
    a2.execute();
  }
  ins.param("BODY").setBytes(text);
  ins.execute();
  ins.param("ID").setInt(2);
  ins.param("BODY").setBytes(binary);
  ins.execute();
  t.commit();

  db::Transaction r(*db, kRead);
  db::Statement sel(r, QStringLiteral("select BODY from DOCUMENT where ID = :ID"));
  sel.param("ID").setInt(1);
  sel.open();
  ASSERT_TRUE(sel.fetch());
  EXPECT_EQ(sel.field(0).info().subType, 1);
  EXPECT_EQ(sel.field(0).asBytes(), text);
  EXPECT_EQ(sel.field(0).asString(), win1251::toUnicode(text));
  sel.param("ID").setInt(2);
  sel.open();
  ASSERT_TRUE(sel.fetch());
  const QByteArray back = sel.field(0).asBytes();
  EXPECT_EQ(back.size(), binary.size());
  EXPECT_TRUE(back == binary);
}

TEST_P(DatabaseTest, NamedParametersSkipLiteralsAndBlockVariables) {
  db::Transaction t(*db, kWrite);
  db::Statement s(t, QStringLiteral(
                         "execute block (A integer = :A, B integer = :A) returns (R varchar(40)) as\n"
                         "declare x integer;\n"
                         "begin\n"
                         "  x = :A + :B;\n"
                         "  R = ':NOT ' || :x;\n"
                         "  suspend;\n"
                         "end"));
  EXPECT_EQ(s.paramNames(), QStringList{QStringLiteral("A")});
  s.param("a").setInt(21);
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field("R").asString(), QStringLiteral(":NOT 42"));
  EXPECT_THROW(s.param("x"), db::Error);
}

TEST_P(DatabaseTest, FailureCarriesServerTextAndAttachmentStaysUsable) {
  db::Transaction t(*db, kWrite);
  db::Statement s(t, QStringLiteral("insert into CALL_LOG (ID, PROC_NAME) values (:ID, 'dup')"));
  s.param("ID").setInt(-1);
  s.execute();
  try {
    s.execute();
    FAIL() << "a duplicate key must fail";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sqlCode(), -803);
    EXPECT_TRUE(e.hasGdsCode(db::gds::unique_key_violation));
    EXPECT_TRUE(e.text().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"))) << e.what();
    EXPECT_TRUE(e.text().contains(QStringLiteral("CALL_LOG")));
  }
  EXPECT_THROW(db::Statement(t, QStringLiteral("select * from NO_SUCH_TABLE")), db::Error);
  EXPECT_EQ(count(t, QStringLiteral("select count(*) from CALL_LOG where PROC_NAME = 'dup'")), 1);
  t.commit();
}

TEST_P(DatabaseTest, FieldsDescribeTheirColumns) {
  db::Transaction t(*db, kRead);
  db::Statement s(t, QStringLiteral("select ID, DOC_NUM, DOC_DATE, AMOUNT, PURPOSE, BODY from DOCUMENT"));
  struct Want {
    const char* name;
    db::FieldType type;
    int size, scale;
    bool nullable;
  };
  const Want want[] = {{"ID", db::FieldType::Integer, 4, 0, false},   {"DOC_NUM", db::FieldType::VarChar, 20, 0, false},
                       {"DOC_DATE", db::FieldType::Date, 4, 0, false}, {"AMOUNT", db::FieldType::BigInt, 8, -2, false},
                       {"PURPOSE", db::FieldType::VarChar, 210, 0, true}, {"BODY", db::FieldType::Blob, 8, 0, true}};
  ASSERT_EQ(s.fieldCount(), 6);
  for (int i = 0; i < 6; ++i) {
    const db::FieldInfo& f = s.fieldInfo(i);
    EXPECT_EQ(f.name, QString::fromLatin1(want[i].name));
    EXPECT_EQ(f.relation, QStringLiteral("DOCUMENT"));
    EXPECT_EQ(f.type, want[i].type) << want[i].name;
    EXPECT_EQ(f.size, want[i].size) << want[i].name;
    EXPECT_EQ(f.scale, want[i].scale) << want[i].name;
    EXPECT_EQ(f.nullable, want[i].nullable) << want[i].name;
    EXPECT_EQ(s.fieldIndex(QString::fromLatin1(want[i].name).toLower()), i);
  }
  EXPECT_EQ(s.fieldIndex(QStringLiteral("NOPE")), -1);
  EXPECT_TRUE(s.plan().startsWith(QStringLiteral("PLAN"))) << s.plan().toStdString();
}

TEST_P(DatabaseTest, ParametersConvertToTheirColumnTypes) {
  db->executeImmediate(QStringLiteral(
      "create table CONV (I integer, S smallint, N numeric(15,2), D double precision, DT date, TS timestamp, "
      "TM time, B boolean, C char(5), V varchar(10))"));
  db::Transaction t(*db, kWrite);
  db::Statement ins(t, QStringLiteral("insert into CONV values (:I, :S, :N, :D, :DT, :TS, :TM, :B, :C, :V)"));
  ins.param("I").setString(QStringLiteral("-17"));
  ins.param("S").setValue(QVariant(12));
  ins.param("N").setString(QStringLiteral("12.345"));  // rounds half away from zero
  ins.param("D").setDouble(0.5);
  ins.param("DT").setDate(QDate(2026, 3, 8));
  ins.param("TS").setDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 120)));
  ins.param("TM").setTime(QTime(7, 30));
  ins.param("B").setBool(true);
  ins.param("C").setString(QStringLiteral("Ёж"));
  ins.param("V").setNull();
  ins.execute();
  EXPECT_THROW(ins.param("S").setInt(70000), db::Error);
  EXPECT_THROW(ins.param("N").setString(QStringLiteral("12a")), db::Error);
  ins.param("N").setDouble(0.1 + 0.2);
  ins.param("V").setString(QStringLiteral("0123456789"));
  ins.execute();
  ins.param("N").setDouble(2.0e13 + 0.125);  // beyond the 15 digits of a short double text
  ins.param("V").setString(QStringLiteral("x"));
  ins.execute();

  db::Statement s(t, QStringLiteral("select * from CONV order by V nulls first"));
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field("I").asInt(), -17);
  EXPECT_EQ(s.field("S").value(), QVariant(12));
  EXPECT_EQ(s.field("N").asString(), QStringLiteral("12.35"));
  EXPECT_EQ(s.field("N").asInt64(), 12);
  EXPECT_DOUBLE_EQ(s.field("D").asDouble(), 0.5);
  EXPECT_EQ(s.field("DT").asDate(), QDate(2026, 3, 8));
  EXPECT_EQ(s.field("TS").asDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 120)));
  EXPECT_EQ(s.field("TM").asTime(), QTime(7, 30));
  EXPECT_TRUE(s.field("B").asBool());
  EXPECT_EQ(s.field("C").asString(), QStringLiteral("Ёж   "));
  EXPECT_THROW(s.field("C").asInt64(), db::Error);
  EXPECT_TRUE(s.field("V").isNull());
  EXPECT_FALSE(s.field("V").value().isValid());
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field("N").asString(), QStringLiteral("0.30"));
  EXPECT_EQ(s.field("V").asString(), QStringLiteral("0123456789"));
  EXPECT_EQ(s.field("V").asInt64(), 123456789);
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field("N").asString(), QStringLiteral("20000000000000.13"));
  EXPECT_FALSE(s.fetch());
  // A text longer than its column is refused by the server, not cut.
  ins.param("V").setString(QStringLiteral("01234567890"));
  EXPECT_THROW(ins.execute(), db::Error);
}

TEST_P(DatabaseTest, RetainingAndAutoCommit) {
  db::Transaction w(*db, kWrite);
  db::Statement cur(w, QStringLiteral("select I from COUNT_TO(3)"));
  cur.open();
  ASSERT_TRUE(cur.fetch());
  db::Statement ins(w, QStringLiteral("insert into CALL_LOG (PROC_NAME) values ('retained')"));
  ins.execute();
  w.commitRetaining();
  EXPECT_TRUE(w.active());
  ASSERT_TRUE(cur.fetch());  // the cursor survives commit-retaining
  EXPECT_EQ(cur.field(0).asInt(), 2);
  w.rollback();  // the retained insert stays committed
  EXPECT_FALSE(cur.isOpen());

  db::Transaction r(*db, kRead);
  r.setAutoCommit(true);
  db::Statement a(r, QStringLiteral("select count(*) from CALL_LOG where PROC_NAME = 'retained'"));
  db::Statement b(r, QStringLiteral("select 1 from rdb$database"));
  a.open();
  b.open();
  a.close();
  EXPECT_TRUE(r.active());  // b is still open
  b.close();
  EXPECT_FALSE(r.active());
  a.open();  // starts it again
  ASSERT_TRUE(a.fetch());
  EXPECT_EQ(a.field(0).asInt(), 1);
}

// A hold keeps an auto-committing transaction for a run of statements, also when the hold
// begins before the transaction has started, and commits it when it ends.
TEST_P(DatabaseTest, AHoldKeepsAnAutoCommittingTransactionForARunOfStatements) {
  db::Transaction r(*db, kRead);
  r.setAutoCommit(true);
  db::Statement id(r, QStringLiteral("select current_transaction from rdb$database"));
  const auto transactionOf = [&] {
    id.open();
    EXPECT_TRUE(id.fetch());
    const qint64 n = id.field(0).asInt64();
    EXPECT_FALSE(id.fetch());
    id.close();
    return n;
  };
  const qint64 alone = transactionOf();
  EXPECT_FALSE(r.active()) << "the cursor's end committed it";
  EXPECT_NE(transactionOf(), alone) << "each statement alone runs in a transaction of its own";
  {
    db::TransactionHold hold(&r);
    const qint64 held = transactionOf();
    EXPECT_TRUE(r.active());
    EXPECT_EQ(transactionOf(), held);
    EXPECT_EQ(transactionOf(), held);
  }
  EXPECT_FALSE(r.active()) << "the hold's end committed it";
  db::TransactionHold none(nullptr);
}

TEST_P(DatabaseTest, InfoNamesTheAttachment) {
  const db::DatabaseInfo info = db->info();
  EXPECT_TRUE(info.serverVersion.contains(QStringLiteral("Firebird 3"))) << info.serverVersion.toStdString();
  EXPECT_TRUE(info.fileName.endsWith(QStringLiteral("test.fdb"))) << info.fileName.toStdString();
  EXPECT_FALSE(info.siteName.isEmpty());
  EXPECT_TRUE(info.userNames.contains(tdb->user()));
  db::Transaction t(*db, kRead);
  EXPECT_EQ(count(t, QStringLiteral("select current_connection from rdb$database")), info.attachmentId);
}

TEST_P(DatabaseTest, AfterConnectHookAndTrace) {
  auto second = tdb->newAttachment();
  QStringList traced;
  second->setTraceHook([&](const QString& sql) { traced.append(sql); });
  int calls = 0;
  second->setAfterConnect([&](db::Database& d) {
    ++calls;
    EXPECT_TRUE(d.connected());
  });
  second->open();
  EXPECT_EQ(calls, 1);
  second->executeImmediate(QStringLiteral("insert into CALL_LOG (PROC_NAME) values ('traced')"));
  EXPECT_EQ(traced, QStringList{QStringLiteral("insert into CALL_LOG (PROC_NAME) values ('traced')")});
  second->close();

  second->setAfterConnect([](db::Database&) { throw db::Error(QStringLiteral("refused")); });
  EXPECT_THROW(second->open(), db::Error);
  EXPECT_FALSE(second->connected());
}

TEST(Database, ParameterListsInTheClassLibrarysWords) {
  testsupport::TestDatabase tdb;
  tdb.database().executeImmediate(QStringLiteral("create role ORV_CLERK"));
  tdb.database().executeImmediate(QStringLiteral("grant ORV_CLERK to SYSDBA"));
  db::Database d(tdb.connectionString());
  d.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("num_buffers=200"),
               QStringLiteral("isc_dpb_sql_role_name=orv_clerk")});
  d.open();
  db::Transaction t(d, {QStringLiteral("concurrency"), QStringLiteral("wait"), QStringLiteral("lock_timeout=5"),
                        QStringLiteral("isc_tpb_write")});
  db::Statement s(t, QStringLiteral("select current_user, current_role, (select MON$CHARACTER_SET_ID from MON$ATTACHMENTS "
                                     "where MON$ATTACHMENT_ID = current_connection) from rdb$database"));
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field(0).asString().trimmed(), QStringLiteral("SYSDBA"));
  EXPECT_EQ(s.field(1).asString().trimmed(), QStringLiteral("ORV_CLERK"));
  EXPECT_EQ(s.field(2).asInt(), 52);  // WIN1251

  db::Database bad(tdb.connectionString());
  bad.setParams({QStringLiteral("no_such_thing=1")});
  EXPECT_THROW(bad.open(), db::Error);
  EXPECT_THROW(db::Transaction(d, {QStringLiteral("read_uncommitted_please")}), db::Error);
}

TEST(Database, MissingFileIsAnIoError) {
  testsupport::TempDir dir;
  db::Database d(dir.file(QStringLiteral("missing.fdb")));
  d.setUser(QStringLiteral("SYSDBA"));
  try {
    d.open();
    FAIL() << "a missing file must not open";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("I/O error"))) << e.what();
    EXPECT_TRUE(e.text().contains(QStringLiteral("for file \"%1\"").arg(d.databaseName()))) << e.what();
    EXPECT_TRUE(e.hasGdsCode(db::gds::io_error));
  }
  EXPECT_FALSE(d.connected());
}

TEST(Database, ServerShowsEveryAttachment) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(DbMode::Server);
  auto other = tdb.newAttachment();
  other->open();
  db::Transaction t(tdb.database(), kRead);
  db::Statement s(t, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PROTOCOL is not null"));
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field(0).asInt(), 2);
  EXPECT_NE(other->info().attachmentId, tdb.database().info().attachmentId);
}

// An attachment the server ended is still connected() here, but no longer answers.
TEST(Database, AnAttachmentTheServerEndedNoLongerAnswers) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(DbMode::Server);
  auto other = tdb.newAttachment();
  other->open();
  EXPECT_TRUE(other->answers());
  tdb.database().executeImmediate(
      QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(other->info().attachmentId));
  EXPECT_TRUE(other->connected());
  EXPECT_FALSE(other->answers());
  EXPECT_TRUE(tdb.database().answers());
  other->close();
  EXPECT_FALSE(other->answers());
}

// A statement that goes away with its cursor open, in an auto-commit transaction, after the
// server ended the attachment: the commit that closing the cursor brings fails, and neither the
// statement's end nor the attachment's may throw it.
TEST(Database, AStatementEndsQuietlyWhenItsAutoCommitCannotReachTheServer) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(DbMode::Server);
  auto other = tdb.newAttachment();
  other->open();
  for (const bool viaDatabase : {false, true}) {
    SCOPED_TRACE(viaDatabase ? "the attachment goes first" : "the statement goes first");
    if (!other->connected()) other->open();
    db::Transaction t(*other);
    t.setAutoCommit(true);
    t.start();
    auto s = std::make_unique<db::Statement>(t, QStringLiteral("select RDB$RELATION_ID from RDB$RELATIONS"));
    s->open();
    ASSERT_TRUE(s->fetch());
    tdb.database().executeImmediate(
        QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(other->info().attachmentId));
    if (viaDatabase) {
      other->close();
      EXPECT_FALSE(s->prepared());
    }
    s.reset();
    other->close();
  }
}

TEST(Database, ObjectsOutlivingTheirDatabaseFailCleanly) {
  testsupport::TestDatabase tdb;
  auto d = tdb.newAttachment();
  d->open();
  auto t = std::make_unique<db::Transaction>(*d);
  auto s = std::make_unique<db::Statement>(*t, QStringLiteral("select 1 from rdb$database"));
  s->open();
  d->close();
  EXPECT_FALSE(t->active());
  EXPECT_FALSE(s->prepared());
  EXPECT_THROW(s->prepare(QStringLiteral("select 1 from rdb$database")), db::Error);
  d.reset();
  EXPECT_THROW(t->start(), db::Error);
  t.reset();
  EXPECT_THROW(s->open(), db::Error);
}

}  // namespace
