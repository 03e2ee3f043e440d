#include <QMainWindow>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/ini_file.h"
#include "common/program_folder.h"
#include "core/secret.h"
#include "tools/testsupport/testsupport.h"

namespace {

// A program folder with its settings file; every test gets a title of its own so that the
// running instance of another test is not found.
struct Loader : ::testing::Test {
  testsupport::TempDir dir;
  QString title = QStringLiteral("Орване %1 %2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
  QList<int> waits;

  void SetUp() override {
    SetProgramFolder(dir.path());
    SetProgramBaseName("orvane");
    SetProgramPaths();
    SetProgramArguments({});
    AppWaitMs = [this](int ms) { waits << ms; };
    ini().WriteString("Titles", "App", title);
  }
  void TearDown() override { SetProgramBaseName(QString()); }
  IniFile& ini() {
    static std::unique_ptr<IniFile> f;
    f = std::make_unique<IniFile>(dir.file("orvane.ini"));
    return *f;
  }
};

TEST_F(Loader, ReadsTheSettingsAndStoresTheDefaultPasswordScrambled) {
  ini().WriteString("Common", "SetID", "2024");
  ini().WriteString("Common", "Transport", " true ");
  ini().WriteString("DB Settings", "database", "server/3051:/data/x.fdb");
  ASSERT_TRUE(LoadAppSettings("TApplication", "Orvane"));
  EXPECT_EQ(AppTitle, title);
  EXPECT_EQ(IniSetId, 2024);
  EXPECT_TRUE(UseMailCommand);
  EXPECT_EQ(ShowUnkSetting, -1);
  EXPECT_EQ(DbServerHost, "server/3051");
  EXPECT_EQ(DbAlias, "/data/x.fdb");
  EXPECT_EQ(DbPort, 3051);
  EXPECT_EQ(DbUserName, "SYSDBA");
  EXPECT_EQ(AppDir, dir.path() + "/");
  EXPECT_EQ(NewAccountFormatDate, QDate(2017, 7, 1));
  EXPECT_TRUE(waits.isEmpty());

  EXPECT_EQ(DbPassword, "plovinark");
  const QString cat = ini().ReadString("DataStamp", "Cat", "");
  EXPECT_FALSE(cat.contains("plovinark"));
  QString plain;
  ASSERT_TRUE(SecDecode(cat, plain));
  EXPECT_EQ(plain, LocalComputerName() + "plovinark");
}

TEST_F(Loader, DeploymentFileSetsTheDefaultPassword) {
  IniFile(dir.file("orvane_deploy.ini")).WriteString("Deployment", "DbaPassword", "site-pass");
  ASSERT_TRUE(LoadAppSettings("TApplication", "Orvane"));
  EXPECT_EQ(DbPassword, "site-pass");
  QString plain;
  ASSERT_TRUE(SecDecode(ini().ReadString("DataStamp", "Cat", ""), plain));
  EXPECT_EQ(plain, LocalComputerName() + "site-pass");
}

TEST_F(Loader, StoredPasswordNeedsThisComputersNameInFront) {
  const QString here = LocalComputerName();
  struct Case { QString plain; QString password; } cases[] = {
      {here + "s3cret", "s3cret"},
      {here + "a" + here + "b", "a" + here + "b"},  // the name inside the password stays
      {"OTHER-PC" + QStringLiteral("s3cret"), ""},   // stored on another computer
  };
  for (const Case& c : cases) {
    ini().WriteString("DataStamp", "Cat", SecEncode(c.plain));
    ini().WriteString("Titles", "App", title + c.plain);  // a new instance each time
    ASSERT_TRUE(LoadAppSettings("TApplication", "Orvane"));
    EXPECT_EQ(DbPassword, c.password) << c.plain.toStdString();
  }
  ini().WriteString("DataStamp", "Cat", "damaged");
  ini().WriteString("Titles", "App", title + "d");
  ASSERT_TRUE(LoadAppSettings("TApplication", "Orvane"));
  EXPECT_EQ(DbPassword, "");
  EXPECT_EQ(ini().ReadString("DataStamp", "Cat", ""), "damaged");
}

TEST_F(Loader, DamagedPasswordIsAskedForAndLoggedWithoutTheValue) {
  for (const QString& damaged : {QStringLiteral("abcdef!xyz"), QStringLiteral("damaged")}) {
    ini().WriteString("DataStamp", "Cat", damaged);
    ini().WriteString("Titles", "App", title + damaged);
    RecordingLogSink log;
    ASSERT_TRUE(LoadAppSettings("TApplication", "Orvane")) << damaged.toStdString();
    EXPECT_EQ(DbPassword, "");
    ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines[0].contains("[DataStamp] Cat")) << log.lines[0].toStdString();
    EXPECT_FALSE(log.lines[0].contains(damaged));
    EXPECT_EQ(ini().ReadString("DataStamp", "Cat", ""), damaged);  // kept for the password prompt to replace
  }
}

TEST_F(Loader, SecondInstanceRaisesTheFirstAndStops) {
  QMainWindow main;
  main.showMinimized();
  ASSERT_TRUE(LoadAppSettings("TApplication", "Orvane"));
  EXPECT_FALSE(LoadAppSettings("TApplication", "Orvane"));  // finds the running one
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isMinimized(); }, 3000));

  // The restart gives up the title, so the new instance runs.
  SetApplicationTitle("3115");
  EXPECT_TRUE(LoadAppSettings("TApplication", "Orvane"));
}

TEST_F(Loader, DelayInAnyLetterCaseWaitsBeforeTheInstanceTest) {
  ASSERT_TRUE(LoadAppSettings("TApplication", "Orvane"));
  SetProgramArguments({"-x", "xDeLaYy"});
  bool runningWhenWaiting = false;
  AppWaitMs = [&](int ms) {
    waits << ms;
    QLocalSocket probe;
    probe.connectToServer(SingleInstance::ServerName(title));
    runningWhenWaiting = probe.waitForConnected(500);
  };
  SetApplicationTitle("3115");  // the old instance gives up its title
  EXPECT_TRUE(LoadAppSettings("TApplication", "Orvane"));
  EXPECT_EQ(waits, QList<int>{2000});
  EXPECT_FALSE(runningWhenWaiting);
}

TEST_F(Loader, UnreadableSettingsFileIsReportedAndEndsTheProgram) {
  QFile::remove(dir.file("orvane.ini"));
  QDir(dir.path()).mkdir("orvane.ini");
  testsupport::MessageBoxAnswerer answers;
  int halted = -1;
  AppHalt = [&](int code) { halted = code; };
  EXPECT_FALSE(LoadAppSettings("TApplication", "Orvane"));
  EXPECT_EQ(halted, 1);
  ASSERT_EQ(answers.asked().size(), 1);
  EXPECT_TRUE(answers.asked()[0].text.startsWith(QStringLiteral("Невозможно открыть файл настроек программы:\r")));
  EXPECT_EQ(answers.asked()[0].flags, mb::ICONERROR);
}

}  // namespace
