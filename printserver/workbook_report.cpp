#include "printserver/workbook_report.h"

#include <cmath>

#include "common/colour.h"
#include "printserver/sheet_form.h"

namespace brinly {

namespace {

using xlsx::CellFormat;
using xlsx::HorizontalAlignment;
using xlsx::VerticalAlignment;

constexpr int kTemplateKind = 138;
constexpr int kTemplateColumns = 22;
constexpr int kTemplateStampColumn = 11;  // K
constexpr double kLineHeight = 22;
constexpr int kLetterPaper = 1;  // the spreadsheet program's code

bool monthlyReport(int kind) { return kind >= 74 && kind <= 80; }
bool singleReportKind(int kind) { return kind == 248 || kind == 249; }

QColor grey(int level) { return ColorFromBGR(std::uint32_t(level) * 0x010101u); }

const CellFormat kNoWrap{.wrap = false};
const CellFormat kLeft{.horizontal = HorizontalAlignment::Left};
const CellFormat kLine{.horizontal = HorizontalAlignment::Left, .vertical = VerticalAlignment::Top, .wrap = false};

}  // namespace

WorkbookReport::WorkbookReport(xlsx::Workbook& book, int docKind, bool excelLayout)
    : book_(book), kind_(docKind), excelLayout_(excelLayout) {}

QStringList WorkbookReport::CheckTemplate(const QString& fileName) {
  QString deviation;
  if (book_.SheetCount() > 1) {
    deviation = QStringLiteral(" не соответствует шаблону -  содержит несколько листов(в т.ч. скрытых).");
  } else if (sheet(1).LastValueColumn() > kTemplateColumns) {
    deviation = QStringLiteral(" не соответствует шаблону -  добавлены столбцы справа.");
  }
  templateKept_ = deviation.isEmpty();
  if (templateKept_) return {};
  return {QString(), QStringLiteral("  Файл ") + fileName, deviation, QString(),
          QStringLiteral("               Произведем попытку сформировать внешнее представление.")};
}

QStringList WorkbookReport::SheetEntries() {
  const int count = book_.SheetCount();
  hidden_ = false;
  keySheet_ = 0;
  for (int i = 1; i <= count; ++i) hidden_ = hidden_ || !sheet(i).Visible();
  QStringList entries;
  if (!hidden_) entries << kAllReportsEntry;
  for (int i = 1; i <= count; ++i) {
    xlsx::Sheet& s = sheet(i);
    // The workbook's macro "Sh_Title" that belongs to the key sheet never runs here.
    if (s.Name() == kKeySheetName)
      keySheet_ = i;
    else if (s.Visible())
      entries << QString::number(i) + u'^' + QStringLiteral("  -  ") + s.Name();
  }
  return entries;
}

int WorkbookReport::EntrySheet(const QString& entry) { return entry.section(u'^', 0, 0).toInt(); }

int WorkbookReport::ShownSheet(int choice) const {
  if (kind_ == kTemplateKind) return book_.SheetCount() > 1 ? 2 : 1;
  if (choice < 0) return 1;
  if (choice == 0) return book_.SheetCount() - (monthlyReport(kind_) ? 1 : 0);
  return choice;
}

void WorkbookReport::writeLine(xlsx::Sheet& s, int row, const QString& line) {
  s.SetText(row, 1, line.trimmed());
  s.Format(row, 1, kNoWrap);
  s.SetRowHidden(row, false);
  s.SetRowHeight(row, kLineHeight);
  s.FormatRow(row, kLine);
  s.UnmergeRow(row);
}

void WorkbookReport::layOutTemplate(const QStringList& stampLines) {
  const int shown = ShownSheet(-1);
  xlsx::Sheet& s = sheet(shown);
  book_.Activate(shown - 1);
  s.SetFirstPageLeftHeader(kWorkbookMark);
  row_ = s.LastUsedCell().row + 2;
  for (int i = 0; i < stampLines.size(); ++i) {
    if (templateKept_) {
      s.SetText(row_ + i, kTemplateStampColumn, stampLines[i]);
      // The template's own lines are set without wrapping in the column after the stamp's.
      s.Format(row_ + i, kTemplateStampColumn + 1, kNoWrap);
    } else {
      s.SetText(row_ + i, 1, stampLines[i]);
      s.Format(row_ + i, 1, {.horizontal = HorizontalAlignment::Left, .wrap = false});
    }
  }
  row_ += int(stampLines.size());
}

void WorkbookReport::LayOut(int choice, const QStringList& extraLines, const QStringList& stampLines) {
  if (kind_ == kTemplateKind) {
    layOutTemplate(stampLines);
    return;
  }
  const int reports = book_.SheetCount() - (monthlyReport(kind_) ? 1 : 0);
  const int shown = ShownSheet(choice);
  if (choice == 0) {
    book_.Activate(0);
    sheet(1).SetFirstPageLeftHeader(kWorkbookMark);
  }
  xlsx::Sheet& s = sheet(shown);
  book_.Activate(shown - 1);
  s.SetMargins({.left = 40, .top = 25, .bottom = 12, .header = 5});
  // An empty sheet's last cell is A1, as the spreadsheet program gives it.
  int row = std::max(s.LastUsedCell().row, 1) + 2;
  if (s.ColumnWidth(1) == 0) s.SetColumnWidth(1, 0.1);

  if (choice > 0 && !hidden_ && !singleReportKind(kind_)) {
    const int lastFilled = monthlyReport(kind_) ? 7 : 4;  // G or D
    const auto fill = [&](int r, int level) {
      for (int column = 1; column <= lastFilled; ++column) s.Format(r, column, {.fill = grey(level)});
    };
    s.SetText(row, 1, kReportsHeading);
    s.Format(row, 1, kNoWrap);
    fill(row, 230);
    for (int j = 1; j <= reports; ++j) {
      if (!sheet(j).Visible()) continue;
      s.SetText(row + j, 1, sheet(j).Name().trimmed() + (j == shown ? kShownReportSuffix : QString()));
      s.Format(row + j, 1, kNoWrap);
      fill(row + j, j == shown ? 230 : 200);
    }
    row += reports + 2;
  }
  for (int j = 0; j < extraLines.size(); ++j) writeLine(s, row + j, extraLines[j]);
  const int first = row + int(extraLines.size());
  for (int k = 0; k < stampLines.size(); ++k) {
    writeLine(s, first + k, stampLines[k]);
    s.Format(row, 1, kLeft);
  }
  row_ = first + int(stampLines.size());
  if (shown == 1) s.SetPrintArea(QString());
}

void WorkbookReport::SetUpShownSheet(int choice) {
  const int shown = ShownSheet(choice);
  xlsx::Sheet& s = sheet(shown);
  book_.Activate(shown - 1);
  const auto letter = [&](xlsx::Orientation orientation) {
    s.SetPaperSize(kLetterPaper);
    s.SetMargins({.left = 20, .right = 10});
    s.SetOrientation(orientation);
  };
  if (kind_ == kTemplateKind) {
    s.SetPrintArea(QStringLiteral("A1 : V") + QString::number(row_));
    letter(xlsx::Orientation::Landscape);
    s.SetFitToPage(true);
    s.SetFitToPagesWide(2);
    s.SetFitToPagesTall(0);
    return;
  }
  s.SetFirstPageLeftHeader(kWorkbookMark);
  if (kind_ == 179 || kind_ == 221 || kind_ == 208) {
    s.SetPrintArea(QString());
  } else if (excelLayout_) {
    letter(xlsx::Orientation::Landscape);
    s.SetFitToPage(true);
    s.SetFitToPagesWide(0);
    s.SetFitToPagesTall(1);
  } else if (kind_ == 125) {
    letter(xlsx::Orientation::Portrait);
    s.SetZoom(86);
  } else if (kind_ == 152) {
    letter(xlsx::Orientation::Portrait);
    s.SetFitToPage(true);
    s.SetFitToPagesWide(0);
    s.SetFitToPagesTall(1);
    s.SetOrientation(xlsx::Orientation::Landscape);
  } else {
    letter(xlsx::Orientation::Portrait);
    s.SetFitToPage(true);
    s.SetFitToPagesWide(1);
    s.SetFitToPagesTall(0);
  }
}

int FittedZoom(int zoom) {
  if (zoom <= 0 || zoom >= 70) return zoom;
  const double z = zoom;
  return int(std::clamp(std::lround(z + 100.0 * 90 * 90 / (z * z * z)), 10L, 400L));
}

void WorkbookReport::FitReportsManually() {
  for (int i = 1; i <= book_.SheetCount(); ++i) {
    xlsx::Sheet& s = sheet(i);
    // A sheet fitted to pages reads its zoom as none: it keeps its fitting.
    const std::optional<int> zoom = s.Zoom();
    if (zoom) s.SetFitToPagesWide(0);
    s.SetMargins({.left = 15, .right = 0});
    if (zoom && *zoom < 70) s.SetZoom(FittedZoom(*zoom));
  }
}

}  // namespace brinly
