#include "core/ui/new_user.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/app_settings.h"
#include "data/memtable.h"
#include "db/error.h"

namespace {

// The server of the database string read at start: the text before its first ":".
QString ServerOfConnectString() {
  const qsizetype colon = DbConnectString.indexOf(u':');
  return colon < 0 ? QString() : DbConnectString.left(colon).trimmed();
}

void MakeReadOnly(QLineEdit* edit, bool readOnly) {
  edit->setReadOnly(readOnly);
  QPalette p = edit->palette();
  p.setColor(QPalette::Base,
             readOnly ? edit->palette().color(QPalette::Button) : QApplication::palette().color(QPalette::Base));
  edit->setPalette(p);
}

}  // namespace

TfrmNewUser::TfrmNewUser(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("frmNewUser"));
  setSizeGripEnabled(true);
  auto* form = new QFormLayout;
  auto edit = [&](const char* name, const QString& label) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    form->addRow(label, e);
    return e;
  };
  edUser = edit("edUser", QStringLiteral("Пользователь:"));
  edLastName = edit("edLastName", QStringLiteral("Комментарий:"));
  edPassword = edit("edPassword", QStringLiteral("Пароль:"));
  edConfirmPassword = edit("edConfirmPassword", QStringLiteral("Повторить пароль:"));
  edPassword->setEchoMode(QLineEdit::Password);
  edConfirmPassword->setEchoMode(QLineEdit::Password);
  connect(edUser, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text != text.toUpper()) {
      const int pos = edUser->cursorPosition();
      edUser->setText(text.toUpper());
      edUser->setCursorPosition(pos);
    }
  });
  Ok = new QAction(QStringLiteral("OK"), this);
  Ok->setObjectName(QStringLiteral("Ok"));
  btnOk = new QPushButton(Ok->text(), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOk, &QPushButton::clicked, Ok, &QAction::trigger);
  connect(Ok, &QAction::triggered, this, [this] { OkExecute(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QLineEdit* e : {edUser, edPassword, edConfirmPassword})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  FormStor = new FormStorage(this);
  FormStor->SetIniFileName(FormsIniPath);
  FormStor->SetActive(true);

  service_.setServer(ServerOfConnectString());
  service_.setUser(DbUserName);
  service_.setPassword(DbPassword);
  UpdateOk();
}

TfrmNewUser::~TfrmNewUser() = default;

template <class F>
auto TfrmNewUser::withService(F work) -> decltype(work(std::declval<db::Service&>())) {
  struct Detach {
    db::Service& s;
    ~Detach() { s.detach(); }
  } detach{service_};
  service_.attach();
  return work(service_);
}

QList<db::UserRecord> TfrmNewUser::users() {
  return withService([](db::Service& s) { return s.users(); });
}

void TfrmNewUser::SetMode(const QString& userName) {
  modify_ = !userName.isEmpty();
  edPassword->clear();
  edConfirmPassword->clear();
  if (modify_) {
    setWindowTitle(QStringLiteral("Изменить пароль"));
    db::UserRecord account{userName, {}, {}, {}, {}, false, 0};
    for (const db::UserRecord& u : users())
      if (u.name == userName) account = u;
    edUser->setText(account.name);
    edLastName->setText(account.lastName);
  } else {
    setWindowTitle(QStringLiteral("Новый пользователь"));
    edUser->clear();
    edLastName->clear();
  }
  MakeReadOnly(edUser, modify_);
  MakeReadOnly(edLastName, modify_);
  UpdateOk();
}

void TfrmNewUser::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  (edUser->text().isEmpty() ? edUser : edPassword)->setFocus();
}

bool TfrmNewUser::OkAllowed() const {
  return !edPassword->text().trimmed().isEmpty() && edPassword->text() == edConfirmPassword->text() &&
         !edUser->text().trimmed().isEmpty();
}

void TfrmNewUser::UpdateOk() {
  Ok->setEnabled(OkAllowed());
  btnOk->setEnabled(Ok->isEnabled());
}

db::UserRecord TfrmNewUser::PrepareServiceUser() const {
  return db::UserRecord{edUser->text().trimmed(),
                        edPassword->text(),
                        QLatin1String(kAccountFirstName),
                        QLatin1String(kAccountMiddleName),
                        edLastName->text(),
                        false,
                        kUserAccountUserId};
}

void TfrmNewUser::OkExecute() {
  if (!OkAllowed()) return;
  const db::UserRecord user = PrepareServiceUser();
  try {
    withService([&](db::Service& s) {
      if (modify_)
        s.modifyUser(user);
      else
        s.addUser(user);
    });
  } catch (const db::Error& e) {
    MsgBox(e.text(), QString(), mb::ICONERROR);
    return;
  }
  accept();
}

void TfrmNewUser::DefineUserList(data::MemTable& list) {
  if (list.FieldCount() > 0 || !list.FieldDefs().empty()) return;
  list.AddFieldDef(QStringLiteral("UserName"), data::FieldType::String, 100);
  list.AddFieldDef(QStringLiteral("Comment"), data::FieldType::String, 100);
  list.CreateTable();
}

void TfrmNewUser::FillUserList(data::MemTable& list) {
  const QList<db::UserRecord> accounts = users();
  DefineUserList(list);
  if (!list.Active()) list.Open();
  list.DisableControls();
  struct Enable {
    data::MemTable& l;
    ~Enable() { l.EnableControls(); }
  } enable{list};
  list.EmptyTable();
  for (const db::UserRecord& u : accounts) {
    if (u.name == DbUserName) continue;
    list.Append();
    list.FieldByName(QStringLiteral("UserName")).SetAsString(u.name);
    list.FieldByName(QStringLiteral("Comment")).SetAsString(u.lastName);
    list.Post();
  }
  list.First();
}

TfrmNewUser::AdminAccess TfrmNewUser::CheckAdminAccess(bool showError) {
  TfrmNewUser w;
  try {
    w.withService([](db::Service&) {});
    return AdminAccess::Granted;
  } catch (const db::Error& e) {
    if (e.hasGdsCode(db::gds::network_error)) {
      // Not a wrong password: the server is not there to ask.
      MsgBox(QStringLiteral("Сервер БД %1 недоступен: %2").arg(ServerOfConnectString(), e.text().simplified()), QString(),
             mb::ICONERROR);
      return AdminAccess::Unreachable;
    }
    if (showError) MsgBox(QStringLiteral("Ошибка ввода пароля"), QString(), mb::ICONERROR);
    return AdminAccess::Refused;
  } catch (const std::exception&) {
    if (showError) MsgBox(QStringLiteral("Ошибка ввода пароля"), QString(), mb::ICONERROR);
    return AdminAccess::Refused;
  }
}

void TfrmNewUser::EnsureMainAccount() {
  TfrmNewUser w;
  w.withService([](db::Service& s) {
    const QString name = QLatin1String(kMainAccount);
    for (const db::UserRecord& u : s.users())
      if (u.name == name) return;
    s.addUser({name, MainAccountPassword(), QLatin1String(kAccountFirstName), QLatin1String(kAccountMiddleName),
               QLatin1String(kMainAccountLastName), false, kMainAccountUserId});
  });
}

void TfrmNewUser::ListServerUsers(data::MemTable& list) {
  TfrmNewUser w;
  w.FillUserList(list);
}

bool TfrmNewUser::ShowUserDialog(const QString& userName) {
  TfrmNewUser w;
  w.SetMode(userName);
  return w.exec() == QDialog::Accepted;
}

bool TfrmNewUser::DeleteServerUser(const QString& userName) {
  TfrmNewUser w;
  w.withService([&](db::Service& s) { s.deleteUser(userName); });
  return true;
}
