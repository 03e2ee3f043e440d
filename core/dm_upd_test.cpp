#include "core/dm_upd.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/crc.h"
#include "common/logsink.h"
#include "common/process_fake.h"
#include "core/fileutils.h"
#include "core/secret.h"
#include "core/upd_test_helpers.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace {

using testsupport::DbMode;

struct LogLine {
  int kind;
  QString text;
};

class DmUpdTest : public ::testing::Test {
 protected:
  explicit DmUpdTest(DbMode mode = DbMode::Embedded) : setting(mode) {}
  void SetUp() override {
    setting.Connect();
    upd = std::make_unique<TDmUpd>(*setting.dm);
    upd->OnLog = [this](int kind, const QString& text) { lines.append({kind, text}); };
    upd->MainWindow = [this] {
      ++reconnects;
      setting.dm->IBDB.open();
    };
    QDir().mkpath(inbox());
  }
  void TearDown() override { upd.reset(); }

  QString inbox() const { return setting.dir.file(QStringLiteral("MailIn")); }
  QString package(const QString& name, const QString& script) {
    const QString path = inbox() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(win1251::fromUnicode(SecEncode(script)));
    return path;
  }
  QString sqlScript(const QString& name, const QString& script) {
    QDir().mkpath(upd->UpdSqlDir);
    const QString path = upd->UpdSqlDir + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(win1251::fromUnicode(script));
    return path;
  }
  QStringList texts(int kind = 0) const {
    QStringList out;
    for (const LogLine& l : lines)
      if (kind == 0 || l.kind == kind) out << l.text;
    return out;
  }
  bool tableExists(const QString& name) {
    return setting.Count(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'").arg(name)) > 0;
  }
  void expectNoPassword() {
    const QString all = texts().join(u'\n');
    EXPECT_FALSE(all.contains(DbPassword)) << all.toStdString();
    auto d = setting.tdb.newAttachment();
    d->open();
    db::Transaction t(*d);
    db::Statement s(t, QStringLiteral("select count(*) from VERSIONLOG where SQL containing :PW"));
    s.param("PW").setString(DbPassword);
    s.open();
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.field(0).asInt(), 0);
  }

  updtest::Setting setting;
  std::unique_ptr<TDmUpd> upd;
  QList<LogLine> lines;
  int reconnects = 0;
};

TEST_F(DmUpdTest, AConfirmedPackageIsUnpackedRunAndRecorded) {
  setting.dir.write(QStringLiteral("orvaneUpd.vrs"), "[Orvane_UPD]\r\nUpd1=20240101\r\nUpd2=20250101\r\nNote=later\r\n");
  const QString script = QStringLiteral("create table UPD_T (A varchar(20));\ninsert into UPD_T values ('пакет');\n");
  const QString pkg = package(QStringLiteral("UPD_20250101_A_0.ups"), script);
  testsupport::MessageBoxAnswerer answer(mb::IDYES);

  upd->ApplyPackages(inbox());

  ASSERT_EQ(answer.asked().size(), 1);
  EXPECT_TRUE(answer.asked()[0].text.contains(QStringLiteral("UPD_20250101_A_0.ups")));
  EXPECT_TRUE(answer.asked()[0].text.contains(QStringLiteral("20250101")));
  const QString sqlFile = upd->UpdSqlDir + QStringLiteral("UPD_20250101_A_0.sql");
  EXPECT_FALSE(QFile::exists(pkg)) << "an unpacked package leaves the incoming folder";
  ASSERT_TRUE(QFile::exists(sqlFile));
  EXPECT_EQ(setting.Scalar(QStringLiteral("select A from UPD_T")).toString(), QStringLiteral("пакет"));
  EXPECT_EQ(setting.Scalar(QStringLiteral("select SCRIPTFILE || '|' || NUMBER || '|' || CRC32 from VERSIONLOG where SCRIPTFILE starting 'UPD_2025'"))
                .toString()
                .toStdString(),
            QStringLiteral("UPD_20250101_A.sql|20250101|%1").arg(Crc32(win1251::fromUnicode(script))).toStdString());
  EXPECT_EQ(setting.Scalar(QStringLiteral("select SQL from VERSIONLOG where SCRIPTFILE = 'UPD_20250101_A.sql'")).toString(), script);
  EXPECT_TRUE(texts(1).contains(QStringLiteral("Обновление базы: ") + sqlFile));
  EXPECT_TRUE(texts(1).contains(QStringLiteral(" - успешно.")));
  EXPECT_TRUE(texts(1).contains(QStringLiteral("Обновление завершено.")));
  EXPECT_TRUE(texts(1).join(u'\n').contains(QStringLiteral("CRC-32 ")));
  EXPECT_EQ(reconnects, 1);
  expectNoPassword();

  // Run again: the script is recorded and its number is not above the schema version.
  setting.Exec(QStringLiteral("update DBSETTINGS set PARAMVALUE = '20250101' where PARAMNAME = 'VERSIONBASE'"));
  setting.dm->ReadVersionBase();
  lines.clear();
  upd->ApplyPackages(inbox());
  EXPECT_EQ(texts(), QStringList{QStringLiteral("Нет новых обновлений.")});
  EXPECT_TRUE(setting.dm->IBDB.connected());
}

TEST_F(DmUpdTest, ADeclinedPackageStaysAndNothingRuns) {
  const QString pkg = package(QStringLiteral("UPD_20250101_A_0.ups"), QStringLiteral("create table UPD_NO (A integer);"));
  testsupport::MessageBoxAnswerer answer(mb::IDNO);
  upd->ApplyPackages(inbox());
  EXPECT_EQ(answer.asked().size(), 1);
  EXPECT_TRUE(QFile::exists(pkg));
  EXPECT_FALSE(QFile::exists(upd->UpdSqlDir + QStringLiteral("UPD_20250101_A_0.sql")));
  EXPECT_FALSE(tableExists(QStringLiteral("UPD_NO")));
  const QString crc = QStringLiteral("%1").arg(TChangeObject().FileCRC(pkg, 1048576), 8, 16, QLatin1Char('0')).toUpper();
  EXPECT_TRUE(texts(1).join(u'\n').contains(crc)) << texts().join(u'\n').toStdString();
  EXPECT_TRUE(texts(1).contains(QStringLiteral("Нет новых обновлений.")));
  EXPECT_EQ(reconnects, 0);
  EXPECT_TRUE(setting.dm->IBDB.connected());
}

TEST_F(DmUpdTest, PackagesThatDoNotDecodeAreReportedAndKept) {
  // One without a pass phrase, one whose Base64 text has a length the scrambler refuses.
  setting.dir.write(QStringLiteral("MailIn/UPD_20250101_B_0.ups"), "no pass phrase here");
  setting.dir.write(QStringLiteral("MailIn/UPD_20250101_C_0.ups"), "phrase!abcde");
  testsupport::MessageBoxAnswerer answer(mb::IDYES);
  upd->ApplyPackages(inbox());
  for (const char* name : {"UPD_20250101_B_0.ups", "UPD_20250101_C_0.ups"}) {
    const QString path = inbox() + u'/' + QLatin1String(name);
    EXPECT_TRUE(QFile::exists(path)) << name;
    EXPECT_TRUE(texts(2).contains(QStringLiteral("Ошибка распаковки файла: ") + path)) << texts().join(u'\n').toStdString();
  }
  EXPECT_TRUE(texts(1).contains(QStringLiteral("Нет новых обновлений.")));
}

TEST_F(DmUpdTest, APackageThatDecodesToNoTextIsRefusedBeforeAnyStatementRuns) {
  // Each script's first statement would create a table, so a run shows.
  const QString head = QStringLiteral("create table UPD_BIN (A integer);\n");
  struct Case {
    const char* name;
    QString script;
  } cases[] = {
      {"UPD_20250101_D_0.ups", head + QChar(0) + QStringLiteral("insert into UPD_BIN values (1);")},
      {"UPD_20250101_E_0.ups", head + QChar(1) + QChar(0x7f) + QChar(0x1b)},
      {"UPD_20250101_F_0.ups", head + QStringLiteral("-- конец\f")},
  };
  for (const Case& c : cases) package(QLatin1String(c.name), c.script);
  // The damage measured: one NUL byte in the middle of a good package's file.
  const QString damaged = package(QStringLiteral("UPD_20250101_G_0.ups"), head + QStringLiteral("insert into UPD_BIN values (2);\r\n"));
  {
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    bytes.insert(bytes.size() / 2, '\0');
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  testsupport::MessageBoxAnswerer answer(mb::IDYES);
  upd->ApplyPackages(inbox());
  for (const char* name : {"UPD_20250101_D_0.ups", "UPD_20250101_E_0.ups", "UPD_20250101_F_0.ups", "UPD_20250101_G_0.ups"}) {
    const QString path = inbox() + u'/' + QLatin1String(name);
    EXPECT_TRUE(QFile::exists(path)) << name;
    EXPECT_FALSE(QFile::exists(upd->UpdSqlDir + FileNameNoExt(path) + QStringLiteral(".sql"))) << name;
    EXPECT_TRUE(texts(2).contains(QStringLiteral("Ошибка распаковки файла: ") + path)) << texts().join(u'\n').toStdString();
  }
  EXPECT_FALSE(tableExists(QStringLiteral("UPD_BIN")));
  EXPECT_TRUE(texts(1).contains(QStringLiteral("Нет новых обновлений.")));
  EXPECT_FALSE(texts(1).contains(QStringLiteral("Обновление завершено.")));

  // TAB, CR and LF are a script's own: such a package runs.
  lines.clear();
  package(QStringLiteral("UPD_20250102_H_0.ups"), QStringLiteral("create table UPD_TXT (A integer);\t\r\n"));
  upd->ApplyPackages(inbox());
  EXPECT_TRUE(tableExists(QStringLiteral("UPD_TXT"))) << texts().join(u'\n').toStdString();
}

TEST_F(DmUpdTest, AFailingScriptIsLoggedMaskedNotRecordedAndTriedAgain) {
  sqlScript(QStringLiteral("UPD_20250103_C_0.sql"),
            QStringLiteral("create table UPD_F (A integer);\ninsert into NO_SUCH values (1);\n"));
  upd->ApplyPackages(QString());
  const QStringList errors = texts(2);
  ASSERT_GE(errors.size(), 3) << texts().join(u'\n').toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("insert into NO_SUCH values (1)")));
  EXPECT_TRUE(errors.contains(QStringLiteral(" - ошибка.")));
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from VERSIONLOG where SCRIPTFILE = 'UPD_20250103_C.sql'")), 0);
  EXPECT_TRUE(QFile::exists(upd->UpdSqlDir + QStringLiteral("UPD_20250103_C_0.sql")));
  EXPECT_TRUE(texts(1).contains(QStringLiteral("Обновление завершено.")));
  expectNoPassword();
}

TEST_F(DmUpdTest, ALoggedScriptRunsAgainOnlyAboveTheSchemaVersionAndKeepsItsRow) {
  setting.Exec(QStringLiteral("update DBSETTINGS set PARAMVALUE = '20250101' where PARAMNAME = 'VERSIONBASE'"));
  setting.Exec(QStringLiteral("insert into VERSIONLOG (NUMBER, SCRIPTFILE, HOST) values (1, 'upd_20250101_a.sql', 'X')"));
  setting.Exec(QStringLiteral("insert into VERSIONLOG (NUMBER, SCRIPTFILE, HOST) values (1, 'UPD_20250102_B.sql', 'X')"));
  setting.dm->ReadVersionBase();
  sqlScript(QStringLiteral("UPD_20250101_A_1.sql"), QStringLiteral("create table UPD_A (A integer);"));
  sqlScript(QStringLiteral("UPD_20250102_B_0.sql"), QStringLiteral("create table UPD_B (A integer);"));
  upd->ApplyPackages(QString());
  EXPECT_FALSE(tableExists(QStringLiteral("UPD_A")));
  EXPECT_TRUE(tableExists(QStringLiteral("UPD_B")));
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from VERSIONLOG where upper(SCRIPTFILE) = 'UPD_20250102_B.SQL'")), 1);
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from VERSIONLOG where SCRIPTFILE = 'UPD_20250102_B.sql' and NUMBER <> 1")), 1);
}

TEST_F(DmUpdTest, AVersionLogThatRefusesTheRowIsLoggedAndTheScriptRunsAgain) {
  setting.Exec(QStringLiteral("create exception E_VL_REFUSED 'refused'"));
  setting.Exec(QStringLiteral("create trigger VL_REFUSE for VERSIONLOG before insert as begin exception E_VL_REFUSED; end"));
  sqlScript(QStringLiteral("UPD_20250104_D_0.sql"), QStringLiteral("insert into CALL_LOG (PROC_NAME) values ('upd D');"));
  upd->ApplyPackages(QString());
  EXPECT_TRUE(texts(1).contains(QStringLiteral(" - успешно.")));
  EXPECT_TRUE(texts(2).join(u'\n').contains(QStringLiteral("UPD_20250104_D.sql"))) << texts().join(u'\n').toStdString();
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from VERSIONLOG")), 1) << "only the demo's row";
  upd->ApplyPackages(QString());
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from CALL_LOG where PROC_NAME = 'upd D'")), 2);
}

TEST_F(DmUpdTest, NothingToRun) {
  upd->ApplyPackages(inbox());
  EXPECT_EQ(texts(), QStringList{QStringLiteral("Нет новых обновлений.")});
  EXPECT_FALSE(upd->HasPackages(inbox()));
  EXPECT_FALSE(upd->HasPackages(setting.dir.file(QStringLiteral("none"))));
  package(QStringLiteral("UPD_1_A_0.ups"), QStringLiteral("select 1 from rdb$database;"));
  EXPECT_TRUE(upd->HasPackages(inbox()));
}

TEST_F(DmUpdTest, TheSwitchScriptsOfAutomaticUpdates) {
  QBuffer on;
  on.setData(win1251::fromUnicode(upd->EnableUpdatesScript()));
  on.open(QIODevice::ReadOnly);
  EXPECT_TRUE(upd->RunScriptStream(on)) << texts().join(u'\n').toStdString();
  EXPECT_TRUE(setting.dm->IBDB.connected());
  EXPECT_TRUE(setting.dm->ReadAutoUpdate());
  QBuffer off;
  off.setData(win1251::fromUnicode(upd->DisableUpdatesScript()));
  off.open(QIODevice::ReadOnly);
  EXPECT_TRUE(upd->RunScriptStream(off));
  EXPECT_FALSE(setting.dm->ReadAutoUpdate());
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from DBSETTINGS where upper(PARAMNAME) = 'AUTOUPDATE'")), 1);

  // Without the table the script makes it.
  setting.dm->IBDB.close();
  setting.Exec(QStringLiteral("drop table DBSETTINGS"));
  setting.dm->IBDB.open();
  on.seek(0);
  EXPECT_TRUE(upd->RunScriptStream(on));
  EXPECT_TRUE(setting.dm->ReadAutoUpdate());
}

TEST(DmUpdRules, RecordedNamesUpdateNumbersAndBaseVersions) {
  EXPECT_EQ(TDmUpd::RecordedScriptName(QStringLiteral("UPD_20250101_A_0.sql")), QStringLiteral("UPD_20250101_A.sql"));
  EXPECT_EQ(TDmUpd::RecordedScriptName(QStringLiteral("UPD_20250101_A_1.sql")), QStringLiteral("UPD_20250101_A.sql"));
  EXPECT_EQ(TDmUpd::RecordedScriptName(QStringLiteral("UPD_20250101_A_3.sql")), QStringLiteral("UPD_20250101_A_3.sql"));

  testsupport::TempDir dir;
  const QDate today(2026, 3, 9);
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    int number;
  } cases[] = {
      {"no file", nullptr, 20260309},
      {"empty", "", 20260309},
      {"last numeric value", "[Orvane_UPD]\r\nA=20240101\r\nB= 20250202 \r\nC=abc\r\n", 20250202},
      {"first line never", "X=12345\r\nY=text\r\n", 20260309},
      {"no key", "[Orvane_UPD]\r\n20250101\r\n", 20260309},
  };
  for (const Case& c : cases) {
    const QString file = dir.file(QString::fromUtf8(c.name));
    if (c.content) dir.write(QString::fromUtf8(c.name), c.content);
    EXPECT_EQ(TDmUpd::UpdateNumberOf(file, today), c.number) << c.name;
  }

  EXPECT_EQ(TDmUpd::PackageBaseVersion(QByteArray("setup-bytes20240101")), 20240101);
  EXPECT_EQ(TDmUpd::PackageBaseVersion(QByteArray("20240101")), 0) << "8 bytes or fewer";
  EXPECT_EQ(TDmUpd::PackageBaseVersion(QByteArray("setup-bytes-notanum")), 0);
}

class ProgramUpdateTest : public DmUpdTest {
 protected:
  void addPackage(int number, const QString& fileName, const QByteArray& packet) {
    auto d = setting.tdb.newAttachment();
    d->open();
    db::Transaction t(*d);
    db::Statement s(t, QStringLiteral("insert into ARCHIVEPACKETS (NUMBER, FILENAME, PACKET) values (:N, :F, :P)"));
    s.param("N").setInt(number);
    s.param("F").setString(fileName);
    s.param("P").setBytes(packet);
    s.execute();
    t.commit();
  }
};

TEST_F(ProgramUpdateTest, ANewerPackageForThisInstallationIsWrittenInsideTheTemporaryFolder) {
  InstalledUpdateNumber = 20240101;
  const QByteArray packet = QByteArray("#!/bin/sh\nexit 0\n") + "20240101";
  addPackage(20240202, QStringLiteral("../x"), packet);
  QStringList list;
  ASSERT_TRUE(upd->GetProgramUpdate(list)) << texts().join(u'\n').toStdString();
  const QString target = TempFolder() + QStringLiteral("x.exe");
  EXPECT_EQ(list, QStringList{QStringLiteral("FileName=") + target});
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), packet);
  EXPECT_FALSE(QFile::exists(AppDir + QStringLiteral("x.exe")));
  EXPECT_FALSE(upd->IBDbUpd.connected());
}

TEST_F(ProgramUpdateTest, APackageForAnotherBaseVersionIsOnlyReported) {
  InstalledUpdateNumber = 20240101;
  addPackage(20240303, QStringLiteral("setup_20240303.bin"), QByteArray("payload") + "20240202");
  QStringList list;
  EXPECT_FALSE(upd->GetProgramUpdate(list));
  EXPECT_EQ(list, QStringList{QStringLiteral("PrevVersion=20240202")});
  EXPECT_FALSE(QFile::exists(TempFolder() + QStringLiteral("setup_20240303.exe")));
}

TEST_F(ProgramUpdateTest, TheInstalledPackageIsWrittenOnceAndKeptWhileItsChecksumMatches) {
  InstalledUpdateNumber = 20240101;
  const QByteArray packet = QByteArray("installed setup") + "20231212";
  addPackage(20240101, QStringLiteral("setup.bin"), packet);
  QStringList list;
  EXPECT_TRUE(upd->GetProgramUpdate(list));
  EXPECT_EQ(list, QStringList{QStringLiteral("FileName=") + TempFolder() + QStringLiteral("setup.exe")});
  list.clear();
  EXPECT_FALSE(upd->GetProgramUpdate(list));
  EXPECT_TRUE(list.isEmpty());
  // A changed file in the temporary folder is written over.
  QFile f(TempFolder() + QStringLiteral("setup.exe"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("tampered");
  f.close();
  EXPECT_TRUE(upd->GetProgramUpdate(list));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), packet);
}

TEST_F(ProgramUpdateTest, ARefusedNameWritesNothing) {
  InstalledUpdateNumber = 20240101;
  addPackage(20240202, QStringLiteral(".."), QByteArray("payload") + "20240101");
  QStringList list;
  EXPECT_FALSE(upd->GetProgramUpdate(list));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_FALSE(texts(2).isEmpty());
}

TEST_F(ProgramUpdateTest, TheSetupStartsOnlyAfterConfirmation) {
  const QString setup = TempFolder() + QStringLiteral("setup.exe");
  {
    QFile f(setup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
  }
  RecordingProcessLayer processes;
  {
    testsupport::MessageBoxAnswerer answer(mb::IDNO);
    EXPECT_FALSE(upd->StartProgramUpdate(setup, 20240202));
    EXPECT_TRUE(processes.calls.isEmpty());
  }
  testsupport::MessageBoxAnswerer answer(mb::IDYES);
  ASSERT_TRUE(upd->StartProgramUpdate(setup, 20240202));
  ASSERT_EQ(processes.calls.size(), 1);
  const auto& call = processes.calls[0];
  if (setting.dm->IsAdminMode()) {
    EXPECT_EQ(call.program, QStringLiteral("pkexec"));
    EXPECT_EQ(call.arguments, (QStringList{QFileInfo(setup).absoluteFilePath(), QStringLiteral("/SETUPDIR=") + AppDir}));
  } else {
    EXPECT_EQ(call.program, QFileInfo(setup).absoluteFilePath());
    EXPECT_EQ(call.arguments, QStringList{QStringLiteral("/SETUPDIR=") + AppDir});
    EXPECT_EQ(call.folder, AppDir);
  }
  EXPECT_TRUE(QFile::permissions(setup) & QFile::ExeOwner);
}

TEST_F(DmUpdTest, TheChecksumOfAPackageIsNeverLost) {
  testsupport::MessageBoxAnswerer answer(mb::IDNO);
  upd->OnLog = nullptr;
  QStringList startup;
  upd->OnStartupLog = [&](const QString& line) { startup << line; };
  EXPECT_FALSE(upd->ConfirmPackage(QStringLiteral("setup.exe"), 7, 0x1A2B3C4D));
  ASSERT_EQ(startup.size(), 2);
  EXPECT_TRUE(startup[0].contains(QStringLiteral("1A2B3C4D")));
  EXPECT_TRUE(answer.asked()[0].text.contains(QStringLiteral("1A2B3C4D")));

  // Before any log exists the line reaches the program's log sink.
  upd->OnStartupLog = nullptr;
  RecordingLogSink sink;
  EXPECT_FALSE(upd->ConfirmPackage(QStringLiteral("setup.exe"), 7, 0x1A2B3C4D));
  ASSERT_EQ(sink.lines.size(), 2);
  EXPECT_TRUE(sink.lines[0].contains(QStringLiteral("1A2B3C4D")));
}

// Exclusive scripts against the test server, where the server's own attachments are there too.
class ExclusiveUpdateTest : public DmUpdTest {
 protected:
  ExclusiveUpdateTest() : DmUpdTest(DbMode::Server) {}
  void SetUp() override {
    if (!testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server";
    DmUpdTest::SetUp();
  }
};

TEST_F(ExclusiveUpdateTest, AnExclusiveScriptWaitsForOtherWorkstationsAndRunsAlone) {
  sqlScript(QStringLiteral("UPD_20250101_X_1.sql"), QStringLiteral("create table UPD_X (A integer);"));
  sqlScript(QStringLiteral("UPD_20250102_Y_0.sql"), QStringLiteral("create table UPD_Y (A integer);"));
  {
    auto other = setting.tdb.newAttachment();
    other->open();
    EXPECT_EQ(upd->CountAttachments(), 1);
    upd->ApplyPackages(QString());
    EXPECT_TRUE(texts(1).contains(QStringLiteral(
        "Для выполнения данного обновления UPD_20250101_X_1.sql необходимо отключение всех пользователей от базы.")));
    EXPECT_TRUE(texts(2).contains(QStringLiteral("Обновление прервано.")));
    EXPECT_FALSE(tableExists(QStringLiteral("UPD_Y"))) << "the run stops";
    EXPECT_EQ(reconnects, 0);
    EXPECT_TRUE(setting.dm->IBDB.connected());
  }
  lines.clear();
  EXPECT_EQ(upd->CountAttachments(), 0) << "this program's two connections and the server's own do not count";
  upd->ApplyPackages(QString());
  EXPECT_TRUE(tableExists(QStringLiteral("UPD_X"))) << texts().join(u'\n').toStdString();
  EXPECT_TRUE(tableExists(QStringLiteral("UPD_Y")));
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from VERSIONLOG where SCRIPTFILE = 'UPD_20250101_X.sql'")), 1);
  EXPECT_EQ(reconnects, 1);
  // The database is online again for everybody.
  auto after = setting.tdb.newAttachment();
  after->open();
  EXPECT_TRUE(after->connected());
}

TEST_F(ExclusiveUpdateTest, TheShutdownAdmitsOnlyTheAdministratorAndWhatScriptsAddIsGrantedToTheUsers) {
  const QString user = QStringLiteral("UPDU_") + QString::number(QCoreApplication::applicationPid());
  setting.Exec(QStringLiteral("CREATE USER %1 PASSWORD 'pw'").arg(user));
  auto clerk = [&] {
    auto d = std::make_unique<db::Database>(setting.tdb.connectionString());
    d->setUser(user);
    d->setPassword(QStringLiteral("pw"));
    d->setRole(QStringLiteral("ORVANE_USER"));
    return d;
  };
  setting.dm->IBDB.close();
  ASSERT_TRUE(upd->ShutdownDatabase());
  EXPECT_THROW(clerk()->open(), db::Error) << "a workstation with the users' role";
  auto admin = setting.tdb.newAttachment();
  EXPECT_NO_THROW(admin->open()) << "the administrator who runs the script";
  admin->close();
  upd->BringDatabaseOnline();
  setting.Connect();

  sqlScript(QStringLiteral("UPD_20250101_N_0.sql"), QStringLiteral("create table UPD_N (A integer);"));
  upd->ApplyPackages(QString());
  {
    auto d = clerk();
    d->open();
    dmtest::Exec(*d, "insert into UPD_N values (1)");
    EXPECT_EQ(dmtest::Count(*d, "select count(*) from UPD_N"), 1);
  }
  setting.Exec(QStringLiteral("DROP USER %1").arg(user));
}

TEST_F(ExclusiveUpdateTest, AKindThreeScriptIsDeletedNotRecorded) {
  const QString file = sqlScript(QStringLiteral("UPD_20250101_Z_3.sql"), QStringLiteral("create table UPD_Z (A integer);"));
  upd->ApplyPackages(QString());
  EXPECT_TRUE(tableExists(QStringLiteral("UPD_Z"))) << texts().join(u'\n').toStdString();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(setting.Count(QStringLiteral("select count(*) from VERSIONLOG where SCRIPTFILE starting 'UPD_20250101_Z'")), 0);
}

}  // namespace
