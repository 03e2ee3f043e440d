// Applying a received item of 10,000 records through a stub mail procedure (the listener's
// apply loop, with the event processing after every record) against a bare loop of the same
// prepared EXECUTE PROCEDURE through db/ in one transaction, in one run on a fresh database;
// prints the ratio of the fastest runs (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "data/memtable.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "mail/mail_listener.h"
#include "mail/mail_procedures.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"

namespace {

constexpr int kRecords = 10000;

struct Session {
  Session() {
    db::Database& d = tdb.database();
    d.executeImmediate(QStringLiteral(
        "create procedure BENCH_LOAD (\"@ID\" integer, \"@NAME\" varchar(40), \"@SETID\" integer, \"@PACKETNUMBER\" integer) "
        "returns (RESULT integer) as begin RESULT = 1; end"));
    rows.AddFieldDef(QStringLiteral("ID"), data::FieldType::Integer);
    rows.AddFieldDef(QStringLiteral("NAME"), data::FieldType::String, 40);
    rows.CreateTable();
    rows.Open();
    for (int i = 0; i < kRecords; ++i) {
      rows.Append();
      rows.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
      rows.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("row %1").arg(i));
      rows.Post();
    }
    procs = std::make_unique<TMailProcedures>(d);
    packet.SetNumber(12);
    packet.Sender = 130;
  }
  testsupport::TestDatabase tdb;
  data::MemTable rows;
  std::unique_ptr<TMailProcedures> procs;
  TMailListener listener;
  TMailPacket packet;
};

Session* session = nullptr;

void BM_BareExecute(benchmark::State& state) {
  db::Transaction t(session->tdb.database(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("write")});
  db::Statement s(t, QStringLiteral("EXECUTE PROCEDURE BENCH_LOAD (:P0, :P1, :P2, :P3)"));
  data::MemTable& rows = session->rows;
  for (auto _ : state) {
    qint64 sum = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      s.param(0).setInt(rows.FieldByName(QStringLiteral("ID")).AsInteger());
      s.param(1).setString(rows.FieldByName(QStringLiteral("NAME")).AsString());
      s.param(2).setInt(2);
      s.param(3).setInt(12);
      s.execute();
      sum += s.field(QStringLiteral("RESULT")).asInt();
    }
    t.commit();
    if (sum != kRecords) state.SkipWithError("wrong result");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ApplyDataSet(benchmark::State& state) {
  TMailProc& proc = session->procs->Proc(QStringLiteral("BENCH_LOAD"));
  proc.SetParam(QStringLiteral("@SETID"), 2);
  for (auto _ : state) {
    session->rows.First();
    if (!session->listener.ApplyDataSet(session->packet, session->rows, {QStringLiteral("?")}, proc))
      state.SkipWithError("apply failed");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_BareExecute)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ApplyDataSet)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    Session s;
    session = &s;
    benchsupport::FigureReporter reporter("min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.ratio("BM_ApplyDataSet", "BM_BareExecute"); ratio > 0)
      std::printf("mail apply: apply loop/bare execute ratio %.2f (target at most 1.5)\n", ratio);
    session = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_mail_apply: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
