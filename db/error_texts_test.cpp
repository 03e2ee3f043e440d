// The refusals of the layer itself that a window may show: each has its kind for the callers
// that act on it, and a text in the user's words.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "db/database.h"
#include "db/error.h"
#include "db/script_runner.h"
#include "db/service.h"
#include "db/sql_users.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

namespace {

// A text of Russian words: Cyrillic, and no English word once the names and values it
// quotes (in double quotes, or written in capitals as SQL names are) are taken out.
void ExpectRussian(const QString& text, const char* name) {
  QString words = text;
  words.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
  EXPECT_TRUE(words.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]{3,}")))) << name << ": " << text.toStdString();
  EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[a-z]{2,}")))) << name << ": " << text.toStdString();
}

TEST(DbErrors, TheLayersOwnRefusalsHaveKindsAndTextsInTheUsersWords) {
  testsupport::TestDatabase tdb;
  db::Database& live = tdb.database();
  live.executeImmediate(QStringLiteral("create table ERRS (S smallint, C char(5))"));
  const QString cs = tdb.connectionString();
  using K = db::ErrorKind;
  struct Case {
    const char* name;
    K kind;
    std::function<void()> act;
  } cases[] = {
      {"a transaction on a database not connected", K::NotConnected,
       [&] {
         db::Database d(cs);
         db::Transaction t(d);
         t.start();
       }},
      {"no database named", K::NoDatabaseName, [] { db::Database().open(); }},
      {"created while connected", K::AlreadyConnected, [&] { live.create(); }},
      {"an unknown connection parameter", K::UnknownParameter,
       [&] {
         db::Database d(cs);
         d.setParams({QStringLiteral("no_such_thing=1")});
         d.open();
       }},
      {"a connection parameter too long", K::ParameterTooLong,
       [&] {
         db::Database d(cs);
         d.setUser(QString(300, u'U'));
         d.open();
       }},
      {"an unknown transaction parameter", K::UnknownParameter,
       [&] { db::Transaction(live, {QStringLiteral("read_uncommitted_please")}); }},
      {"a transaction started twice", K::TransactionActive,
       [&] {
         db::Transaction t(live);
         t.start();
         t.start();
       }},
      {"a commit without a transaction", K::TransactionNotActive, [&] { db::Transaction(live).commit(); }},
      {"a number the column cannot hold", K::BadValue,
       [&] {
         db::Transaction t(live);
         db::Statement s(t, QStringLiteral("insert into ERRS (S) values (:S)"));
         s.param("S").setInt(70000);
       }},
      {"a text that is no number", K::BadValue,
       [&] {
         db::Transaction t(live);
         db::Statement s(t, QStringLiteral("insert into ERRS (S) values (:S)"));
         s.param("S").setString(QStringLiteral("1a"));
       }},
      {"a text read as a whole number", K::BadValue,
       [&] {
         db::Transaction t(live);
         db::Statement s(t, QStringLiteral("select cast('abc' as char(5)) as C from rdb$database"));
         s.open();
         s.fetch();
         s.field("C").asInt64();
       }},
      {"a parameter not there", K::NotFound,
       [&] {
         db::Transaction t(live);
         db::Statement s(t, QStringLiteral("insert into ERRS (S) values (:S)"));
         s.param("NOPE");
       }},
      {"a field not there", K::NotFound,
       [&] {
         db::Transaction t(live);
         db::Statement s(t, QStringLiteral("select S from ERRS"));
         s.open();
         s.field("NOPE");
       }},
      {"a generator name that is no name", K::InvalidName,
       [&] {
         db::Transaction t(live);
         t.genId(QStringLiteral("bad name; drop"), 1);
       }},
      {"a user name the layer will not put into SQL", K::InvalidName,
       [&] {
         db::Transaction t(live);
         db::UserRecord u;
         u.password = QStringLiteral("x");
         db::CreateUser(t, u);
       }},
      {"a new user without a password", K::PasswordNeeded,
       [&] {
         db::Transaction t(live);
         db::UserRecord u;
         u.name = QStringLiteral("NEWBIE");
         db::CreateUser(t, u);
       }},
      {"the service not attached", K::ServiceNotAttached, [] { db::Service().users(); }},
      {"a service user without a name", K::NoUserName,
       [] {
         db::Service svc;
         svc.modifyUser(db::UserRecord{});
       }},
  };
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const db::Error& e) {
      EXPECT_EQ(int(e.kind()), int(c.kind)) << c.name << ": " << e.text().toStdString();
      ExpectRussian(e.text(), c.name);
      EXPECT_EQ(QString::fromUtf8(e.what()), e.text()) << c.name;
    }
  }

  // A script's refusals reach its error handler.
  struct ScriptCase {
    const char* name;
    K kind;
    const char* script;
  } scripts[] = {
      {"a script that would connect", K::ScriptConnectRefused, "CONNECT 'elsewhere.fdb';\n"},
      {"a script in another dialect", K::DialectNotSupported, "SET SQL DIALECT 1;\n"},
  };
  for (const ScriptCase& c : scripts) {
    db::ScriptRunner runner(&live);
    runner.setConnectAllowed(false);
    QList<K> kinds;
    QStringList texts;
    db::ScriptEvents events;
    events.error = [&](const db::ScriptStatement&, const db::Error& e) {
      kinds << e.kind();
      texts << e.text();
      return true;
    };
    EXPECT_FALSE(runner.run(QString::fromUtf8(c.script), events)) << c.name;
    ASSERT_EQ(kinds.size(), 1) << c.name;
    EXPECT_EQ(int(kinds[0]), int(c.kind)) << c.name;
    ExpectRussian(texts[0], c.name);
  }

  // The engine's own errors say so.
  try {
    live.executeImmediate(QStringLiteral("select from nowhere"));
    ADD_FAILURE() << "no error";
  } catch (const db::Error& e) {
    EXPECT_EQ(int(e.kind()), int(K::Server));
    EXPECT_NE(e.gdsCode(), 0);
  }
}

}  // namespace
