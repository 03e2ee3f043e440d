#pragma once
// The browse window every register of the program stands on: a grid over one main dataset,
// optional tabs above it that switch the dataset, a tool bar and a menu of actions, print and
// export of the grid, the column chooser, the totals row, row numbers, the grid's filter row
// and an optional selection dialog (a TfrmSqlFilter descendant) whose values become the
// parameters of the main dataset.
//
// A descendant supplies its datasets and its own actions, and is opened through one of the
// class-level entries:
//
//   class TfrmPlan : public TfrmSharedData {
//     void FormCreate() override {
//       TfrmSharedData::FormCreate();
//       SetFilterFormClass<TfrmPlanFilter>();
//       FilterChanged = false;
//       ibqPlan.BeforeOpen = [this](data::DataSet&) { ApplyFilter(); };
//       SetMainDataSet(&ibqPlan);
//     }
//     void FormShow() override { TfrmSharedData::FormShow(); ibqPlan.Open(); }
//   };
//   TfrmSharedData::Execute<TfrmPlan>();
#include <QStringList>
#include <functional>
#include <memory>

#include "data/dataset.h"
#include "framework/ui/orvane_form.h"

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabBar;
class QToolBar;
class FormStorage;
class TDBGridEh;
class TDBGridEhList;
class TDataSetAction;
class TFrmSelList;
class TfrmSqlFilter;

namespace data {
class Params;
}

class TfrmSharedData : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmSharedData(QWidget* owner = nullptr);
  ~TfrmSharedData() override;

  // Components, named as the windows know them.
  QTabBar* tbcMain;
  TDBGridEh* dbgMain;
  QWidget* ControlBar1;
  QToolBar* tbrNavigator;
  QStatusBar* StatusBar1;
  QMenuBar* mMenuMain;
  FormStorage* FS;
  data::DataSource dsMain;

  QAction* acRefresh;
  QAction* acFilter;
  QAction* acExit;
  TDataSetAction* acDSFirst;
  TDataSetAction* acDSLast;
  TDataSetAction* acDSNext;
  TDataSetAction* acDSPrior;
  TDataSetAction* acDSEdit;
  TDataSetAction* acDSInsert;
  TDataSetAction* acDSDelete;
  TDataSetAction* acDSCancel;
  QAction* acCancelFilter;
  TDataSetAction* acDSPost;
  QAction* acPrint;
  QAction* acExport;
  QAction* acClearFilter;
  QAction* acTotal;
  QAction* acFind;
  QAction* acFindAgain;
  QAction* acAutoFitGrid;
  QAction* acColumns;
  QAction* acPrintSetup;
  QAction* acSqlFilter;
  QAction* acNumRecord;

  // The title of print previews and the default export file name: the window caption at
  // creation, the selected tab's text after every tab change.
  QString PrintTitle;
  // "name=value" lines handed over by ExecuteWithParams; there when the window is shown.
  QStringList ParamList;
  // Set when the user confirmed the selection dialog; descendants clear it in FormCreate.
  bool FilterChanged = false;
  // The window's grids; dbgMain first.
  TDBGridEhList* GridList = nullptr;

  // How the column chooser is shown; tests answer it.
  std::function<int(TFrmSelList& chooser)> RunSelList;

  // Binds the grid's data source to the dataset; the totals are switched off meanwhile.
  virtual void SetMainDataSet(data::DataSet* dataSet);
  // The selection dialog's values into the main dataset's parameters, its change stamp
  // into the dataset's Tag; the dataset, or null (and nothing changed) without a dialog or
  // without parameters.
  virtual data::DataSet* ApplyFilter();
  // The main dataset's parameters; null without a dataset or for one without any.
  virtual data::Params* GetParams();

  data::DataSet* GetMainDataSet() const { return dsMain.GetDataSet(); }
  // The dataset attached to the selected tab; null without tabs.
  data::DataSet* GetTabDataSet() const;
  // Appends a tab that stands for the dataset (tab changes raise tbcMainChange).
  int AddTab(const QString& text, data::DataSet* dataSet);

  // Which selection dialog the window makes on its first need; the current one is freed.
  using FilterFormFactory = std::function<TfrmSqlFilter*(QWidget* owner)>;
  void SetFilterFormClass(FilterFormFactory factory);
  template <class T>
  void SetFilterFormClass() {
    SetFilterFormClass([](QWidget* owner) -> TfrmSqlFilter* { return new T(owner); });
  }
  bool HasFilterFormClass() const { return bool(filterFormClass_); }
  // The selection dialog, made on first use; null when the window has no dialog class.
  TfrmSqlFilter* GetFilterForm();

  // Class-level entries: make the window, show it modally and free it.
  using Factory = std::function<TfrmSharedData*()>;
  static void Execute(const Factory& make);
  // Runs the window's selection dialog first and shows the window only when it is
  // confirmed; a window without a dialog class is freed unseen.
  static void ExecuteFiltered(const Factory& make);
  // The lines reach ParamList after the creation handler, before the window is shown.
  static void ExecuteWithParams(const Factory& make, const QStringList& params);
  template <class T>
  static void Execute() {
    Execute(factory<T>());
  }
  template <class T>
  static void ExecuteFiltered() {
    ExecuteFiltered(factory<T>());
  }
  template <class T>
  static void ExecuteWithParams(const QStringList& params) {
    ExecuteWithParams(factory<T>(), params);
  }
  template <class T>
  static Factory factory() {
    static_assert(std::is_base_of_v<TfrmSharedData, T>);
    return [] { return new T(nullptr); };
  }

  // Handlers; descendants call the inherited one first.
  virtual void tbcMainChange();
  virtual void dbgMainApplyFilter(TDBGridEh& grid);
  virtual void acRefreshExecute();
  virtual void acTotalExecute();
  virtual void acFilterExecute();
  virtual void acFindExecute();
  virtual void acPrintExecute();
  virtual void acExportExecute();
  virtual void acPrintSetupExecute();
  virtual void acAutoFitGridExecute();
  virtual void acExitExecute();
  virtual void acColumnsExecute();
  virtual void acNumRecordExecute();
  virtual void acSqlFilterUpdate();
  virtual void acSqlFilterExecute();

  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void FormDestroy() override;

 private:
  QAction* newAction(const QString& name, const QString& caption, const QString& hint, int image);
  TDataSetAction* newDataSetAction(int kind, const QString& name, const QString& caption, const QString& hint, int image);
  void buildMenu();
  void buildToolBar();
  static void showModal(TfrmSharedData& window);

  FilterFormFactory filterFormClass_;
  TfrmSqlFilter* filterForm_ = nullptr;
  std::unique_ptr<TDBGridEhList> gridList_;
};
