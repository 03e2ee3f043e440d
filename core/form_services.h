#pragma once
// Services that windows all over the program call: bind a window's form storage to the forms
// settings file, give a window and its controls one font face and size, and put the
// program's number and date formats back to their fixed values. One instance serves the
// whole program.
#include <QWidget>
#include <functional>

#include "common/format.h"
#include "core/form_storage.h"

class TSIBSqlList;

class FormServices {
 public:
  static FormServices& Instance();

  // The forms settings file, active: the window's placement and stored values live there.
  void InitFormStorage(FormStorage& storage);

  // Face "Tahoma" of the given point size for the control and its controls; grids (widgets
  // of the class TDBGridEh) only with withGrids, through SetGridFont.
  void SetFontSize(QWidget* control, int size, bool withGrids);

  // The last size given to SetFontSize; the contract windows open with it.
  int FontSize = 0;
  // Gives a grid, its footer, columns and column titles the font; set by the grid services.
  std::function<void(QWidget* grid, int size)> SetGridFont;
  // The contracts data module's data list, set by the module when it is created: the grid
  // editing services look up the memory tables of grids in it. None: no item is found.
  TSIBSqlList* IBList = nullptr;

 private:
  void setChildFonts(QWidget* container, int size, bool withGrids);
  void gridFont(QWidget* grid, int size, bool withGrids);
};

// Decimal ",", thousands " ", date ".", time ":", no currency string and currency format 2,
// for the program-wide settings and the record the contracts' XML loading uses (which also
// gets the short date format "DD.MM.YYYY").
void ResetFormatSettings();
TFormatSettings& ContractsFormatSettings();
