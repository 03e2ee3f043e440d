// A 1,000-page band report over 50,000 rows: the layout into prepared pages (once), painting
// those pages into a PDF, and painting one page on demand, against painting the same rows'
// texts straight onto a QPdfWriter in the same run. Prints report pages per second, the heap
// the prepared pages hold and the process's peak memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

#include "framework/qr_printer.h"
#include "framework/qr_test_report.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 50000;
constexpr int kRowsPerPage = 50;
constexpr double kRowHeight = 4.9;  // 50 rows in the 247 mm between header and footer

data::MemTable& table() {
  static data::MemTable t;
  if (!t.Active()) qrtest::FillPayments(t, kRows);
  return t;
}

// The payments list with a page total in the footer in place of the summary.
struct BenchReport : qrtest::PaymentsReport {
  BenchReport() : PaymentsReport(&table(), kRowHeight) {
    Summary->Enabled = false;
    TQRExpr* pageTotal = PageFooter->Add<TQRExpr>(60, 1, 50, 5, QStringLiteral("SUM(AMOUNT)"));
    pageTotal->Mask = QStringLiteral("#,##0.00");
    pageTotal->ResetAfterPrint = true;
  }
};

QString tempFile(const char* name) { return benchsupport::TempPath("report", QStringLiteral("-") + QLatin1String(name)); }

void BM_ReportLayout(benchmark::State& state) {
  BenchReport rep;
  for (auto _ : state) {
    rep.Prepare();
    if (rep.QRPrinter()->PageCount() != kRows / kRowsPerPage) state.SkipWithError("wrong page count");
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(double(state.iterations()) * rep.QRPrinter()->PageCount(), benchmark::Counter::kIsRate);
}

void BM_PreparedPagesToPdf(benchmark::State& state) {
  BenchReport rep;
  rep.Prepare();
  const QString file = tempFile("prepared.pdf");
  for (auto _ : state) {
    QString error;
    if (!rep.QRPrinter()->ExportToPdf(file, &error)) state.SkipWithError(qPrintable(error));
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(double(state.iterations()) * rep.QRPrinter()->PageCount(), benchmark::Counter::kIsRate);
  QFile::remove(file);
}

// The same texts at the same places, painted row by row straight onto the PDF writer.
void BM_DirectPdf(benchmark::State& state) {
  data::MemTable& t = table();
  const QString file = tempFile("direct.pdf");
  int pages = 0;
  for (auto _ : state) {
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    const double s = writer.logicalDpiX() / 25.4;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    p.setFont(font);
    data::Field& id = t.FieldByName(QStringLiteral("ID"));
    data::Field& name = t.FieldByName(QStringLiteral("NAME"));
    data::Field& amount = t.FieldByName(QStringLiteral("AMOUNT"));
    int row = 0;
    pages = 1;
    for (t.First(); !t.Eof(); t.Next(), ++row) {
      if (row == kRowsPerPage) {
        writer.newPage();
        ++pages;
        row = 0;
      }
      const double y = (32 + row * kRowHeight) * s;
      p.drawText(QRectF(10 * s, y, 20 * s, 5 * s), Qt::AlignLeft | Qt::AlignTop, id.DisplayText());
      p.drawText(QRectF(35 * s, y, 100 * s, 5 * s), Qt::AlignLeft | Qt::AlignTop, name.DisplayText());
      p.drawText(QRectF(150 * s, y, 50 * s, 5 * s), Qt::AlignRight | Qt::AlignTop,
                 FormatCurr(QStringLiteral("#,##0.00"), amount.AsCurrency()));
    }
    p.end();
  }
  state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()) * pages, benchmark::Counter::kIsRate);
  QFile::remove(file);
}

// What the preview does when the user turns to a page: paint that page only.
void BM_PaintOnePage(benchmark::State& state) {
  BenchReport rep;
  rep.Prepare();
  QImage image(800, 1131, QImage::Format_ARGB32_Premultiplied);
  int page = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    rep.QRPrinter()->PaintPage(p, page, QPointF(0, 0), 800 / 210.0);
    page = (page + 37) % rep.QRPrinter()->PageCount();
  }
  state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReportLayout)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PreparedPagesToPdf)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectPdf)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintOnePage)->Unit(benchmark::kMillisecond);

// The heap that a laid-out report's pages hold.
void memory() {
  table();
  benchsupport::TrimHeap();
  const size_t before = benchsupport::ArenaBytes();
  {
    BenchReport rep;
    rep.Prepare();
    const size_t after = benchsupport::ArenaBytes();
    size_t items = 0;
    for (const TQRPage& p : rep.QRPrinter()->Report().Pages) items += p.Items.size();
    std::printf("report memory: %d pages, %zu items, %.1f MB held by the prepared pages (%.0f bytes an item)\n",
                rep.QRPrinter()->PageCount(), items, double(after - before) / 1e6, double(after - before) / double(items));
  }
  std::printf("report memory: peak resident size of the whole run %.1f MB\n", benchsupport::PeakResidentMB());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double layout = reporter.time("BM_ReportLayout"), prepared = reporter.time("BM_PreparedPagesToPdf"),
               direct = reporter.time("BM_DirectPdf");
  if (layout > 0 && prepared > 0 && direct > 0)
    std::printf("report to PDF: layout + painting %.2f times painting the texts straight onto the PDF writer\n",
                (layout + prepared) / direct);
  memory();
  benchmark::Shutdown();
  return 0;
}
