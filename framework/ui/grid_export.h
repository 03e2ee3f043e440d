#pragma once
// Export of a grid's rows to a file: one writer per format (spreadsheet .xlsx, comma-separated
// values, HTML, RTF, plain text) behind one interface. The writers read the rows from the
// dataset one at a time, without moving its cursor, and stream them out; every file is
// written under a temporary name beside it and renamed into place.
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "data/dataset.h"

class TDBGridEh;

enum class ExportKind { Xlsx = 1, Csv = 2, Html = 3, Rtf = 4, Text = 5 };

struct ExportColumn {
  const data::Field* field = nullptr;  // may be nullptr: the text function gives the cells
  QString title;
  int width = 64;  // pixels
  data::Alignment alignment = data::Alignment::Left;
  data::Alignment titleAlignment = data::Alignment::Left;
  QFont font;
  QFont titleFont;
  // The cell's text in the text formats (and for cells without a typed value).
  std::function<QString(int row)> text;
};

struct ExportTable {
  data::DataSet* dataSet = nullptr;
  std::vector<ExportColumn> columns;
  QStringList footer;     // one text per column; empty: no footer row
  int sheetStartRow = 0;  // spreadsheet rows left free above the titles
  QString sheetName;      // made fit for a sheet: no []:*?/\, at most 31 characters
  bool wordWrap = false;  // spreadsheet cells wrap their text
  // A floating-point value that is not 0 and lies within ±zeroBelow is written as 0.
  double zeroBelow = 0;
  // Called every few thousand rows, for a wait window.
  std::function<void(int done, int total)> progress;
};

class GridExportWriter {
 public:
  virtual ~GridExportWriter() = default;
  virtual QString extension() const = 0;
  // False, with the reason in the user's words, when the file could not be written; an
  // existing file of that name is then left as it was.
  bool write(const ExportTable& table, const QString& path, QString* error = nullptr);
  // After a write: what the user should know of a file written all the same (long texts
  // shortened to what a sheet cell holds); empty when nothing.
  QString notice() const { return notice_; }

 protected:
  virtual bool writeTo(const ExportTable& table, const QString& path, QString* error) = 0;
  QString notice_;
};

std::unique_ptr<GridExportWriter> MakeExportWriter(ExportKind kind);

// The grid's visible columns in their order, with their titles, widths, alignments, fonts
// and the texts the grid shows; with the footer row when the grid shows one.
ExportTable GridExportTable(const TDBGridEh& grid, bool withFooter);

// A spreadsheet's sheet name from any text.
QString SheetNameOf(const QString& text);
// Excel's column width in characters for a width in pixels.
double ExcelColumnWidth(int pixels);
