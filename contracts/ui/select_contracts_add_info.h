#pragma once
// "Выбор договора": the modal choice of the contract to which a contract-terms record is
// attached as a supplementary agreement. It lists the contracts (never agreements) of the
// current finance body and organisation that the treasury office has received, states 1, 4 and
// 9 of every data set, without the record being attached, with the chosen one's details on four
// tabs. It reads through a data list and read transaction of its own and changes nothing.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/form_storage.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/db_edit.h"
#include "framework/sib_sql_list.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"

class TfrmSelectContractsAddInfo : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmSelectContractsAddInfo(QWidget* owner = nullptr);
  ~TfrmSelectContractsAddInfo() override;

  // The dialog's entry: contrGuid and contrId of the contract chosen with "Выбрать", both empty
  // otherwise. False when nothing was chosen.
  static bool SelectContract(const QString& excludeId, QString& contrGuid, QString& contrId);

  db::Transaction IBTransact;
  data::Query IBQrTemp;
  TSIBSqlList IBList;
  data::MemTable MtContrView, MtContrSel, MtContrSelItems, MtContrSelPay;
  data::DataSource DSContrView, DSContrSel, DSContrSelItems, DSContrSelPay;
  TSIBSQLItem *ItemContrView = nullptr, *ItemContrSel = nullptr, *ItemContrSelItems = nullptr, *ItemContrSelPay = nullptr;

  TDBGridEh *GrdView, *GrdScores, *GrdPay;
  QTabWidget* PageControl1;
  QWidget *PanelMain, *TabReason;
  TDBMemo* MemoReason;
  TDBEdit* EdState;
  QPushButton *BtnSelect, *BtnCancel;
  QToolButton* BtnFilter;
  QAction *ActRefresh, *ActFilter, *NFontSmall, *NFontMedium, *NFontLarge;
  FormStorage* FormStor;

  QString ExcludeId, CurrentId, SelectedGuid, FilterKey;

  void Refresh();
  void Select();
  void SwitchFilter(bool on);
  void ShowDetailsColors();
  void SetDialogFontSize(int size);
  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;

 private:
  void viewBeforeOpen(TSIBSQLItem& item);
  void selBeforeOpen(TSIBSQLItem& item);
  void detailBeforeOpen(TSIBSQLItem& item);
  void followCurrent();
  void updateFilterButton();
  data::Query qrView_, qrSel_, qrSelItems_, qrSelPay_;
};
