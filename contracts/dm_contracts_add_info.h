#pragma once
// The contracts data module: the data list of the contract-terms records and the look-up
// lists that other windows borrow. So far it holds the purpose-code lists of the payment
// register windows: the purpose codes of each payment code ("ptkodpur"), the transfer
// categories of the republic ("epurpose") and the payment purpose codes ("statpurp"). One
// instance, DMContractsAddInfo, is created after login, before the mail data module, and
// lives until the program ends; the main window runs InitLists again after a reconnect.
#include <QObject>

#include "common/objectlist.h"
#include "data/dataset.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/sib_sql_list.h"

class TDM;
class TColumnEh;
class TDBGridEh;

class TDMContractsAddInfo : public QObject {
  Q_OBJECT
 public:
  // Works on the main data module's connection; becomes DMContractsAddInfo and gives its
  // data list to the form services (the grid editing finds the grids' items there).
  explicit TDMContractsAddInfo(TDM& dm, QObject* parent = nullptr);
  ~TDMContractsAddInfo() override;

  // The data list with its transaction (read committed, committed when its last cursor
  // closes) and its temporary query.
  db::Transaction IBTransact;
  data::Query IBQrTemp;
  TSIBSqlList IBList;
  // The named select texts of the items.
  TListCol ListCol;

  data::MemTable MtPtKodPur, MtEPurpose, MtStatPurp;
  data::DataSource DSEpurpose, DStatpurp;
  // The provider directory that the provider picker shows by default; its list comes with
  // the contract-terms records.
  data::DataSource DSpr_Providers;
  TSIBSQLItem* ItemPtKodPur = nullptr;
  TSIBSQLItem* ItemStatPurp = nullptr;
  TSIBSQLItem* ItemEPurpose = nullptr;

  // Binds the item references, closes the look-up lists with their field definitions and,
  // while the database is connected, opens "ptkodpur"; a database error of that list goes
  // to the log as an error line "<item name>: <message>".
  void InitLists();

  // A title click of a grid over one of the module's memory tables: a new column sorts
  // ascending, letter case not counting, with its arrow up; the sorted one switches between
  // descending (arrow down) and ascending. Other grids are left alone.
  void SortGridByColumn(TDBGridEh* grid, TColumnEh* column);

 private:
  void SetUpItems();
  void ItemBeforeOpen(TSIBSQLItem& item);
  TDM& dm_;
  data::Query qrPtKodPur_, qrEPurpose_, qrStatPurp_;
};

// The one instance; null before the program creates it and after it is gone.
extern TDMContractsAddInfo* DMContractsAddInfo;
