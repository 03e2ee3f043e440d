#include "mail/ftp_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMainWindow>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/secret.h"
#include "common/codec.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/ftp_state.h"
#include "core/main_timer.h"
#include "mail/ftp_worker.h"
#include "mail/mail_services_impl.h"
#include "tools/testsupport/ftp_server.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

template <typename F>
bool waitFor(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class FtpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file("orvane.ini"));
  }
  void TearDown() override { AppIni.reset(); }
  QString log(TFrmFtp& w) {
    waitFor([&] { return w.FtpLog()->Pending() == 0; });
    return w.LogPane->toPlainText();
  }
  testsupport::TempDir dir;
};

TEST_F(FtpWindowTest, SettingsComeFromTheSectionWithTheirDefaults) {
  TFrmFtp w;
  EXPECT_EQ(w.windowTitle(), "Настройки ftp");
  EXPECT_FALSE(w.HasFtpSection);
  EXPECT_EQ(w.Host, "localhost");
  EXPECT_EQ(w.Port, 21);
  EXPECT_EQ(w.TrBrGet->value(), 300);
  EXPECT_EQ(w.LbFtpGet->text(), "05:00");
  EXPECT_FALSE(w.GetUseFtp());

  AppIni->WriteString("FTPClient", "host", "ftp.example");
  AppIni->WriteString("FTPClient", "port", "2121");
  AppIni->WriteString("FTPClient", "username", "orvane");
  AppIni->WriteString("FTPClient", "dog", SecEncode("секрет"));
  AppIni->WriteString("FTPClient", "FolderInFTP", "/in");
  AppIni->WriteString("FTPClient", "useftp", "1");
  AppIni->WriteString("FTPClient", "SecGet", "60");
  AppIni->WriteString("FTPClient", "SecPut", "9999");
  w.LoadSettings("FTPClient");
  EXPECT_TRUE(w.HasFtpSection);
  EXPECT_EQ(w.EdHost->text(), "ftp.example");
  EXPECT_EQ(w.EdPort->text(), "2121");
  EXPECT_EQ(w.Password, "секрет");
  EXPECT_EQ(w.EdPathIn->text(), "/in");
  EXPECT_TRUE(w.GetUseFtp());
  EXPECT_EQ(w.TrBrGet->value(), 60);
  EXPECT_EQ(w.TrBrPut->value(), 3559) << "held at the track bar's end";
  EXPECT_EQ(w.LbFtpGet->text(), "01:00");

  // Switched off: the section renamed away, the defaults take over.
  AppIni->RenameSection("FTPClient", "_FTPClient");
  w.LoadSettings("FTPClient");
  EXPECT_FALSE(w.GetUseFtp());
  const QString text = log(w);
  EXPECT_TRUE(text.contains("Ftp start"));
  EXPECT_TRUE(text.contains("Ftp stop"));
  EXPECT_TRUE(waitFor([&] { return QFile(w.LogFileName()).size() > 0; }));
  EXPECT_TRUE(w.LogFileName().startsWith(dir.path() + "/Logs_ftp/"));
  EXPECT_TRUE(w.LogFileName().endsWith("_ftp.log"));
}

TEST_F(FtpWindowTest, TheBoxSwitchesTheEditsAndTheTest) {
  TFrmFtp w;
  w.SetUseFtpBox(true);
  EXPECT_TRUE(w.EdHost->isEnabled());
  EXPECT_TRUE(w.BtnTestConnect->isEnabled());
  w.SetUseFtpBox(false);
  for (QWidget* e : {(QWidget*)w.EdHost, (QWidget*)w.EdPort, (QWidget*)w.EdUserName, (QWidget*)w.EdPassword,
                     (QWidget*)w.EdPathIn, (QWidget*)w.EdPathOut, (QWidget*)w.BtnTestConnect})
    EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
  EXPECT_TRUE(w.BtnSaveOpt->isEnabled());
}

TEST_F(FtpWindowTest, SavedSettingsReadBack) {
  {
    TFrmFtp w;
    w.EdHost->setText("ftp.example");
    w.EdPassword->setText("pw");
    w.SetUseFtpBox(true);
    w.TrBrGet->setValue(60);
    w.TrBrPut->setValue(120);
    w.SaveOptions();
    EXPECT_TRUE(w.GetUseFtp());
  }
  EXPECT_EQ(AppIni->ReadString("FTPClient", "SecGet", ""), "60");
  EXPECT_EQ(AppIni->ReadString("FTPClient", "SecPut", ""), "120");
  EXPECT_NE(AppIni->ReadString("FTPClient", "dog", ""), "pw") << "never in the clear";
  TFrmFtp again;
  EXPECT_EQ(again.Host, "ftp.example");
  EXPECT_EQ(again.Password, "pw");
  EXPECT_TRUE(again.GetUseFtp());
}

// The window against a real server, with the main log written to a file of its own.
class FtpWindowServerTest : public FtpWindowTest {
 protected:
  void SetUp() override {
    FtpWindowTest::SetUp();
    ASSERT_TRUE(server.ok());
    ResetFtpState();
    AppClosing = false;
    for (const char* d : {"in", "out"}) {
      QDir().mkpath(server.path(d));
      QDir().mkpath(dir.file(QString("mail/") + d));
    }
    mainLogFile.SetLogName(dir.file("main.log"));
    MainLog = TSRxRTFLogThread::StartRTFLog(&mainPane, &mainLogFile);
  }
  void TearDown() override {
    if (MainLog) MainLog->Stop();
    MainLog = nullptr;
    ResetFtpState();
    FtpWindowTest::TearDown();
  }
  void configure(TFrmFtp& w, const QString& password) {
    w.EdHost->setText("127.0.0.1");
    w.EdPort->setText(QString::number(server.port()));
    w.EdUserName->setText(server.user());
    w.EdPassword->setText(password);
    w.EdPathIn->setText("in");
    w.EdPathOut->setText("out");
    w.SetUseFtpBox(true);
    w.SaveOptions();
    w.LocalInFolder = dir.file("mail/in");
    w.LocalOutFolder = dir.file("mail/out");
  }
  QString mainLog() {
    waitFor([&] { return MainLog->Pending() == 0; });
    return mainPane.toPlainText();
  }
  testsupport::FtpServer server;
  QTextEdit mainPane;
  TSlogFile mainLogFile;
};

TEST_F(FtpWindowServerTest, AWrongPasswordFailsAndNoPasswordReachesALogOrAFile) {
  TFrmFtp w;
  configure(w, "wrong-Пароль-42");
  dir.write("mail/out/a.600", "a");
  EXPECT_FALSE(w.PutFiles(w.LocalOutFolder));
  EXPECT_TRUE(QFile::exists(dir.file("mail/out/a.600")));
  EXPECT_FALSE(FtpBusy);
  EXPECT_TRUE(mainLog().contains("Ftp: Сервер FTP не принял имя пользователя или пароль")) << mainLog().toStdString();
  EXPECT_TRUE(log(w).contains("Сервер FTP не принял имя пользователя или пароль"));

  configure(w, server.password());
  EXPECT_TRUE(w.ConnectFtp(true));
  EXPECT_TRUE(w.PutFiles(w.LocalOutFolder));
  EXPECT_EQ(w.SentCount, 1);
  EXPECT_TRUE(QFile::exists(server.path("out/a.600")));
  EXPECT_TRUE(log(w).contains("FTP Connected"));

  const QString panes = log(w) + mainLog();
  QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList read;
  while (files.hasNext()) {
    const QString file = files.next();
    if (file.endsWith("/orvane.ini")) continue;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const QString& secret : {QString("wrong-Пароль-42"), server.password()}) {
      EXPECT_FALSE(bytes.contains(secret.toUtf8()) || bytes.contains(win1251::fromUnicode(secret))) << file.toStdString();
      EXPECT_FALSE(panes.contains(secret));
    }
    read << QFileInfo(file).fileName();
  }
  EXPECT_TRUE(read.contains("main.log"));
  EXPECT_TRUE(read.contains(QFileInfo(w.LogFileName()).fileName()));
}

TEST_F(FtpWindowServerTest, ASecondTransferIsRefusedWhileOneRuns) {
  TFrmFtp w;
  configure(w, server.password());
  FtpBusy = true;
  w.UpdateActions();
  EXPECT_EQ(w.StartGetThread(), nullptr);
  EXPECT_EQ(w.StartPutThread(), nullptr);
  EXPECT_FALSE(w.BtnGet->isEnabled());
  EXPECT_FALSE(w.GetFiles(w.LocalInFolder));
  FtpBusy = false;
  auto download = w.StartGetThread();
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(w.StartPutThread(), nullptr) << "a download is running";
  EXPECT_FALSE(mainLog().contains("Отправка файлов ... "));
  ASSERT_TRUE(waitFor([&] { return !FtpGetRunning; }));
  w.UpdateActions();
  EXPECT_TRUE(w.BtnGet->isEnabled());
  EXPECT_TRUE(mainLog().contains("Ftp: Нет файлов для приема."));
}

// A host for the main timer that only counts its log lines.
class QuietHost : public TMainTimerHost {
 public:
  void AddLogLine(int, const QString& text) override { lines << text; }
  bool OtherWindowActive() override { return true; }
  void SetCountdown(const QString&) override {}
  void RefreshStatusBar() override {}
  void ReportError(const QString& text) override { lines << text; }
  bool UseRMess() override { return false; }
  void DeleteOldMessages() override {}
  void PollNewMessages(QStringList&) override {}
  void PlayMessageSound() override {}
  void ShowReceivedMessage(const QString&) override {}
  bool AutoUpdateDB() override { return false; }
  bool HasPackages(const QString&) override { return false; }
  void ApplyPackages(const QString&) override {}
  QStringList lines;
};

TEST_F(FtpWindowServerTest, TheMainTimerDownloadsAndUploadsOneAtATimeAndClosingWaitsForThem) {
  ManualClock clock;
  TDmEvents events(clock);
  OrvaneMailServices mail;
  QuietHost host;
  TMainTimer timer(clock, events, mail, host);
  TCloseWait closing(clock, mail, timer);
  InitFtpClient(nullptr, false);
  configure(*FrmFtp, server.password());
  QFile f(server.path("in/a.600"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("a");
  f.close();
  dir.write("mail/out/b.600", "b");
  dir.write("mail/out/c.600", "c");
  events.NextFtpGet = clock.now().addSecs(-1);
  events.MailOutChanges = 1;

  timer.Tick();
  EXPECT_TRUE(FtpGetRunning);
  EXPECT_FALSE(FtpPutRunning) << "never two at once";
  EXPECT_EQ(events.MailOutChanges, 1);
  ASSERT_TRUE(waitFor([&] { return !FtpGetRunning; }));
  EXPECT_FALSE(FtpBusy);
  EXPECT_TRUE(mainLog().contains("Получение файлов завершено (1)."));
  EXPECT_TRUE(QFile::exists(dir.file("mail/in/a.600")));

  clock.advanceMs(1000);
  timer.Tick();
  EXPECT_TRUE(FtpPutRunning);
  EXPECT_EQ(events.MailOutChanges, 0);
  ASSERT_TRUE(waitFor([&] { return !FtpPutRunning; }));
  EXPECT_TRUE(mainLog().contains("Отправка файлов завершена (2)."));
  EXPECT_TRUE(QFile::exists(server.path("out/c.600")));

  // The kept download worker runs again when the next download is due; closing waits for it.
  f.open(QIODevice::WriteOnly);
  f.write("again");
  f.close();
  clock.advanceMs(events.FtpGetInterval + 1000);
  timer.Tick();
  EXPECT_TRUE(FtpGetRunning);
  EXPECT_FALSE(closing.Tick());
  EXPECT_TRUE(AppClosing);
  ASSERT_TRUE(waitFor([&] { return !FtpTransferRunning(); }));
  EXPECT_TRUE(closing.Tick());
  EXPECT_FALSE(FtpGetThread) << "the kept workers are freed";
  AppClosing = false;
  delete FrmFtp;
}

TEST_F(FtpWindowTest, AScreenshotOfTheWindow) {
  TFrmFtp w;
  w.SetUseFtp(true);
  w.Host = "ftp.treasury.example";
  w.UserName = "org190000001";
  w.FolderInFTP = "in\\190000001";
  w.FolderOutFTP = "out";
  w.LbFolderInClient->setText("/srv/orvane/MailIn");
  w.LbFolderOutClient->setText("/srv/orvane/MailOut");
  w.resize(620, 560);
  w.show();
  const QString shot = testsupport::TestOutputFolder("ftp-window") + "/settings.png";
  EXPECT_TRUE(w.grab().save(shot));
  EXPECT_TRUE(w.EdHost->isEnabled()) << "shown with the transport on";
  EXPECT_EQ(w.TrBrGet->minimum(), 15);
  EXPECT_EQ(w.TrBrGet->maximum(), 3559);
  EXPECT_EQ(w.TrBrGet->tickInterval(), 30);
}

TEST_F(FtpWindowTest, TheClientIsMadeOnceAndTheMenuFollowsTheSection) {
  QMainWindow main;
  auto* item = new QAction("FTP", &main);
  item->setObjectName("MnuFtp");
  TFrmFtp* first = InitFtpClient(&main, false);
  EXPECT_FALSE(item->isVisible());
  AppIni->WriteString("FTPClient", "host", "h");
  EXPECT_EQ(InitFtpClient(&main, false), first);
  EXPECT_TRUE(item->isVisible());
  EXPECT_EQ(FrmFtp, first);
  delete FrmFtp;
  EXPECT_EQ(FrmFtp, nullptr);
}

// The treasury domain's folders come from the mail paths of the database, the default names resolved against the
// program folder; without a treasury row the client has no local folders.
TEST_F(FtpWindowTest, LocalFoldersAreTheTreasuryDomainsMailPaths) {
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  IniSetId = 1;
  TDM dm;
  DM = &dm;
  dm.IBDB.setDatabaseName(tdb.connectionString());
  dm.IBDB.setUser(tdb.user());
  dm.IBDB.setPassword(tdb.password());
  dm.IBDB.open();

  TFrmFtp w(nullptr);
  w.LoadLocalFolders();
  EXPECT_EQ(w.LocalInFolder, "Mail/Treasury/In");
  EXPECT_EQ(w.LocalOutFolder, "Mail/Treasury/Out");
  EXPECT_EQ(w.LbFolderInClient->text(), w.LocalInFolder);
  EXPECT_EQ(w.LbFolderOutClient->text(), w.LocalOutFolder);

  dm.ibqMailPath.Open();
  ASSERT_TRUE(dm.ibqMailPath.Locate(QStringLiteral("DOMENCODE"), 24000));
  dm.ibqMailPath.Edit();
  dm.ibqMailPath.FieldByName(QStringLiteral("MAILIN")).SetAsString(QStringLiteral(".\\MailIn"));
  dm.ibqMailPath.FieldByName(QStringLiteral("MAILOUT")).SetAsString(QStringLiteral(".\\MailOut"));
  dm.ibqMailPath.Post();
  dm.ibqMailPath.ApplyUpdates(dm.IBTransactWrite);
  dm.ReloadMailPaths();
  w.LoadLocalFolders();
  EXPECT_EQ(w.LocalInFolder, dir.path() + "/MailIn");
  EXPECT_EQ(w.LocalOutFolder, dir.path() + "/MailOut");

  dm.ibqMailPath.Open();
  ASSERT_TRUE(dm.ibqMailPath.Locate(QStringLiteral("DOMENCODE"), 24000));
  dm.ibqMailPath.Delete();
  dm.ibqMailPath.ApplyUpdates(dm.IBTransactWrite);
  dm.ReloadMailPaths();
  w.LoadLocalFolders();
  EXPECT_TRUE(w.LbFolderInClient->text().isEmpty());
  EXPECT_TRUE(w.LbFolderOutClient->text().isEmpty());
  DM = nullptr;
}

}  // namespace
