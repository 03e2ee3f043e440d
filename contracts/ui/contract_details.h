#pragma once
// What the contract-terms register and the contract pick dialog share: the four tabs of a
// record's details, the font menu, the state colours of a contract list's rows and the default
// column layouts of their grids.
#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <array>
#include <functional>

#include "data/dataset.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"

class QMenu;

// The property of a details field that reaches to 40 before the window's right edge (value 1).
extern const char* const kContractFieldTag;

// The rows of a contract list (rows true) in the colours of their states, the sorted column's
// cells offset, sum footers in their colour; columns that have their hook keep it.
void HookContractRowColours(TDBGridEh* grid, bool rows = true);

// The four tabs of a record's details: "Основная информация" with the record's read-only fields
// (the state name from stateSource; an edit of Tag 1 reaches to 40 before the window's edge),
// the classification and payment grids, and "Причина отказа".
struct ContractDetails {
  QWidget *panel = nullptr, *reasonTab = nullptr;
  TDBMemo* reason = nullptr;
  TDBEdit* state = nullptr;
  QLabel* stateLabel = nullptr;
};
ContractDetails BuildContractDetails(QTabWidget* pages, data::DataSource* record, data::DataSource* stateSource,
                                     TDBGridEh* scores, TDBGridEh* pay, int numberGap);

// "Шрифт" with "Мелкий", "Средний" and "Крупный" (radio items of the three sizes) in the menu.
struct FontMenu {
  QAction *small, *medium, *large;
};
FontMenu AddFontMenu(QMenu* view, std::array<int, 3> sizes, const std::function<void(int)>& apply);

// The default column layouts of the register's and the pick dialog's grids, for a columns file
// that lacks their sections.
void EnsureContractLayouts();

