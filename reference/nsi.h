#pragma once
// "Нормативно-справочная информация": the treasury's reference directories, read-only, one tab
// each (reference/nsi_directories.h), read in a read-only transaction of the window's own. Each
// tab keeps its own column layout; the window keeps its placement, its font ("Шрифт") and the
// tab it was closed on. "Закладки" lists the tabs.
//
//   TfrmSharedData::Execute<TfrmNSI>();
#include <QActionGroup>
#include <memory>
#include <vector>

#include "data/query.h"
#include "db/transaction.h"
#include "framework/ui/form_shared_data.h"
#include "reference/nsi_directories.h"

class TfrmNSI : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmNSI(QWidget* owner = nullptr);
  ~TfrmNSI() override;

  db::Transaction IBTransactNSI;
  // The tabs' directories and their own data sets (null for the fund kinds' tab, which shows
  // the main data module's query), in the tabs' order.
  std::vector<NsiDirectory> Directories;
  std::vector<std::unique_ptr<data::Query>> Queries;

  QMenu* miFont;
  QAction* miFontSmall;
  QAction* miFontMedium;
  QAction* miFontLarge;
  QMenu* miTabs;  // "Закладки": one item per tab, its data the tab's index
  QActionGroup* agFont;
  QActionGroup* agTabs;

  data::DataSet* TabDataSet(int index) const;
  // The section of the columns file that keeps a tab's layout: the window's name, "_" and
  // the data set's name.
  QString LayoutKey(int index) const;
  // The layout's section of the tab's grid: the key, "_" and the grid's name.
  QString LayoutSection(int index) const;
  void tbcMainChange() override;
  void dbgMainApplyFilter(TDBGridEh& grid) override;
  // "Закладки": the item's tab, as if its caption had been clicked.
  void TabItemClick(QAction* item);
  // "Шрифт": the window's text in the item's size.
  void FontItemClick(QAction* item);
  int WindowFontSize() const { return fontSize_; }

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;

 private:
  void buildTabs();
  void leaveTab();
  void saveLayout(int index, const QString& optionsSuffix);
  void prepareColumns(int index);
  void gridEntered();
  void setWindowFontSize(int size);
  void placementRestored();
  void placementSaving();

  int shown_ = -1;  // the tab whose data set the grid shows
  int fontSize_ = kNsiDefaultFontSize;
};
