// The treasury listener's folder check over 200 small treasury packets (one item of 50 rows
// each, older than the quiet time, the load procedure answering 1) against processing the
// same 200 files in a bare loop, in one run on a fresh demo database; prints the ratio of the
// fastest runs (target: at most 1.1). The difference is the twelve listings of the masks and
// the readiness test of every file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>

#include "core/app_settings.h"
#include "core/clock.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "common/program_folder.h"
#include "data/memtable.h"
#include "mail/mail_procedures.h"
#include "mail/orvane_mail_listener.h"
#include "mail/orvane_mail_packet.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"

namespace {

constexpr int kFiles = 200;
constexpr int kRows = 50;

struct Session {
  Session() : tdb(testsupport::DbMode::Embedded, /*demo=*/true), root(benchsupport::TempPath("mail_check")) {
    for (const char* f : {"in", "out", "arch", "err"}) QDir().mkpath(root + u'/' + QLatin1String(f));
    SetProgramFolder(root);
    AppIni = std::make_unique<IniFile>(root + QStringLiteral("/orvane.ini"));
    dm = std::make_unique<TDM>(nullptr, &clock);
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    DM = dm.get();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->Budget = 1;
    dm->SetId = 2;
    dm->FinId = 90100;
    dm->TreasuryCode = 1300;
    dm->Organization = 1001;
    // The load procedure only answers 1: the call log of the tests' stub would grow by 10,000
    // rows a run and measure itself.
    dm->IBDB.executeImmediate(QStringLiteral(
        "create or alter procedure MAIL_LOADNOTICE_FS (\"@SETID\" integer, \"@FINID\" integer, \"@DOCID\" integer, "
        "\"@STATEDOCCODE\" smallint, \"@PACKETNUMBER\" integer, \"@OWNERID\" integer, \"@SENDER\" integer) "
        "returns (RESULT integer) as begin RESULT = 1; end"));
    procs = std::make_unique<TMailProcedures>(dm->IBDB);
    listener = std::make_unique<TOrvaneMailListener>();
    listener->SetClock(clock);
    listener->SetProcedures(procs.get());
    listener->InFolders.Assign({root + QStringLiteral("/in")});
    listener->OutFolders.Assign({root + QStringLiteral("/out")});
    listener->SetArchivePath(root + QStringLiteral("/arch"));
    listener->SetErrorPath(root + QStringLiteral("/err"));
    listener->OnProgress = [this](TMailListener&, int kind, const QString& message) {
      if (kind == lmError && lastError.isEmpty()) lastError = message.left(400);
    };

    data::MemTable rows;
    rows.AddFieldDef(QStringLiteral("DOCID"), data::FieldType::Integer);
    rows.CreateTable();
    rows.Open();
    for (int i = 0; i < kRows; ++i) {
      rows.Append();
      rows.FieldByName(QStringLiteral("DOCID")).SetAsInteger(i + 1);
      rows.Post();
    }
    // Each file its own content (a property of its own): the same content under another
    // number would be taken for a packet delivered again.
    TOrvaneMailPacket writer;
    writer.Receiver = 1300;
    TMailPacketItem* item = writer.Add();
    item->SetDataSet(&rows);
    for (int i = 0; i < kFiles; ++i) {
      item->Props = {QStringLiteral("DisplayName=Заявки на корректировку"), QStringLiteral("RequestNumber=%1").arg(i + 1)};
      QByteArray bytes;
      QBuffer out(&bytes);
      out.open(QIODevice::WriteOnly);
      rows.First();
      item->WriteToStream(true, out);
      packets << bytes;
    }
    item->SetDataSet(nullptr);
  }
  ~Session() {
    listener.reset();
    procs.reset();
    DM = nullptr;
    dm.reset();
    AppIni.reset();
    QDir(root).removeRecursively();
  }
  // The 200 files in the incoming folder, the archive and the record of what was applied
  // emptied; their paths.
  QStringList Fill() {
    dm->IBDB.executeImmediate(QStringLiteral("delete from MAILAPPLIED"));
    QDir(root + QStringLiteral("/arch")).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/arch"));
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
      const QString path = root + QStringLiteral("/in/L190000001%1.130").arg(i + 1, 4, 10, QLatin1Char('0'));
      QFile f(path);
      f.open(QIODevice::WriteOnly);
      f.write(packets[i]);
      paths << path;
    }
    // Every file is older than the quiet time.
    clock.set(QDateTime::currentDateTime().addSecs(10));
    return paths;
  }
  testsupport::TestDatabase tdb;
  QString root;
  ManualClock clock{QDateTime::currentDateTime()};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TMailProcedures> procs;
  std::unique_ptr<TOrvaneMailListener> listener;
  QList<QByteArray> packets;
  QString lastError;  // the first error line, shown when a file failed
};

Session* session = nullptr;

void BM_BareProcessFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const QStringList paths = session->Fill();
    state.ResumeTiming();
    for (const QString& path : paths)
      if (!session->listener->ProcessFile(path)) state.SkipWithError("a file failed");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_CheckMail(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    session->Fill();
    state.ResumeTiming();
    if (!session->listener->CheckMail(true)) state.SkipWithError("nothing checked");
  }
  const auto count = [](const QString& folder) { return int(QDir(session->root + folder).entryList(QDir::Files).size()); };
  if (count(QStringLiteral("/arch")) != kFiles)
    std::fprintf(stderr, "archived %d, left %d, rejected %d: %s\n", count(QStringLiteral("/arch")), count(QStringLiteral("/in")),
                 count(QStringLiteral("/err")), qPrintable(session->lastError));
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_BareProcessFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckMail)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    Session s;
    session = &s;
    benchsupport::FigureReporter reporter("min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.ratio("BM_CheckMail", "BM_BareProcessFile"); ratio > 0)
      std::printf("mail check: folder check/bare ProcessFile loop ratio %.2f (target at most 1.1)\n", ratio);
    session = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_mail_check: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
