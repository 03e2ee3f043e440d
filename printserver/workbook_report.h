#pragma once
// A received workbook made ready for its PDF copy: which of its sheets are offered, the copy
// mark, the list of its reports and the stamp lines written into the shown sheet, and the page
// layout fixed for the kind of document.
//
// No rows are inserted: that would have to move every formula, merge, name and drawing of the
// workbook. The mark goes into the first page's header of the sheet instead, and the data keeps
// its rows.
#include <QString>
#include <QStringList>

#include "common/sheet_editor.h"

namespace brinly {

// The sheet that holds the keys of a workbook's reports; it is never offered or printed.
inline const QString kKeySheetName = QStringLiteral("$@&#^KeyReps");
// The copy mark of a workbook (one blank; the PDF header's mark has two).
inline const QString kWorkbookMark = QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА");
inline const QString kReportsHeading = QStringLiteral("Отчеты электронного документа:");
inline const QString kShownReportSuffix = QStringLiteral("                  - (отчет развернут)");

class WorkbookReport {
 public:
  WorkbookReport(xlsx::Workbook& book, int docKind, bool excelLayout);

  // Kind 138 keeps a fixed template: one sheet of at most 22 columns. The notice when the
  // workbook departs from it (empty when it does not); the stamp then goes into column A.
  QStringList CheckTemplate(const QString& fileName);

  // The entries of the sheet choice: "0^Вcе отчеты" when no sheet is hidden, then
  // "i^  -  <name>" for each visible sheet but the key sheet (i from 1).
  QStringList SheetEntries();
  bool HiddenSheet() const { return hidden_; }
  int KeySheet() const { return keySheet_; }  // from 1; 0 when there is none
  // The number before "^" of an entry.
  static int EntrySheet(const QString& entry);

  // Sheets count from 1: the shown sheet of a choice (-1 the first sheet, 0 all reports,
  // k sheet k).
  int ShownSheet(int choice) const;
  // The mark, the list of reports and the lines, in the shown sheet.
  void LayOut(int choice, const QStringList& extraLines, const QStringList& stampLines);
  // The shown sheet's page setup for its own PDF (a choice other than 0).
  void SetUpShownSheet(int choice);
  // Reports 74 to 80 printed together, without the workbook's macro that fits them.
  void FitReportsManually();

 private:
  xlsx::Sheet& sheet(int number) { return book_.sheet(number - 1); }
  void writeLine(xlsx::Sheet& sheet, int row, const QString& line);
  void layOutTemplate(const QStringList& stampLines);

  xlsx::Workbook& book_;
  int kind_;
  bool excelLayout_;
  bool templateKept_ = true;
  bool hidden_ = false;
  int keySheet_ = 0;
  int row_ = 0;  // the row reached by the lines
};

// The zoom of the manual fitting: z + 100 * 90 * 90 / z³ below 70, rounded and kept within
// the 10 to 400 a sheet's scale takes; other zooms stay.
int FittedZoom(int zoom);

}  // namespace brinly
