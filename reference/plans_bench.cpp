// The plans window's first tab "План" over 100,000 rows of the plan procedure, its columns built
// from a kept layout, against a bare fetch of the same bound select through db/; one run on a
// fresh demo database whose SP_V_PLAN gives the rows; prints the ratio of the fastest runs
// (target: at most 2x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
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
#include "reference/plans.h"
#include "tools/benchsession/window_bench_main.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/benchsession/demo_session.h"
#include "tools/testsupport/test_database.h"

namespace {

constexpr int kRows = 100000;

QString& WorkFolder() {
  static QString folder;
  return folder;
}

const char* const kRowsProcedure =
    "create or alter procedure SP_V_PLAN (PSETID integer, PFINID integer, PCHAPTER integer, PORGANIZATION integer, "
    "PSECTION integer, PSUBSECTION integer, PDVIEW integer, PPARAGRAPH integer, PPROGRAM integer, PSUBPROGRAM integer, "
    "PARTICLE integer, PSUBARTICLE integer, PITEM integer, POWNERID integer, PSOURCE integer) "
    "returns (FINID integer, CHAPTER integer, ORGANIZATION integer, SECTION smallint, SUBSECTION smallint, "
    "DVIEW smallint, PARAGRAPH smallint, PROGRAM smallint, SUBPROGRAM smallint, ARTICLE smallint, SUBARTICLE smallint, "
    "ITEM smallint, QUARTER1 numeric(18, 2), QUARTER2 numeric(18, 2), QUARTER3 numeric(18, 2), QUARTER4 numeric(18, 2), "
    "ALLYEAR numeric(18, 2), CRNC integer, GROUPINGLEVEL smallint, SOURCE smallint) as "
    "declare i integer = 0; "
    "begin "
    "  while (i < %1) do begin "
    "    FINID = PFINID; CHAPTER = 10; ORGANIZATION = 1001; SECTION = 9; SUBSECTION = 1; DVIEW = 1; PARAGRAPH = 1; "
    "    PROGRAM = 0; SUBPROGRAM = 0; ARTICLE = 1 + mod(i / 1000, 3); SUBARTICLE = mod(i / 10, 100); ITEM = mod(i, 10); "
    "    QUARTER1 = mod(i, 997) * 10; QUARTER2 = 20; QUARTER3 = 30; QUARTER4 = 40; "
    "    ALLYEAR = QUARTER1 + 90; CRNC = 933; GROUPINGLEVEL = 3; SOURCE = 0; "
    "    i = i + 1; suspend; "
    "  end "
    "end";

struct Plans {
  Plans() {
    dm = benchsession::AttachDemoDm(tdb, 1);
    dm->IBDB.executeImmediate(QString::fromLatin1(kRowsProcedure).arg(kRows));
    grids = std::make_unique<TDMMnuGrdEh>();
    // A layout of the tab kept in the columns file, as a user's window has one.
    QFile columns(ColumnsIniPath);
    columns.open(QIODevice::WriteOnly);
    columns.close();
    auto w = CreateForm<TfrmPlan>();
    w->show();
    DMMnuGrdEh->SaveColumns(QStringLiteral("frmPlan_ibqPlan"), w->dbgMain);
  }
  ~Plans() {
    grids.reset();
    DM = nullptr;
    dm.reset();
  }
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
};

std::unique_ptr<Plans>& Stored() {
  static std::unique_ptr<Plans> p;
  return p;
}

Plans& Data() {
  if (!Stored()) Stored() = std::make_unique<Plans>();
  return *Stored();
}

void BM_PlanTab(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    auto w = CreateForm<TfrmPlan>();
    w->show();
    if (w->ibqPlan.RecordCount() < kRows || w->dbgMain->Columns.Count() == 0) state.SkipWithError("rows or columns missing");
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
    db::Statement s(t, QStringLiteral(
                           "select * from SP_V_PLAN(:SetId, :FinId, :Chapter, :Organization, :Section, :SubSection, :DView, "
                           ":Paragraph, :Program, :SubProgram, :Article, :SubArticle, :Item, :OwnerId, :Source) "
                           "where 1=1 order by FinId nulls first, Chapter nulls first, Organization nulls first, "
                           "Section nulls first, SubSection nulls first, DView nulls first, Paragraph nulls first, "
                           "Program nulls first, SubProgram nulls first, Article nulls first, SubArticle nulls first, "
                           "Item nulls first"));
    for (const char* p : {"Chapter", "Organization", "Section", "SubSection", "DView", "Paragraph", "Program",
                          "SubProgram", "Article", "SubArticle", "Item", "Source"})
      s.param(QLatin1String(p)).setInt(-1);
    s.param(QStringLiteral("SetId")).setInt(2);
    s.param(QStringLiteral("FinId")).setInt(90100);
    s.param(QStringLiteral("OwnerId")).setInt(190000001);
    int rows = 0;
    for (s.open(); s.fetch();) {
      for (int i = 0; i < s.fieldCount(); ++i) benchmark::DoNotOptimize(s.field(i).value());
      ++rows;
    }
    if (rows < kRows) state.SkipWithError("rows missing");
  }
}

BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_PlanTab)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);


}  // namespace

int main(int argc, char** argv) {
  return benchsession::RunWindowBenchmarks(
      argc, argv, "plans", WorkFolder(),
      [](const benchsupport::FigureReporter& reporter) {
        if (const double ratio = reporter.ratio("BM_PlanTab", "BM_BareFetch"); ratio > 0)
          std::printf("plans window's plan tab / bare fetch: %.2f (target <= 2)\n", ratio);
      },
      [] { Stored().reset(); });
}
