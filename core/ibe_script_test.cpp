#include "core/ibe_script.h"

#include <gtest/gtest.h>

#include "core/dm_test_helpers.h"
#include "tools/testsupport/test_database.h"

namespace {

int dmtestCount(testsupport::TestDatabase& tdb) {
  return int(dmtest::Count(tdb.database(), QStringLiteral("select count(*) from IBE_T")));
}

int dmtestTables(db::Database& d) {
  return int(dmtest::Count(d, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0")));
}

TEST(RunIBEScript, HandlersSeeEachStatementAndTheFailedOneOnce) {
  testsupport::TestDatabase tdb;
  const QString script =
      QStringLiteral("SET NAMES WIN1251; SET SQL DIALECT 3; CONNECT '%1' USER 'SYSDBA' PASSWORD 'k3y'; SET AUTODDL ON;\r\n"
                     "create table IBE_T (A varchar(10));\n"
                     "SET TERM ^ ;\n"
                     "execute block as begin insert into IBE_T values ('x;y'); end^\n"
                     "SET TERM ; ^\n"
                     "insert into IBE_MISSING values (1);\n"
                     "insert into IBE_T values ('later');\n"
                     "COMMIT WORK;\n")
          .arg(tdb.path());
  QStringList errors, before, after;
  const bool ok = RunIBEScript(
      script,
      [&](const QString& statement, const QString& message, bool& answer) {
        errors << statement;
        EXPECT_FALSE(message.isEmpty());
        answer = true;
      },
      [&](const QString& first, const QString& second, bool&) { before << first + u'|' + second; },
      [&](const QString& text, bool flag, bool&) { after << (flag ? QStringLiteral("ok ") : QStringLiteral("failed ")) + text; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(errors, QStringList{QStringLiteral("insert into IBE_MISSING values (1)")});
  EXPECT_TRUE(before.contains(QStringLiteral("4|execute block as begin insert into IBE_T values ('x;y'); end")))
      << before.join(u'\n').toStdString();
  EXPECT_TRUE(after.contains(QStringLiteral("failed insert into IBE_MISSING values (1)")));
  EXPECT_TRUE(after.contains(QStringLiteral("ok insert into IBE_T values ('later')")));
  EXPECT_FALSE((before + after + errors).join(u'\n').contains(QStringLiteral("k3y")));
  EXPECT_EQ(dmtestCount(tdb), 2);
}

TEST(RunIBEScript, ABlankScriptFailsWithoutAnyHandler) {
  int calls = 0;
  auto error = [&](const QString&, const QString&, bool&) { ++calls; };
  auto before = [&](const QString&, const QString&, bool&) { ++calls; };
  EXPECT_FALSE(RunIBEScript(QStringLiteral(" \r\n\t "), error, before));
  EXPECT_EQ(calls, 0);
}

TEST(RunIBEScript, AnErrorAnsweredFalseStopsAndTheAnswerOfBeforeSkips) {
  testsupport::TempDir dir;
  const QString path = dir.file(QStringLiteral("made.fdb"));
  const QString script = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                                        "create table SKIPPED (A integer);\n"
                                        "bad;\n"
                                        "create table NEVER (A integer);\n")
                             .arg(path);
  QStringList errors;
  EXPECT_FALSE(RunIBEScript(
      script, [&](const QString& s, const QString&, bool& answer) { errors << s, answer = false; },
      [](const QString&, const QString& second, bool& answer) { answer = second.contains(QStringLiteral("SKIPPED")); }));
  EXPECT_EQ(errors, QStringList{QStringLiteral("bad")});
  db::Database d(path);
  d.setUser(QStringLiteral("SYSDBA"));
  d.open();
  EXPECT_EQ(dmtestTables(d), 0) << "skipped and stopped statements did not run";
}

}  // namespace
