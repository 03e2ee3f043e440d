#pragma once
// "Планы, финансирование, остатки": the plan of the current year, finance body and owner by
// classification, the history of the plans received, the financing, the remainders by quarter
// with two statistics panes for the current remainder row, and the remainders of the
// organisation's off-budget funds per group; narrowed through "Отбор планов".
//
//   TfrmSharedData::Execute<TfrmPlan>();
#include <QTabWidget>
#include <memory>

#include "common/objectlist.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/ui/form_shared_data.h"
#include "framework/ui/form_sql_filter.h"

class QComboBox;
class QLineEdit;
class QSplitter;
class TColumnEh;
struct TColCellParamsEh;

class TfrmPlanFilter : public TfrmSqlFilter {
  Q_OBJECT
 public:
  explicit TfrmPlanFilter(QWidget* owner = nullptr);

  QComboBox* cbFinId;
  QLineEdit *edOrganization, *edChapter, *edSection, *edSubSection, *edDView, *edParagraph, *edProgram, *edSubProgram,
      *edArticle, *edSubArticle, *edItem;
  QComboBox* cbSource;
  QWidget* gbParams;

  void AssignParams(data::Params* params) override;

 protected:
  void FormCreate() override;
};

class TfrmPlan : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmPlan(QWidget* owner = nullptr);
  ~TfrmPlan() override;

  // The window's own reads (read committed, read only); the remainders read through the main
  // data module's read transaction.
  std::unique_ptr<db::Transaction> trRead;
  data::Query ibqPlan, ibqPlanHist, ibqPaymentSum, ibqOst;
  // The statistics of the current remainder row.
  data::Query ibqStatBudget, ibqStatVbs;
  data::DataSource dsStatBudget{&ibqStatBudget};
  data::DataSource dsStatVbs{&ibqStatVbs};
  // The off-budget remainders: Group, VBSGO, VBSBO; and the query that computes them.
  data::MemTable MemTOst;
  data::Query ibqExtra;
  // The named statements of the off-budget remainders, "fs1" and "fs2".
  TListCol ListCol;

  QSplitter* splMain;
  QTabWidget* pcStat;
  TDBGridEh* dbgStatBudget;
  TDBGridEh* dbgStatVbs;
  QAction* acShowStat;

  // Empties MemTOst and fills it: one row per off-budget group of the organisation (Group,
  // VBSGO), then one row with VBSBO only.
  void FillOffBudgetRemainders();
  void acShowStatExecute();
  void tbcMainChange() override;
  void acRefreshExecute() override;
  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void openTab();
  void saveMainLayout();
  void prepareColumns(TDBGridEh* grid);
  void prepareStatColumns(TDBGridEh* grid);
  void cellParams(TDBGridEh* grid, TColumnEh& column, TColCellParamsEh& params);
  void setStatParams(data::Query& query, bool vbs);
  void openStatistics(bool budgetOnly);
  void closeStatistics();
  void showStatPane(bool shown);
  void ostScrolled();
  void gridEntered(TDBGridEh* grid);
  void savePlacement();
  QString layoutKey(const data::DataSet* ds) const;

  data::DataSet* shownDataSet_ = nullptr;
  bool showing_ = false;
};
