#include "core/ui/users_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTreeWidgetItemIterator>

#include "core/security.h"
#include "core/ui/edoc_access.h"
#include "core/ui/new_user.h"
#include "core/ui/ui_test_helpers.h"
#include "db/error.h"

namespace {

using dmtest::Count;
using dmtest::Exec;
using testsupport::DbMode;

// Tests that make, change or list the built-in account hold this lock: the test server is
// shared by the whole run.
QString MainAccountLock() {
  const QByteArray root = qgetenv("ORVANE_TEST_TMP");
  return (root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root)) + "/main-account.lock";
}

struct Handed {
  QStringList actions;
  QList<db::UserRecord> users;
  db::UserActionHook previous;
  Handed() {
    previous = db::Service::setUserActionHook([this](const QString& a, const db::UserRecord& u) {
      actions << a;
      users << u;
    });
  }
  ~Handed() { db::Service::setUserActionHook(previous); }
};

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server";
    f = std::make_unique<uitest::ModuleFixture>(DbMode::Server);
    user = QStringLiteral("T14U%1").arg(getpid());
  }
  void TearDown() override {
    if (f) {
      try {
        TfrmNewUser::DeleteServerUser(user);
      } catch (const db::Error&) {
      }
    }
    f.reset();
  }
  bool CanLogIn(const QString& name, const QString& password) {
    db::Database d(f->tdb.connectionString());
    d.setUser(name);
    d.setPassword(password);
    try {
      d.open();
      return true;
    } catch (const db::Error&) {
      return false;
    }
  }
  std::optional<db::UserRecord> Listed(const QString& name) {
    db::Service s;
    s.setServer(testsupport::ServerName());
    s.setUser(f->tdb.user());
    s.setPassword(f->tdb.password());
    s.attach();
    for (const db::UserRecord& u : s.users())
      if (u.name == name) return u;
    return std::nullopt;
  }
  // Fills the dialog as a user does and presses OK.
  static void Type(TfrmNewUser& w, const QString& name, const QString& comment, const QString& password) {
    if (!w.edUser->isReadOnly()) w.edUser->setText(name);
    if (!w.edLastName->isReadOnly()) w.edLastName->setText(comment);
    w.edPassword->setText(password);
    w.edConfirmPassword->setText(password);
    w.btnOk->click();
  }
  std::unique_ptr<uitest::ModuleFixture> f;
  QString user;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(AccountsTest, ANewUserLogsInAndAChangedPasswordReplacesTheOld) {
  Handed handed;
  QString title;
  {
    testsupport::ModalAnswerer add;
    uitest::Then<TfrmNewUser>(add, [&](TfrmNewUser& w) {
      title = w.windowTitle();
      Type(w, user, "Кассир Иванова", "first-pw");
    });
    EXPECT_TRUE(TfrmNewUser::ShowUserDialog(QString()));
  }
  EXPECT_EQ(title, "Новый пользователь");
  EXPECT_TRUE(CanLogIn(user, "first-pw"));
  const auto listed = Listed(user);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->firstName, "ORVANE");
  EXPECT_EQ(listed->middleName, "RARIRIROVUVA");
  EXPECT_EQ(listed->lastName, "Кассир Иванова") << "a Cyrillic comment reads back unchanged";

  bool readOnly = false;
  QString comment;
  {
    testsupport::ModalAnswerer change;
    uitest::Then<TfrmNewUser>(change, [&](TfrmNewUser& w) {
      title = w.windowTitle();
      readOnly = w.edUser->isReadOnly() && w.edLastName->isReadOnly();
      comment = w.edLastName->text();
      EXPECT_TRUE(w.edPassword->text().isEmpty());
      Type(w, {}, {}, "second-pw");
    });
    EXPECT_TRUE(TfrmNewUser::ShowUserDialog(user));
  }
  EXPECT_EQ(title, "Изменить пароль");
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(comment, "Кассир Иванова");
  EXPECT_FALSE(CanLogIn(user, "first-pw"));
  EXPECT_TRUE(CanLogIn(user, "second-pw"));
  ASSERT_EQ(handed.actions, (QStringList{"add", "modify"}));
  EXPECT_EQ(handed.users[0].userId, 2);
  EXPECT_EQ(handed.users[1].userId, 2);
  EXPECT_EQ(Listed(user)->lastName, "Кассир Иванова") << "the change keeps the comment";
}

TEST_F(AccountsTest, OkNeedsAUserAndTwoEqualPasswordsAndARefusalKeepsTheDialog) {
  TfrmNewUser w;
  w.SetMode(QString());
  w.edUser->setText(user);
  w.edPassword->setText("a");
  w.edConfirmPassword->setText("b");
  EXPECT_FALSE(w.Ok->isEnabled());
  w.edConfirmPassword->setText("a");
  EXPECT_TRUE(w.Ok->isEnabled());
  w.edUser->setText("  ");
  EXPECT_FALSE(w.Ok->isEnabled());
  w.edUser->setText(f->tdb.user());  // taken
  w.btnOk->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_NE(w.result(), QDialog::Accepted) << "the server's refusal is shown and the dialog stays";
}

TEST_F(AccountsTest, TheBuiltInAccountIsMadeOnceAndNeverChanged) {
  testsupport::FileLock lock(MainAccountLock());
  try {
    TfrmNewUser::DeleteServerUser("MAIN");
  } catch (const db::Error&) {
  }
  f->dir.write("orvane_deploy.ini", "[Deployment]\nMainPassword=main-pw\n");
  Handed handed;
  TfrmNewUser::EnsureMainAccount();
  const auto main = Listed("MAIN");
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(main->firstName, "ORVANE");
  EXPECT_EQ(main->middleName, "RARIRIROVUVA");
  EXPECT_EQ(main->lastName, "Admin");
  ASSERT_EQ(handed.users.size(), 1);
  EXPECT_EQ(handed.users[0].userId, 1);
  EXPECT_TRUE(CanLogIn("MAIN", "main-pw")) << "the deployment file's password";

  // Changing MAIN's password through the dialog hands over user ID 2 as well.
  testsupport::ModalAnswerer change;
  uitest::Then<TfrmNewUser>(change, [&](TfrmNewUser& w) { Type(w, {}, {}, "changed-pw"); });
  EXPECT_TRUE(TfrmNewUser::ShowUserDialog("MAIN"));
  ASSERT_EQ(handed.users.size(), 2);
  EXPECT_EQ(handed.actions[1], "modify");
  EXPECT_EQ(handed.users[1].userId, 2);

  TfrmNewUser::EnsureMainAccount();
  EXPECT_EQ(handed.users.size(), 2) << "an existing MAIN is left alone";
  EXPECT_TRUE(CanLogIn("MAIN", "changed-pw"));
  EXPECT_EQ(Listed("MAIN")->lastName, "Admin");

  // Without the deployment file the build's one-character default is used.
  TfrmNewUser::DeleteServerUser("MAIN");
  QFile::remove(f->dir.file("orvane_deploy.ini"));
  TfrmNewUser::EnsureMainAccount();
  EXPECT_EQ(MainAccountPassword().size(), 1);
  EXPECT_TRUE(CanLogIn("MAIN", MainAccountPassword()));
}

class UsersWindowTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    if (!f) return;
    lock = std::make_unique<testsupport::FileLock>(MainAccountLock());
    TfrmNewUser::EnsureMainAccount();
    db::Service s;
    s.setServer(testsupport::ServerName());
    s.setUser(f->tdb.user());
    s.setPassword(f->tdb.password());
    s.attach();
    s.addUser({user, "pw", "ORVANE", "RARIRIROVUVA", "Комментарий", false, 2});
    f->Connect();
  }
  void TearDown() override {
    AccountsTest::TearDown();
    lock.reset();
  }
  bool Select(TfrmUsers& w, const QString& name) { return w.cdsUsers.Locate("UserName", name); }
  QTreeWidgetItem* RightNode(TfrmUsers& w, int right) {
    QTreeWidgetItem* root = w.ctvFuncRights->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
      if (root->child(i)->data(0, Qt::UserRole).toInt() == right) return root->child(i);
    return nullptr;
  }
  std::unique_ptr<testsupport::FileLock> lock;
};

TEST_F(UsersWindowTest, TheAdministratorIsNotListedAndMainIsReadOnly) {
  TfrmUsers w;
  w.LoadUsers();
  EXPECT_FALSE(w.cdsUsers.Locate("UserName", f->tdb.user())) << "SYSDBA is not listed";
  ASSERT_TRUE(Select(w, "MAIN"));
  EXPECT_TRUE(w.IsMainSelected());
  EXPECT_FALSE(w.ctvFuncRights->isEnabled());
  EXPECT_FALSE(w.acUserDel->isEnabled());
  EXPECT_TRUE(TfrmUsers::DrawnInBlue("MAIN"));
  EXPECT_FALSE(TfrmUsers::DrawnInBlue("MAINX"));
  EXPECT_EQ(w.edUNP->text(), "190000001") << "the demo's MAIN row";
  EXPECT_TRUE(w.ctvFuncRights->IsChecked(RightNode(w, urAdmin)));

  ASSERT_TRUE(Select(w, user));
  EXPECT_TRUE(w.ctvFuncRights->isEnabled());
  EXPECT_TRUE(w.acUserDel->isEnabled());
  EXPECT_TRUE(w.edUNP->text().isEmpty()) << "no USERS row: all clear";
  EXPECT_EQ(w.TickedRights(), 0);
  EXPECT_EQ(w.cdsUsers.FieldByName("Comment").AsString(), "Комментарий");
  EXPECT_EQ(w.ctvFuncRights->topLevelItem(0)->childCount(), 13) << "one node per right";
}

TEST_F(UsersWindowTest, OwnUnpOnlyNeedsAUnpAndSavedRightsReachTheTable) {
  TfrmUsers w;
  w.LoadUsers();
  ASSERT_TRUE(Select(w, user));
  w.ctvFuncRights->SetChecked(RightNode(w, urOwnUnpOnly), true);
  w.ctvFuncRights->SetChecked(RightNode(w, urDocEdit), true);
  w.acSave->setEnabled(true);
  w.acSave->trigger();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, "Заполните УНП по умолчанию!  ");
  EXPECT_EQ(Count(f->Other(), "select count(*) from USERS where USERNAME = '" + user + "'"), 0);

  w.edUNP->setText("190000001");
  w.acSave->trigger();
  EXPECT_FALSE(w.acSave->isEnabled());
  EXPECT_EQ(dmtest::Scalar(f->Other(), "select SHARES from USERS where USERNAME = '" + user + "'").toLongLong(),
            (1 << urOwnUnpOnly) | (1 << urDocEdit));
  EXPECT_EQ(dmtest::Scalar(f->Other(), "select OWNERID from USERS where USERNAME = '" + user + "'").toInt(), 190000001);
  EXPECT_TRUE(w.ctvFuncRights->IsChecked(RightNode(w, urOwnUnpOnly))) << "read back from the row";
}

TEST_F(UsersWindowTest, DeletingAUserKeepsItsRowsInTheDatabase) {
  Exec(f->Other(), "EXECUTE PROCEDURE SP_USER_RIGHTS('" + user + "', 2, NULL)");
  Exec(f->Other(), "INSERT INTO USERTOEDOC (USERNAME, EDOCCODE) VALUES ('" + user + "', 1)");
  TfrmUsers w;
  w.LoadUsers();
  ASSERT_TRUE(Select(w, user));
  boxes.setAnswer(mb::IDNO);
  w.acUserDel->trigger();
  EXPECT_TRUE(Listed(user).has_value());
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, "Вы действительно хотите удалить пользователя " + user + "?  ");
  EXPECT_EQ(boxes.asked()[0].caption, "Продтверждение");

  boxes.setAnswer(mb::IDYES);
  w.acUserDel->trigger();
  EXPECT_FALSE(Listed(user).has_value());
  EXPECT_FALSE(w.cdsUsers.Locate("UserName", user));
  EXPECT_EQ(Count(f->Other(), "select count(*) from USERS where USERNAME = '" + user + "'"), 1);
  EXPECT_EQ(Count(f->Other(), "select count(*) from USERTOEDOC where USERNAME = '" + user + "'"), 1);
}

}  // namespace
