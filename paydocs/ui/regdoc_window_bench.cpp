// A stored payment document of 50 classification rows opened in the kept budget register
// window (TfrmRegDocVBS0::OpenDocument, offscreen) until the window is shown and idle: the
// kept window's second and later openings, the first opening that creates it, and the model
// reading the same document alone in the same run; prints the ratio of the medians. The same
// for a ВБС ГО document in the kept ВБС ГО window (TfrmRegDocVBS1::OpenDocument), with its
// model once more releasing the document's lock after each read, as closing the window does,
// and a ВБС БО document in the kept ВБС БО window (TfrmRegDocVBS2::OpenDocument).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>

#include "common/program_folder.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/security.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "paydocs/ui/regdoc_vbs1_window.h"
#include "paydocs/ui/regdoc_vbs2_window.h"
#include "tools/benchsession/demo_session.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kRows = 50;
constexpr int kDocId = 3001;
constexpr int kVbs1DocId = 3002;
constexpr int kVbs2DocId = 3003;

struct Setup : benchsession::DemoSession {
  std::unique_ptr<TDMContractsAddInfo> contracts;
  std::unique_ptr<TDMMnuGrdEh> grids;

  Setup() {
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    {
      db::Database& d = tdb.database();
      db::Transaction t(d);
      // The document of each variant (its kind, fund mask, group and payment code) with its rows.
      struct Variant {
        int id, docCode, mask;
        const char* group;
        const char* symbol;
        int fs;
      };
      for (const Variant& v : {Variant{kDocId, 1, 1, nullptr, nullptr, 0}, Variant{kVbs1DocId, 2, 2, "1", "'01001'", 1},
                               Variant{kVbs2DocId, 2, 4, nullptr, "'01001'", 2}}) {
        db::Statement doc(t, QStringLiteral(
                                 "insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, "
                                 "DOCCODE, ALLSUMM, MASKFS, VBSGRP, ASSIGNMENTSYMBOL, VIEWOPERATION, SOURCE, NALOGFLAG, "
                                 "STATEDOCCODE, USERNAME, ASSIGNMENT1) values (%1, 2, 90100, 190000001, 1001, %1, "
                                 "CURRENT_DATE, %2, 5000, %3, %4, %5, '01', 0, 0, 0, 'SYSDBA', 'Оплата по договору')")
                                 .arg(v.id)
                                 .arg(v.docCode)
                                 .arg(v.mask)
                                 .arg(QLatin1String(v.group ? v.group : "null"), QLatin1String(v.symbol ? v.symbol : "null")));
        doc.execute();
        db::Statement row(t, QStringLiteral(
                                 "insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, "
                                 "PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (%1, 10, "
                                 "9, 1, 1, 1, 0, 0, :ARTICLE, 10, :ITEM, %2, 100, 933)")
                                 .arg(v.id)
                                 .arg(v.fs));
        for (int i = 0; i < kRows; ++i) {
          row.param(QStringLiteral("ARTICLE")).setInt(1 + i % 90);
          row.param(QStringLiteral("ITEM")).setInt(i);
          row.execute();
        }
      }
      t.commit();
    }
    AttachForPayments();
    contracts = std::make_unique<TDMContractsAddInfo>(*dm);
    DMContractsAddInfo = contracts.get();
    grids = std::make_unique<TDMMnuGrdEh>();
  }
  ~Setup() {
    TfrmRegDocVBS0::FreeShared();
    TfrmRegDocVBS1::FreeShared();
    TfrmRegDocVBS2::FreeShared();
    grids.reset();
    DMContractsAddInfo = nullptr;
    contracts.reset();
  }
};

Setup* setup = nullptr;

// OpenDocument until the window is shown and the event loop has nothing more to do for it;
// the window is closed afterwards, outside the time measured.
template <class Window = TfrmRegDocVBS0>
double openShownIdle(int docId = kDocId) {
  QElapsedTimer timer;
  double ms = 0;
  std::function<void()> idle = [&] {
    // Showing processes events of its own; idle is when the window's modal loop runs.
    if (QThread::currentThread()->loopLevel() < 1) {
      QTimer::singleShot(0, idle);
      return;
    }
    ms = double(timer.nsecsElapsed()) / 1e6;
    Window* w = Window::Shared();
    if (w->Model().MtScores.RecordCount() != kRows) ms = -1;
    w->reject();
  };
  timer.start();
  QTimer::singleShot(0, idle);
  Window::OpenDocument(docId);
  return ms;
}

void BM_WindowFirstOpening(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TfrmRegDocVBS0::FreeShared();
    state.ResumeTiming();
    const double ms = openShownIdle();
    if (ms < 0) state.SkipWithError("the document was not shown with its rows");
    state.SetIterationTime(ms / 1000);
  }
}

// The kept window of the variant opening the document again and again, after its first showing.
template <class Window>
void KeptOpening(benchmark::State& state, int docId) {
  Window::Shared();
  openShownIdle<Window>(docId);  // the kept window's first showing
  for (auto _ : state) {
    const double ms = openShownIdle<Window>(docId);
    if (ms < 0) state.SkipWithError("the document was not shown with its rows");
    state.SetIterationTime(ms / 1000);
  }
}

// The variant's model alone reading the document again and again.
template <class Model>
void ModelRead(benchmark::State& state, int docId) {
  Model model(*setup->dm, setup->contracts.get());
  for (auto _ : state) {
    model.LocateById(docId);
    model.ReloadDocument();
    if (model.MtScores.RecordCount() != kRows) state.SkipWithError("the document was not read");
  }
  model.Close();
}

void BM_WindowKeptOpening(benchmark::State& state) { KeptOpening<TfrmRegDocVBS0>(state, kDocId); }
void BM_ModelRead(benchmark::State& state) { ModelRead<RegDocVBS0Model>(state, kDocId); }
void BM_Vbs1WindowKeptOpening(benchmark::State& state) { KeptOpening<TfrmRegDocVBS1>(state, kVbs1DocId); }
void BM_Vbs1ModelRead(benchmark::State& state) { ModelRead<RegDocVBS1Model>(state, kVbs1DocId); }
void BM_Vbs2WindowKeptOpening(benchmark::State& state) { KeptOpening<TfrmRegDocVBS2>(state, kVbs2DocId); }
void BM_Vbs2ModelRead(benchmark::State& state) { ModelRead<RegDocVBS2Model>(state, kVbs2DocId); }

// The model's share of an opening of the kept window: the document read, its lock taken, and
// released again as closing the window does.
void BM_Vbs1ModelReadReleased(benchmark::State& state) {
  RegDocVBS1Model model(*setup->dm, setup->contracts.get());
  for (auto _ : state) {
    model.LocateById(kVbs1DocId);
    model.ReloadDocument();
    if (model.MtScores.RecordCount() != kRows) state.SkipWithError("the document was not read");
    model.Close();
  }
}

BENCHMARK(BM_ModelRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowKeptOpening)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowFirstOpening)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Vbs1ModelRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Vbs1ModelReadReleased)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Vbs1WindowKeptOpening)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Vbs2ModelRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Vbs2WindowKeptOpening)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  testsupport::MessageBoxAnswerer answerer(mb::IDNO);
  try {
    setup = new Setup;
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_regdoc_window: %s\n", qPrintable(e.text()));
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double kept = reporter.medians["BM_WindowKeptOpening"], model = reporter.medians["BM_ModelRead"],
               first = reporter.medians["BM_WindowFirstOpening"];
  if (kept > 0 && model > 0)
    std::printf("register window (%d rows): kept window %.2f ms, model alone %.2f ms, ratio %.2f (target at most 1.5); "
                "first opening %.2f ms\n",
                kRows, kept, model, kept / model, first);
  const double vbsKept = reporter.medians["BM_Vbs1WindowKeptOpening"], vbsModel = reporter.medians["BM_Vbs1ModelRead"];
  if (vbsKept > 0 && vbsModel > 0)
    std::printf("ВБС ГО register window (%d rows): kept window %.2f ms, model alone %.2f ms, ratio %.2f (target at most "
                "1.5)\n",
                kRows, vbsKept, vbsModel, vbsKept / vbsModel);
  const double boKept = reporter.medians["BM_Vbs2WindowKeptOpening"], boModel = reporter.medians["BM_Vbs2ModelRead"];
  if (boKept > 0 && boModel > 0)
    std::printf("ВБС БО register window (%d rows): kept window %.2f ms, model alone %.2f ms, ratio %.2f (target at most "
                "1.5)\n",
                kRows, boKept, boModel, boKept / boModel);
  const double vbsReleased = reporter.medians["BM_Vbs1ModelReadReleased"];
  if (vbsKept > 0 && vbsReleased > 0)
    std::printf("ВБС ГО register window against the model that also releases its lock as closing the window does: "
                "model %.2f ms, ratio %.2f\n",
                vbsReleased, vbsKept / vbsReleased);
  delete setup;
  benchmark::Shutdown();
  return 0;
}
