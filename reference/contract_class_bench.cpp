// The contracts' execution footer over 100,000 contract lines with a subtotal after every four
// (the window's walk with its controls disabled and its row kept), against a plain loop summing
// the same eleven columns over the same memory table; prints the ratio of the fastest runs
// (target: at most 1.5x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

#include "data/memtable.h"
#include "reference/contract_class.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kLines = 100000;

data::MemTable* table = nullptr;

void fill(data::MemTable& t) {
  t.AddFieldDef(QStringLiteral("GROUPCODE"), data::FieldType::Integer, 0);
  for (const char* f : TfrmContractClass::kSumFields) t.AddFieldDef(QLatin1String(f), data::FieldType::BCD, 0);
  t.CreateTable();
  t.Open();
  auto row = [&](int code, qint64 base) {
    t.Append();
    t.FieldByName(QStringLiteral("GROUPCODE")).SetAsInteger(code);
    for (size_t i = 0; i < TfrmContractClass::kSumFields.size(); ++i)
      if (code == 1 || i % 3 == 0) t.FieldByName(QLatin1String(TfrmContractClass::kSumFields[i])).SetAsCurrency(base + qint64(i) * 100);
    t.Post();
  };
  for (int i = 0; i < kLines; ++i) {
    row(1, qint64(i % 1000) * 10000);
    if (i % 4 == 3) row(2, 40000000);
  }
  row(3, 990000000);
  t.SetRecNo(kLines / 2);
}

void BM_PlainLoop(benchmark::State& state) {
  std::vector<data::Field*> fields;
  for (const char* f : TfrmContractClass::kSumFields) fields.push_back(&table->FieldByName(QLatin1String(f)));
  for (auto _ : state) {
    long double sums[11] = {};
    for (int r = 0; r < table->ViewRowCount(); ++r)
      for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant v = fields[i]->ValueAt(r);
        if (!v.isNull()) sums[i] += (long double)(v.toLongLong()) / 10000.0L;
      }
    benchmark::DoNotOptimize(sums);
  }
}

void BM_RecalcFooterSums(benchmark::State& state) {
  const int recNo = table->RecNo();
  for (auto _ : state) benchmark::DoNotOptimize(TfrmContractClass::ComputeFooterSums(*table)[0]);
  if (table->RecNo() != recNo || table->ControlsDisabled()) state.SkipWithError("the walk moved the row or left the controls off");
}

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecalcFooterSums)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  data::MemTable t;
  fill(t);
  table = &t;
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_RecalcFooterSums", "BM_PlainLoop"); ratio > 0)
    std::printf("contracts' execution: footer sums/plain loop ratio %.2f (target at most 1.5)\n", ratio);
  table = nullptr;
  benchmark::Shutdown();
  return 0;
}
