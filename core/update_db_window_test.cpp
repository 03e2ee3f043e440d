#include "core/update_db_window.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "core/db_attachments.h"
#include "core/upd_test_helpers.h"

namespace {

using testsupport::DbMode;

class UpdateDbTest : public ::testing::Test {
 protected:
  explicit UpdateDbTest(DbMode mode = DbMode::Server) : mode_(mode) {}
  void SetUp() override {
    if (mode_ == DbMode::Server && !testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server";
    testsupport::EnsureApplication();
    setting = std::make_unique<updtest::Setting>(mode_);
    DM = setting->dm.get();
    setting->Connect();
    InstalledUpdateNumber = 20250101;
    previous = TfrmUpdateDB::SetShowModalHandler([this](TfrmUpdateDB& form) {
      ++shown;
      form.FormActivate();
      memo = form.mmLog->toPlainText();
      closesItself = form.tmStartTask->isActive();
      exitShown = !form.BtnExit->isHidden();
      return 1;
    });
  }
  void TearDown() override {
    TfrmUpdateDB::SetShowModalHandler(previous);
    DM = nullptr;
    setting.reset();
  }
  QString folder() const { return SqlFolder() + QStringLiteral("20250101/"); }
  void script(const QString& name, const QString& text) {
    QDir().mkpath(folder());
    QFile f(folder() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(win1251::fromUnicode(text));
  }
  bool exists(const QString& name) const { return QFile::exists(folder() + name); }
  bool tableExists(const QString& name) {
    return setting->Count(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'").arg(name)) > 0;
  }

  DbMode mode_;
  std::unique_ptr<updtest::Setting> setting;
  TfrmUpdateDB::ShowModalHandler previous;
  int shown = 0;
  QString memo;
  bool closesItself = false;
  bool exitShown = false;
};

TEST_F(UpdateDbTest, LoggedScriptsAreSetAsideAndTheOthersRunWithTheDatabaseShutDown) {
  setting->Exec(QStringLiteral("insert into VERSIONLOG (NUMBER, SCRIPTFILE, HOST) values (20250101, '01_logged.sql', 'X')"));
  setting->Exec(QStringLiteral("insert into VERSIONLOG (NUMBER, SCRIPTFILE, HOST) values (20250101, '04_CASE.sql', 'X')"));
  script(QStringLiteral("01_logged.sql"), QStringLiteral("create table UDB_LOGGED (A integer);"));
  script(QStringLiteral("01_logged.sq_"), QStringLiteral("an older one"));
  script(QStringLiteral("02_new.sql"), QStringLiteral("create table UDB_NEW (A integer);\ninsert into UDB_NEW values (1);"));
  script(QStringLiteral("03_fail.sql"), QStringLiteral("create table UDB_FAIL (A integer);\ninsert into NO_SUCH values (1);"));
  script(QStringLiteral("03_fail_err.sq_"), QStringLiteral("an older failure"));
  script(QStringLiteral("04_case.sql"), QStringLiteral("create table UDB_CASE (A integer);"));

  EXPECT_TRUE(TfrmUpdateDB::RunPending());
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(exists(QStringLiteral("01_logged.sq1_")));
  EXPECT_FALSE(exists(QStringLiteral("01_logged.sql")));
  EXPECT_FALSE(tableExists(QStringLiteral("UDB_LOGGED")));
  EXPECT_TRUE(tableExists(QStringLiteral("UDB_NEW")));
  EXPECT_TRUE(tableExists(QStringLiteral("UDB_CASE"))) << "a name that differs in letter case is queued again";
  EXPECT_TRUE(exists(QStringLiteral("02_new.sql")));
  EXPECT_TRUE(exists(QStringLiteral("03_fail_err.sq1_")));
  EXPECT_FALSE(exists(QStringLiteral("03_fail.sql")));
  EXPECT_EQ(setting->Count(QStringLiteral("select count(*) from VERSIONLOG where NUMBER = 20250101")), 5)
      << "each queued script got its row before it ran, the failed one too";

  EXPECT_TRUE(memo.contains(QStringLiteral("[02_new.sql]\n\nОбновление БД прошло успешно!"))) << memo.toStdString();
  EXPECT_TRUE(memo.contains(QStringLiteral("Ошибка обновления БД!")));
  EXPECT_TRUE(memo.contains(QStringLiteral("NO_SUCH")));
  EXPECT_FALSE(closesItself) << "after a failure the window waits for Закрыть";
  EXPECT_TRUE(exitShown);

  QFile log(TUpdateDbWork::RunLogFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << TUpdateDbWork::RunLogFile().toStdString();
  EXPECT_EQ(TUpdateDbWork::RunLogFile(), SqlFolder() + QStringLiteral("20250101_sql.log"));
  const QString text = win1251::toUnicode(log.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Файл: ") + folder() + QStringLiteral("02_new.sql...")));
  EXPECT_TRUE(text.contains(QStringLiteral("-->> error: \r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("insert into NO_SUCH values (1)")));
  EXPECT_FALSE(text.contains(DbPassword));
  EXPECT_FALSE(memo.contains(DbPassword));

  // The database is online again for everybody, this program's main connection too.
  EXPECT_TRUE(setting->dm->IBDB.connected());
  auto other = setting->tdb.newAttachment();
  other->open();
  EXPECT_TRUE(other->connected());
}

TEST_F(UpdateDbTest, ASuccessfulRunClosesTheWindowByItself) {
  script(QStringLiteral("01.sql"), QStringLiteral("create table UDB_ONE (A integer);"));
  EXPECT_TRUE(TfrmUpdateDB::RunPending());
  EXPECT_TRUE(closesItself);
  EXPECT_TRUE(tableExists(QStringLiteral("UDB_ONE")));
}

TEST_F(UpdateDbTest, NothingQueuedShowsNoWindow) {
  EXPECT_FALSE(TfrmUpdateDB::RunPending()) << "no folder";
  QDir().mkpath(folder());
  EXPECT_FALSE(TfrmUpdateDB::RunPending()) << "an empty folder";
  setting->Exec(QStringLiteral("insert into VERSIONLOG (NUMBER, SCRIPTFILE, HOST) values (20250101, '01.sql', 'X')"));
  script(QStringLiteral("01.sql"), QStringLiteral("create table UDB_NO (A integer);"));
  EXPECT_FALSE(TfrmUpdateDB::RunPending()) << "every script logged";
  EXPECT_TRUE(exists(QStringLiteral("01.sq_")));
  EXPECT_EQ(shown, 0);
}

TEST_F(UpdateDbTest, WithAnotherProgramAttachedTheAdministratorIsAskedAndNoRunsNothing) {
  script(QStringLiteral("01.sql"), QStringLiteral("create table UDB_ASKED (A integer);"));
  auto other = setting->tdb.newAttachment();
  other->open();
  testsupport::MessageBoxAnswerer answer(mb::IDNO);
  EXPECT_TRUE(TfrmUpdateDB::RunPending());
  ASSERT_EQ(answer.asked().size(), 1);
  EXPECT_TRUE(answer.asked()[0].text.contains(QStringLiteral("(1)"))) << answer.asked()[0].text.toStdString();
  EXPECT_EQ(answer.asked()[0].caption, QStringLiteral("Обновление БД"));
  EXPECT_FALSE(tableExists(QStringLiteral("UDB_ASKED")));
  EXPECT_TRUE(exists(QStringLiteral("01.sql")));
  EXPECT_EQ(setting->Count(QStringLiteral("select count(*) from VERSIONLOG where NUMBER = 20250101")), 0);
  EXPECT_TRUE(other->connected());
  db::Transaction t(*other);
  db::Statement s(t, QStringLiteral("select count(*) from RDB$DATABASE"));
  EXPECT_NO_THROW(s.open()) << "the other program was not cut off";
}

TEST_F(UpdateDbTest, ProgramProcessesAreCountedOncePerProcessAndMoreThanOneIsRefused) {
  EXPECT_EQ(TfrmUpdateDB::ActiveProcessCount(), 1) << "this program's two attachments are one process";
  EXPECT_TRUE(TfrmUpdateDB::IsUpdateLogged(20240115));
  EXPECT_FALSE(TfrmUpdateDB::IsUpdateLogged(1));

  setting->dm->IBDB.close();
  setting->Exec(QStringLiteral("create table FAKE_PROC (PROCESS varchar(255), ADDRESS varchar(30), USERNAME varchar(31))"));
  setting->Exec(QStringLiteral("insert into FAKE_PROC values ('C:\\Orvane\\orvane.exe', '127.0.0.1', 'IVANOV ')"));
  setting->Exec(QStringLiteral("insert into FAKE_PROC values ('/opt/orvane/orvane', '192.0.2.1/3050', '')"));
  setting->Exec(QStringLiteral("insert into FAKE_PROC values (null, '127.0.0.1', 'GHOST')"));
  setting->Exec(QStringLiteral("recreate view V_SYS_MONPROCESSES (PROCESS, ADDRESS, USERNAME) as "
                               "select PROCESS, ADDRESS, USERNAME from FAKE_PROC"));
  QSignalSpy restart(setting->dm.get(), &TDM::RestartMenuWanted);
  testsupport::MessageBoxAnswerer answer(mb::IDOK);
  EXPECT_EQ(TfrmUpdateDB::ActiveProcessCount(), 2);
  ASSERT_EQ(answer.asked().size(), 1);
  const QString other = HostNameOfAddress(QStringLiteral("192.0.2.1"));
  EXPECT_EQ(answer.asked()[0].text.toStdString(),
            (QStringLiteral("  Невозможно установить обновление.\n\r\n\rКоличество пользователей, работающих \n\r"
                            "с задачей Orvane больше одного.\n\r\n\r  Убедитесь, что пользователи:\n\r\r"
                            "LOCALHOST || IVANOV || orvane.exe\r") +
             other + QStringLiteral(" || unknown user || orvane\r\r  завершили работу с программой \n\rи повторите попытку обновления.  "))
                .toStdString());
  EXPECT_EQ(answer.asked()[0].flags, mb::OK | mb::ICONERROR);
  EXPECT_EQ(restart.count(), 1);
}

class UpdateDbEmbeddedTest : public UpdateDbTest {
 protected:
  UpdateDbEmbeddedTest() : UpdateDbTest(DbMode::Embedded) {}
};

TEST_F(UpdateDbEmbeddedTest, TheSystemUserIsCheckedByName) {
  const QString user = SystemUserName();
  ASSERT_FALSE(user.isEmpty());
  EXPECT_EQ(TfrmUpdateDB::CheckDbUser(), 1);
  setting->Exec(QStringLiteral("insert into USERS (USERCODE, USERNAME) values (77, '%1')").arg(user.toUpper()));
  EXPECT_EQ(TfrmUpdateDB::CheckDbUser(), 0);
  EXPECT_EQ(setting->Scalar(QStringLiteral("select ARGS from CALL_LOG where PROC_NAME = 'UTILS_CHECKUSERS' order by ID desc rows 1"))
                .toString(),
            user);
  setting->Exec(QStringLiteral("drop procedure UTILS_CHECKUSERS"));
  EXPECT_EQ(TfrmUpdateDB::CheckDbUser(), 3);
}

TEST_F(UpdateDbEmbeddedTest, TheScriptsRunOnTheEmbeddedEngineToo) {
  script(QStringLiteral("01.sql"), QStringLiteral("create table UDB_EMB (A integer);"));
  EXPECT_TRUE(TfrmUpdateDB::RunPending());
  EXPECT_TRUE(closesItself) << memo.toStdString();
  EXPECT_TRUE(tableExists(QStringLiteral("UDB_EMB")));
  EXPECT_TRUE(setting->dm->IBDB.connected());
}

TEST(UpdateDbNames, CounterRuleAndServerSubstitution) {
  testsupport::TempDir dir;
  const QString path = dir.file(QStringLiteral("a.sql"));
  EXPECT_EQ(TUpdateDbWork::FreeScriptName(path, QStringLiteral(".sq_")), dir.file(QStringLiteral("a.sq_")));
  dir.write(QStringLiteral("a.sq_"), "x");
  dir.write(QStringLiteral("a.sq1_"), "x");
  EXPECT_EQ(TUpdateDbWork::FreeScriptName(path, QStringLiteral(".sq_")), dir.file(QStringLiteral("a.sq2_")));
  EXPECT_EQ(TUpdateDbWork::FreeScriptName(path, QStringLiteral("_err.sq_")), dir.file(QStringLiteral("a_err.sq_")));
  dir.write(QStringLiteral("a_err.sq_"), "x");
  EXPECT_EQ(TUpdateDbWork::FreeScriptName(path, QStringLiteral("_err.sq_")), dir.file(QStringLiteral("a_err.sq1_")));

  testsupport::EnsureApplication();
  SetProgramFolder(dir.path());
  SetProgramPaths();
  DbConnectString = QStringLiteral("dbhost/3051:Ostrel");
  TUpdateDbWork work(nullptr);
  EXPECT_EQ(work.ServiceServer, QStringLiteral("dbhost/3051"));
  EXPECT_EQ(work.ServiceDatabase, QStringLiteral("Ostrel"));
  EXPECT_EQ(work.SubstituteServer(QStringLiteral("CONNECT 'LOCALHOST:Ostrel'; -- localhost:x")),
            QStringLiteral("CONNECT 'dbhost/3051:Ostrel'; -- localhost:x"));
  work.ServiceServer = QStringLiteral("LOCALHOST");
  EXPECT_EQ(work.SubstituteServer(QStringLiteral("LOCALHOST:a")), QStringLiteral("LOCALHOST:a"));
  DbPassword = QStringLiteral("hidden");
  TUpdateDbWork::TScriptRow row{1, 20250101, QStringLiteral("/x/O'Brien.sql"), {}, 0};
  const QString text = work.WriteVersionLogScript(row);
  EXPECT_TRUE(text.contains(QStringLiteral("VALUES(20250101, 'O''Brien.sql', '"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("); \r\nCOMMIT WORK; \r\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("hidden")));
}

}  // namespace
