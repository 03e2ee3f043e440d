#pragma once
// The server's accounts. Every operation goes through the security service of the database
// server, logged in as the database administrator (DbUserName with DbPassword), so that no
// password passes through a statement text. The dialog adds a user or changes a password; its
// class-level routines test the administrator's access, make the built-in account, list and
// delete accounts.
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "core/form_storage.h"
#include "db/service.h"

namespace data {
class MemTable;
}

// The values every account of the program carries.
inline constexpr char kMainAccount[] = "MAIN";
inline constexpr char kAccountFirstName[] = "ORVANE";
inline constexpr char kAccountMiddleName[] = "RARIRIROVUVA";
inline constexpr char kMainAccountLastName[] = "Admin";
inline constexpr int kMainAccountUserId = 1;
inline constexpr int kUserAccountUserId = 2;

class TfrmNewUser : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmNewUser(QWidget* parent = nullptr);
  ~TfrmNewUser() override;

  QLineEdit* edUser;      // "Пользователь:", upper case
  QLineEdit* edLastName;  // "Комментарий:"
  QLineEdit* edPassword;
  QLineEdit* edConfirmPassword;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QAction* Ok;
  FormStorage* FormStor;

  // A name: the change of that account's password; empty: a new user.
  void SetMode(const QString& userName);
  bool Modifying() const { return modify_; }
  // The account as the dialog's fields give it.
  db::UserRecord PrepareServiceUser() const;
  bool OkAllowed() const;
  // Adds or changes the account; a refusal of the server is shown with its reason and the
  // dialog stays open.
  void OkExecute();
  // The server's accounts into the list (fields UserName and Comment), the administrator's
  // own account left out.
  void FillUserList(data::MemTable& list);

  // The security service of this window, logged in as the administrator; not attached.
  db::Service& SecService() { return service_; }

  // Whether the administrator's login opens the server's security service. A server that
  // does not answer is named with the reason ("Сервер БД <host> недоступен: <reason>") at
  // every test; a refused login shows "Ошибка ввода пароля" when showError is set.
  enum class AdminAccess { Granted, Refused, Unreachable };
  static AdminAccess CheckAdminAccess(bool showError);
  static bool TestAdminAccess(bool showError) { return CheckAdminAccess(showError) == AdminAccess::Granted; }
  // Makes "MAIN" when the server does not list it; an existing one is never changed.
  static void EnsureMainAccount();
  static void ListServerUsers(data::MemTable& list);
  static bool ShowUserDialog(const QString& userName);
  static bool DeleteServerUser(const QString& userName);
  // The fields of the users window's account list.
  static void DefineUserList(data::MemTable& list);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Attached for the duration of a call, detached on every way out.
  template <class F>
  auto withService(F work) -> decltype(work(std::declval<db::Service&>()));
  QList<db::UserRecord> users();
  void UpdateOk();
  db::Service service_;
  bool modify_ = false;
};
