// The data packet codec on 100,000 rows of 10 mixed columns (about 10 MB), in one run:
// decoding the packet into a memory table against appending the same values from an array
// (AppendStoredRow), and encoding the table against reading the same values out of it.
// Prints the ratios of the medians.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>

#include "data/data_packet.h"
#include "benchmarks/mixed_table.h"
#include "data/memtable.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

Filler& source() {
  static Filler t;
  if (!t.Active()) {
    define(t);
    t.CreateTable();
    t.Open();
    for (const auto& row : values()) t.AppendStoredRow(row);
    t.ResetView();
  }
  return t;
}

const QByteArray& packetBytes() {
  static const QByteArray bytes = data::WriteDataPacket(source());
  return bytes;
}

void BM_AppendFromArray(benchmark::State& state) {
  const auto& rows = values();
  for (auto _ : state) {
    Filler t;
    define(t);
    t.CreateTable();
    t.Open();
    for (const auto& row : rows) t.AppendStoredRow(row);
    t.ResetView();
    if (t.RecordCount() != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DecodePacket(benchmark::State& state) {
  const QByteArray& bytes = packetBytes();
  for (auto _ : state) {
    data::MemTable t;
    data::ReadDataPacket(bytes, t);
    if (t.RecordCount() != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadValues(benchmark::State& state) {
  Filler& t = source();
  for (auto _ : state) {
    qint64 sink = 0;
    for (int r = 0; r < t.ViewRowCount(); ++r)
      for (int c = 0; c < t.FieldCount(); ++c) {
        const QVariant v = t.ViewValue(r, *t.GetField(c));
        sink += v.isValid() ? 1 : 0;
      }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_EncodePacket(benchmark::State& state) {
  Filler& t = source();
  for (auto _ : state) {
    const QByteArray bytes = data::WriteDataPacket(t);
    benchmark::DoNotOptimize(bytes.constData());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_AppendFromArray)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodePacket)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadValues)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EncodePacket)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("data packet: %d rows, %.1f MB\n", kRows, double(packetBytes().size()) / 1e6);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("data packet decode: decode/append from an array ratio %.2f (target at most 1.5)\n",
              reporter.ratio("BM_DecodePacket", "BM_AppendFromArray"));
  std::printf("data packet encode: encode/read the values ratio %.2f (target at most 1.5)\n",
              reporter.ratio("BM_EncodePacket", "BM_ReadValues"));
  benchmark::Shutdown();
  return 0;
}
