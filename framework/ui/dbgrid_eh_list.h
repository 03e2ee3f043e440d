#pragma once
// A window's list of grids: the active one for export, find, the filter row, the footer and
// sorting; the shared sections of the columns file and the user's registry layout for every
// grid of the list; and the incremental search that opens when a printable character is
// typed into a grid that is not being edited.
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "data/dataset.h"

class TDBGridEh;
class TColumnEh;
class TPrintDBGridEh;

// Whether the field takes the character as typed input: numbers their digits, signs and
// separators, dates their digits and separators, texts anything.
bool FieldAcceptsChar(const data::Field& field, QChar c);

// A cell's rectangle in the grid's coordinates; col counts the indicator column first.
QRect GetGridCellRect(const TDBGridEh* grid, int col, int row);

// The search pop-up: the typed text moves the dataset to the first row whose value in the
// field begins with it; Escape goes back to the row the search began at, Enter keeps the row.
class TFdbgSearch : public QWidget {
  Q_OBJECT
 public:
  explicit TFdbgSearch(QWidget* parent = nullptr);
  ~TFdbgSearch() override;

  QLabel* lblSearch;
  QLineEdit* Edit;
  data::DataSet* DataSet = nullptr;
  data::Field* Field = nullptr;
  data::Bookmark StartBookmark = 0;
  bool CaseInsensitive = false;

  // Remembers the current row and puts the characters the field accepts into the edit.
  bool StartSearch(const QString& text);
  // The one pop-up that is open, nullptr for none.
  static TFdbgSearch* Current();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void search();
  bool activated_ = false;
};

class TDBGridEhList : public QObject {
  Q_OBJECT
 public:
  explicit TDBGridEhList(QObject* owner = nullptr);
  ~TDBGridEhList() override;

  // Appends the grid (not owned); its key-press handler becomes the incremental search and
  // its Tag its index in the list.
  int AddGrid(TDBGridEh* grid);
  TDBGridEh* GetGrid(int index) const;
  int Count() const { return int(grids_.size()); }
  void SetActiveGrid(TDBGridEh* grid) { active_ = grid; }
  // The active grid; the first one when none was made active.
  TDBGridEh* GetActiveGrid();

  QString RegistryKey;
  quint8 BudgetCode = 0;
  qint32 CurrencyCode = 973;
  // "Columns_Union" for budget code 5, "Columns933" for currency 933, else "Columns".
  QString SharedSectionName() const;

  // The shared section's layout, then the registry layout, for the grid at the index or
  // for all (-1). A width that is no number ends the operation: false, with a log line.
  bool LoadColumns(int index);
  void RestoreColumnsFromRegistry(int index);
  QString GetRegistryKey();

  // The print component: the active grid fitted to the page width, in colour, rows as high
  // as their texts, optimal widths, face "Tahoma", right margin 1 cm.
  TPrintDBGridEh* PrintDBGridEh() const { return print_.get(); }
  // The page set-up dialog of the print component.
  void PrintSetup();
  // The print preview of the active grid with the title over every page, and the date and
  // time, the application's title and the page number in the footer; errors are swallowed.
  void Preview(const QString& title);
  // The same in the given orientation: 0 portrait, 1 landscape.
  void PreviewOriented(const QString& title, int orientation);

  // Export of the active grid to a file the user chooses; false when nothing was written.
  bool ExportToFile(const QString& defaultName);
  void Find();
  void ShowFilterRow(bool show);
  // The same for a given grid: its find dialog on the current column with the current cell's
  // text; its filter row shown without local filtering, or hidden with its filter cleared.
  static void FindIn(TDBGridEh* grid);
  static void ShowFilterRowOf(TDBGridEh* grid, bool show);
  void ShowFooter(bool show);
  // Marker 1 sorts ascending, 2 descending.
  void SetColumnSort(TColumnEh* column, int marker);
  void GridKeyPress(TDBGridEh& grid, QChar& key);

  // The text of numeric fields under a shared-section format: small amounts never look
  // like zero.
  static void NumericGetText(data::Field& sender, QString& text, bool displayText);

  static const QString kExportFilter;

 private:
  bool loadShared(TDBGridEh* grid);
  void preparePrint(const QString& title);
  std::unique_ptr<TPrintDBGridEh> print_;
  QList<QPointer<TDBGridEh>> grids_;
  QPointer<TDBGridEh> active_;
};
