// Backup and restore of a database of about 100 MB through the copy and restore wizard's work
// (the services API) and through the gbak command line with the same options, in one run;
// prints the ratio of the fastest runs. Both use the embedded engine on the same file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

#include "core/app_settings.h"
#include "core/db_service_work.h"
#include "core/wizard_progress.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr qint64 kTargetBytes = 100ll * 1024 * 1024;

QString& folder() {
  static QString path;
  return path;
}
QString dbPath() { return folder() + QStringLiteral("/ORVANE.FDB"); }
QString backupPath() { return folder() + QStringLiteral("/ORVANE.FBK"); }

// Rows of mixed columns with an index, as the payment documents are, until the file holds
// about 100 MB.
void createDatabase() {
  folder() = benchsupport::TempPath("service");
  QDir().mkpath(folder());
  QFile::remove(dbPath());
  db::Database d(dbPath());
  d.setUser(QStringLiteral("SYSDBA"));
  d.create(8192);
  d.executeImmediate(QStringLiteral(
      "create table BENCH_DOC (ID integer not null primary key, DOC_NUM varchar(20), DOC_DATE date, "
      "AMOUNT numeric(15,2), PURPOSE varchar(210), PAYER varchar(160), NOTE blob sub_type text)"));
  d.executeImmediate(QStringLiteral("create index BENCH_DOC_DATE on BENCH_DOC (DOC_DATE)"));
  int next = 0;
  while (QFileInfo(dbPath()).size() < kTargetBytes) {
    d.executeImmediate(QStringLiteral(
                           "execute block as declare k integer = %1; begin "
                           "while (k < %2) do begin "
                           "insert into BENCH_DOC values (:k, 'П-' || :k, dateadd(mod(:k, 3650) day to date '2015-01-01'), "
                           ":k / 7.0, 'Оплата по договору поставки № ' || :k || ' за товары и услуги согласно счету-фактуре', "
                           "'Государственное учреждение образования \"Средняя школа № ' || mod(:k, 500) || '\"', "
                           "iif(mod(:k, 5) = 0, 'Примечание к документу ' || :k, null)); "
                           "k = k + 1; end end")
                           .arg(next)
                           .arg(next + 50000));
    next += 50000;
    d.close();
    d.open();
  }
  d.close();
  DbConnectString = dbPath();
  DbServerHost.clear();
  DbAlias = dbPath();
  DbUserName = QStringLiteral("SYSDBA");
  DbPassword.clear();
  std::printf("Test database: %lld MB, %d rows\n", QFileInfo(dbPath()).size() / (1024 * 1024), next);
}

void BM_ServicesBackupRestore(benchmark::State& state) {
  TDbServiceWork work(nullptr);
  TWizardProgress progress;
  for (auto _ : state) {
    QStringList result;
    if (!work.DoBackup(backupPath(), progress, result)) state.SkipWithError("backup failed");
    if (!work.DoRestore(backupPath(), progress, result)) state.SkipWithError("restore failed");
  }
}

bool gbak(const QStringList& arguments) {
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(QStringLiteral("gbak"), arguments);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The same backup (verbose, no garbage collection) and restore (replace, all space, page size
// 4096) through the command line.
void BM_GbakBackupRestore(benchmark::State& state) {
  const QStringList login{QStringLiteral("-user"), QStringLiteral("SYSDBA")};
  for (auto _ : state) {
    if (!gbak(QStringList{QStringLiteral("-b"), QStringLiteral("-g"), QStringLiteral("-v")} + login + QStringList{dbPath(), backupPath()}))
      state.SkipWithError("gbak backup failed");
    if (!gbak(QStringList{QStringLiteral("-rep"), QStringLiteral("-use_all_space"), QStringLiteral("-page_size"),
                          QStringLiteral("4096"), QStringLiteral("-v")} +
              login + QStringList{backupPath(), dbPath()}))
      state.SkipWithError("gbak restore failed");
  }
}

BENCHMARK(BM_ServicesBackupRestore)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_GbakBackupRestore)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    createDatabase();
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_db_service: %s\n", qPrintable(e.text()));
    return 1;
  }
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  QDir(folder()).removeRecursively();
  if (const double ratio = reporter.ratio("BM_ServicesBackupRestore", "BM_GbakBackupRestore"); ratio > 0)
    std::printf("services / gbak (fastest runs): %.3f\n", ratio);
  return 0;
}
