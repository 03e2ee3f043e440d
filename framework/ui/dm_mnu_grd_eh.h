#pragma once
// The grid services module: one popup menu for every grid of the program (filter by the
// selected cell, clear the filter, copy the cell, choose the columns, row numbers, optimal
// widths, alignment, font size, export), the merge of a window's own menu into it, the
// filter handlers of grids over queries and memory tables, and the column layouts of the
// columns file and of the windows' placement storage. One instance, DMMnuGrdEh, serves the
// whole program.
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <stdexcept>

#include "common/objectlist.h"
#include "data/memtable.h"
#include "framework/sxml_loader.h"

class FormStorage;
class QAction;
class TColumnEh;
class TDBGridEh;
class TFrmSelList;
class TLayoutSwitcher;
class TSIBSqlList;
class TSIBSQLItem;
struct TColCellParamsEh;

class TDMMnuGrdEh : public QObject {
  Q_OBJECT
 public:
  explicit TDMMnuGrdEh(QObject* owner = nullptr);
  ~TDMMnuGrdEh() override;

  using NotifyEvent = std::function<void(QObject* sender)>;

  // The shared menu and its items.
  QMenu* PopMnuGrd;
  QAction* NAddFilter;
  QAction* NClearFilter;
  QAction* N1;
  QAction* NCopyToClip;
  QAction* NSelectCols;
  QAction* NNumbers;
  QAction* NOptWidhCols;
  QAction* NWithHeader;
  QAction* NWithoutHeader;
  QAction* NAlign;
  QAction* NAlignLeft;
  QAction* NAlignRight;
  QAction* NAlignCenter;
  QAction* NFont;
  QAction* NFontSmall;
  QAction* NFontMedium;
  QAction* NFontLarge;
  QAction* MnuExport;
  QAction* Excel1;
  QAction* Word1;
  TLayoutSwitcher* LaySwitch;
  // The work table of the ordered column-layout reader.
  data::MemTable MtFields;

  // State: whatever the last AttachGrid passed is in force until the next one.
  QPointer<TDBGridEh> CurrentGrid;
  QString KeyFields;
  NotifyEvent OnBeforeFilterGrd, OnAfterFilterGrd, OnItemClick;
  QPointer<QMenu> MergedMenu;
  QList<QAction*> MergedItems;

  // A grid that gets the focus joins the shared menu; the window's own menu (or none) is
  // shown on top of the shared items.
  void AttachGrid(TDBGridEh* grid, QMenu* formPopup, NotifyEvent onBeforeFilterGrd, NotifyEvent onAfterFilterGrd,
                  NotifyEvent onItemClick, const QString& keyFields);
  void RemoveMergedItems();
  void MergeFormItems(QMenu* formPopup);
  bool GridActive() const;
  bool GridHasData() const;
  bool IsFilterRowShown() const;

  // Menu handlers.
  void PopMnuGrdPopup(QObject* popupComponent);
  void NAddFilterClick();
  void NClearFilterClick();
  void NCopyToClipClick();
  void NSelectColsClick();
  void NNumbersClick();
  void NWithHeaderClick();
  void NWithoutHeaderClick();
  void NAlignLeftClick(QAction* sender);
  void NFontSmallClick(QAction* sender);
  void Excel1Click() { ExportToExcel(); }
  void Word1Click() { ExportToWord(); }
  // How the chooser is shown; tests answer it.
  std::function<int(TFrmSelList& chooser)> RunSelList;

  // Widths from the texts of all rows: 30 for texts of 10 pixels or less, else the widest
  // plus 10, at most 810.
  void FitColumnWidths(TDBGridEh& grid, bool countTitles);
  static int FittedWidth(int widest);

  void ExportToExcel();
  void ExportToWord();

  // Filter handlers of grids (OnApplyFilter).
  static void ApplyGridFilter(TDBGridEh& grid);
  static void FilterMemTable(TDBGridEh& grid);
  // Amount columns take typed text without its blanks.
  static void SetNumberInput(TDBGridEh& grid);
  static void StripBlanksOnUpdate(TColumnEh& sender, QString& text, QVariant& value, bool& useText, bool& handled);
  // Text of the string fields of document lists: accounts (ACCOUNT, ACCOUNTRECIPIENT,
  // ACCOUNTPROVIDER) in groups of four characters, bank codes (BANKCODE, PARENTBANKCODE,
  // BANKCODERECIPIENT, BANKCODEPROVIDER) in groups of three, trimmed and joined by blanks;
  // a value that holds a blank already is shown as stored, other fields show their value.
  static void AccountGetText(data::Field& sender, QString& text, bool displayText);

  // Column layouts (the columns file's window sections and the placement storage's options).
  void SaveGrid(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage);
  void RestoreGrid(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage);
  void RestoreGridMerged(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage);
  void RestoreGridOrdered(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage);
  void SaveColumns(const QString& sectionKey, TDBGridEh* grid);
  void LoadColumns(const QString& sectionKey, TDBGridEh* grid);
  void ApplyColumnLayout(const QString& sectionKey, TDBGridEh* grid);
  void LoadColumnsOrdered(const QString& sectionKey, TDBGridEh* grid);
  // Default window sections: the layouts the windows' own libraries give their grids, read in
  // place of a section that the columns file lacks (or when there is no columns file). The
  // text is the columns file's: "[<key>_<grid name>]" headers over "FIELD=value" lines; a
  // later text replaces a section of the same name.
  static void AddDefaultSections(const QString& text);
  static QStringList DefaultSection(const QString& section);
  // The titles of a default section (entry field 2) by upper-cased field name; a field whose
  // entry is hidden ("N" or "H") maps to an empty title.
  static QHash<QString, QString> DefaultTitles(const QString& section);
  void SaveGridOptions(QWidget* form, TDBGridEh* grid, const QString& suffix, FormStorage* storage);
  void LoadGridOptions(QWidget* form, TDBGridEh* grid, const QString& suffix, FormStorage* storage);
  // The window's class name without its first letter: TfrmProviders gives frmProviders.
  static QString GetFormKey(const QObject* form);
  // The first column whose field name is the name (trimmed, letter case not counting).
  static TColumnEh* FindColumn(TDBGridEh* grid, const QString& fieldName, int* position = nullptr);
  void FillFieldTable(const QStringList& lines);

  // The file of the organisation's accounting program for one payment document: the
  // templates "BuxDocH" (the header record) and "BuxDocS" (one record per classification
  // row) of ListCol, walked by SXMLLoad over a register window's data list; the walk's
  // values collect in BuxLines. Fields end with byte 2, records with byte 3.
  TListCol ListCol;
  TSXMLLoader SXMLLoad;
  TXMLDocument XMLDocW;
  TXMLDocument XMLSh;
  QStringList BuxLines;
  // The folder the save dialog starts in: the folder of the last file written.
  QString BuxInitialDir;

  // The walk's handlers: nodes without a value (record type, record end, a missing
  // reference slot) and nodes that received their column's value.
  void SXMLLoadGetData(TSXMLLoader& sender, XmlNode* node, QString& dataValue);
  void SXMLLoadDataCheckByShablon(TSXMLLoader& sender, XmlNode* shNode, XmlNode* outNode, TSIBSQLItem* item,
                                  const QString& fieldName);
  // BuxLines as one text without the line breaks beside bytes 2 and 3.
  QString BuildBuxText();
  // The whole file's text for the current document of the list (the rows in their current
  // order); nothing when a template is missing. A text that holds a byte of the format (2 or
  // 3, or "*" in a reference slot) would split its field: EBuxFileError names the document
  // and the field, and no text is made. Characters outside the code page, which the file
  // carries as "?", are listed in BuxReplaced.
  std::optional<QString> BuxFileText(TSIBSqlList* sqlList, TSIBSQLItem* rowsItem, TSIBSQLItem* refItem);
  QString BuxReplaced;
  // Builds the text, proposes the file name in the save dialog and writes the file (in the
  // program's 8-bit text, through a temporary name), after telling once which characters go
  // as "?". False when nothing was written; a failed write raises EFCreateError, a text the
  // format cannot carry EBuxFileError.
  bool CreateInBuxFile(TSIBSqlList* sqlList, TSIBSQLItem* docItem, TSIBSQLItem* rowsItem, TSIBSQLItem* refItem);
  // The budget's letter ("l" … "v", "p" for any other budget), the owner's UNP and "2121.000".
  static QString BuxFileName(int budget, const QString& ownerUnp);

 private:
  // The first field of the walk whose text the format cannot carry, as its message.
  QString buxRefusal_;
  void initBuxTemplates();
  void createMenu();
  void showRecordNumbers(TDBGridEh& grid);
  void fitCurrentGrid(bool countTitles, QAction* sender);
  void exportCurrentGrid(int kind);
  QString sectionKey(QWidget* form, bool useClassKey) const;
};

// A document the accounting program's file cannot carry as it stands.
class EBuxFileError : public std::runtime_error {
 public:
  explicit EBuxFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The one instance, created at start-up (tests create their own); nullptr before.
extern TDMMnuGrdEh* DMMnuGrdEh;
