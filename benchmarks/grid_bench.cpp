// The grid over a 100,000-row, 10-column memory table against a bare QTableView over the same
// dataset model, in one run: the first paint after the dataset comes to the grid, and the
// move from the first row to the last with its paint. Then the export of the rows to .xlsx:
// rows per second and the heap it takes on top of the table, for three row counts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <unistd.h>

#include "data/dataset_model.h"
#include "data/memtable.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/grid_export.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 100000;

data::MemTable& table() {
  static data::MemTable t;
  if (t.Active()) return t;
  t.AddFieldDef("ID", data::FieldType::Integer);
  t.AddFieldDef("CODE", data::FieldType::String, 10);
  t.AddFieldDef("NAME", data::FieldType::String, 60);
  t.AddFieldDef("NOTE", data::FieldType::String, 40);
  t.AddFieldDef("QTY", data::FieldType::Smallint);
  t.AddFieldDef("N", data::FieldType::Integer);
  t.AddFieldDef("BIG", data::FieldType::LargeInt);
  t.AddFieldDef("SUMMA", data::FieldType::BCD);
  t.AddFieldDef("AMOUNT", data::FieldType::Float);
  t.AddFieldDef("D", data::FieldType::Date);
  t.CreateTable();
  t.Open();
  t.DisableControls();
  for (int i = 1; i <= kRows; ++i) {
    t.Append();
    t.GetField(0)->SetAsInteger(i);
    t.GetField(1)->SetAsString(QStringLiteral("К%1").arg(i % 1000));
    t.GetField(2)->SetAsString(QStringLiteral("Поставщик номер %1").arg(i));
    if (i % 4) t.GetField(3)->SetAsString(QStringLiteral("Примечание %1").arg(i % 97));
    t.GetField(4)->SetAsInteger(i % 300);
    t.GetField(5)->SetAsInteger(i * 3);
    t.GetField(6)->SetAsLargeInt(qint64(i) * 100003);
    t.GetField(7)->SetAsCurrency(qint64(i) * 10000 / 7);
    t.GetField(8)->SetAsFloat(i / 3.0);
    t.GetField(9)->SetAsDateTime(QDateTime(QDate(2015, 1, 1).addDays(i % 3650), QTime(0, 0), Qt::UTC));
    t.Post();
  }
  t.EnableControls();
  t.First();
  return t;
}

constexpr QSize kSize(900, 600);

void show(QWidget& w) {
  w.resize(kSize);
  w.show();
  QCoreApplication::processEvents();
}

// A bare table view over the dataset model of the source, shown.
struct BareView {
  data::DataSetModel model;
  QTableView view;
  explicit BareView(data::DataSource& source) {
    model.SetDataSource(&source);
    view.setModel(&model);
    show(view);
  }
};

void BM_GridFirstPaint(benchmark::State& state) {
  data::DataSource source;
  TDBGridEh grid;
  grid.SetDataSource(&source);
  grid.SetFooterRowCount(1);
  show(grid);
  for (auto _ : state) {
    source.SetDataSet(nullptr);
    grid.grab();
    table().First();
    const auto start = std::chrono::steady_clock::now();
    source.SetDataSet(&table());
    benchmark::DoNotOptimize(grid.grab());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_BareFirstPaint(benchmark::State& state) {
  data::DataSource source;
  BareView bare(source);
  for (auto _ : state) {
    source.SetDataSet(nullptr);
    bare.view.grab();
    table().First();
    const auto start = std::chrono::steady_clock::now();
    source.SetDataSet(&table());
    benchmark::DoNotOptimize(bare.view.grab());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_GridFirstToLast(benchmark::State& state) {
  data::DataSource source(&table());
  TDBGridEh grid;
  grid.SetDataSource(&source);
  show(grid);
  for (auto _ : state) {
    table().First();
    grid.grab();
    const auto start = std::chrono::steady_clock::now();
    table().Last();
    benchmark::DoNotOptimize(grid.grab());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (grid.Row() != kRows - 1) state.SkipWithError("the grid did not follow the dataset to its last row");
}

void BM_BareFirstToLast(benchmark::State& state) {
  data::DataSource source(&table());
  BareView bare(source);
  for (auto _ : state) {
    table().First();
    bare.view.scrollToTop();
    bare.view.grab();
    const auto start = std::chrono::steady_clock::now();
    table().Last();
    const QModelIndex last = bare.model.index(bare.model.currentRow(), 0);
    bare.view.setCurrentIndex(last);
    bare.view.scrollTo(last);
    benchmark::DoNotOptimize(bare.view.grab());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// Rows exported per second; the counter "extra_heap_MB" is the heap the export took at its
// peak on top of what the table already holds.
void BM_ExportXlsx(benchmark::State& state) {
  data::MemTable& t = table();
  const int rows = int(state.range(0));
  // The first rows of the table, through a filter on the key.
  t.SetFilter(QStringLiteral("[ID] <= %1").arg(rows));
  t.SetFiltered(true);
  data::DataSource source(&t);
  TDBGridEh grid;
  grid.SetDataSource(&source);
  const QString path = QDir::tempPath() + QStringLiteral("/bench-grid-%1.xlsx").arg(getpid());
  double peak = 0;
  for (auto _ : state) {
    ExportTable table = GridExportTable(grid, false);
    benchsupport::TrimHeap();
    const size_t before = benchsupport::HeapBytes();
    size_t high = before;
    table.progress = [&](int, int) { high = std::max(high, benchsupport::HeapBytes()); };
    if (!MakeExportWriter(ExportKind::Xlsx)->write(table, path)) state.SkipWithError("export failed");
    high = std::max(high, benchsupport::HeapBytes());
    peak = std::max(peak, double(high - before) / 1e6);
  }
  QFile::remove(path);
  t.SetFiltered(false);
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["extra_heap_MB"] = peak;
}

BENCHMARK(BM_BareFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareFirstToLast)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridFirstToLast)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportXlsx)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  table();
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* grid, const char* bare, const char* what) {
    if (const double r = reporter.ratio(grid, bare); r > 0)
      std::printf("grid %s: grid/bare view ratio %.2f (target at most 1.5)\n", what, r);
  };
  ratio("BM_GridFirstPaint", "BM_BareFirstPaint", "first paint");
  ratio("BM_GridFirstToLast", "BM_BareFirstToLast", "first to last row");
  benchmark::Shutdown();
  return 0;
}
