#include "core/ui/login_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>

#include "core/ui/admin_password.h"
#include "core/ui/new_user.h"
#include "core/ui/ui_test_helpers.h"
#include "core/ui/unp_list.h"
#include "db/error.h"

namespace {

using testsupport::DbMode;

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server";
    f = std::make_unique<uitest::ModuleFixture>(DbMode::Server);
    SetProgramArguments({});
  }
  void TearDown() override { f.reset(); }
  // A list of databases in the settings file, written raw.
  void WriteList(const QString& lines) {
    f->dir.write("orvane.ini", lines.toUtf8());  // ASCII and digits only
  }
  std::unique_ptr<uitest::ModuleFixture> f;
  testsupport::MessageBoxAnswerer boxes;
};

TEST(LoginNames, ADatabaseTextWithoutAColonGoesToThisComputersServer) {
  EXPECT_EQ(TfrmLogin::ComposeDatabaseName("Ostrel"), "LOCALHOST:Ostrel");
  EXPECT_EQ(TfrmLogin::ComposeDatabaseName("server/3051:Ostrel"), "server/3051:Ostrel");
  EXPECT_EQ(TfrmLogin::ComposeDatabaseName("/var/lib/orvane/ORVANE.FDB"), "/var/lib/orvane/ORVANE.FDB") << "embedded";
}

TEST_F(LoginTest, AStoredPasswordThatConnectsShowsNoWindow) {
  f->StoreLogin(f->tdb.password());
  TDM& dm = f->Module();
  testsupport::ModalAnswerer shown;
  uitest::Then<TfrmLogin>(shown, [](TfrmLogin& w) { w.reject(); });
  EXPECT_TRUE(ShowLoginWindow(&dm.IBDB));
  EXPECT_EQ(shown.answered(), 0);
  EXPECT_TRUE(dm.IBDB.connected());
  EXPECT_FALSE(ShowLoginWindow(nullptr));
}

TEST_F(LoginTest, AWrongStoredPasswordShowsTheWindowWithTheStoredLogin) {
  f->StoreLogin("wrong");
  TDM& dm = f->Module();
  QString user, pass;
  testsupport::ModalAnswerer shown;
  uitest::Then<TfrmLogin>(shown, [&](TfrmLogin& w) {
    user = w.edUser->text();
    pass = w.edPass->text();
    w.reject();
  });
  EXPECT_FALSE(ShowLoginWindow(&dm.IBDB));
  EXPECT_EQ(shown.answered(), 1);
  EXPECT_EQ(user, f->tdb.user());
  EXPECT_EQ(pass, "wrong");
  EXPECT_FALSE(dm.IBDB.connected());
}

TEST_F(LoginTest, SwitchesGiveTheLoginAndSlashQuestionMarkExplainsThem) {
  TDM& dm = f->Module();
  SetProgramArguments({"-D" + f->tdb.connectionString(), "-U" + f->tdb.user(), "-P" + f->tdb.password()});
  TfrmLogin w(&dm.IBDB);
  EXPECT_TRUE(w.TrySilentLogin());
  EXPECT_EQ(dm.IBDB.databaseName(), f->tdb.connectionString());

  SetProgramArguments({"/?"});
  dm.IBDbINI.RemoveParam("password");
  EXPECT_FALSE(w.TrySilentLogin()) << "no password: no attempt";
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, "Параметры командной строки:\r-DБД -UПользователь -PПароль  ");
}

// The password given with -P logs in and is gone from what other local users see of the
// process (its /proc/<pid>/cmdline) once the start-up read it. The test runs itself once more
// with the switch on its own command line.
TEST_F(LoginTest, ThePasswordSwitchLeavesTheProcessList) {
  auto cmdline = [] {
    QFile f(QStringLiteral("/proc/self/cmdline"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  if (qEnvironmentVariableIsEmpty("ORVANE_PASSWORD_SWITCH_CHILD")) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_PASSWORD_SWITCH_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LoginTest.ThePasswordSwitchLeavesTheProcessList"),
                 QStringLiteral("-P") + f->tdb.password()});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
    return;
  }
  // As the program's main routine takes its arguments.
  QStringList arguments;
  for (const QByteArray& a : cmdline().split('\0').mid(1))
    if (!a.isEmpty()) arguments << QString::fromUtf8(a);
  SetProgramArguments(arguments);
  ASSERT_TRUE(cmdline().contains("-P" + f->tdb.password().toUtf8()));
  TDM& dm = f->Module();
  dm.IBDbINI.RemoveParam("password");
  TfrmLogin w(&dm.IBDB);
  EXPECT_TRUE(w.TrySilentLogin());
  const QByteArray shown = cmdline();
  EXPECT_FALSE(shown.contains(f->tdb.password().toUtf8())) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QByteArray("-P\0", 3)));
  EXPECT_TRUE(shown.contains("--gtest_filter")) << "the other arguments stay";
}

TEST_F(LoginTest, AFailingConnectShowsTheServersTextAndKeepsTheWindow) {
  TDM& dm = f->Module();
  TfrmLogin w(&dm.IBDB);
  ASSERT_TRUE(w.SingleDatabaseLayout());
  w.EdComboBases->setItemText(0, f->tdb.connectionString());
  w.edUser->setText(f->tdb.user());
  w.edPass->setText("wrong");
  w.btOK->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.startsWith("Ошибка соединения с БД!\rYour user name and password are not defined"))
      << boxes.asked()[0].text.toStdString();
  EXPECT_EQ(w.result(), QDialog::Rejected);

  w.edPass->setText(f->tdb.password());
  w.btOK->click();
  EXPECT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_TRUE(dm.IBDB.connected());
  EXPECT_EQ(dm.IBDB.databaseName(), f->tdb.connectionString()) << "a text with a colon is used unchanged";
}

TEST_F(LoginTest, BlankListKeysGiveTheSingleDatabaseLayout) {
  WriteList("[ListBases]\n =190000001\n\n[DB Settings]\ndatabase=Ostrel\n");
  TfrmLogin w(&f->Module().IBDB);
  EXPECT_TRUE(w.SingleDatabaseLayout());
  EXPECT_TRUE(w.EdComboBases->isHidden());
  EXPECT_TRUE(w.Label2->isHidden());
  EXPECT_EQ(w.EdComboBases->currentText(), "Ostrel");
  EXPECT_EQ(w.btOK->y(), 185) << "moved up by 25 pixels";
  EXPECT_EQ(w.edUNP->placeholderText(), "<по умолчанию>");
  EXPECT_FALSE(f->dm->ShowMnuReconnect());
}

TEST_F(LoginTest, AnIndexBeyondTheListSelectsNothing) {
  WriteList("[ListBases]\nOstrel=190000001\nserver:Other=190000002\n\n[ListBasesIndex]\nIndex=5\n");
  TDM& dm = f->Module();
  dm.DefaultUnp = 7;
  TfrmLogin w(&dm.IBDB);
  EXPECT_FALSE(w.SingleDatabaseLayout());
  EXPECT_EQ(w.EdComboBases->count(), 2);
  EXPECT_EQ(w.EdComboBases->currentIndex(), -1);
  EXPECT_TRUE(w.edUNP->text().isEmpty());
  EXPECT_EQ(dm.DefaultUnp, 0);
  EXPECT_TRUE(dm.ShowMnuReconnect());

  w.EdComboBases->setCurrentIndex(1);
  EXPECT_EQ(w.edUNP->text(), "190000002") << "the chosen database's default owner";
}

TEST_F(LoginTest, TheListRemembersTheDatabaseAndAnUnknownOwnerIsForgotten) {
  const QString conn = f->tdb.connectionString();
  WriteList("[ListBases]\n" + conn + "=999999999\n\n[DOP]\nDefUnp=999999999\n");
  TDM& dm = f->Module();
  EXPECT_EQ(dm.DefaultUnp, 999999999);
  {
    TfrmLogin w(&dm.IBDB);
    EXPECT_EQ(w.edUNP->text(), "999999999");
    w.edUser->setText(f->tdb.user());
    w.edPass->setText(f->tdb.password());
    w.acOKExecute();
    EXPECT_EQ(w.result(), QDialog::Accepted);
  }
  EXPECT_EQ(dm.OwnerUnp, "0");
  EXPECT_EQ(AppIni->ReadString("DOP", "DefUnp", "x"), "");
  EXPECT_EQ(AppIni->ReadString("ListBasesIndex", "Index", ""), "0");
  EXPECT_EQ(AppIni->ReadString("DB Settings", "database", ""), conn);

  AppIni->WriteString("ListBases", conn, "190000001");
  dm.OwnerUnp = "0";
  TfrmLogin again(&dm.IBDB);
  again.edUser->setText(f->tdb.user());
  again.edPass->setText(f->tdb.password());
  again.acOKExecute();
  EXPECT_EQ(dm.OwnerUnp, "190000001");
  EXPECT_EQ(AppIni->ReadString("ListBases", conn, ""), "190000001");
}

TEST_F(LoginTest, TheOwnerIsPickedOnAConnectionOfAMoment) {
  TDM& dm = f->Module();
  TfrmLogin w(&dm.IBDB);
  w.EdComboBases->setItemText(0, f->tdb.connectionString());
  w.edUser->setText(f->tdb.user());
  w.edPass->setText(f->tdb.password());
  int listed = 0;
  testsupport::ModalAnswerer pick;
  uitest::Then<TfrmUnpList>(pick, [&](TfrmUnpList& list) {
    listed = list.dsMain.GetDataSet()->RecordCount();
    list.btnOK->click();
  });
  w.acUNPExecute();
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(w.edUNP->text(), "190000001");
  EXPECT_EQ(dm.OwnerUnp, "190000001");
  EXPECT_EQ(dm.OwnerName, "ГУ \"Демонстрационное учреждение\"");
  EXPECT_FALSE(dm.IBDB.connected());

  w.edPass->setText("wrong");
  w.acUNPExecute();
  EXPECT_EQ(w.edUNP->text(), "190000001") << "a failure is silent and keeps the text";
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(LoginTest, CancellingTheReconnectGivesTheOwnerBack) {
  TDM& dm = f->Module();
  f->Connect();
  dm.OwnerUnp = "190000001";
  QString during;
  testsupport::ModalAnswerer cancel;
  uitest::Then<TfrmLogin>(cancel, [&](TfrmLogin& w) {
    during = dm.OwnerUnp;
    w.btCancel->click();
  });
  EXPECT_FALSE(ReconnectLogin(&dm.IBDB));
  EXPECT_EQ(cancel.answered(), 1);
  EXPECT_EQ(during, "0");
  EXPECT_EQ(dm.OwnerUnp, "190000001");
  EXPECT_FALSE(ReconnectLogin(nullptr));
}

TEST_F(LoginTest, ShiftArrowsResizeWithinTheirLimits) {
  TfrmLogin w(&f->Module().IBDB);
  w.ShapeWindow();
  EXPECT_EQ(w.size(), QSize(357, 271)) << "the default size";
  w.FS->WriteInteger("FormW", 380);
  w.FS->WriteInteger("FormH", 290);
  w.ShapeWindow();
  auto press = [&](QWidget* target, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) {
      QKeyEvent e(QEvent::KeyPress, key, Qt::ShiftModifier);
      QApplication::sendEvent(target, &e);
    }
  };
  press(w.edUser, Qt::Key_Left, 10);  // the window sees the keys before its controls
  press(&w, Qt::Key_Up, 10);
  EXPECT_EQ(w.size(), QSize(355, 270));
  EXPECT_EQ(w.FS->ReadInteger("FormW", 0), 355) << "each change is stored";
  EXPECT_EQ(w.FS->ReadInteger("FormH", 0), 270);
  const QSize third = w.screen()->size() / 3;
  w.resize(third.width() - 2, third.height() - 2);
  press(&w, Qt::Key_Right, 3);
  press(&w, Qt::Key_Down, 3);
  EXPECT_EQ(w.size(), QSize(third.width() + 3, third.height() + 3)) << "no larger than a third of the screen";
}

TEST_F(LoginTest, TheAdministratorsAccessIsTestedWithTheServersPassword) {
  EXPECT_TRUE(TfrmNewUser::TestAdminAccess(true));
  EXPECT_TRUE(boxes.asked().isEmpty());
  DbPassword = "wrong";
  EXPECT_FALSE(TfrmNewUser::TestAdminAccess(false));
  EXPECT_TRUE(boxes.asked().isEmpty());
  EXPECT_FALSE(TfrmNewUser::TestAdminAccess(true));
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, "Ошибка ввода пароля  ");
}

TEST(AdminPassword, OkGivesTheTypedTextAndClosingGivesNothing) {
  testsupport::EnsureApplication();
  QString password = "old";
  {
    testsupport::ModalAnswerer answer;
    uitest::Then<TFormGetPassAdm>(answer, [](TFormGetPassAdm& w) {
      EXPECT_EQ(w.windowTitle(), "Ввод пароля");
      EXPECT_EQ(w.EdPass->text(), "************");
      EXPECT_EQ(w.EdPass->echoMode(), QLineEdit::Password);
      w.SpeedButton1->click();
      EXPECT_EQ(w.EdPass->echoMode(), QLineEdit::Normal);
      w.EdPass->setText("s3cret");
      w.Button1->click();
    });
    EXPECT_TRUE(AskAdminPassword(password));
    EXPECT_EQ(password, "s3cret");
  }
  testsupport::ModalAnswerer close;
  uitest::Then<TFormGetPassAdm>(close, [](TFormGetPassAdm& w) { w.close(); });
  EXPECT_FALSE(AskAdminPassword(password));
  EXPECT_TRUE(password.isEmpty());
}

}  // namespace

namespace {
TEST(AdminAccess, EmbeddedChecksNoPassword) {
  uitest::ModuleFixture f(DbMode::Embedded);
  DbPassword = "anything";
  EXPECT_TRUE(TfrmNewUser::TestAdminAccess(false));
}
}  // namespace
