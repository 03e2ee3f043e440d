// The reference directories' "Банки" tab over 20,000 banks, its columns built from a kept
// layout, against a bare fetch of the same select through db/; one run on a fresh demo
// database; prints the ratio of the fastest runs (target: at most 1.5x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <cstdio>
#include <memory>

#include "common/logsink.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/nsi.h"
#include "tools/benchsession/window_bench_main.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/benchsession/demo_session.h"
#include "tools/testsupport/test_database.h"

namespace {

constexpr int kBanks = 20000;
constexpr int kBanksTab = 4;

QString& WorkFolder() {
  static QString folder;
  return folder;
}

const char* const kAddBanks =
    "execute block as declare i integer = 0; begin "
    "  while (i < %1) do begin "
    "    insert into BANKS (BANKCODE, MFO, SHORTBANKCODE, NAME, UNP, PARENTBANKCODE, PARENTMFO) values ("
    "      'B' || lpad(:i, 10, '0'), lpad(:i, 9, '0'), lpad(mod(:i * 7919, 100000), 5, '0'), "
    "      'Банк ' || :i || ', отделение ' || mod(:i, 97), lpad(100000000 + :i, 9, '0'), '153001749', '153001749'); "
    "    i = i + 1; "
    "  end "
    "end";

struct Banks {
  Banks() {
    dm = benchsession::AttachDemoDm(tdb, 1);
    dm->IBDB.executeImmediate(QString::fromUtf8(kAddBanks).arg(kBanks));
    grids = std::make_unique<TDMMnuGrdEh>();
    // A layout of the tab kept in the columns file, as a user's window has one.
    QFile columns(ColumnsIniPath);
    columns.open(QIODevice::WriteOnly);
    columns.close();
    auto w = CreateForm<TfrmNSI>();
    w->show();
    w->tbcMain->setCurrentIndex(kBanksTab);
    DMMnuGrdEh->SaveColumns(w->LayoutKey(kBanksTab), w->dbgMain);
  }
  ~Banks() {
    grids.reset();
    DM = nullptr;
    dm.reset();
  }
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
};

std::unique_ptr<Banks>& Stored() {
  static std::unique_ptr<Banks> b;
  return b;
}

Banks& Data() {
  if (!Stored()) Stored() = std::make_unique<Banks>();
  return *Stored();
}

void BM_BanksTab(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    state.PauseTiming();
    auto w = CreateForm<TfrmNSI>();
    w->show();
    state.ResumeTiming();
    w->tbcMain->setCurrentIndex(kBanksTab);
    data::DataSet* banks = w->GetMainDataSet();
    if (!banks || banks->RecordCount() < kBanks || w->dbgMain->Columns.Count() == 0)
      state.SkipWithError("rows or columns missing");
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}

void BM_BareFetch(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    db::Transaction t(DM->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"),
                                 QStringLiteral("read")});
    db::Statement s(t, QStringLiteral("select BANKCODE, NAME, SHORTBANKCODE, FINISHDATE, PARENTBANKCODE, PARENTMFO, UNP "
                                      "from V_BANKS where 1=1 order by SHORTBANKCODE"));
    int rows = 0;
    for (s.open(); s.fetch();) {
      for (int i = 0; i < s.fieldCount(); ++i) benchmark::DoNotOptimize(s.field(i).value());
      ++rows;
    }
    if (rows < kBanks) state.SkipWithError("rows missing");
  }
}

BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_BanksTab)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);


}  // namespace

int main(int argc, char** argv) {
  return benchsession::RunWindowBenchmarks(
      argc, argv, "nsi", WorkFolder(),
      [](const benchsupport::FigureReporter& reporter) {
        if (const double ratio = reporter.ratio("BM_BanksTab", "BM_BareFetch"); ratio > 0)
          std::printf("reference directories' banks tab / bare fetch: %.2f (target <= 1.5)\n", ratio);
      },
      [] { Stored().reset(); });
}
