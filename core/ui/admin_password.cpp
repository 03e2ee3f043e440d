#include "core/ui/admin_password.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

TFormGetPassAdm::TFormGetPassAdm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormGetPassAdm"));
  setWindowTitle(QStringLiteral("Ввод пароля"));
  Label1 = new QLabel(QStringLiteral("Укажите пароль администратора:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  EdPass = new QLineEdit(Placeholder(), this);
  EdPass->setObjectName(QStringLiteral("EdPass"));
  EdPass->setEchoMode(QLineEdit::Password);
  EdPass->setContextMenuPolicy(Qt::NoContextMenu);
  EdPass->installEventFilter(this);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("abc"));
  SpeedButton1->setCheckable(true);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  connect(SpeedButton1, &QToolButton::toggled, this,
          [this](bool shown) { EdPass->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
  Button1 = new QPushButton(QStringLiteral("Ок"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(EdPass, 1);
  row->addWidget(SpeedButton1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(row);
  layout->addWidget(Button1, 0, Qt::AlignRight);
  EdPass->setFocus();
}

bool TFormGetPassAdm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdPass) {
    if (event->type() == QEvent::FocusIn) {
      // Typing replaces the placeholder characters.
      QTimer::singleShot(0, EdPass, [this] { EdPass->selectAll(); });
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Insert) return true;
      const int code = key->key();
      if (key->modifiers() == Qt::ControlModifier && (code == 43 || code == 56 || code == 63 || code == 76))
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool AskAdminPassword(QString& password) {
  TFormGetPassAdm form;
  form.setWindowModality(Qt::ApplicationModal);
  if (form.exec() == QDialog::Accepted) {
    password = form.EdPass->text();
    return true;
  }
  password.clear();
  return false;
}
