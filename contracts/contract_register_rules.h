#pragma once
// The rules of the contract-terms register and its pick dialog that hold without a window:
// which actions act over the two lists and the current record, the colours of a record's state,
// the name proposed for a saved file, what a loaded file's result shows, the editor's modes and
// the split of the register's panes.
#include <QColor>
#include <QString>

namespace contract_register {

// One of the register's lists: open or not, its rows, the STATECODE of its current row and
// whether its memory table is filtered.
struct ListFacts {
  bool open = false;
  int rows = 0;
  int state = 0;
  bool filtered = false;
  bool HasRows() const { return open && rows > 0; }
};

struct RegisterFacts {
  ListFacts contracts, agreements;
  // The current record (Contr) has its row.
  bool recordHasRows = false;
  bool nextYearAllowed = false;
};

// The enabling of the register's actions.
struct RegisterEnabling {
  bool edit = false, remove = false, copy = false, copyNextYear = false, createEDoc = false, saveToXml = false,
       loadXml = false, showRegister = false, refresh = false, search = false, filter = false, saveAsAgreement = false;
  bool newAgreement = false, editAgreement = false, removeAgreement = false, copyAgreement = false,
       copyAgreementNextYear = false, createEDocAgreement = false, saveAgreementToXml = false,
       showRegisterAgreement = false, refreshAgreement = false, searchAgreement = false, filterAgreement = false,
       saveAsContract = false, gotoContract = false;
};
RegisterEnabling Enabling(const RegisterFacts& facts);

// States whose e-document the register opens (1, 4, 6, 9); states a contract takes agreements
// in (0, 1, 4, 9); states in which a record changes its kind (0, -3, -1).
bool RegisterState(int state);
bool AgreementsAllowed(int state);
bool KindChangeAllowed(int state);

// Colours of a state. An invalid colour is the grid's own.
struct Look {
  QColor background, font;
};
// A row of either list; a non-resident provider is the RESIDENT text "НЕТ".
Look ListRowLook(int state, bool nonResident);
// The cell of the sorted column: the row's background (the grid's base when the row has none)
// lightened or darkened by 15.
QColor SortedCellBackground(const QColor& rowBackground, const QColor& gridBase);
// The details pane of the register: background and the state text's colour.
Look DetailsLook(int state);
// The details pane of the pick dialog.
Look PickDetailsLook(int state);
// The footer cells that hold a sum.
QColor SumFooterColor();
// The contract list and the agreement list (and the editor's kind label of each kind).
QColor ContractListColor();
QColor AgreementListColor();
// The mix of a colour with white at the weight (of 255).
QColor Tint(const QColor& color, int weight);

// "KI_" + UNP + "000" + the first free number from 1 + ".xml" in the folder.
QString ProposedXmlFileName(const QString& folder, const QString& ownerUnp);

// A loaded file's result: the log line with its message queue kind (1 error, 2 notice, 3
// plain) and whether the same text goes to an error box.
struct LoadOutcome {
  QString line;
  int kind = 3;
  bool box = false;
};
LoadOutcome LoadResultOutcome(int result);
QString LoadNoticeLine(const QString& path);

// The modes in which the register opens the editor.
enum class EditorMode { NewContract, EditContract, CopyContract, EditAgreement, CopyAgreement, NewAgreement };
QString EditorCaption(EditorMode mode);
bool IsAgreementMode(EditorMode mode);
QString KindLabel(EditorMode mode);
QColor KindColor(EditorMode mode);

// The register's panes: the list pane (contracts above agreements) and the contract list in it.
struct PaneSplit {
  int listPane = 0;
  int contractList = 0;
};
// After the first activation, a resize or a maximise: two thirds of the height (all of it with
// the details hidden), the contract list half of the list pane.
PaneSplit InitialSplit(int clientHeight, bool detailsShown);
// "Детали" switched on: (window height - 2 x status bar) / 10 x 6, the contract list half.
PaneSplit DetailsShownSplit(int windowHeight, int statusBarHeight);
// The list pane resized: at least 240 high, the contract list keeps its share, at least 120.
PaneSplit ListPaneResized(int newListPane, int oldListPane, int oldContractList);

}  // namespace contract_register
