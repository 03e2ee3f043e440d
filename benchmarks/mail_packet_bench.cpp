// Reading a treasury packet file of one item of 100,000 rows of 10 mixed columns (about
// 10 MB inflated): LoadFromFile against inflating the same zlib stream and decoding its data
// packet with the codec directly, in one run. Prints the ratio of the medians: what the
// framing (file, name line, item, name parsing) adds.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "benchmarks/mixed_table.h"
#include "common/codec.h"
#include "common/packing.h"
#include "data/data_packet.h"
#include "data/memtable.h"
#include "mail/orvane_mail_packet.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

struct Fixture {
  QTemporaryDir dir;
  QString path;
  QByteArray stream;      // the item's zlib stream
  qsizetype inflated = 0;  // its size inflated
};

const Fixture& fixture() {
  static Fixture f = [] {
    Fixture out;
    Filler t;
    define(t);
    t.CreateTable();
    t.Open();
    for (const auto& row : values()) t.AppendStoredRow(row);
    t.ResetView();
    const QByteArray packet = data::WriteDataPacket(t);
    QByteArray length(4, '\0');
    for (int i = 0; i < 4; ++i) length[i] = char((packet.size() >> (8 * i)) & 0xFF);
    out.stream = ZCompress({length, packet});
    out.inflated = packet.size() + 4;
    out.path = out.dir.filePath(QStringLiteral("a1234567890012.600"));
    QFile file(out.path);
    file.open(QIODevice::WriteOnly);
    file.write("\r\n" + win1251::fromUnicode(QString::fromUtf8("\"DisplayName=Казначейский план 2024\",DSC=2,FinId=90100")) +
               "\r\n" + out.stream);
    return out;
  }();
  return f;
}

void BM_InflateAndDecode(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    const QByteArray payload = ZInflate(f.stream);
    data::MemTable t;
    data::ReadDataPacket(QByteArrayView(payload).sliced(4), t);
    if (t.RecordCount() != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LoadFromFile(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    TOrvaneMailPacket packet;
    packet.LoadFromFile(f.path);
    if (packet.Count() != 1 || packet.Items(0)->RecordCount() != kRows || packet.Items(0)->Kind != 3)
      state.SkipWithError("wrong packet");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_InflateAndDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("mail packet: %d rows, %.1f MB inflated, %.1f MB in the file\n", kRows, double(fixture().inflated) / 1e6,
              double(fixture().stream.size()) / 1e6);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("mail packet read: LoadFromFile/inflate and decode ratio %.3f (target at most 1.15)\n",
              reporter.ratio("BM_LoadFromFile", "BM_InflateAndDecode"));
  benchmark::Shutdown();
  return 0;
}
