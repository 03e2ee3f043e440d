#include "framework/ui/print_dbgrid_eh.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include "common/format.h"
#include "core/app_settings.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_report.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

using testsupport::FindPdfWord;
using testsupport::kPointsPerMm;

QString u(const char* s) { return QString::fromUtf8(s); }

// A grid over the payments of the report tests, in a window's grid list, and what the
// preview was given.
class GridPrintTest : public ::testing::Test {
 protected:
  data::MemTable table;
  data::DataSource source{&table};
  std::unique_ptr<TDBGridEh> grid;
  TDBGridEhList list;
  TQRPreparedReport shown;
  QString shownTitle;
  int previews = 0;
  QString pdf;
  TQRPreviewOpener previous;
  QString appTitle = AppTitle;
  testsupport::TempDir dir;

  void SetUp() override {
    testsupport::EnsureApplication();
    AppTitle = u("Орвейн");
    previous = SetQRPreviewOpener([this](TQRPrinter& printer, const QString&, const QString&) {
      ++previews;
      printer.Generate();
      shown = printer.Report();
      shownTitle = printer.Title;
      if (!pdf.isEmpty()) {
        QString error;
        EXPECT_TRUE(printer.ExportToPdf(pdf, &error)) << error.toStdString();
      }
    });
  }
  void TearDown() override {
    SetQRPreviewOpener(previous);
    AppTitle = appTitle;
  }
  void fill(int rows) {
    grid.reset();
    table.DeleteTable();
    qrtest::FillPayments(table, rows);
    grid = std::make_unique<TDBGridEh>();
    grid->SetDataSource(&source);
    grid->Columns.RebuildColumns();
    grid->Columns[2]->Footer.ValueType = fvtSum;
    grid->SetFooterRowCount(1);
    if (list.Count() == 0) list.AddGrid(grid.get());
    list.SetActiveGrid(grid.get());
  }
  struct Box {
    float x, y, w, h;
    QColor brush;
  };
  // The framed cells of a page.
  std::vector<Box> cells(int page) const {
    std::vector<Box> out;
    for (const TQRPageItem& it : shown.Pages.at(size_t(page)).Items)
      if (it.kind == TQRPageItem::Rectangle) out.push_back({it.x, it.y, it.w, it.h, shown.Pens[it.style].Brush});
    return out;
  }
  int rowsOn(int page) const {
    int rows = 0;
    for (const TQRPageItem& it : shown.Pages.at(size_t(page)).Items)
      if (it.kind == TQRPageItem::Text && it.text.startsWith(u("Получатель "))) ++rows;
    return rows;
  }
};

TEST_F(GridPrintTest, ThreePagesWithTheTitleAndTheFooterTexts) {
  fill(400);
  list.PreviewOriented(u("Список платежей"), 0);
  ASSERT_EQ(previews, 1);
  const int perPage = rowsOn(1);
  ASSERT_GT(perPage, 10);
  EXPECT_EQ(rowsOn(0), perPage) << "the title row repeats, the page header is on every page";

  fill(perPage * 2 + perPage / 2);
  const QString folder = testsupport::TestOutputFolder(QStringLiteral("grid-print"));
  pdf = folder + QStringLiteral("/grid.pdf");
  QFile::remove(pdf);
  list.PreviewOriented(u("Список платежей"), 0);
  ASSERT_EQ(shown.PageCount(), 3);
  EXPECT_EQ(shownTitle, u("Список платежей"));
  const auto words = testsupport::PdfWords(pdf);
  ASSERT_EQ(testsupport::PdfPageCount(words), 3);

  // The page header: the title in bold and underlined, in the middle of the room between the
  // margins (20 mm left, 10 mm right), at the top.
  const double middle = (20 + (210 - 20 - 10) / 2.0) * kPointsPerMm;
  const auto* first = FindPdfWord(words, u("Список"), 1);
  const auto* second = FindPdfWord(words, u("платежей"), 1);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR((first->xMin + second->xMax) / 2, middle, 3);
  EXPECT_NEAR(first->yMin, 10 * kPointsPerMm, 3);
  bool styled = false;
  for (const TQRPageItem& it : shown.Pages[0].Items)
    if (it.kind == TQRPageItem::Text && it.text.startsWith(u("Список платежей")))
      styled = shown.Fonts[it.style].Bold && shown.Fonts[it.style].Underline;
  EXPECT_TRUE(styled);

  // The footer of page 1: date and time at the left, the program's title in the middle,
  // "стр. 1 - 3 " at the right, under a line.
  auto footer = [&](const QString& text) -> const testsupport::PdfWord* {
    for (const auto& w : words)
      if (w.page == 1 && w.text == text && w.yMin > 275 * kPointsPerMm) return &w;
    return nullptr;
  };
  const auto* date = footer(DateToStr(QDate::currentDate()));
  ASSERT_TRUE(date);
  EXPECT_NEAR(date->xMin, 20 * kPointsPerMm, 1.5);
  const auto* program = footer(u("Орвейн"));
  ASSERT_TRUE(program);
  EXPECT_GT(program->xMin, date->xMax);
  EXPECT_NEAR((program->xMin + program->xMax) / 2, middle, 2);
  EXPECT_NEAR(program->yMin, date->yMin, 1);
  const auto* page = footer(u("стр."));
  const auto* one = footer("1");
  const auto* dash = footer("-");
  const auto* three = footer("3");
  ASSERT_TRUE(page && one && dash && three);
  EXPECT_LT(page->xMax, one->xMin);
  EXPECT_LT(one->xMax, dash->xMin);
  EXPECT_LT(dash->xMax, three->xMin);
  const double right = (210 - 10) * kPointsPerMm;
  EXPECT_LT(three->xMax, right);
  EXPECT_GT(three->xMax, right - 5) << "right-aligned, with the trailing blank";
  EXPECT_NEAR(three->yMin, date->yMin, 1);
  // The line above the footer.
  bool line = false;
  for (const TQRPageItem& it : shown.Pages[0].Items)
    line = line || (it.kind == TQRPageItem::Line && it.h == 0 && it.w > 170 && it.y > 270 && it.y < date->yMin / kPointsPerMm);
  EXPECT_TRUE(line);
  // Titles on every page.
  for (int p = 1; p <= 3; ++p) EXPECT_TRUE(FindPdfWord(words, "AMOUNT", p)) << p;
  EXPECT_TRUE(testsupport::PdfToPng(pdf, folder, QStringLiteral("page")));
}

TEST_F(GridPrintTest, CellsShareTheRowHeightAndThePageWidth) {
  fill(6);
  table.First();
  table.Next();
  table.Edit();
  table.FieldByName("NAME").SetAsString(u("Получатель\nс адресом\nв три строки"));
  table.Post();
  grid->Columns[3]->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& p) {
    if (table.FieldByName("ID").ValueAt(p.Row).toInt() == 3) p.Background = QColor(255, 255, 0);
  };
  list.Preview(u("Платежи"));
  ASSERT_EQ(shown.PageCount(), 1);
  const auto boxes = cells(0);
  ASSERT_FALSE(boxes.empty());
  // Titles and rows span the width between the margins.
  float left = 1e9f, right = 0;
  for (const Box& b : boxes) {
    left = std::min(left, b.x);
    right = std::max(right, b.x + b.w);
  }
  EXPECT_NEAR(left, 20, 0.01);
  EXPECT_NEAR(right, 200, 0.01);
  // Rows: cells of one row have one top and one height; the long name's row is higher.
  std::map<float, std::vector<Box>> rows;
  for (const Box& b : boxes) rows[b.y].push_back(b);
  ASSERT_GE(rows.size(), 8u);  // titles, six rows, the footer
  std::vector<float> heights;
  for (const auto& [y, row] : rows) {
    ASSERT_EQ(row.size(), 4u) << y;
    for (const Box& b : row) EXPECT_FLOAT_EQ(b.h, row.front().h) << y;
    heights.push_back(row.front().h);
  }
  EXPECT_GT(heights[2], heights[1] * 2) << "the second row's name has three lines";
  EXPECT_FLOAT_EQ(heights[1], heights[3]);
  // The window's cell colour, and shaded titles.
  int yellow = 0;
  for (const Box& b : boxes) yellow += b.brush == QColor(255, 255, 0);
  EXPECT_EQ(yellow, 1);
  EXPECT_TRUE(rows.begin()->second.front().brush.isValid());
}

// A row far taller than a page: it starts where the rows before it end, goes on page after
// page under the repeated titles, split between two of its lines, and never reaches into the
// page footer; every word of it is printed once.
TEST_F(GridPrintTest, RowTallerThanAPageContinuesOnTheNextPages) {
  grid.reset();
  table.DeleteTable();
  table.AddFieldDef("ID", data::FieldType::Integer);
  table.AddFieldDef("NAME", data::FieldType::String, 30000);
  table.AddFieldDef("AMOUNT", data::FieldType::Currency);
  table.CreateTable();
  table.Open();
  QStringList words;
  for (int i = 1; i <= 2000; ++i) words << QStringLiteral("слово%1").arg(i, 4, 10, QLatin1Char('0'));
  const QString names[] = {u("Первый"), words.join(u' '), u("Последний")};
  for (int i = 0; i < 3; ++i) {
    table.Append();
    table.FieldByName("ID").SetAsInteger(i + 1);
    table.FieldByName("NAME").SetAsString(names[i]);
    table.FieldByName("AMOUNT").SetAsCurrency(qint64(i + 1) * 10000);
    table.Post();
  }
  table.First();
  grid = std::make_unique<TDBGridEh>();
  grid->SetDataSource(&source);
  grid->Columns.RebuildColumns();
  list.SetActiveGrid(grid.get());
  pdf = testsupport::TestOutputFolder(QStringLiteral("grid-print")) + QStringLiteral("/long-row.pdf");
  QFile::remove(pdf);
  list.PreviewOriented(u("Длинная строка"), 0);
  ASSERT_GE(shown.PageCount(), 3);
  const auto found = testsupport::PdfWords(pdf);
  const int pages = testsupport::PdfPageCount(found);
  EXPECT_EQ(pages, shown.PageCount());
  // The line above each page's footer.
  std::vector<float> footerLine;
  for (const TQRPage& page : shown.Pages) {
    float y = 0;
    for (const TQRPageItem& it : page.Items)
      if (it.kind == TQRPageItem::Line && it.h == 0 && it.w > 170 && it.y > 270) y = it.y;
    footerLine.push_back(y);
  }
  QMap<QString, int> seen;
  for (const auto& w : found)
    if (w.text.startsWith(u("слово"))) {
      ++seen[w.text];
      ASSERT_GT(footerLine.at(size_t(w.page - 1)), 0) << w.page;
      EXPECT_LT(w.yMax / kPointsPerMm, footerLine[size_t(w.page - 1)])
          << w.text.toStdString() << " reaches into the footer of page " << w.page;
      const auto* title = FindPdfWord(found, "NAME", w.page);
      ASSERT_TRUE(title) << "the titles come again on page " << w.page;
      EXPECT_GT(w.yMin, title->yMax) << w.text.toStdString();
    }
  for (const QString& w : words) EXPECT_EQ(seen.value(w), 1) << w.toStdString();
  EXPECT_TRUE(FindPdfWord(found, u("Первый"), 1)) << "the long row begins on the first page, after the first row";
  EXPECT_TRUE(FindPdfWord(found, "слово0001", 1));
  EXPECT_TRUE(FindPdfWord(found, u("Последний"), pages));
  // The frames of the cut row end above the footer too.
  for (int p = 0; p < shown.PageCount(); ++p)
    for (const Box& b : cells(p)) EXPECT_LE(b.y + b.h, footerLine[size_t(p)]) << "page " << p + 1;
}

TEST_F(GridPrintTest, OrientationPageSetupAndFailures) {
  fill(5);
  list.PreviewOriented("x", 1);
  ASSERT_EQ(shown.PageCount(), 1);
  EXPECT_FLOAT_EQ(shown.Pages[0].Width, 297);

  const auto before = TPrintDBGridEh::SetPageSetupDialog([](QPageLayout& layout) {
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).right(), 10, 0.01);
    layout.setOrientation(QPageLayout::Portrait);
    layout.setLeftMargin(15);
    return true;
  });
  list.PrintSetup();
  EXPECT_EQ(list.PrintDBGridEh()->Page.Orientation, TPrinterOrientation::poPortrait);
  EXPECT_NEAR(list.PrintDBGridEh()->Page.LeftMargin, 1.5, 0.01);
  list.Preview("x");
  EXPECT_FLOAT_EQ(shown.Pages[0].Width, 210);
  TPrintDBGridEh::SetPageSetupDialog([](QPageLayout&) { return false; });
  list.PrintSetup();
  EXPECT_NEAR(list.PrintDBGridEh()->Page.LeftMargin, 1.5, 0.01) << "a cancelled set-up changes nothing";
  TPrintDBGridEh::SetPageSetupDialog(before);

  // Errors of the preview are swallowed; a grid without open data shows nothing.
  SetQRPreviewOpener([](TQRPrinter&, const QString&, const QString&) { throw std::runtime_error("no preview"); });
  EXPECT_NO_THROW(list.Preview("x"));
  previews = 0;
  SetQRPreviewOpener([this](TQRPrinter&, const QString&, const QString&) { ++previews; });
  table.Close();
  list.Preview("x");
  EXPECT_EQ(previews, 0);
}

}  // namespace
