#pragma once
// "Поиск поставщика" of the contracts module: a pick dialog over whatever list the caller
// gives (the module's provider directory by default; the payment purpose codes, the transfer
// categories and the investment objects for other callers). On OK the caller reads the
// current row of the list, where the dialog leaves it.
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include "core/form_storage.h"
#include "data/dataset.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/orvane_form.h"

class TfrmContractsAddInfo_Spr_Providers : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmContractsAddInfo_Spr_Providers(QWidget* owner = nullptr);
  ~TfrmContractsAddInfo_Spr_Providers() override;

  // The font of the contract windows (FormServices::FontSize) applied when shown.
  bool ApplyFontOnShow = true;
  // Appended to the window's name to form the key of the grid's column settings
  // ("_<item name>_").
  QString GridSettingsKey;

  TDBGridEh* Grd;
  QWidget* PanelMemo;  // hidden until a caller binds and shows it
  QLabel* LabelMemo;
  TDBMemo* DBMemo;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QStatusBar* StatusBar1;
  QSlider* TrBar;
  FormStorage* FormStor;
  TDBGridEhList* GridList = nullptr;

  // The list shown: the module's provider directory unless the caller gives another.
  void SetDataSource(data::DataSource* source);
  data::DataSet* DataSet() const { return Grd->DataSet(); }
  // Positions 0 and 1 give 8, 2 and 3 give 9, 4 and 5 give 11.
  static int FontSizeOfPosition(int position);
  void TrBarChange();
  // With an open list that has rows OK, otherwise Cancel.
  void GrdDblClick();
  // The sorted column on the background shifted by 10, the rows of checked providers in blue:
  // for the lists of the module's items only.
  void CellParams(const TColumnEh& column, TColCellParamsEh& params) const;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;

 private:
  bool moduleList() const;
  QString columnsKey() const { return objectName() + GridSettingsKey; }
};
