#pragma once
// "Отчет о фин. и остатках (таблица)": the report on financing and balances as a grid, one row
// per classification line of sp_rp_fin, in one of three column sets, filtered through the
// grid's filter row. The column filters live in ".flt" files: the window's own one beside the
// program, or one the user chooses. The statement driver sets the parameters of ibqRepFin,
// opens it and shows the window modally.
#include <QStringList>
#include <memory>

#include "common/objectlist.h"
#include "data/query.h"
#include "framework/ui/orvane_form.h"

class QAction;
class QMenu;
class QPushButton;
class QToolBar;
class FormStorage;
class TDBGridEh;
class TDBGridEhList;

class TFormTableRepFin : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TFormTableRepFin(QWidget* owner = nullptr);
  ~TFormTableRepFin() override;

  data::Query ibqRepFin;
  data::DataSource dsRepFin;
  TDBGridEh* dbgMain;
  TDBGridEhList* GridList;
  FormStorage* FS;
  // "query_1", the three column sets and "filterdef".
  TListCol Lists;
  QMenu* pmGrid;
  QToolBar* tbMain;
  QAction *acFilter, *acLoadFilter, *acSaveFilter, *acClearFilter, *acExportExcel, *acExportWord, *acClose;
  QAction *miDefault, *miDefaultQuarters, *miAllFields, *miDefaultFilter;
  QString FilterDialogFolder;

  // The window's own filter file: the program folder and "FormTableRepFin.flt".
  QString OwnFilterFile() const;
  void LoadFilter();
  void SaveFilter();
  // Raise EWinAPIError when the file cannot be read or written.
  void LoadFilterFromFile(const QString& fileName);
  void SaveFilterToFile(const QString& fileName);
  // The filter row's texts applied to the query.
  void ApplyFilter();
  void dbgMainApplyFilter(TDBGridEh& grid);
  // A column set by its list name: the filters kept for "Все поля" only.
  void ChooseColumnSet(const QString& listName);
  void DefaultFilterClick();
  void acFilterExecute();
  void acLoadFilterExecute();
  void acSaveFilterExecute();
  void acClearFilterExecute();
  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;

 private:
  std::unique_ptr<TDBGridEhList> GridListHolder;
  void restoreLayout();
  void applyFilters(const QStringList& lines);
};
