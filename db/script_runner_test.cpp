#include "db/script_runner.h"

#include <QFile>
#include <gtest/gtest.h>

#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

namespace {

struct Seen {
  QStringList before, failed, messages;
  QList<bool> after;
};

db::ScriptEvents Recording(Seen& seen, bool goOn = true) {
  db::ScriptEvents e;
  e.before = [&seen](const db::ScriptStatement& st) {
    seen.before << st.sql;
    return true;
  };
  e.after = [&seen](const db::ScriptStatement&, bool ok) {
    seen.after << ok;
    return false;
  };
  e.error = [&seen, goOn](const db::ScriptStatement& st, const db::Error& err) {
    seen.failed << st.sql;
    seen.messages << err.text();
    return goOn;
  };
  return e;
}

class ScriptRunnerTest : public ::testing::Test {
 protected:
  QString header() const {
    return QStringLiteral("SET NAMES WIN1251; SET SQL DIALECT 3; CONNECT '%1' USER 'SYSDBA' PASSWORD 'Top''Secret'; SET AUTODDL ON;\r\n")
        .arg(tdb.path());
  }
  QStringList column(const QString& sql) {
    auto d = tdb.newAttachment();
    d->open();
    db::Transaction t(*d);
    db::Statement s(t, sql);
    QStringList out;
    for (s.open(); s.fetch();) out << s.field(0).asString();
    return out;
  }
  bool tableExists(const QString& name) {
    return !column(QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME = '%1'").arg(name)).isEmpty();
  }

  testsupport::TestDatabase tdb;
};

TEST_F(ScriptRunnerTest, ConnectHeaderBlocksQuotedTerminatorAndAFailingMiddleStatement) {
  const QString script = header() + QStringLiteral(
      "create table RUN_T (A varchar(20));\n"
      "SET TERM ^ ;\n"
      "create procedure RUN_P (X varchar(20)) as begin insert into RUN_T values (:X); end^\n"
      "execute block as begin execute procedure RUN_P('from block'); end^\n"
      "SET TERM ; ^\n"
      "insert into RUN_T values ('a;b');\n"
      "insert into NO_SUCH_TABLE values (1);\n"
      "create table RUN_AFTER (B integer);\n"
      "insert into RUN_T values ('after');\n"
      "COMMIT WORK;\n");
  Seen seen;
  db::ScriptRunner runner;
  EXPECT_FALSE(runner.run(script, Recording(seen)));
  EXPECT_EQ(runner.errorCount(), 1);
  ASSERT_EQ(seen.failed, QStringList{QStringLiteral("insert into NO_SUCH_TABLE values (1)")});
  EXPECT_TRUE(seen.messages[0].contains(QStringLiteral("NO_SUCH_TABLE"))) << seen.messages[0].toStdString();
  EXPECT_EQ(seen.after.count(false), 1);
  EXPECT_TRUE(tableExists(QStringLiteral("RUN_AFTER")));
  EXPECT_EQ(column(QStringLiteral("select A from RUN_T order by A")),
            (QStringList{QStringLiteral("a;b"), QStringLiteral("after"), QStringLiteral("from block")}));
  // The header reaches the events with its password masked.
  ASSERT_FALSE(seen.before.isEmpty());
  EXPECT_TRUE(seen.before.join(u'\n').contains(QStringLiteral("PASSWORD '***'")));
  EXPECT_FALSE(seen.before.join(u'\n').contains(QStringLiteral("Secret")));
}

TEST_F(ScriptRunnerTest, UncommittedWorkOfAFailedScriptIsRolledBackAndACleanOneIsCommitted) {
  db::ScriptRunner runner;
  Seen seen;
  EXPECT_TRUE(runner.run(header() + QStringLiteral("create table RUN_U (A integer);\ninsert into RUN_U values (1);\n"),
                         Recording(seen)));
  EXPECT_EQ(column(QStringLiteral("select A from RUN_U")), QStringList{QStringLiteral("1")});
  EXPECT_FALSE(runner.run(header() + QStringLiteral("insert into RUN_U values (2);\ninsert into RUN_U values ('x');\n"),
                          Recording(seen)));
  EXPECT_EQ(column(QStringLiteral("select A from RUN_U")), QStringList{QStringLiteral("1")});
}

TEST_F(ScriptRunnerTest, AnErrorAnsweredFalseStopsTheScript) {
  db::ScriptRunner runner;
  Seen seen;
  EXPECT_FALSE(runner.run(header() + QStringLiteral("create table RUN_S (A integer);\nbad statement;\ncreate table RUN_S2 (A integer);\n"),
                          Recording(seen, /*goOn=*/false)));
  EXPECT_TRUE(tableExists(QStringLiteral("RUN_S")));
  EXPECT_FALSE(tableExists(QStringLiteral("RUN_S2")));
}

TEST_F(ScriptRunnerTest, AutoDdlOffLeavesDdlToCommitAndRollback) {
  db::ScriptRunner runner;
  EXPECT_TRUE(runner.run(header() + QStringLiteral("SET AUTODDL OFF;\ncreate table RUN_R (A integer);\nROLLBACK;\n"
                                                   "create table RUN_C (A integer);\nCOMMIT;\n")));
  EXPECT_FALSE(tableExists(QStringLiteral("RUN_R")));
  EXPECT_TRUE(tableExists(QStringLiteral("RUN_C")));
}

TEST_F(ScriptRunnerTest, CreateDatabaseMakesTheFileAndRunsOnIt) {
  const QString path = tdb.folder().file(QStringLiteral("created.fdb"));
  db::ScriptRunner runner;
  Seen seen;
  EXPECT_TRUE(runner.run(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'pw' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1251;\n"
                                        "create table C_T (A integer);\n")
                             .arg(path),
                         Recording(seen)))
      << seen.messages.join(u'\n').toStdString();
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ScriptRunnerTest, WithoutAConnectionStatementsFailAndAGivenDatabaseRefusesConnect) {
  Seen seen;
  db::ScriptRunner loose;
  EXPECT_FALSE(loose.run(QStringLiteral("create table X (A integer);"), Recording(seen)));
  ASSERT_EQ(seen.messages.size(), 1);

  db::ScriptRunner bound(&tdb.database());
  bound.setConnectAllowed(false);
  Seen seen2;
  EXPECT_FALSE(bound.run(header(), Recording(seen2)));
  EXPECT_EQ(seen2.failed.size(), 1);
  EXPECT_TRUE(seen2.failed[0].startsWith(QStringLiteral("CONNECT")));
}

}  // namespace
