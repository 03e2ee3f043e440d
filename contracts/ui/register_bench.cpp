// The contract-terms register's contract list over 10,000 records, in one run on a fresh demo
// database: the first paint and the scroll from the first row to the last, with the state
// colours, against the same grid over the same memory table without them (target: at most
// 1.3x; a colour is a function of the row's values, never a query).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <memory>

#include "common/logsink.h"
#include "common/program_folder.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/ui/contract_details.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "tools/benchsession/window_bench_main.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/benchsession/demo_session.h"
#include "tools/testsupport/test_database.h"

namespace {

constexpr int kRecords = 10000;

QString& WorkFolder() {
  static QString folder;
  return folder;
}

struct Register {
  Register() {
    dm = benchsession::AttachDemoDm(tdb);
    dm->Organization = 1001;
    db::Transaction t(dm->IBDB);
    // Every state, every fifth provider non-resident.
    db::Statement fill(t, QStringLiteral(
                              "execute block (N integer = :N) as declare i integer = 0; begin "
                              "  while (i < N) do begin "
                              "    insert into ORVANE_CONTR (ID, CONTR_GUID, STATECODE, FINID, OWNERID, UNK, SETID, "
                              "      CONTRACT_DATE, CONTRACT_NUM, CONTRACT_PRICE, CONTRACT_TITLE, PROVIDER_UNP, RESIDENT) "
                              "    values (200000 + :i, 'B-' || :i, decode(mod(:i, 7), 0, -3, 1, -1, 2, 0, 3, 1, 4, 4, 5, 6, 9), "
                              "      90100, 190000001, 1001, 2, current_date - mod(:i, 300), 'N' || :i, 100 + :i, "
                              "      'Договор ' || :i, '100000004', iif(mod(:i, 5) = 0, 0, 1)); "
                              "    i = i + 1; "
                              "  end "
                              "end"));
    fill.param(QStringLiteral("N")).setInt(kRecords);
    fill.execute();
    t.commit();
    module = std::make_unique<TDMContractsAddInfo>(*dm);
    module->ItemContrView->Open();
  }
  ~Register() {
    module.reset();
    DM = nullptr;
    dm.reset();
  }
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMContractsAddInfo> module;
};

std::unique_ptr<Register>& Stored() {
  static std::unique_ptr<Register> r;
  return r;
}

Register& Data() {
  if (!Stored()) Stored() = std::make_unique<Register>();
  return *Stored();
}

std::unique_ptr<TDBGridEh> Grid(bool colours) {
  auto grid = std::make_unique<TDBGridEh>();
  grid->SetDataSource(&Data().module->DSContrView);
  grid->SetReadOnly(true);
  if (colours) HookContractRowColours(grid.get());
  grid->resize(1200, 800);
  return grid;
}

void FirstPaint(benchmark::State& state, bool colours) {
  Data().module->MtContrView.First();
  for (auto _ : state) {
    auto grid = Grid(colours);
    grid->show();
    grid->view()->viewport()->grab();
    if (Data().module->MtContrView.RecordCount() < kRecords) state.SkipWithError("rows missing");
    state.PauseTiming();
    grid.reset();
    state.ResumeTiming();
  }
}

void Scroll(benchmark::State& state, bool colours) {
  auto grid = Grid(colours);
  grid->show();
  QScrollBar* bar = grid->view()->verticalScrollBar();
  for (auto _ : state) {
    for (int at = bar->minimum(); at <= bar->maximum(); at += std::max(1, bar->pageStep())) {
      bar->setValue(at);
      grid->view()->viewport()->grab();
    }
    bar->setValue(bar->minimum());
  }
}

void BM_FirstPaintColoured(benchmark::State& state) { FirstPaint(state, true); }
void BM_FirstPaintPlain(benchmark::State& state) { FirstPaint(state, false); }
void BM_ScrollColoured(benchmark::State& state) { Scroll(state, true); }
void BM_ScrollPlain(benchmark::State& state) { Scroll(state, false); }

BENCHMARK(BM_FirstPaintPlain)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_FirstPaintColoured)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_ScrollPlain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_ScrollColoured)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);


}  // namespace

int main(int argc, char** argv) {
  return benchsession::RunWindowBenchmarks(
      argc, argv, "contract_register", WorkFolder(),
      [](const benchsupport::FigureReporter& reporter) {
        if (const double ratio = reporter.ratio("BM_FirstPaintColoured", "BM_FirstPaintPlain"); ratio > 0)
          std::printf("contract list's first paint with the state colours / without: %.2f (target <= 1.3)\n", ratio);
        if (const double ratio = reporter.ratio("BM_ScrollColoured", "BM_ScrollPlain"); ratio > 0)
          std::printf("scrolling the contract list with the state colours / without: %.2f (target <= 1.3)\n", ratio);
      },
      [] { Stored().reset(); });
}
