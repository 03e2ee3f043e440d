#pragma once
// The login window: it connects the main data module's database as a program user. At start
// it first tries the stored login without showing itself. With a list of databases in the
// settings file ("ListBases", each with its default owner UNP) the user chooses one of them;
// the owner UNP can be picked from the database's owners.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "core/form_storage.h"
#include "core/ini_file.h"

namespace db {
class Database;
}

class TfrmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogin(db::Database* database, QWidget* parent = nullptr);
  ~TfrmLogin() override;

  QLabel* imgAppIcon;
  QLabel* lblAppName;
  QLabel* lbUser;
  QLineEdit* edUser;  // upper case
  QLabel* lbPass;
  QLineEdit* edPass;
  QLabel* Label1;
  QLineEdit* edUNP;  // read-only
  QToolButton* spbUNP;
  QLabel* Label2;
  QComboBox* EdComboBases;
  QFrame* Bevel2;
  QPushButton* btOK;
  QPushButton* btCancel;
  QAction* acOK;
  QAction* acUNP;
  FormStorage* FS;

  // Connects with the stored login and the command-line switches, showing nothing; false
  // when no password is given or the server refuses (other failures pass on).
  bool TrySilentLogin();
  // OK: connects with the typed login; a database error raises "Ошибка соединения с БД!\r"
  // with the server's text, and the window stays open.
  void acOKExecute();
  // "...": connects for a moment and lets the user pick the owner UNP; failures are silent.
  void acUNPExecute();
  // Size from the form storage and the rounded shape of the window.
  void ShapeWindow();
  // The list layout shows the database list; the single-database layout does not.
  bool SingleDatabaseLayout() const { return single_; }

  // A database text without ":" is a database of this computer's server, except a path that
  // starts with "/", which is opened embedded.
  static QString ComposeDatabaseName(const QString& text);
  // The current text of a parameter of the connection ("user_name", "password"), empty when
  // it has none.
  static QString ConnectionParam(const db::Database& database, const QString& name);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadIniLogin();
  void ApplySwitches();
  void LoadDatabaseList();
  void DatabaseChosen(int index);
  void UpdateActions();
  void SetLogin();
  void ResizeBy(int dx, int dy);
  bool ResizeKey(const QKeyEvent* event);

  db::Database* database_;
  std::unique_ptr<IniFile> ini_;
  QPoint dragStart_;
  bool inKeyHandler_ = false;
  bool single_ = false;
};

// Start-up: true when the stored login connects (the window is never shown) or when the user
// logs in; false without a connection to log into.
bool ShowLoginWindow(db::Database* database);
// The reconnect action: the window without a silent attempt; cancelling it gives the owner
// UNP back.
bool ReconnectLogin(db::Database* database);
