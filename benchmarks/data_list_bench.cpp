// A data-list item opened over a 100,000-row, 10-column select into its memory table, against
// a bare fetch of the same rows through db/, in one run; prints the ratio of the medians and
// the memory table's bytes against the bytes of the raw values.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "data/memtable.h"
#include "data/query.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/sib_sql_list.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 100000;
const char* const kSelect = "select ID, CODE, NAME, NOTE, QTY, N, BIG, SUMMA, AMOUNT, D from BENCH";

QString& dbPath() {
  static QString path;
  return path;
}

void createDatabase() {
  dbPath() = benchsupport::TempPath("datalist", QStringLiteral(".fdb"));
  QFile::remove(dbPath());
  db::Database d(dbPath());
  d.setUser(QStringLiteral("SYSDBA"));
  d.create();
  d.executeImmediate(QStringLiteral(
      "create table BENCH (ID integer not null, CODE varchar(10), NAME varchar(60), NOTE varchar(40), QTY smallint, "
      "N integer, BIG bigint, SUMMA numeric(15,2), AMOUNT double precision, D date)"));
  d.executeImmediate(QStringLiteral(
      "execute block as declare k integer = 0; begin "
      "while (k < 100000) do begin "
      "insert into BENCH values (:k, 'К' || mod(:k, 1000), 'Поставщик номер ' || :k, "
      "iif(mod(:k, 4) = 0, null, 'Примечание ' || mod(:k, 97)), mod(:k, 300), :k * 3, :k * 100003, :k / 7.0, "
      ":k / 3.0, dateadd(mod(:k, 3650) day to date '2015-01-01')); "
      "k = k + 1; end end"));
}

struct Attachment {
  db::Database d{dbPath()};
  std::unique_ptr<db::Transaction> t;
  Attachment() {
    d.setUser(QStringLiteral("SYSDBA"));
    d.open();
    t = std::make_unique<db::Transaction>(d, QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                                         QStringLiteral("read")});
  }
};

// Reads every value of every row; returns the bytes the values take as the server sends them.
qint64 bareFetch(db::Statement& s) {
  qint64 bytes = 0, sink = 0;
  double reals = 0;
  int rows = 0;
  for (s.open(); s.fetch(); ++rows) {
    sink += s.field(0).asInt();
    bytes += 4;
    for (int c : {1, 2, 3}) {
      const db::Field f = s.field(c);
      if (!f.isNull()) bytes += f.asString().size();
    }
    if (!s.field(4).isNull()) sink += s.field(4).asInt(), bytes += 2;
    if (!s.field(5).isNull()) sink += s.field(5).asInt(), bytes += 4;
    if (!s.field(6).isNull()) sink += s.field(6).asInt64(), bytes += 8;
    if (!s.field(7).isNull()) sink += s.field(7).scaledValue(), bytes += 8;
    if (!s.field(8).isNull()) reals += s.field(8).asDouble(), bytes += 8;
    if (!s.field(9).isNull()) sink += s.field(9).asDate().toJulianDay(), bytes += 4;
  }
  s.close();
  benchmark::DoNotOptimize(sink);
  benchmark::DoNotOptimize(reals);
  return rows == kRows ? bytes : -1;
}

void BM_BareFetch(benchmark::State& state) {
  Attachment a;
  db::Statement s(*a.t, QString::fromLatin1(kSelect));
  for (auto _ : state)
    if (bareFetch(s) < 0) state.SkipWithError("wrong row count");
  state.SetItemsProcessed(state.iterations() * kRows);
}

struct Item {
  data::Query query;
  data::MemTable table;
  TSIBSqlList list;
  TSIBSQLItem* item;
  explicit Item(db::Transaction& t) {
    query.Transaction = &t;
    item = list.Items.Add();
    item->SQL << QString::fromLatin1(kSelect);
    item->IBDataSet = &query;
    item->SetMemTable(&table);
  }
};

void BM_ItemOpen(benchmark::State& state) {
  Attachment a;
  Item it(*a.t);
  for (auto _ : state) {
    it.item->Open();
    if (it.table.RecordCount() != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ItemOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Heap bytes that the open item's memory table holds, against the raw values' bytes.
void memoryRatio() {
  Attachment a;
  db::Statement s(*a.t, QString::fromLatin1(kSelect));
  const qint64 raw = bareFetch(s);
  Item it(*a.t);
  benchsupport::TrimHeap();
  const size_t before = benchsupport::ArenaBytes();
  it.item->Open();  // the dataset is closed again: the table holds the only copy
  const size_t after = benchsupport::ArenaBytes();
  const double held = double(after - before);
  std::printf("data list memory: %.1f MB held for %.1f MB of raw values, ratio %.2f (target at most 3)\n", held / 1e6,
              double(raw) / 1e6, held / double(raw));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    createDatabase();
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_data_list: %s\n", qPrintable(e.text()));
    return 1;
  }
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_ItemOpen", "BM_BareFetch"); ratio > 0)
    std::printf("data list open: item/bare fetch ratio %.2f (target at most 2)\n", ratio);
  memoryRatio();
  QFile::remove(dbPath());
  benchmark::Shutdown();
  return 0;
}
