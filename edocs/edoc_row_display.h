#pragma once
// How a row of the e-document grids looks: the refusal test of an answer e-document and the
// colours and texts of a cell by the row's state, its encrypted form and its refusal. The
// register's main grid, its linked list, the pick dialog and the document browser share it.
#include <QColor>
#include <QString>
#include <functional>

namespace data {
class DataSet;
}

// The refusal marker the treasury office puts into an answer, and the window of the envelope's
// end it is looked for in.
inline constexpr const char* kNotConfirmationMarker = "<NotConfirmation";
inline constexpr int kRefusalWindow = 5000;

// Whether a row of that kind and signature count is an answer that may carry a refusal: a kind
// above 1 with two signatures, or the treasury's one-signature answers 198, 199 and 208 to 211.
// The pick dialog knows only the first rule.
bool EDocMayBeRefusal(int eDocCode, int signCount, bool pickDialog = false);
// The envelope holds the marker within the 5000 characters that end just before its last
// character (the whole text when it is no longer).
bool EnvelopeHoldsRefusal(const QString& envelope);
// Both: the refusal test of an answer e-document.
bool IsEDocNotConfirmed(int eDocCode, int signCount, const QString& envelope);
// The test over a dataset's row (the current one, or a view row): false for a closed or empty
// dataset; a missing EDOCCODE or SIGNCOUNT counts as -1. ECP is read only for rows that qualify.
bool IsEDocNotConfirmed(const data::DataSet& dataSet);
bool IsEDocNotConfirmedAt(const data::DataSet& dataSet, int viewRow, bool pickDialog = false);

// The grids that show e-document rows, for their few differences.
enum class EDocGrid { Main, Linked, Pick };

// The state colours, as the class library names them.
QColor EDocStateColor(int state);  // invalid: the grid's own
inline const QColor kEDocGreen{0, 128, 0};
inline const QColor kEDocBlue{0, 0, 255};
inline const QColor kEDocRed{255, 0, 0};
inline const QColor kEDocFuchsia{255, 0, 255};
// The background of a row without an encrypted form: $F0FBFF in the platform's layout.
QColor EDocCreamColor();

struct EDocRowFacts {
  bool hasState = false;
  int state = 0;
  bool cryptStateNull = false;
  // The refusal test, asked only where a cell needs it.
  std::function<bool()> refused;
};

struct EDocCellLook {
  QColor font;        // invalid: the grid's own
  QColor background;  // invalid: the grid's own
  QString text;       // the cell's text
  QString overlay;    // drawn over the cell one pixel in from its left and top; empty: none
};

// The look of one cell: stateNameColumn says whether it is the column of the state's name
// (the pick dialog's tenth column), cellText is what the cell shows otherwise.
EDocCellLook EDocCellDisplay(EDocGrid grid, const EDocRowFacts& row, bool stateNameColumn, const QString& cellText);
// The facts of a view row of a dataset with the register's fields.
EDocRowFacts EDocRowFactsAt(const data::DataSet& dataSet, int viewRow, EDocGrid grid);
