#pragma once
// "Карточка основных настроек": one row of the main options (owner UNP, budget, treasury code,
// organisation) with the treasury's accounts.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

#include "data/cached_updates.h"
#include "data/query.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"

class TfrmOptionItem : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOptionItem(QWidget* parent = nullptr);
  ~TfrmOptionItem() override;

  data::Query qrOptionItem;           // the row as read
  data::CachedDataSet ibqOptionItem;  // its edits, written through the update statements
  data::DataSource dsOptionItem;
  data::Query ibqTreasurysAccounts;
  data::DataSource dsTreasurysAccounts;
  TDBEdit* edUNN;
  QComboBox* cbBudget;
  TDBEdit* edTreasuryCode;
  TDBEdit* edTreasuryUNN;
  TDBEdit* edTreasuryName;
  TDBEdit* edOrganization;
  QToolButton* spbOrganization;
  TDBCheckBox* chCryptDoc;
  TDBCheckBox* chCryptFile;
  TDBGridEh* dbgTreasuryAccounts;
  QPushButton* btnSave;    // "Сохранить"
  QPushButton* btnDelete;  // "Удалить"
  QPushButton* btnExit;    // "Выход"

  // The card's row: -1 opens none, for a new one.
  void OpenRow(int id);
  void NewRow();
  bool HasChanges() const;
  // Posts and writes the changes; false (with the server's reason shown) keeps the card open
  // with its edits.
  bool Save();
  // "Удалить" after the user's yes; the card closes when it went through.
  void DeleteRow();

 private:
  void RowShown();
  void BudgetChosen(int index);
  void UpdateActions();
  bool showing_ = false;
};

bool NewOptionItem();
bool EditOptionItem(int id);
