#include "adapter/cs_passwdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>

TPasswDlg::TPasswDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PasswDlg"));
  setWindowTitle(QStringLiteral("Личный ключ ЭЦП"));
  setFixedSize(259, 87);

  lbEnterPassword = new QLabel(QStringLiteral("Введите пароль:"), this);
  lbEnterPassword->setObjectName(QStringLiteral("lbEnterPassword"));
  lbEnterPassword->move(8, 12);
  lbEnterPassword->adjustSize();

  edPassword = new QLineEdit(this);
  edPassword->setObjectName(QStringLiteral("edPassword"));
  edPassword->setGeometry(100, 9, 155, 21);
  edPassword->setEchoMode(QLineEdit::Password);
  edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  lbEnterPassword->setBuddy(edPassword);

  chbSave = new QCheckBox(QStringLiteral("запомнить пароль"), this);
  chbSave->setObjectName(QStringLiteral("chbSave"));
  chbSave->setGeometry(100, 36, 155, 17);
  chbSave->setChecked(true);

  btOK = new QPushButton(QStringLiteral("ОК"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(100, 58, 75, 25);
  btOK->setDefault(true);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);

  // Esc closes with Cancel through QDialog::reject.
  btCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(181, 58, 75, 25);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

  edPassword->setFocus();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    move(desk.center() - QPoint(width() / 2, height() / 2));
  }
}

bool AskKeyPassword(QString& Password, bool& Remember) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return false;
  TPasswDlg dlg;
  if (dlg.exec() != QDialog::Accepted) return false;
  Password = dlg.edPassword->text();
  Remember = dlg.chbSave->isChecked();
  return true;
}
