// The e-document register on 20,000 stored e-documents of 30 KB each, in one run on a fresh demo
// database; prints the ratios of the fastest runs.
//   Opening the register on tab "Все" and painting its first screen, against the same SEL_EDOC
//   select fetched through db/ without ECP and MESSLOG (target: at most 2x). The peak resident
//   size is printed: the envelopes (600 MB) are never read for rows that do not need them.
//   Scrolling from the first row to the last, against the same grid without the row display
//   rules (target: at most 1.5x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <cstdio>
#include <memory>

#include "common/logsink.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "edocs/ui/form_archive_ecp.h"
#include "framework/ui/dbgrid_eh.h"
#include "tools/benchsession/demo_session.h"
#include "tools/benchsession/window_bench_main.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kEDocs = 20000;
constexpr int kEnvelopeBytes = 30 * 1024;

QString& WorkFolder() {
  static QString folder;
  return folder;
}

// One database for the run, with the e-documents stored once.
struct Register {
  Register() {
    dm = benchsession::AttachDemoDm(tdb);
    dm->Budget = 1;
    db::Transaction t(dm->IBDB);
    // Purchase statements, every hundredth a treasury answer whose refusal test reads its envelope.
    db::Statement fill(t, QStringLiteral(
                              "execute block (N integer = :N, SIZE integer = :SIZE) as "
                              "declare i integer = 0; declare ecp blob sub_type 1; declare piece varchar(1024); "
                              "begin "
                              "  piece = rpad('<TEDoc><Text>', 1024, 'Документ реестра '); ecp = ''; "
                              "  while (octet_length(ecp) < SIZE) do ecp = ecp || piece; "
                              "  while (i < N) do begin "
                              "    insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, DOCNUM, DOCDATE, "
                              "      STATEDOCCODE, DOMENFROM, DOMENTO, SIGNCOUNT, CRYPTSTATE, FILENAME, ECP, MESSLOG) "
                              "    values (100000 + :i, 2, 90100, 190000001, iif(mod(:i, 100) = 0, 209, 31), "
                              "      'B-' || :i, 'N' || :i, current_date, mod(:i, 10), 24000, 22000, 1, "
                              "      iif(mod(:i, 7) = 0, null, 0), 'f' || :i || '.xml', :ecp, 'log ' || :i); "
                              "    i = i + 1; "
                              "  end "
                              "end"));
    fill.param(QStringLiteral("N")).setInt(kEDocs);
    fill.param(QStringLiteral("SIZE")).setInt(kEnvelopeBytes);
    fill.execute();
    t.commit();
  }
  ~Register() {
    DM = nullptr;
    dm.reset();
  }
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
};

std::unique_ptr<Register>& Stored() {
  static std::unique_ptr<Register> r;
  return r;
}

Register& Data() {
  if (!Stored()) Stored() = std::make_unique<Register>();
  return *Stored();
}

TFormPtr<TfrmArchiveECP> OpenAll() {
  auto w = CreateForm<TfrmArchiveECP>(nullptr);
  {
    const QSignalBlocker block(w->tbcMain);
    w->tbcMain->setCurrentIndex(2);
  }
  w->resize(1200, 800);
  w->show();
  return w;
}

void BM_RegisterFirstScreen(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    auto w = OpenAll();
    w->dbgMain->grab();
    if (w->ibqMain.RecordCount() < kEDocs) state.SkipWithError("rows missing");
    state.PauseTiming();
    w.reset();
    DM->IBTransactRead.commit();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = benchsupport::PeakResidentMB();
}

void BM_SelectDirectly(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    db::Transaction t(DM->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    db::Statement s(t, QStringLiteral(
                           "select S.ID, S.EDOCCODE, S.EDOCNAME, S.FINID, S.DOCNUM, S.DOCNUMBEROSTREL, S.SIGNCOUNT, "
                           "S.SIGNNAME, S.CRYPTSTATE, S.FILENAME, S.STATEDOCCODE, S.DOCID, S.DOCTYPE, S.DOMENFROM, "
                           "S.DOMENTO, S.MAXSIGNCOUNT, S.FINID_1, S.GROUPINGLEVEL, S.UNK, S.UID, S.DOCDATE, S.REGDATE, "
                           "S.SETID from SEL_EDOC(2, 90100, 190000001, -1, -1, 'SYSDBA', current_date, '1899-12-30', 1, "
                           "-1, '1899-12-30', '1899-12-30', -1, -1, 0) S where S.ID is not null"));
    int rows = 0;
    for (s.open(); s.fetch();) {
      for (int i = 0; i < s.fieldCount(); ++i) benchmark::DoNotOptimize(s.field(i).value());
      ++rows;
    }
    if (rows < kEDocs) state.SkipWithError("rows missing");
  }
}

void Scroll(benchmark::State& state, bool rules) {
  Data();
  auto w = OpenAll();
  TDBGridEh* grid = w->dbgMain;
  if (!rules) {
    grid->OnAfterDrawCell = nullptr;
    for (const auto& c : grid->Columns) {
      c->OnGetCellParams = nullptr;
      c->OnGetText = nullptr;
    }
  }
  QScrollBar* bar = grid->view()->verticalScrollBar();
  for (auto _ : state) {
    for (int at = bar->minimum(); at <= bar->maximum(); at += std::max(1, bar->pageStep())) {
      bar->setValue(at);
      grid->view()->viewport()->grab();
    }
    bar->setValue(bar->minimum());
  }
  w.reset();
  DM->IBTransactRead.commit();
}

void BM_ScrollWithRowDisplay(benchmark::State& state) { Scroll(state, true); }
void BM_ScrollPlainGrid(benchmark::State& state) { Scroll(state, false); }

BENCHMARK(BM_SelectDirectly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_RegisterFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_ScrollPlainGrid)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_ScrollWithRowDisplay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);


}  // namespace

int main(int argc, char** argv) {
  return benchsession::RunWindowBenchmarks(
      argc, argv, "archive", WorkFolder(),
      [](const benchsupport::FigureReporter& reporter) {
        if (const double ratio = reporter.ratio("BM_RegisterFirstScreen", "BM_SelectDirectly"); ratio > 0)
          std::printf("register's first screen / SEL_EDOC directly: %.2f (target <= 2); peak %.0f MB for %d MB of envelopes\n",
                      ratio, benchsupport::PeakResidentMB(), kEDocs * kEnvelopeBytes / (1024 * 1024));
        if (const double ratio = reporter.ratio("BM_ScrollWithRowDisplay", "BM_ScrollPlainGrid"); ratio > 0)
          std::printf("scrolling with the row display / without: %.2f (target <= 1.5)\n", ratio);
      },
      [] { Stored().reset(); });
}
