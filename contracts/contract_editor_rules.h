#pragma once
// The rules of the contract-terms editor that need no window: the state a save or a check
// leaves, when "Сохранить(F2)" is enabled, the removal of empty rows before a save, the
// provider the provider picker opens on and what it fills, the totals of the row grids, and
// the list of payment terms kept in "list.txt". The editor window calls them; tests drive them
// on the module's memory tables.
#include <QString>
#include <QStringList>

#include "data/dataset.h"

class TSIBSQLItem;

namespace contract_editor {

// The state after "Сохранить(F2)": a passing record in -1, -2 or -3 becomes 0 (others keep
// theirs); a failing one becomes -1. The record is stored in either case.
int StateAfterSave(int state, bool passed);
// The state after "Проверить (F8)": passing turns -1 and -2 into 0 (-3 stays); failing turns
// any state into -1. Nothing is stored.
int StateAfterCheck(int state, bool passed);
// "Сохранить(F2)": changes not stored, a row being edited, or a record in state -1.
bool SaveEnabled(bool modified, bool rowEditing, int state);

// Deletes the classification rows whose ten codes are all blank (the category and the sum do
// not count), and the payment rows of type "0" without date and sum; the position goes back to
// the row before a deleted one. The number of rows deleted.
int RemoveEmptyScoreRows(data::DataSet& rows);
int RemoveEmptyPayRows(data::DataSet& rows);

// Positions the provider list (UNNCODE, ACCOUNTPROVIDER, BANKCODEPROVIDER) on the record's
// provider: the UNP's row, else the account's, else the bank code's, else the first row;
// letter case does not count. False when the list is closed or empty.
bool LocateProvider(data::DataSet& providers, const QString& unp, const QString& account, const QString& bankCode);
// The chosen provider into the record's five provider fields (name and bank name trimmed); the
// record is posted.
void ApplyProvider(const data::DataSet& providers, data::DataSet& record);

// The sum of a grid's column over all its rows as ",0.00" text, the position kept; empty when
// the rows are closed, empty or one of them is being edited.
QString GridTotal(data::DataSet& rows, const QString& field);

// One grid's own save: the pending edit posted, then every row with a change letter stored by
// the item, the position kept. False at the first row the database refused (its letter stays).
bool SaveMarkedRows(TSIBSQLItem& item);

// The payment pane's new height when the window is resized: while the classification pane is
// lower than 150, half of the room below the card, the kind label and the tool bar, less 80
// (never below 0); -1 leaves the panes as they are.
int PayPaneHeight(int scoresPaneHeight, int roomBelowCard);

// The payment terms the editor offers, newest first, at most 20, each once.
class TPaymentTermsList {
 public:
  static constexpr int kMaxEntries = 20;
  QStringList Items;
  // The trimmed text at the top when it is not empty and not yet listed; true when added.
  bool Add(const QString& text);
  // One entry a line, windows-1251; a missing file leaves the list empty.
  void Load(const QString& fileName);
  // Written through a temporary file and a rename; raises on failure, the old file staying.
  void Save(const QString& fileName) const;
};

}  // namespace contract_editor
