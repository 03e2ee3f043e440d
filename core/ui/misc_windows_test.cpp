#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>

#include "common/process_fake.h"
#include "core/secret.h"
#include "core/ui/about_box.h"
#include "core/ui/currency.h"
#include "core/ui/opt_dop.h"
#include "core/ui/ui_test_helpers.h"
#include "mail/ftp_window.h"
#include "mail/mail_services_impl.h"

namespace {

using dmtest::Count;

// The additional options over a settings file of the test's own, with the real FTP window.
class OptDopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName("orvane");
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file("orvane.ini"));
    InstallMailServices();
    ftpMenu = new QAction("FTP", &main);
    ftpMenu->setObjectName("MnuFtp");
  }
  void TearDown() override {
    delete FrmFtp;
    SetMailServices(nullptr);
    AppIni.reset();
  }
  void Save(bool listBases, bool ftp) {
    TFormOptDop w(&main);
    w.LoadOptions();
    w.ChBListBases->setChecked(listBases);
    w.ChBFtp->setChecked(ftp);
    w.SaveOptions();
  }
  testsupport::TempDir dir;
  QMainWindow main;
  QAction* ftpMenu;
};

TEST_F(OptDopTest, TheDatabaseListIsSwitchedOffAndOnWithItsIndex) {
  AppIni->WriteString("DB Settings", "database", "server:Ostrel");
  Save(true, false);
  EXPECT_EQ(AppIni->ReadSectionValues("ListBases"), QStringList{"server:Ostrel=Ostrel"})
      << "a list of the current database";
  EXPECT_EQ(AppIni->ReadString("ListBasesIndex", "Index", ""), "0");
  AppIni->WriteString("ListBases", "other:Base", "190000001");
  AppIni->WriteString("ListBasesIndex", "Index", "1");

  Save(false, false);
  EXPECT_FALSE(AppIni->SectionExists("ListBases"));
  EXPECT_FALSE(AppIni->SectionExists("ListBasesIndex"));
  EXPECT_EQ(AppIni->ReadString("_ListBases", "other:Base", ""), "190000001");

  Save(true, false);
  EXPECT_EQ(AppIni->ReadSectionValues("ListBases"), (QStringList{"server:Ostrel=Ostrel", "other:Base=190000001"}));
  EXPECT_EQ(AppIni->ReadString("ListBasesIndex", "Index", ""), "1") << "the last index comes back";
  EXPECT_FALSE(AppIni->SectionExists("_ListBases"));

  // Back on without a kept index: the first database.
  Save(false, false);
  AppIni->EraseSection("_ListBasesIndex");
  Save(true, false);
  EXPECT_EQ(AppIni->ReadString("ListBasesIndex", "Index", ""), "0");
}

TEST_F(OptDopTest, TheFtpSwitchKeepsTheSettingsAndStopsTheTransport) {
  TFrmFtp* ftp = InitFtpClient(&main, false);
  Save(false, true);
  EXPECT_EQ(AppIni->ReadSectionValues("FTPClient"), (QStringList{"useftp=0", "SecGet=300", "SecPut=300"}));
  EXPECT_TRUE(ftpMenu->isVisible());
  AppIni->WriteString("FTPClient", "host", "ftp.example");
  AppIni->WriteString("FTPClient", "useftp", "1");
  ftp->LoadSettings("FTPClient");
  ASSERT_TRUE(ftp->GetUseFtp());

  Save(false, false);
  EXPECT_FALSE(AppIni->SectionExists("FTPClient"));
  EXPECT_EQ(AppIni->ReadString("_FTPClient", "host", ""), "ftp.example");
  EXPECT_EQ(AppIni->ReadString("_FTPClient", "useftp", ""), "0");
  EXPECT_FALSE(ftp->GetUseFtp()) << "the transport is off";
  EXPECT_FALSE(ftp->ChBUseFTP->isChecked());
  EXPECT_FALSE(ftp->EdHost->isEnabled()) << "the box's click handler ran";
  EXPECT_FALSE(ftpMenu->isVisible());

  Save(false, true);
  EXPECT_EQ(AppIni->ReadString("FTPClient", "host", ""), "ftp.example");
  EXPECT_FALSE(AppIni->SectionExists("_FTPClient"));
  EXPECT_EQ(ftp->Host, "ftp.example") << "reloaded from the section";
  EXPECT_TRUE(ftpMenu->isVisible());
}

TEST_F(OptDopTest, ABlankTitleIsOrvaneAndThePasswordReadsBackHereOnly) {
  TFormOptDop w(&main);
  w.LoadOptions();
  EXPECT_EQ(w.EdDataBaseName->text(), "LOCALHOST:Ostrel");
  EXPECT_EQ(w.EdUserName->text(), "MAIN");
  w.EdAppTitle->setText("   ");
  w.EdPassword->setText("секрет");
  w.EdDefUNP->setText("190000001");
  w.SaveOptions();
  EXPECT_EQ(AppIni->ReadString("Titles", "App", ""), "Orvane");
  const QString stored = AppIni->ReadString("DB Settings", "Hash21", "");
  EXPECT_FALSE(stored.contains("секрет"));
  EXPECT_EQ(TIBDatabaseINI::DecodePassword(stored), "секрет");
  EXPECT_EQ(AppIni->ReadString("DOP", "DefUnp", ""), "190000001");
  TFormOptDop again(&main);
  again.LoadOptions();
  EXPECT_EQ(again.EdPassword->text(), "секрет");
  // A value stored on another computer reads as no password.
  const QString elsewhere = RandomPhraseWith("OTHERHOST");
  AppIni->WriteString(
      "DB Settings", "Hash21",
      elsewhere + SecEncrypt(elsewhere, QStringLiteral("секрет") + QChar(2) + "OTHERHOST" + QChar(2) + RandomPhrase()));
  again.LoadOptions();
  EXPECT_TRUE(again.EdPassword->text().isEmpty());
}

TEST_F(OptDopTest, SaveAndRestartStartsTheProgramAgainWithDelay) {
  TDM dm;
  DM = &dm;
  RecordingProcessLayer processes;
  main.show();
  for (bool admin : {false, true}) {
    dm.SetAdminMode(admin);
    main.show();
    TFormOptDop w(&main);
    w.LoadOptions();
    w.SaveAndRestart();
    EXPECT_EQ(AppTitle, "3115");
    EXPECT_FALSE(main.isVisible()) << "the main window closes";
  }
  ASSERT_EQ(processes.calls.size(), 2);
  const QString program = QCoreApplication::applicationFilePath();
  EXPECT_EQ(processes.calls[0].program, program);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{"DELAY"});
  EXPECT_EQ(processes.calls[0].folder, QFileInfo(program).absolutePath());
  EXPECT_EQ(processes.calls[1].program, "pkexec") << "with administrator rights";
  EXPECT_EQ(processes.calls[1].arguments, (QStringList{program, "DELAY"}));
  DM = nullptr;
}

TEST(Currency, AChoiceIsRegisteredAtOnceAndStays) {
  uitest::ModuleFixture f(testsupport::DbMode::Embedded);
  f.Connect();
  f.dm->CurrencyCode = 933;
  testsupport::ModalAnswerer choose;
  uitest::Then<TfrmCurrency>(choose, [](TfrmCurrency& w) {
    EXPECT_EQ(w.cbCurr->currentText(), "933") << "the current currency is selected";
    EXPECT_EQ(w.cbCurr->count(), 2);
    const int i = w.cbCurr->findData(974);
    w.cbCurr->setCurrentIndex(i);
    Q_EMIT w.cbCurr->activated(i);
    w.reject();  // closed without OK
  });
  EXPECT_FALSE(SelectCurrency());
  EXPECT_EQ(f.dm->CurrencyCode, 974);
  EXPECT_EQ(Count(f.dm->IBDB,
                  "select count(*) from SESSIONCURRENCY where CONNECTIONID = CURRENT_CONNECTION and "
                  "CURRENCYCODE = 974"),
            1);
}

TEST(AboutBox, VersionFactsOfTheProgramFileOnly) {
  testsupport::EnsureApplication();
  TVersionInfo own;
  own.SetFileName(QCoreApplication::applicationFilePath());
  EXPECT_TRUE(own.Valid());
  EXPECT_EQ(own.ProductName(), "Orvane");
  EXPECT_FALSE(own.FileVersion().isEmpty());
  EXPECT_EQ(own.FileSize(), QFileInfo(QCoreApplication::applicationFilePath()).size());

  testsupport::TempDir dir;
  dir.write("other.bin", QByteArray(1234567, 'x'));
  TfrmAbout w;
  w.VerInfo->SetFileName(dir.file("other.bin"));
  EXPECT_FALSE(w.VerInfo->Valid());
  w.FillLabels();
  EXPECT_TRUE(w.lblProductName->text().isEmpty());
  EXPECT_TRUE(w.lblCopyright->text().isEmpty());
  EXPECT_TRUE(w.lblFileVersion->text().isEmpty());
  EXPECT_FALSE(w.lblFileDate->text().isEmpty()) << "date and size all the same";
  EXPECT_EQ(w.LbFileSize->text(), "1 234 567");
  EXPECT_EQ(w.Label3->text(), "байт");
  EXPECT_EQ(w.btnOk->text(), "O\u041A");
  EXPECT_EQ(TVersionInfo().FileSize(), -1);
}

TEST(AboutBox, TheHintFollowsTheAdministratorMode) {
  testsupport::EnsureApplication();
  TDM dm;
  DM = &dm;
  TfrmAbout w;
  dm.SetAdminMode(true);
  w.FillLabels();
  EXPECT_EQ(w.lblProductName->toolTip(), "Работа с правами администратора");
  dm.SetAdminMode(false);
  w.FillLabels();
  EXPECT_EQ(w.lblProductName->toolTip(), "Работа без прав администратора");
  DM = nullptr;
}

TEST(AboutBox, NeverOpaqueBeforeTheFadeAndTransparentWhenItCloses) {
  testsupport::EnsureApplication();
  QList<double> seen;
  double atShow = -1, beforeClose = -1;
  testsupport::ModalAnswerer watch;
  uitest::Then<TfrmAbout>(watch, [&](TfrmAbout& w) {
    atShow = w.windowOpacity();
    QTimer::singleShot(600, &w, [&] {
      seen << w.windowOpacity();
      QObject::connect(&w, &QDialog::finished, [&] { beforeClose = w.windowOpacity(); });
      w.btnOk->click();
    });
  });
  ASSERT_EQ(frmAbout, nullptr);
  EXPECT_EQ(TfrmAbout().windowOpacity(), 0.0) << "fully transparent when created";
  ShowAboutBox();
  EXPECT_LT(atShow, 1.0);
  ASSERT_EQ(seen.size(), 1);
  EXPECT_DOUBLE_EQ(seen[0], 1.0) << "faded in";
  EXPECT_DOUBLE_EQ(beforeClose, 0.0);
  EXPECT_EQ(frmAbout, nullptr);
}

TEST(AboutBox, TheLinkOpensTheMakersPageFromTheDeploymentFile) {
  testsupport::TempDir dir;
  SetProgramFolder(dir.path());
  SetProgramBaseName("orvane");
  EXPECT_EQ(TfrmAbout::MakerWebAddress(), "https://halmorn.example/orvane");
  dir.write("orvane_deploy.ini", "[Deployment]\nMakerSite=https://maker.example/\n");
  TfrmAbout w;
  EXPECT_EQ(w.lblLink->text(), "https://maker.example/");
  RecordingProcessLayer processes;
  w.OpenLink();
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, "open");
  EXPECT_EQ(processes.calls[0].program, "https://maker.example/");
}

}  // namespace
