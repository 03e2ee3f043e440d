#include "tools/testsupport/key_password_answerer.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace testsupport {

KeyPasswordAnswerer::KeyPasswordAnswerer(const QByteArray& password) {
  QObject::connect(&timer_, &QTimer::timeout, [this, password] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edPassword"));
    auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("btOK"));
    if (!edit || !ok) return;
    ++shown_;
    edit->setText(QString::fromLatin1(password));
    ok->click();
  });
  timer_.start(10);
}

}  // namespace testsupport
