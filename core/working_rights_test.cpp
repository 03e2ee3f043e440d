// The program's users' role on the test server, tried by plain SQL over the user's own
// attachment, and the logins of accounts made the way the users window makes them.
#include <QUuid>
#include <gtest/gtest.h>

#include "core/dm_test_helpers.h"
#include "core/db_facts.h"
#include "db/error.h"
#include "db/service.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

using dmtest::Count;
using dmtest::Exec;

namespace {

class WorkingRightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVANE_REQUIRE_SERVER();
    tdb = std::make_unique<testsupport::TestDatabase>(testsupport::DbMode::Server);
    user = QStringLiteral("CLERK_") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    Exec(tdb->database(), QStringLiteral("CREATE USER %1 PASSWORD 'pw'").arg(user));
  }
  void TearDown() override {
    if (!tdb) return;
    try {
      Exec(tdb->database(), QStringLiteral("DROP USER %1").arg(user));
    } catch (const db::Error&) {
    }
  }
  // The user's own attachment with the program's role.
  std::unique_ptr<db::Database> Clerk() {
    auto d = std::make_unique<db::Database>(tdb->connectionString());
    d->setUser(user);
    d->setPassword(QStringLiteral("pw"));
    d->setRole(QStringLiteral("ORVANE_USER"));
    d->open();
    return d;
  }
  // The statement's error on the user's attachment; empty when it ran.
  static QString Refusal(db::Database& d, const QString& sql) {
    try {
      Exec(d, sql);
      return QString();
    } catch (const db::Error& e) {
      return e.text().isEmpty() ? QStringLiteral("?") : e.text();
    }
  }
  std::unique_ptr<testsupport::TestDatabase> tdb;
  QString user;
};

TEST_F(WorkingRightsTest, AUserWithoutRightsCannotGiveHimselfRightsNorChangeTheDatabase) {
  auto clerk = Clerk();
  EXPECT_EQ(dmtest::Scalar(*clerk, "SELECT CURRENT_ROLE FROM RDB$DATABASE").toString().trimmed(), "ORVANE_USER");
  const QString refused[] = {
      QStringLiteral("EXECUTE PROCEDURE SP_USER_RIGHTS '%1', 65535, null").arg(user),
      QStringLiteral("INSERT INTO USERS (USERNAME, SHARES) VALUES ('%1', 65535)").arg(user),
      QStringLiteral("UPDATE USERS SET SHARES = 65535"),
      QStringLiteral("EXECUTE PROCEDURE SP_USERTOEDOC '%1', 201, 1").arg(user),
      QStringLiteral("DELETE FROM SHARING"),
      QStringLiteral("EXECUTE PROCEDURE SP_GRANT_WORKING_RIGHTS"),
      QStringLiteral("CREATE TABLE CLERK_T (A INTEGER)"),
      QStringLiteral("CREATE GENERATOR CLERK_G"),
      QStringLiteral("ALTER TABLE DOCLOCKS ADD CLERK_C INTEGER"),
      QStringLiteral("DROP TABLE DOCLOCKS"),
      QStringLiteral("GRANT RDB$ADMIN TO %1").arg(user),
  };
  for (const QString& sql : refused) EXPECT_FALSE(Refusal(*clerk, sql).isEmpty()) << sql.toStdString();
  EXPECT_EQ(Count(tdb->database(), QStringLiteral("SELECT count(*) FROM USERS WHERE USERNAME = '%1'").arg(user)), 0);
  EXPECT_EQ(Count(tdb->database(), "SELECT count(*) FROM SHARING"), 13);

  // Neither shut down for everyone nor dropped.
  db::Service service;
  service.setServer(testsupport::ServerName());
  service.setUser(user);
  service.setPassword(QStringLiteral("pw"));
  service.attach();
  EXPECT_THROW(service.shutdown(tdb->path(), 0, db::ShutdownMode::Multi), db::Error);
  service.detach();
  EXPECT_THROW(clerk->drop(), db::Error);
  auto again = Clerk();
  EXPECT_TRUE(again->connected());

  // His work: the working tables, their generators through the triggers, the procedures.
  EXPECT_EQ(Refusal(*again, "INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) "
                            "VALUES ('C', 'C', CURRENT_CONNECTION, 1, 1)"),
            QString());
  EXPECT_EQ(Refusal(*again, "DELETE FROM DOCLOCKS").toStdString(), "");
  EXPECT_EQ(Refusal(*again, "SELECT GEN_ID(GEN_PAYMENTDOC_ID, 1) FROM RDB$DATABASE").toStdString(), "");
  EXPECT_EQ(Count(*again, "SELECT count(*) FROM USERS"), Count(tdb->database(), "SELECT count(*) FROM USERS"));
}

TEST_F(WorkingRightsTest, TheUsersRightLetsAUserChangeRightsAndAccess) {
  Exec(tdb->database(), QStringLiteral("EXECUTE PROCEDURE SP_USER_RIGHTS '%1', 256, null").arg(user));
  auto clerk = Clerk();
  EXPECT_EQ(Refusal(*clerk, "EXECUTE PROCEDURE SP_USER_RIGHTS 'OTHER_CLERK', 6, null").toStdString(), "");
  EXPECT_EQ(Refusal(*clerk, "EXECUTE PROCEDURE SP_USERTOEDOC 'OTHER_CLERK', 201, 1").toStdString(), "");
  EXPECT_EQ(Count(tdb->database(), "SELECT SHARES FROM USERS WHERE USERNAME = 'OTHER_CLERK'"), 6);
  EXPECT_EQ(Count(tdb->database(), "SELECT count(*) FROM USERTOEDOC WHERE USERNAME = 'OTHER_CLERK'"), 1);
  // Taking his own right away takes it for good.
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("EXECUTE PROCEDURE SP_USER_RIGHTS '%1', 0, null").arg(user)).toStdString(), "");
  EXPECT_FALSE(Refusal(*clerk, QStringLiteral("EXECUTE PROCEDURE SP_USER_RIGHTS '%1', 256, null").arg(user)).isEmpty());
}

TEST_F(WorkingRightsTest, WhatAScriptAddsIsGrantedToTheRoleOnce) {
  Exec(tdb->database(), "CREATE GENERATOR GEN_CLERK_NEW_ID");
  Exec(tdb->database(), "CREATE TABLE CLERK_NEW (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(10))");
  Exec(tdb->database(), "CREATE TRIGGER CLERK_NEW_BI FOR CLERK_NEW BEFORE INSERT AS BEGIN "
                        "NEW.ID = GEN_ID(GEN_CLERK_NEW_ID, 1); END");
  Exec(tdb->database(), "CREATE PROCEDURE CLERK_NEW_ADD (A VARCHAR(10)) AS BEGIN INSERT INTO CLERK_NEW (A) VALUES (:A); END");
  // A table whose rights an administrator set himself keeps them.
  Exec(tdb->database(), "CREATE TABLE CLERK_READ (A INTEGER)");
  Exec(tdb->database(), "GRANT SELECT ON CLERK_READ TO ROLE ORVANE_USER");
  {
    auto clerk = Clerk();
    EXPECT_FALSE(Refusal(*clerk, "EXECUTE PROCEDURE CLERK_NEW_ADD 'a'").isEmpty());
  }
  auto admin = tdb->newAttachment();
  admin->open();
  QString error;
  ASSERT_TRUE(GrantWorkingRights(*admin, error)) << error.toStdString();
  ASSERT_TRUE(GrantWorkingRights(*admin, error)) << "a second run finds nothing to do";
  auto clerk = Clerk();
  EXPECT_EQ(Refusal(*clerk, "EXECUTE PROCEDURE CLERK_NEW_ADD 'a'").toStdString(), "");
  EXPECT_EQ(Refusal(*clerk, "INSERT INTO CLERK_NEW (A) VALUES ('b')").toStdString(), "");
  EXPECT_EQ(Count(*clerk, "SELECT count(*) FROM CLERK_NEW"), 2);
  EXPECT_FALSE(Refusal(*clerk, "SELECT GEN_ID(GEN_CLERK_NEW_ID, 1) FROM RDB$DATABASE").isEmpty())
      << "a generator the program does not read itself";
  EXPECT_FALSE(Refusal(*clerk, "INSERT INTO CLERK_READ VALUES (1)").isEmpty());
  EXPECT_EQ(Refusal(*clerk, "SELECT count(*) FROM CLERK_READ").toStdString(), "");
}

// Accounts made as the users window makes them (the security service, UTF-8), logged in as
// the login window and the administrator's tools do.
TEST(ServerLogins, EveryNameAndPasswordTheUsersDialogAcceptsLogsIn) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(testsupport::DbMode::Server);
  const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(6).toUpper();
  const struct {
    QString name;
    QString password;
  } accounts[] = {{QStringLiteral("PLAIN_") + tag, QStringLiteral("plain12")},
                  {QStringLiteral("CYR_") + tag, QStringLiteral("пароль1")},
                  {QStringLiteral("UML_") + tag, QStringLiteral("Grüße12")},
                  {QStringLiteral("ПЕТР") + tag, QStringLiteral("pw")},
                  {QStringLiteral("ИВАН") + tag, QStringLiteral("Иван-пароль")}};
  db::Service admin;
  admin.setServer(testsupport::ServerName());
  admin.setUser(testsupport::ServerUser());
  admin.setPassword(testsupport::ServerPassword());
  admin.attach();
  for (const auto& a : accounts)
    admin.addUser({a.name, a.password, QStringLiteral("ORVANE"), QStringLiteral("RARIRIROVUVA"), QStringLiteral("Комментарий"), false, 2});
  for (const auto& a : accounts) {
    db::Database d(tdb.connectionString());
    d.setUser(a.name);
    d.setPassword(a.password);
    d.setRole(QStringLiteral("ORVANE_USER"));
    EXPECT_NO_THROW(d.open()) << a.name.toStdString();
    if (d.connected()) {
      EXPECT_EQ(dmtest::Scalar(d, "SELECT CURRENT_USER FROM RDB$DATABASE").toString().trimmed(), a.name);
    }
    db::Service own;
    own.setServer(testsupport::ServerName());
    own.setUser(a.name);
    own.setPassword(a.password);
    EXPECT_NO_THROW(own.attach()) << a.name.toStdString();
    d.setPassword(a.password + u'x');
    d.close();
    EXPECT_THROW(d.open(), db::Error) << "a wrong password is still refused";
  }
  for (const auto& a : accounts) admin.deleteUser(a.name);
}

}  // namespace
