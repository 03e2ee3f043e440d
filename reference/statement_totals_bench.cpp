// The statement grid's footer totals over 100,000 statement lines with chapters (the window's
// walk with its controls disabled and its row kept), against a bare loop summing the two
// columns over the same memory table; prints the ratio of the fastest runs (target: at most 2x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

#include "data/memtable.h"
#include "reference/rep_acc_bo_stat.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 100000;

data::MemTable* table = nullptr;

void fill(data::MemTable& t) {
  t.AddFieldDef(QStringLiteral("CHAPTER"), data::FieldType::Integer, 0);
  t.AddFieldDef(QStringLiteral("DEBITM"), data::FieldType::Currency, 0);
  t.AddFieldDef(QStringLiteral("CREDITM"), data::FieldType::Currency, 0);
  t.CreateTable();
  t.Open();
  for (int i = 0; i < kRows; ++i) {
    t.Append();
    t.FieldByName(QStringLiteral("CHAPTER")).SetAsInteger(10);
    t.FieldByName(QStringLiteral("DEBITM")).SetAsCurrency(qint64(i % 1000) * 10000 + 2500);
    t.FieldByName(QStringLiteral("CREDITM")).SetAsCurrency(qint64(i % 7) * 10000);
    t.Post();
  }
  t.SetRecNo(kRows / 2);
}

void BM_BareSum(benchmark::State& state) {
  data::Field& debit = table->FieldByName(QStringLiteral("DEBITM"));
  data::Field& credit = table->FieldByName(QStringLiteral("CREDITM"));
  for (auto _ : state) {
    qint64 d = 0, c = 0;
    for (int r = 0; r < table->ViewRowCount(); ++r) {
      d += debit.ValueAt(r).toLongLong();
      c += credit.ValueAt(r).toLongLong();
    }
    benchmark::DoNotOptimize(d + c);
  }
}

void BM_FooterWalk(benchmark::State& state) {
  const int recNo = table->RecNo();
  for (auto _ : state) benchmark::DoNotOptimize(TfrmRepAccBOStat::ComputeTotals(*table).Debit);
  if (table->RecNo() != recNo || table->ControlsDisabled()) state.SkipWithError("the walk moved the row or left the controls off");
}

BENCHMARK(BM_BareSum)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_FooterWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  data::MemTable t;
  fill(t);
  table = &t;
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_FooterWalk", "BM_BareSum"); ratio > 0)
    std::printf("statement grid: footer walk/bare sum ratio %.2f (target at most 2)\n", ratio);
  table = nullptr;
  benchmark::Shutdown();
  return 0;
}
