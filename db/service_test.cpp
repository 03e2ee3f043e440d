#include "db/service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <unistd.h>

#include "db/error.h"
#include "db/sql_users.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

namespace {

using testsupport::DbMode;

class ServiceTest : public ::testing::TestWithParam<DbMode> {
 protected:
  void SetUp() override {
    if (GetParam() == DbMode::Server) {
      ORVANE_REQUIRE_SERVER();
      svc.setServer(testsupport::ServerName());
      svc.setPassword(testsupport::ServerPassword());
    }
    svc.setUser(testsupport::ServerUser());
    svc.attach();
  }

  // A user name of this test process's own: tests share the server's security database.
  static QString uniqueUser(const char* stem) { return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(getpid()); }

  bool canLogIn(const testsupport::TestDatabase& tdb, const QString& user, const QString& password) {
    db::Database d(tdb.connectionString());
    d.setUser(user);
    d.setPassword(password);
    try {
      d.open();
      return true;
    } catch (const db::Error& e) {
      EXPECT_TRUE(e.hasGdsCode(db::gds::login)) << e.what();
      return false;
    }
  }

  db::Service svc;
};

INSTANTIATE_TEST_SUITE_P(Modes, ServiceTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto& info) { return info.param == DbMode::Server ? "Server" : "Embedded"; });

TEST_P(ServiceTest, BackupAndRestoreUnderANewName) {
  testsupport::TestDatabase tdb(GetParam());
  {
    db::Transaction t(tdb.database());
    db::Statement s(t, QStringLiteral("insert into CALL_LOG (PROC_NAME, ARGS) values ('backup', :ARGS)"));
    s.param("ARGS").setString(QStringLiteral("до копии"));
    s.execute();
    t.commit();
  }
  tdb.database().close();
  const QString backup = tdb.folder().file(QStringLiteral("test.fbk"));
  const QString restored = tdb.folder().file(QStringLiteral("restored.fdb"));
  QStringList backupLines, restoreLines;
  svc.backup(tdb.path(), backup, [&](const QString& line) { backupLines.append(line); });
  EXPECT_TRUE(QFile::exists(backup));
  EXPECT_TRUE(backupLines.join(u'\n').contains(QStringLiteral("CALL_LOG"))) << backupLines.join(u'\n').toStdString();
  svc.restore(backup, restored, [&](const QString& line) { restoreLines.append(line); });
  EXPECT_TRUE(restoreLines.join(u'\n').contains(QStringLiteral("CALL_LOG")));
  // Restoring over an existing file needs replace.
  EXPECT_THROW(svc.restore(backup, restored), db::Error);

  db::Database d(GetParam() == DbMode::Server ? testsupport::ServerName() + u':' + restored : restored);
  d.setUser(tdb.user());
  d.setPassword(tdb.password());
  d.open();
  db::Transaction t(d);
  db::Statement s(t, QStringLiteral("select ARGS from CALL_LOG where PROC_NAME = 'backup'"));
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field(0).asString(), QStringLiteral("до копии"));
}

TEST_P(ServiceTest, BackupOfAMissingDatabaseFails) {
  testsupport::TempDir dir;
  try {
    svc.backup(dir.file(QStringLiteral("missing.fdb")), dir.file(QStringLiteral("x.fbk")));
    FAIL() << "the backup must fail";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("I/O error"))) << e.what();
  }
  EXPECT_FALSE(svc.serverVersion().isEmpty());  // the service manager is still usable
}

TEST(Service, UsersAddModifyListDelete) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(DbMode::Server);
  db::Service svc;
  svc.setServer(testsupport::ServerName());
  svc.setUser(testsupport::ServerUser());
  svc.setPassword(testsupport::ServerPassword());
  svc.attach();
  EXPECT_TRUE(svc.serverVersion().contains(QStringLiteral("3.0"))) << svc.serverVersion().toStdString();

  const QString name = QStringLiteral("SVC_USER_%1").arg(getpid());
  QList<db::UserRecord> handed;
  QStringList actions;
  const db::UserActionHook previous = db::Service::setUserActionHook([&](const QString& action, const db::UserRecord& u) {
    actions << action;
    handed << u;
  });
  // The server's user manager keeps no user ID; it is sent all the same.
  svc.addUser({name, QStringLiteral("first-pw"), QStringLiteral("Иван"), {}, QStringLiteral("Петров"), false, 2});
  ASSERT_EQ(handed.size(), 1);
  EXPECT_EQ(handed[0].userId, 2);
  EXPECT_EQ(handed[0].password, QStringLiteral("***")) << "the hook never sees the password";
  auto find = [&]() -> std::optional<db::UserRecord> {
    for (const db::UserRecord& u : svc.users())
      if (u.name == name) return u;
    return std::nullopt;
  };
  auto listed = find();
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->firstName, QStringLiteral("Иван"));
  EXPECT_EQ(listed->lastName, QStringLiteral("Петров"));
  EXPECT_FALSE(listed->admin);
  EXPECT_TRUE(listed->password.isEmpty());

  svc.modifyUser({name, QStringLiteral("second-pw"), QStringLiteral("Пётр"), QStringLiteral("И."), QStringLiteral("Петров"), false});
  listed = find();
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->firstName, QStringLiteral("Пётр"));
  EXPECT_EQ(listed->middleName, QStringLiteral("И."));

  auto login = [&](const QString& password) {
    db::Database d(tdb.connectionString());
    d.setUser(name);
    d.setPassword(password);
    try {
      d.open();
      return true;
    } catch (const db::Error& e) {
      EXPECT_TRUE(e.hasGdsCode(db::gds::login)) << e.what();
      return false;
    }
  };
  EXPECT_FALSE(login(QStringLiteral("first-pw")));
  EXPECT_TRUE(login(QStringLiteral("second-pw")));

  svc.deleteUser(name);
  EXPECT_FALSE(find().has_value());
  EXPECT_THROW(svc.deleteUser(name), db::Error);
  db::Service::setUserActionHook(previous);
  EXPECT_EQ(actions, (QStringList{"add", "modify", "delete", "delete"}));
}

TEST(Service, ShutdownAndOnline) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(DbMode::Server);
  db::Service svc;
  svc.setServer(testsupport::ServerName());
  svc.setUser(testsupport::ServerUser());
  svc.setPassword(testsupport::ServerPassword());
  svc.attach();
  svc.shutdown(tdb.path());
  auto d = tdb.newAttachment();
  EXPECT_THROW(d->open(), db::Error);
  svc.bringOnline(tdb.path());
  d->open();
  EXPECT_TRUE(d->connected());
}

TEST(SqlUsers, CreateAlterGrantDropWithPasswordMaskedInTrace) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(DbMode::Server);
  db::Database& d = tdb.database();
  QStringList traced;
  d.setTraceHook([&](const QString& sql) { traced.append(sql); });
  const QString name = QStringLiteral("SQL_USER_%1").arg(getpid());
  db::Transaction t(d);
  db::CreateUser(t, {name, QStringLiteral("it's secret"), QStringLiteral("Анна"), {}, {}, false});
  db::Statement(t, QStringLiteral("create role ORV_READER")).execute();
  t.commit();
  db::GrantRole(t, QStringLiteral("ORV_READER"), name);
  db::GrantPrivileges(t, QStringLiteral("select"), QStringLiteral("CALL_LOG"), name);
  db::GrantPrivileges(t, QStringLiteral("execute"), QStringLiteral("COUNT_TO"), name);
  EXPECT_THROW(db::GrantPrivileges(t, QStringLiteral("select; drop table X"), QStringLiteral("CALL_LOG"), name), db::Error);
  t.commit();
  ASSERT_FALSE(traced.isEmpty());
  EXPECT_EQ(traced.first(), QStringLiteral("CREATE USER %1 PASSWORD '***' FIRSTNAME 'Анна' MIDDLENAME '' LASTNAME ''").arg(name));
  for (const QString& line : traced) EXPECT_FALSE(line.contains(QStringLiteral("secret")));

  {
    db::Database u(tdb.connectionString());
    u.setUser(name);
    u.setPassword(QStringLiteral("it's secret"));
    u.open();
    db::Transaction ut(u);
    db::Statement s(ut, QStringLiteral("select count(*) from CALL_LOG"));
    s.open();
    EXPECT_TRUE(s.fetch());
    EXPECT_THROW(db::Statement(ut, QStringLiteral("insert into CALL_LOG (PROC_NAME) values ('x')")).execute(), db::Error);
  }
  db::AlterUser(t, {name, QStringLiteral("new"), {}, {}, {}, false});
  t.commit();
  {
    db::Database u(tdb.connectionString());
    u.setUser(name);
    u.setPassword(QStringLiteral("new"));
    u.open();
  }
  db::DropUser(t, name);
  t.commit();
  EXPECT_EQ(db::QuoteIdentifier(QStringLiteral("odd\"name")), QStringLiteral("\"odd\"\"name\""));
}

}  // namespace
