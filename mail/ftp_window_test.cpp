#include "mail/ftp_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/secret.h"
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

TEST_F(FtpWindowTest, ConnectingFailsWithItsReason) {
  TFrmFtp w;
  EXPECT_FALSE(w.ConnectFtp(false));
  EXPECT_TRUE(log(w).contains("FTP-клиент не входит в эту сборку программы"));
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

}  // namespace
