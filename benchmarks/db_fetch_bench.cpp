// 100,000 rows of 10 mixed columns fetched through db::Statement and through a loop written
// directly on the Firebird OO API, in one run; prints the ratio of the fastest runs.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/codec.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 100000;
const char* const kSelect = "select I, BI, S, C, N, D, DT, TS, SM, V from BENCH";

QString& dbPath() {
  static QString path;
  return path;
}

void createDatabase() {
  dbPath() = benchsupport::TempPath("fetch", QStringLiteral(".fdb"));
  QFile::remove(dbPath());
  db::Database d(dbPath());
  d.setUser(QStringLiteral("SYSDBA"));
  d.create();
  d.executeImmediate(QStringLiteral(
      "create table BENCH (I integer not null, BI bigint, S varchar(40), C char(10), N numeric(15,2), "
      "D double precision, DT date, TS timestamp, SM smallint, V varchar(100))"));
  d.executeImmediate(QStringLiteral(
      "execute block as declare k integer = 0; begin "
      "while (k < 100000) do begin "
      "insert into BENCH values (:k, :k * 1000003, 'Строка номер ' || :k, 'КОД' || mod(:k, 1000), :k / 7.0, "
      ":k * 0.25, dateadd(mod(:k, 3650) day to date '2020-01-01'), "
      "dateadd(:k second to timestamp '2024-01-01 08:00:00'), mod(:k, 100), "
      "iif(mod(:k, 3) = 0, null, 'Назначение платежа по договору ' || :k)); "
      "k = k + 1; end end"));
  // One pass before measuring, so that neither side pays for the first read of the pages.
  db::Transaction t(d);
  db::Statement s(t, QStringLiteral("select count(*), max(V) from BENCH"));
  s.open();
  s.fetch();
}

struct Sink {
  qint64 ints = 0;
  qsizetype chars = 0;
  double reals = 0;
  void take(const QString& s) { chars += s.size(); }
};

void BM_Statement(benchmark::State& state) {
  db::Database d(dbPath());
  d.setUser(QStringLiteral("SYSDBA"));
  d.open();
  db::Transaction t(d, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
  db::Statement s(t, QString::fromLatin1(kSelect));
  for (auto _ : state) {
    Sink sink;
    int rows = 0;
    for (s.open(); s.fetch(); ++rows) {
      sink.ints += s.field(0).asInt64();
      sink.ints += s.field(1).asInt64();
      sink.take(s.field(2).asString());
      sink.take(s.field(3).asString());
      sink.ints += s.field(4).scaledValue();
      sink.reals += s.field(5).asDouble();
      sink.ints += s.field(6).asDate().toJulianDay();
      sink.ints += s.field(7).asDateTime().time().msec();
      sink.ints += s.field(8).asInt();
      const db::Field v = s.field(9);
      if (!v.isNull()) sink.take(v.asString());
    }
    s.close();
    if (rows != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same fetch with nothing between the program and the OO API.
void BM_RawOoApi(benchmark::State& state) {
  using namespace Firebird;
  IMaster* master = fb_get_master_interface();
  ThrowStatusWrapper status(master->getStatus());
  IProvider* prov = master->getDispatcher();
  IUtil* util = master->getUtilInterface();
  IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
  dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1251");
  const QByteArray path = QFile::encodeName(dbPath());
  IAttachment* att = prov->attachDatabase(&status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
  const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_read};
  ITransaction* tra = att->startTransaction(&status, sizeof tpb, tpb);
  IStatement* stmt = att->prepare(&status, tra, 0, kSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
  IMessageMetadata* meta = stmt->getOutputMetadata(&status);
  unsigned off[10], nul[10], len[10];
  for (unsigned k = 0; k < 10; ++k) {
    off[k] = meta->getOffset(&status, k);
    nul[k] = meta->getNullOffset(&status, k);
    len[k] = meta->getLength(&status, k);
  }
  std::vector<unsigned char> buf(meta->getMessageLength(&status));
  unsigned char* b = buf.data();
  auto i32 = [&](unsigned k) { qint32 v; std::memcpy(&v, b + off[k], 4); return v; };
  auto i64 = [&](unsigned k) { qint64 v; std::memcpy(&v, b + off[k], 8); return v; };
  auto isNull = [&](unsigned k) { short n; std::memcpy(&n, b + nul[k], 2); return n != 0; };
  auto varchar = [&](unsigned k) {
    quint16 n;
    std::memcpy(&n, b + off[k], 2);
    return win1251::toUnicode(reinterpret_cast<const char*>(b + off[k] + 2), n);
  };
  for (auto _ : state) {
    Sink sink;
    int rows = 0;
    IResultSet* rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
    for (; rs->fetchNext(&status, b) == IStatus::RESULT_OK; ++rows) {
      sink.ints += i32(0);
      if (!isNull(1)) sink.ints += i64(1);
      if (!isNull(2)) sink.take(varchar(2));
      if (!isNull(3)) sink.take(win1251::toUnicode(reinterpret_cast<const char*>(b + off[3]), len[3]));
      if (!isNull(4)) sink.ints += i64(4);
      if (!isNull(5)) {
        double dv;
        std::memcpy(&dv, b + off[5], 8);
        sink.reals += dv;
      }
      if (!isNull(6)) sink.ints += QDate::fromJulianDay(i32(6) + 2400001).toJulianDay();
      if (!isNull(7)) {
        quint32 tm;
        std::memcpy(&tm, b + off[7] + 4, 4);
        const QDateTime ts(QDate::fromJulianDay(i32(7) + 2400001), QTime::fromMSecsSinceStartOfDay(int(tm / 10)));
        sink.ints += ts.time().msec();
      }
      if (!isNull(8)) {
        qint16 sv;
        std::memcpy(&sv, b + off[8], 2);
        sink.ints += sv;
      }
      if (!isNull(9)) sink.take(varchar(9));
    }
    rs->close(&status);
    if (rows != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  meta->release();
  stmt->free(&status);
  tra->commit(&status);
  att->detach(&status);
  dpb->dispose();
  status.dispose();
}

BENCHMARK(BM_Statement)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_RawOoApi)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    createDatabase();
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_db_fetch: %s\n", qPrintable(e.text()));
    return 1;
  }
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  QFile::remove(dbPath());
  if (const double ratio = reporter.ratio("BM_Statement", "BM_RawOoApi"); ratio > 0)
    std::printf("db fetch: Statement/raw OO API ratio %.3f (%+.1f%%; target at most +15%%)\n", ratio, (ratio - 1) * 100);
  benchmark::Shutdown();
  return 0;
}
