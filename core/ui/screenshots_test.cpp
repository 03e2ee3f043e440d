// Pictures of the windows as a user sees them, saved for a person to look at after the run
// (build/test-output/administration).
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QToolButton>
#include <QTableView>

#include "core/ui/login_window.h"
#include "core/ui/new_user.h"
#include "core/ui/options_window.h"
#include "core/ui/ui_test_helpers.h"
#include "core/ui/users_window.h"
#include "mail/mail_data.h"
#include "mail/mail_services_impl.h"

namespace {

QString Shots() {
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/administration");
  QDir().mkpath(shots);
  return shots;
}

void Save(QWidget& w, const QString& name) {
  w.show();
  QCoreApplication::processEvents();
  const QImage shot = w.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(Shots() + u'/' + name + QStringLiteral(".png")));
}

TEST(Screenshots, LoginWindow) {
  uitest::ModuleFixture f(testsupport::DbMode::Embedded);
  AppTitle = "Orvane";
  AppIni->WriteString("ListBases", "LOCALHOST:Ostrel", "190000001");
  AppIni->WriteString("ListBases", "server:Filial", "190000002");
  AppIni->WriteString("DB Settings", "user_name", "MAIN");
  TfrmLogin w(&f.Module().IBDB);
  w.edUser->setText("MAIN");
  w.edPass->setText("secret");
  Save(w, "login");
  EXPECT_EQ(w.spbUNP->text(), QStringLiteral("...")) << "the button shows its dots";
  w.ShapeWindow();
  EXPECT_EQ(w.EdComboBases->count(), 2);
}

TEST(Screenshots, UsersWindow) {
  ORVANE_REQUIRE_SERVER();
  uitest::ModuleFixture f(testsupport::DbMode::Server);
  f.Connect();
  const QString clerk = QStringLiteral("T14SHOT%1").arg(QCoreApplication::applicationPid());
  {
    db::Service s;
    s.setServer(testsupport::ServerName());
    s.setUser(f.tdb.user());
    s.setPassword(f.tdb.password());
    s.attach();
    s.addUser({clerk, "pw", "ORVANE", "RARIRIROVUVA", "Кассир", false, 2});
  }
  dmtest::Exec(f.Other(), "EXECUTE PROCEDURE SP_USER_RIGHTS('" + clerk + "', 3078, 190000001)");
  struct Remove {
    QString name;
    ~Remove() {
      try {
        TfrmNewUser::DeleteServerUser(name);
      } catch (...) {
      }
    }
  } remove{clerk};
  TfrmUsers w;
  w.LoadUsers();
  ASSERT_TRUE(w.cdsUsers.Locate("UserName", clerk));
  Save(w, "users");
  EXPECT_EQ(w.spbUNP->text(), QStringLiteral("...")) << "the button shows its dots";
  EXPECT_EQ(w.edUNP->text(), "190000001");
}

TEST(Screenshots, SettingsWindow) {
  uitest::ModuleFixture f(testsupport::DbMode::Embedded);
  f.Connect();
  f.dm->SelectBudget(1);
  f.dm->OwnerUnp = "190000001";
  InstallMailServices();
  TMailData mail;
  {
    TfrmOptions w;
    w.ShowData();
    Save(w, "settings-common");
    // The grid's titles take their two lines, each word whole.
    const QHeaderView* titles = w.dbgOptions->view()->horizontalHeader();
    const QFontMetrics m(titles->font());
    EXPECT_GE(titles->height(), 2 * m.lineSpacing()) << "two title lines";
    for (int i = 0; i < w.dbgOptions->Columns.Count(); ++i)
      for (const QString& word : w.dbgOptions->Columns[i]->Title.Caption.split(u' '))
        EXPECT_LT(m.horizontalAdvance(word), titles->sectionSize(i)) << word.toStdString();
    w.pcOptions->setCurrentWidget(w.tsMail);
    f.dm->ibqMailPath.Locate("DOMENCODE", 24000);
    Save(w, "settings-folders");
  }
  SetMailServices(nullptr);
}

}  // namespace
