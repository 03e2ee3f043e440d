#pragma once
// The spreadsheet module of the exports: a private numbered copy of a workbook in the working
// folder, edited in place through the sheet editor on its active sheet: "$" placeholders found
// and replaced in blocks of cells, rows copied, inserted, pasted and deleted, heights and cells
// set, and the workbook saved. The module's row buffer stands in for the clipboard, which stays
// the user's. Rows and columns count from 1.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "common/sheet_editor.h"

// The user's application-data folder followed by the name and a "/", made with its parents.
QString TempSubFolder(const QString& name);
// In ORVANETEMP, the file's name without folder and extension, the first free number from 0
// and the extension: "PP.xlsx" gives PP0.xlsx, then PP1.xlsx.
QString UniqueTempName(const QString& fileName);
// Deletes the "*.xlsx" files of ORVANETEMP; a file that the desktop's spreadsheet program holds
// open (its lock file ".~lock.<name>#" lies beside it) stays.
void DeleteOldCopies();

class TDmXls : public QObject {
  Q_OBJECT
 public:
  explicit TDmXls(QObject* parent = nullptr);
  ~TDmXls() override;

  // The open workbook, or nothing.
  std::unique_ptr<xlsx::Workbook> Excel;

  // False for a missing path (nothing opened). The owner may write the file afterwards; a file
  // that is no workbook raises SheetError or PackageError.
  bool OpenWorkbook(const QString& path);
  // Raises on an error.
  void SaveWorkbook();
  // Both swallow their errors and answer false instead.
  bool CloseWorkbook();
  bool QuitExcel();

  // Scans rows row..row+rowCount of columns col..col+colCount, column by column; a cell whose
  // upper-cased, trimmed text holds the upper-cased, trimmed placeholder gets every occurrence
  // of the placeholder as passed replaced by the value. True when a cell held it.
  bool ReplaceText(int row, int rowCount, int col, int colCount, const QString& placeholder, const QString& value,
                   bool firstOnly);
  bool CopyRow(int row);
  bool PasteSpecialRow(int row);
  bool DeleteRow(int row);
  void InsertRow(int row);
  // A one-cell reference such as "A49"; an empty value empties the cell, keeping its format.
  bool SetRange(const QString& name, const QString& value);
  bool CopyRows(int first, int last);
  bool PasteRows(int row);
  bool SetRowHeight(int row, double points);

 private:
  xlsx::Sheet& sheet();
  bool closed_ = false;
};

// The program's module, made by the start-up; it never opens a workbook.
extern QPointer<TDmXls> DmXls;

// A numbered copy of the file in ORVANETEMP, opened by a new module; nothing (and no file, and
// copyName unchanged) when the file does not exist.
std::unique_ptr<TDmXls> OpenExcelCopy(const QString& fileName, QString& copyName);
