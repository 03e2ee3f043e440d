// The key password dialog, driven offscreen, and the driver asking through it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "adapter/cs_driver.h"
#include "adapter/cs_engine.h"
#include "adapter/cs_passwdlg.h"
#include "tools/testsupport/cryptostub_process.h"

namespace {

// Runs the action on the dialog as soon as it is shown modally.
void WhenDialogShows(std::function<void(TPasswDlg*)> action) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* dlg = qobject_cast<TPasswDlg*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      action(dlg);
    }
  });
  timer->start(10);
}

TEST(TPasswDlg, ControlsAndTexts) {
  TPasswDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Личный ключ ЭЦП"));
  EXPECT_EQ(dlg.size(), QSize(259, 87));
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
  EXPECT_EQ(dlg.lbEnterPassword->text(), QStringLiteral("Введите пароль:"));
  EXPECT_EQ(dlg.lbEnterPassword->pos(), QPoint(8, 12));
  EXPECT_EQ(dlg.edPassword->geometry().topLeft(), QPoint(100, 9));
  EXPECT_EQ(dlg.edPassword->width(), 155);
  EXPECT_EQ(dlg.edPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dlg.chbSave->text(), QStringLiteral("запомнить пароль"));
  EXPECT_TRUE(dlg.chbSave->isChecked());
  EXPECT_EQ(dlg.btOK->text(), QStringLiteral("ОК"));
  EXPECT_EQ(dlg.btOK->geometry(), QRect(100, 58, 75, 25));
  EXPECT_TRUE(dlg.btOK->isDefault());
  EXPECT_EQ(dlg.btCancel->text(), QStringLiteral("Отмена"));
  EXPECT_EQ(dlg.btCancel->geometry(), QRect(181, 58, 75, 25));
  for (const char* name : {"lbEnterPassword", "edPassword", "chbSave", "btOK", "btCancel"})
    EXPECT_NE(dlg.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(TPasswDlg, OkGivesPasswordAndBox) {
  WhenDialogShows([](TPasswDlg* dlg) {
    dlg->edPassword->insert(QStringLiteral("ключ-1"));
    dlg->chbSave->setChecked(false);
    dlg->btOK->click();
  });
  QString password;
  bool remember = true;
  ASSERT_TRUE(AskKeyPassword(password, remember));
  EXPECT_EQ(password, QStringLiteral("ключ-1"));
  EXPECT_FALSE(remember);
}

TEST(TPasswDlg, EscapeCancelsAndLeavesBothUntouched) {
  WhenDialogShows([](TPasswDlg* dlg) {
    QTest::keyClicks(dlg->edPassword, QStringLiteral("typed"));
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
  QString password = QStringLiteral("before");
  bool remember = true;
  EXPECT_FALSE(AskKeyPassword(password, remember));
  EXPECT_EQ(password, QStringLiteral("before"));
  EXPECT_TRUE(remember);
}

TEST(TPasswDlg, DriverAsksThroughTheDialog) {
  testsupport::CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  TCSDriver& driver = TCSDriver::Instance();
  driver.ResetHooks();
  driver.Password().Clear();
  driver.SetTimeout(20);
  TCSParams params;
  params.Port = stub.port();
  params.Operation = 1;
  QByteArray out;

  WhenDialogShows([](TPasswDlg* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
  EXPECT_EQ(ExecuteCSOperation(params, "data", out, 0), -7);
  EXPECT_TRUE(stub.requests().isEmpty());

  WhenDialogShows([](TPasswDlg* dlg) {
    dlg->edPassword->setText(QString::fromLatin1(testsupport::kStubAlicePassword));
    dlg->btOK->click();
  });
  EXPECT_EQ(ExecuteCSOperation(params, "data", out, 0), 0);
  EXPECT_TRUE(driver.Password().HasRemembered());
  driver.Password().Clear();
}

}  // namespace
