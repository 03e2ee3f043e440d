#pragma once
// The one sheet editor of the system: it edits a workbook package (.xlsx, .xlsm) in place, the
// way a spreadsheet program's automation would. Only the parts it changes are written again,
// in UTF-8; every other part (drawings, charts, comments, conditional formats, macros) stays
// byte for byte, so that a received workbook still shows what was sent.
//
// Sheets are read on first use into rows and cells, indexed by row and column. Rows and
// columns count from 1, as in the spreadsheet program; sheets are numbered from 0 in the
// workbook's order of worksheets.
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "common/zip_package.h"

struct _xmlDoc;
struct _xmlNode;

namespace xlsx {

// A workbook that cannot be read or edited; the text is for the user.
class SheetError : public PackageError {
 public:
  using PackageError::PackageError;
};

struct CellRef {
  int row = 0;
  int column = 0;
  bool operator==(const CellRef&) const = default;
};

// "A" for 1, "AA" for 27.
QString ColumnName(int column);
// 1 for "A"; 0 when the text starts with no letter.
int ColumnNumber(QStringView letters);
// "B12" for row 12, column 2.
QString CellName(int row, int column);
// "B12" or "$B$12"; false for any other text.
bool ParseCellName(QStringView text, CellRef& cell);

enum class HorizontalAlignment { General, Left, Center, Right };
enum class VerticalAlignment { Top, Center, Bottom };
enum class Orientation { Portrait, Landscape };

// Changes to a cell's format; what is not set stays as the cell has it.
struct CellFormat {
  std::optional<QColor> fill{};  // a solid fill
  std::optional<HorizontalAlignment> horizontal{};
  std::optional<VerticalAlignment> vertical{};
  std::optional<bool> wrap{};
};

// Page margins in points (the file keeps inches); what is not set stays.
struct PageMargins {
  std::optional<double> left{}, right{}, top{}, bottom{}, header{}, footer{};
};

class Workbook;
class StyleSheet;
struct XmlPart;
struct SheetRow;
struct SheetCell;

class Sheet {
 public:
  ~Sheet();
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  QString Name() const;
  bool Visible() const;
  void SetVisible(bool visible);

  // The largest row and the largest column of any cell element (they need not be one cell);
  // {0, 0} for a sheet without cells.
  CellRef LastUsedCell();
  // The largest column of a cell that holds a value or a formula; 0 when none does.
  int LastValueColumn();

  // The cell's text: a shared string (its runs joined), an inline string, or a number as it is
  // stored. The cells of a merged range other than its top-left corner read empty.
  QString Text(int row, int column);
  // The cell's value becomes the text (an inline string); its format stays.
  void SetText(int row, int column, const QString& text);
  // The cell loses its value; its format stays.
  void ClearValue(int row, int column);
  // The row's own height in points, when it has one.
  std::optional<double> RowHeight(int row);

  // Row operations, as the spreadsheet program moves rows. A sheet holding what they cannot
  // move with its rows (formulas, conditional formats, data validations, tables, drawings)
  // refuses them with a SheetError and stays as it was.
  //
  // Inserting at a row shifts it and every row below down by one with their cells, heights and
  // formats; merged ranges at or below it move down, one that spans it grows; the print area
  // and row breaks follow. The new row is empty, with the height and cell formats of the row
  // above.
  void InsertRow(int row);
  // The reverse: merged ranges lying in the row alone go, ranges that span it shrink.
  void DeleteRow(int row);
  // The rows' values, formats, heights and the merged ranges wholly inside them go into the
  // workbook's row buffer, replacing what it held.
  void CopyRows(int first, int last);
  // The buffer's rows replace the rows from the target down, with the merged ranges that
  // overlap them; false when the buffer is empty.
  bool PasteRows(int target);
  void Format(int row, int column, const CellFormat& format);
  // The row's own format, which its new cells take, and the format of each of its cells.
  void FormatRow(int row, const CellFormat& format);
  void SetRowHeight(int row, double points);
  void SetRowHidden(int row, bool hidden);
  // Takes away the merged ranges that cover any cell of the row.
  void UnmergeRow(int row);
  // In characters, as the spreadsheet program counts widths; 0 for a hidden column.
  double ColumnWidth(int column);
  void SetColumnWidth(int column, double width);

  // Page setup.
  void SetMargins(const PageMargins& margins);
  // The left part of the first page's header; the first page gets a header of its own, which
  // otherwise keeps what the other pages show.
  void SetFirstPageLeftHeader(const QString& text);
  // The paper code of the spreadsheet program (1 letter, 9 A4).
  void SetPaperSize(int code);
  void SetOrientation(Orientation orientation);
  // The scale in percent, or none while the sheet is fitted to pages.
  std::optional<int> Zoom();
  // A scale in percent ends the fitting to pages.
  void SetZoom(int percent);
  // Fitting to pages replaces the scale; 0 pages wide or tall means as many as needed.
  void SetFitToPage(bool fit);
  void SetFitToPagesWide(int pages);
  void SetFitToPagesTall(int pages);
  // "A1:V30" (blanks and "$" allowed); an empty text takes the print area away.
  void SetPrintArea(const QString& range);

 private:
  friend class Workbook;
  Sheet(Workbook& book, int position, const QString& partName);
  void load();
  _xmlNode* root();
  _xmlNode* child(const char* name, bool create);
  SheetRow* row(int number, bool create);
  SheetCell* cell(int row, int column, bool create, SheetRow** owner = nullptr);
  void indexRows();
  void scanCells();
  void changed();
  void beforeSave();
  struct Merge {
    int firstRow, lastRow, firstColumn, lastColumn;
    _xmlNode* node;
    bool moved;  // its reference in the XML is not written yet
  };
  void indexMerges();
  void mergesChanged();
  void setMergeRef(Merge& merge);
  void writeMergeRefs();
  void mergesCounted();
  void requireMovableRows();
  void shiftSheetRows(int from, int by);
  void writeExtent();
  void addMerge(Merge merge);

  Workbook& book_;
  int position_;  // among all sheets of the workbook, chart sheets included
  QString partName_;
  std::unique_ptr<XmlPart> part_;
  _xmlNode* sheetData_ = nullptr;
  // The rows in a compact form of their own, in the order of their numbers: a cell is its
  // column, its format and its value; sheetData stays empty until the sheet is written.
  std::vector<SheetRow> rows_;
  bool rowsIndexed_ = false;
  bool cellsScanned_ = false;
  bool cellsAdded_ = false;
  CellRef last_;
  int lastValueColumn_ = 0;
  // Merged ranges in the order of their first rows; the tallest one bounds the search for the
  // ranges that span a row.
  std::vector<Merge> merges_;
  bool mergesIndexed_ = false;
  int tallestMerge_ = 0;
  bool mergeRefsStale_ = false;
  bool mergeCountStale_ = false;
  // The stated extent ("dimension") while rows move, its ends with whether they are absolute.
  struct Extent {
    std::vector<std::pair<CellRef, bool>> ends;
    bool read = false, valid = false, moved = false;
  };
  Extent extent_;
  bool rowsMovable_ = false;
};

class Workbook {
 public:
  // Opens a workbook package; raises SheetError (or PackageError) for a file that is none.
  explicit Workbook(const QString& path);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  QString Path() const { return path_; }
  // The worksheets, in the workbook's order (chart sheets are not among them).
  int SheetCount() const;
  Sheet& sheet(int index);
  // Removes the worksheet with its part, and what names or calculates on it.
  void DeleteSheet(int index);
  // The worksheet the workbook opens on.
  void Activate(int index);
  // The worksheet the workbook view names, else the first.
  Sheet& ActiveSheet();

  // The package with every change; Save writes it back to Path, SaveAs elsewhere. Both write
  // by a temporary name and a rename.
  QByteArray ToBytes();
  // The package as ToBytes gives it, with every other sheet hidden (chart sheets too), without
  // their print areas, and the worksheet active: what prints of it is that sheet alone. The
  // workbook stays as it was.
  QByteArray ToBytesShowingOnly(int index);
  void Save();
  void SaveAs(const QString& path);

 private:
  friend class Sheet;
  struct Entry;
  XmlPart& part(const QString& name);
  XmlPart* partIfAny(const QString& name);
  _xmlNode* workbookChild(const char* name, bool create);
  void setPrintArea(int position, const QString& sheetName, const QString& range);
  StyleSheet& styles();
  void removePartWithRelations(const QString& name);
  QString relationshipTarget(const QString& relsPart, const QString& sourcePart, const QString& id);
  void flush();
  const std::vector<QString>& sharedStrings();
  void clearRowBuffer();
  void shiftPrintArea(int position, int from, int by);

  struct RowBuffer {
    std::vector<SheetRow> rows;  // numbered by their offset from the first row
    std::vector<Sheet::Merge> merges;              // rows relative to the first row
    int count = 0;
  };

  QString path_;
  ZipPackage package_;
  QString workbookPart_;
  std::vector<std::unique_ptr<XmlPart>> parts_;
  std::vector<std::unique_ptr<Entry>> entries_;  // every sheet of the workbook, in order
  std::unique_ptr<StyleSheet> styles_;
  std::vector<QString> sharedStrings_;
  bool sharedStringsRead_ = false;
  RowBuffer rowBuffer_;
};

}  // namespace xlsx
