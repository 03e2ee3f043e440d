// Laying out a chosen sheet of 100,000 rows and 10 columns as the print server does it: the
// last used cell, the list of reports, the stamp lines and the page setup, with the package
// written; against one plain libxml2 parse of that sheet's XML in the same run. Prints the
// ratio of the medians (target at most 2).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <map>
#include <unistd.h>

#include "common/sheet_editor.h"
#include "common/zip_package.h"
#include "printserver/workbook_report.h"

namespace {

constexpr int kRows = 100'000;
constexpr int kColumns = 10;
constexpr int kStampLines = 15;

QString tempFile(const QString& name) {
  const QByteArray tmp = qgetenv("ORVANE_TEST_TMP");
  return (tmp.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(tmp)) +
         QStringLiteral("/bench-workbook-%1-%2").arg(getpid()).arg(name);
}

// Three sheets; the second holds the rows. Written once.
const QString& workbook() {
  static const QString path = [] {
    const QString file = tempFile(QStringLiteral("report.xlsx"));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.toUtf8().constData(), &options);
    worksheet_write_string(workbook_add_worksheet(book, "Титул"), 0, 0, "Отчет", nullptr);
    lxw_worksheet* rows = workbook_add_worksheet(book, "Данные");
    for (lxw_row_t r = 0; r < kRows; ++r)
      for (lxw_col_t c = 0; c < kColumns; ++c) worksheet_write_number(rows, r, c, double(r) * kColumns + c + 0.25, nullptr);
    worksheet_write_string(workbook_add_worksheet(book, "Справка"), 0, 0, "x", nullptr);
    workbook_close(book);
    return file;
  }();
  return path;
}

QStringList stampLines() {
  QStringList lines;
  for (int i = 0; i < kStampLines; ++i) lines << QStringLiteral(" 04.03.2026 05:06:07 Иванова Анна Петровна, строка %1").arg(i);
  return lines;
}

void BM_LayOutChosenSheet(benchmark::State& state) {
  const QString source = workbook();
  const QString out = tempFile(QStringLiteral("laid-out.xlsx"));
  const QStringList stamp = stampLines();
  for (auto _ : state) {
    xlsx::Workbook book(source);
    brinly::WorkbookReport report(book, 1, false);
    report.SheetEntries();
    report.LayOut(2, {}, stamp);
    report.SetUpShownSheet(2);
    book.SaveAs(out);
  }
  QFile::remove(out);
}

void BM_ParseSheetXml(benchmark::State& state) {
  const QByteArray sheet = ZipPackage(workbook()).ReadPart(QStringLiteral("xl/worksheets/sheet2.xml"));
  state.counters["sheet_MB"] = double(sheet.size()) / 1e6;
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(sheet.constData(), int(sheet.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

BENCHMARK(BM_LayOutChosenSheet)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseSheetXml)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double layout = reporter.medians["BM_LayOutChosenSheet"], parse = reporter.medians["BM_ParseSheetXml"];
  if (layout > 0 && parse > 0)
    std::printf("sheet of %d rows: laid out and written %.1f ms, one libxml2 parse %.1f ms: %.2f times (target at most 2)\n",
                kRows, layout, parse, layout / parse);
  QFile::remove(workbook());
  benchmark::Shutdown();
  return 0;
}
