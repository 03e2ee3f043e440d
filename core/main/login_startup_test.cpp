// The start-up dialogue around login: the administrator's password, the owner chosen after
// login, and the path that ./dev run takes with the settings file it writes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "common/winutils.h"
#include "core/dm.h"
#include "core/log_thread.h"
#include "core/main/orvane_startup.h"
#include "core/main/startup_test_helpers.h"
#include "core/secret.h"
#include "core/ui/admin_password.h"
#include "core/ui/login_window.h"
#include "mail/mail_services_impl.h"

namespace {

using starttest::PaneText;
using starttest::ProgramSetting;
using starttest::WaitFor;

void TypePassword(testsupport::ModalAnswerer& modal, const QString& password, int* asked = nullptr) {
  modal.then([password, asked](QWidget* w) {
    auto* prompt = qobject_cast<TFormGetPassAdm*>(w);
    ASSERT_NE(prompt, nullptr) << w->metaObject()->className();
    if (asked) ++*asked;
    prompt->EdPass->setText(password);
    prompt->accept();
  });
}

TEST(LoginStartup, CancellingLoginEndsTheStartUpWithoutTheMainWindow) {
  ProgramSetting setting;
  bool loginShown = false;
  setting.modal->then([&loginShown](QWidget* w) {
    loginShown = qobject_cast<TfrmLogin*>(w) != nullptr;
    static_cast<QDialog*>(w)->reject();
  });
  bool shown = false;
  OnMainWindowShown = [&shown](TfrmMain*) { shown = true; };
  QStringList created;
  EXPECT_EQ(RunOrvane(&created), 0);
  OnMainWindowShown = nullptr;
  EXPECT_TRUE(loginShown);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(StopStartup);
  EXPECT_FALSE(created.contains(QStringLiteral("DMContractsAddInfo")));
  EXPECT_FALSE(created.contains(QStringLiteral("MailData")));
}

class AdminPasswordStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server";
    setting = std::make_unique<ProgramSetting>(QStringList{}, testsupport::DbMode::Server);
    // A stored password that the server refuses.
    setting->Ini(QStringLiteral("DataStamp"), QStringLiteral("Cat"), SecEncode(LocalComputerName() + QStringLiteral("stale")));
  }
  std::unique_ptr<ProgramSetting> setting;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(AdminPasswordStartup, ThreeWrongPasswordsStopTheStartUp) {
  int asked = 0;
  for (int i = 0; i < 3; ++i) TypePassword(*setting->modal, QStringLiteral("wrong%1").arg(i), &asked);
  TOrvaneStartup startup;
  EXPECT_EQ(startup.Start(), TOrvaneStartup::Stopped);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(setting->modal->unexpected(), 0) << "no login window";
  EXPECT_EQ(boxes.asked().size(), 3);
  for (const MessageBoxRequest& r : boxes.asked()) EXPECT_TRUE(r.text.startsWith(QStringLiteral("Ошибка ввода пароля")));
  QString stored;
  ASSERT_TRUE(SecDecode(setting->IniValue(QStringLiteral("DataStamp"), QStringLiteral("Cat")), stored));
  EXPECT_EQ(stored, LocalComputerName() + QStringLiteral("stale"));
}

TEST_F(AdminPasswordStartup, AServerThatDoesNotAnswerIsNamedAndCostsNoTry) {
  setting->Ini(QStringLiteral("DB Settings"), QStringLiteral("database"), QStringLiteral("localhost/1:") + setting->tdb.path());
  int asked = 0;
  for (int i = 0; i < 4; ++i) TypePassword(*setting->modal, setting->tdb.password(), &asked);
  setting->modal->then([&asked](QWidget* w) {
    ++asked;
    w->close();  // the prompt closed: the start-up ends
  });
  TOrvaneStartup startup;
  EXPECT_EQ(startup.Start(), TOrvaneStartup::Stopped);
  EXPECT_EQ(asked, 5) << "four answers to a server that is not there are no three wrong passwords";
  ASSERT_EQ(boxes.asked().size(), 5) << "the silent test and each try";
  for (const MessageBoxRequest& r : boxes.asked())
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("Сервер БД localhost/1 недоступен: "))) << r.text.toStdString();
}

TEST_F(AdminPasswordStartup, ARightSecondPasswordIsStoredBeforeLogin) {
  TypePassword(*setting->modal, QStringLiteral("wrong"));
  TypePassword(*setting->modal, setting->tdb.password());
  QString storedAtLogin;
  setting->modal->then([this, &storedAtLogin](QWidget* w) {
    EXPECT_NE(qobject_cast<TfrmLogin*>(w), nullptr) << w->metaObject()->className();
    SecDecode(setting->IniValue(QStringLiteral("DataStamp"), QStringLiteral("Cat")), storedAtLogin);
    static_cast<QDialog*>(w)->reject();
  });
  TOrvaneStartup startup;
  EXPECT_EQ(startup.Start(), TOrvaneStartup::Stopped);
  EXPECT_EQ(storedAtLogin, LocalComputerName() + setting->tdb.password());
  EXPECT_EQ(DbPassword, setting->tdb.password());
}

TEST(LoginStartup, AnOwnerOfZeroTakesTheDefaultOwnerWhenListedAndTheFirstOtherwise) {
  const struct {
    const char* defUnp;
    const char* owner;
  } cases[] = {{"190000002", "190000002"}, {"999999999", "190000001"}, {"", "190000001"}};
  for (const auto& c : cases) {
    ProgramSetting setting({QStringLiteral("-Pdemo")});
    setting.Exec(QStringLiteral("insert into MAINOPTIONS (UNN, BUDGET, TREASURYCODE, ORGANIZATION, NAME, CRYPTFILE, "
                                "CRYPTDOC, ENABLE) values ('190000002', 1, 1300, 1002, 'Второе учреждение', 0, 0, 1)"));
    // Every right but the one that limits the owners to the user's own.
    setting.Exec(QStringLiteral("update USERS set SHARES = 63487 where USERNAME = 'MAIN'"));
    setting.Ini(QStringLiteral("DOP"), QStringLiteral("DefUnp"), QLatin1String(c.defUnp));
    TOrvaneStartup startup;
    ASSERT_EQ(startup.Start(), TOrvaneStartup::Ready);
    EXPECT_EQ(DM->UnpList.size(), 2);
    EXPECT_EQ(DM->OwnerUnp, QLatin1String(c.owner)) << c.defUnp;
  }
}

// ./dev run: the demo database's copy, the settings file its demo_settings writes, the real
// mail library, and the routine in-process.
class DevRunPath : public ::testing::Test {
 protected:
  void SetUp() override { InstallMailServices(); }
  void TearDown() override { SetMailServices(nullptr); }
  // The settings file as ./dev run writes it for the database.
  static void DevSettings(const QString& ini, const QString& database) {
    QProcess bash;
    const QString script = QStringLiteral(
        "log() { :; }; source <(sed -n '/^demo_settings()/,/^}/p' \"$0\"); rm -f \"$1\"; demo_settings \"$1\" \"$2\"");
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, testsupport::SourceDir() + QStringLiteral("/dev"), ini, database});
    ASSERT_TRUE(bash.waitForFinished(10000));
    ASSERT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
  }
};

TEST_F(DevRunPath, TheLoginWindowOpensTheMainWindowAndExitEndsTheRoutine) {
  ProgramSetting setting;
  const QString ini = setting.dir.file(QStringLiteral("orvane.ini"));
  DevSettings(ini, setting.tdb.path());
  setting.Ini(QStringLiteral("Titles"), QStringLiteral("App"), setting.title);
  EXPECT_EQ(setting.IniValue(QStringLiteral("DB Settings"), QStringLiteral("user_name")), QStringLiteral("MAIN"));
  EXPECT_EQ(setting.IniValue(QStringLiteral("DB Settings"), QStringLiteral("sql_role")), QStringLiteral("ORVANE_USER"));
  EXPECT_TRUE(setting.IniValue(QStringLiteral("DB Settings"), QStringLiteral("password")).isEmpty());

  QString loginUser;
  setting.modal->then([&loginUser](QWidget* w) {
    auto* login = qobject_cast<TfrmLogin*>(w);
    ASSERT_NE(login, nullptr) << w->metaObject()->className();
    EXPECT_EQ(login->objectName(), QStringLiteral("frmLogin"));
    loginUser = login->edUser->text();
    login->edPass->setText(QStringLiteral("any"));
    login->acOK->trigger();
  });
  QString pane;
  OnMainWindowShown = [&pane](TfrmMain* w) {
    WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Организация: ")); });
    WaitFor([] { return MainLog && MainLog->Pending() == 0; }, 3000);
    pane = PaneText(*w);
    const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/main-window");
    QDir().mkpath(shots);
    w->grab().save(shots + QStringLiteral("/main-window.png"));
    w->acExit->trigger();
  };
  const int rc = RunOrvane();
  OnMainWindowShown = nullptr;
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(loginUser, QStringLiteral("MAIN"));
  EXPECT_TRUE(pane.contains(QStringLiteral("Работа начата."))) << pane.toStdString();
  EXPECT_TRUE(pane.contains(QStringLiteral("Организация: ГУ \"Демонстрационное учреждение\"")));
  EXPECT_EQ(setting.modal->unexpected(), 0);
}

TEST_F(DevRunPath, WithAPasswordOnTheCommandLineNoLoginWindowShows) {
  ProgramSetting setting({QStringLiteral("-Pdemo")});
  DevSettings(setting.dir.file(QStringLiteral("orvane.ini")), setting.tdb.path());
  setting.Ini(QStringLiteral("Titles"), QStringLiteral("App"), setting.title);
  bool shown = false;
  OnMainWindowShown = [&shown](TfrmMain* w) {
    shown = true;
    w->acExit->trigger();
  };
  EXPECT_EQ(RunOrvane(), 0);
  OnMainWindowShown = nullptr;
  EXPECT_TRUE(shown);
  EXPECT_EQ(setting.modal->unexpected(), 0);
  EXPECT_EQ(setting.modal->answered(), 0);
}

}  // namespace
