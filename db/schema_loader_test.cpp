#include "db/schema_loader.h"

#include <gtest/gtest.h>

#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

namespace {

TEST(SplitScript, TerminatorsCommentsAndLiterals) {
  const QString script = QStringLiteral(
      "-- heading; not a statement\n"
      "create table T (A varchar(10) default ';');\n"
      "\n"
      "SET TERM ^ ;\n"
      "create procedure P as begin /* ; */ exit; end^\n"
      "SET TERM ; ^\n"
      "insert into T values ('^');");
  const QList<db::ScriptStatement> s = db::SplitScript(script);
  ASSERT_EQ(s.size(), 3);
  EXPECT_EQ(s[0].sql, QStringLiteral("-- heading; not a statement\ncreate table T (A varchar(10) default ';')"));
  EXPECT_EQ(s[0].line, 2);
  EXPECT_EQ(s[1].sql, QStringLiteral("create procedure P as begin /* ; */ exit; end"));
  EXPECT_EQ(s[1].line, 5);
  EXPECT_EQ(s[2].sql, QStringLiteral("insert into T values ('^')"));
  EXPECT_EQ(s[2].line, 7);
}

TEST(RunScript, AppliesInOrderAndNamesTheFailingLine) {
  testsupport::TestDatabase tdb;
  db::Database& d = tdb.database();
  db::RunScript(d, QStringLiteral("create table S1 (A integer);\ninsert into S1 values (1);\ncommit;\n"), QStringLiteral("a.sql"));
  try {
    db::RunScript(d, QStringLiteral("insert into S1 values (2);\n\ninsert into NOSUCH values (1);\n"), QStringLiteral("b.sql"));
    FAIL() << "the script should fail";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("b.sql, line 3: "))) << e.text().toStdString();
    EXPECT_TRUE(e.text().contains(QStringLiteral("NOSUCH")));
  }
  db::Transaction t(d);
  db::Statement s(t, QStringLiteral("select count(*) from S1"));
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field(0).asInt(), 1);  // the failed script's insert is rolled back
}

TEST(ApplySchema, DemoDataAndCyrillicTexts) {
  testsupport::TestDatabase tdb(testsupport::DbMode::Embedded, true);
  db::Transaction t(tdb.database());
  db::Statement s(t, QStringLiteral("select SHORT_NAME, (select count(*) from ACCOUNT where IS_BUILTIN = 1) from ORG"));
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field(0).asString(), QStringLiteral("МБУ Школа № 7"));
  EXPECT_EQ(s.field(1).asInt(), 1);
}

}  // namespace
