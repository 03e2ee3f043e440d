#pragma once
// "Остатки по договорам": the contracts the treasury office registered for the organisation,
// with their remainders, below them the current contract's classification lines and the
// payment documents executed against it. "Отбор..." narrows the list by finance body,
// organisation and classification (TfrmContractsFilter); "Открыть" previews the current
// contract, and the hidden menu "Отчет" holds the execution of the contracts by article.
//
//   TfrmSharedData::Execute<TfrmContracts>();   // what the opener "TfrmContracts" runs
#include <QString>

#include "data/query.h"
#include "framework/ui/form_shared_data.h"

class QSplitter;
class QTabWidget;
class QToolBar;

// The name of a payment kind (PAYMCODE) of a payment against a contract; empty for codes
// other than 1 to 9.
QString PaymentKindName(int paymCode);

// The detail pane's height after a resize of the window: a pane taller than the main grid's
// part plus the tool bar plus 28 takes the window height less the tool bar and 60, and when
// the main part (which takes what the pane leaves) is still smaller than that, a third of
// the window height; otherwise it keeps its height.
int ContractsDetailHeight(int windowHeight, int toolBarHeight, int mainHeight, int detailHeight);

class TfrmContracts : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmContracts(QWidget* owner = nullptr);
  ~TfrmContracts() override;

  data::Query ibqMain;
  data::Query ibqContractItems;
  data::Query ibqContrDocs;
  data::DataSource dsContractItems;
  data::DataSource dsContrDocs;

  QSplitter* Splitter1;  // the main grid over the detail pane
  QTabWidget* tbcDetals;
  QSplitter* Splitter2;  // the lines beside the payments
  TDBGridEh* dbgContractItems;
  TDBGridEh* DBGridEh1;
  TDBGridEh* dbgContrDocs;
  QToolBar* ToolBar1;
  QAction* acOpen;
  QAction* acRepContracts;
  QMenu* NReport;

  void acOpenExecute();
  // Enabled while the list holds a contract.
  void acOpenUpdate();
  void acRepContractsExecute();
  void dbgMainEnter();
  void FSSavePlacement();
  // The pane's height and the payments grid's width for the window's size.
  void ApplyLayoutRule();

  // Registers the opener "TfrmContracts" of the main window and the payment registers.
  static void RegisterOpeners();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void openDetails();
  void prepareMainFields(data::DataSet& ds);
  void prepareItemFields(data::DataSet& ds);
  void prepareDocFields(data::DataSet& ds);
  // Titles, widths, colours and footers of the grids' own columns, then the stored layouts.
  void restoreColumns(TDBGridEh* grid);
  void decorate(TDBGridEh* grid);
  void applyFontSize();
  void syncMenuChoice(QObject* item);
  int detailsId_ = -2;  // the contract whose details are open
};
