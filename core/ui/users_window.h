#pragma once
// "Пользователи": the administrator's window of the server's accounts with each one's rights
// in the program and default owner UNP.
#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "data/memtable.h"
#include "data/query.h"
#include "framework/ui/check_tree_view.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"

class TfrmUsers : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUsers(QWidget* parent = nullptr);
  ~TfrmUsers() override;

  data::MemTable cdsUsers;  // UserName, Comment
  data::DataSource dsUsers;
  TDBGridEh* dbgUsers;
  TDBGridEhList* GridList;
  QGroupBox* gbUsers;   // "Список пользователей:"
  QGroupBox* gbRights;  // "Права:"
  TCheckTreeView* ctvFuncRights;
  QLineEdit* edUNP;  // "УНП по умолчанию:"
  QToolButton* spbUNP;
  QPushButton* btnOK;      // acSave
  QPushButton* btnCancel;  // acExit
  QPushButton* Button1;    // acUserEdit
  QPushButton* Button2;    // acEDocList
  QAction *acDSPrior, *acDSNext, *acUserNew, *acUserDel, *acUnpList, *acSave, *acExit, *acUserEdit, *acEDocList;
  data::Query ibqSharing;
  data::Query ibqUsers;

  // Fills the accounts and the rights tree; showing the window does it.
  void LoadUsers();
  // The rights and UNP of the current account.
  void AccountChanged();
  bool IsMainSelected() const;
  QString CurrentUserName() const;
  // The rights ticked in the tree.
  qint64 TickedRights() const;
  // "Применить": the rights and UNP through SP_USER_RIGHTS; rights 11 without a UNP are
  // refused with "Заполните УНП по умолчанию!".
  void acSaveExecute();
  void acUserDelExecute();
  void acUserNewExecute();
  void acUnpListExecute();
  // The grid's colour of an account's row: "MAIN" in blue.
  static bool DrawnInBlue(const QString& userName);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateActions();
  void FillUsers();
  bool loaded_ = false;
};

void ShowUsersWindow();
