#pragma once
// A diagnostic window over one data list: the tree of its items and the rows of the chosen
// item's memory table, with the table's filter text, its row number and a navigator, two
// buttons that switch off filtering and sorting, and a command that saves the table to a file.
#include <QWidget>
#include <functional>

#include "common/file_dialog.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QTableView;
class QTreeWidget;
class TSIBSqlList;
class TSIBSQLItem;
namespace data {
class DataSetModel;
class DataSource;
}  // namespace data

class TSFrmIBSQLListsView : public QWidget {
  Q_OBJECT
 public:
  explicit TSFrmIBSQLListsView(QWidget* parent = nullptr);
  ~TSFrmIBSQLListsView() override;

  void SetList(TSIBSqlList* list);
  TSIBSqlList* List() const { return list_; }

  // Handlers, reachable without a user.
  void TreeChange();
  void ComboItemsChange();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void N1Click();
  void GrdDrawDataCell();

  // The save dialog's answer; the default asks the program's file dialog with SvDlg's
  // settings. Empty: cancelled.
  std::function<QString(const QString& proposed)> ChooseFileName;

  QWidget* Pnl;
  QPushButton* SpeedButton1;
  QPushButton* SpeedButton2;
  QComboBox* ComboItems;
  QLabel* LbFilter;
  QTreeWidget* Tree;
  QSplitter* RxSplitter1;
  QTableView* Grd;
  QMenu* PopupMenu1;
  QAction* N1;
  QWidget* Panel1;
  QLabel* LbRecNo;
  QWidget* DBNav;
  FileDialogRequest SvDlg;
  data::DataSetModel* GridModel() const { return gridModel_; }
  data::DataSource* NavSource() const { return navSource_; }

 private:
  TSIBSQLItem* treeItem() const;
  void bindGrid(data::DataSource* source);
  TSIBSqlList* list_ = nullptr;
  data::DataSetModel* gridModel_;
  data::DataSource* navSource_ = nullptr;
  int lastRecNo_ = -1;
};
