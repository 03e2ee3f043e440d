// The register of payment documents with sums: its footer recalculation (the amount by the
// paragraph rule and a halved second sum) over 100,000 classification rows, against a plain loop
// over the same memory table; prints the ratio of the fastest runs (target: at most 1.5x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

#include "data/memtable.h"
#include "reference/rep_doc_stat.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 100000;

data::MemTable* table = nullptr;

void fill(data::MemTable& t) {
  t.AddFieldDef(QStringLiteral("ALLSUMM"), data::FieldType::Currency, 0);
  t.AddFieldDef(QStringLiteral("PARAGRAPH"), data::FieldType::Integer, 0);
  t.AddFieldDef(QStringLiteral("TOTALSUM"), data::FieldType::Currency, 0);
  t.CreateTable();
  t.Open();
  for (int i = 0; i < kRows; ++i) {
    t.Append();
    t.FieldByName(QStringLiteral("ALLSUMM")).SetAsCurrency(qint64(i % 1000) * 10000 + 2500);
    if (i % 3) t.FieldByName(QStringLiteral("PARAGRAPH")).SetAsInteger(i % 7);
    t.FieldByName(QStringLiteral("TOTALSUM")).SetAsCurrency(qint64(i % 13) * 10000);
    t.Post();
  }
  t.SetRecNo(kRows / 2);
}

void BM_PlainLoop(benchmark::State& state) {
  data::Field& amount = table->FieldByName(QStringLiteral("ALLSUMM"));
  data::Field& paragraph = table->FieldByName(QStringLiteral("PARAGRAPH"));
  data::Field& total = table->FieldByName(QStringLiteral("TOTALSUM"));
  for (auto _ : state) {
    qint64 a = 0, t = 0;
    for (int r = 0; r < table->ViewRowCount(); ++r) {
      if (!paragraph.ValueAt(r).isNull()) a += amount.ValueAt(r).toLongLong();
      t += total.ValueAt(r).toLongLong();
    }
    benchmark::DoNotOptimize(a + t / 2);
  }
}

void BM_FooterRecalc(benchmark::State& state) {
  const int recNo = table->RecNo();
  const data::Field& total = table->FieldByName(QStringLiteral("TOTALSUM"));
  for (auto _ : state)
    benchmark::DoNotOptimize(TfrmRepDocStat::AmountTotal(*table) + TfrmRepDocStat::HalfSum(*table, total));
  if (table->RecNo() != recNo || table->ControlsDisabled()) state.SkipWithError("the walk moved the row or left the controls off");
}

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_FooterRecalc)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  data::MemTable t;
  fill(t);
  table = &t;
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_FooterRecalc", "BM_PlainLoop"); ratio > 0)
    std::printf("register of payment documents: footer recalculation/plain loop ratio %.2f (target at most 1.5)\n", ratio);
  table = nullptr;
  benchmark::Shutdown();
  return 0;
}
