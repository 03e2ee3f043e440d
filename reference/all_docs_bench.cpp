// The all-documents browser over 100,000 payment documents of one organisation: opening the
// payment-documents tab (every row fetched, the columns from the layout, the default sort
// applied) against a bare fetch of the same bound select through db/ (target: at most 2x), and
// a row change with the classification rows read again against a bare select of the same
// detail rows (target: at most 1.5x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "core/security.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/all_docs.h"
#include "reference/all_docs_filter.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kDocs = 100000;
constexpr int kFirstId = 300001;

struct Setup {
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  TFormPtr<TfrmAllDocs> window;

  Setup() {
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    {
      db::Transaction t(tdb.database());
      db::Statement doc(t, QStringLiteral(
                               "insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, DOCCODE, "
                               "ALLSUMM, MASKFS, STATEDOCCODE, USERNAME, NAMEPROVIDER, BANKCODEPROVIDER, ACCOUNTPROVIDER, "
                               "ASSIGNMENT1) values (:ID, 2, 90100, 190000001, 4343, :ID, CURRENT_DATE, 3, 10, 1, 0, 'MAIN', "
                               "'ЧУП', '153001749', 'BY20AKBB30120000000000000001', 'Оплата по счету')"));
      db::Statement line(t, QStringLiteral("insert into PAYMENTDOCSCORES (ID, MASTERID, CHAPTER, ARTICLE, TOTALSUM) "
                                           "values (:ID, :ID, 10, 3, 10)"));
      for (int i = 0; i < kDocs; ++i) {
        doc.param(QStringLiteral("ID")).setInt(kFirstId + i);
        doc.execute();
        line.param(QStringLiteral("ID")).setInt(kFirstId + i);
        line.execute();
      }
      t.commit();
    }
    tdb.database().close();
    dm = std::make_unique<TDM>(nullptr);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    SecurityMgr.Rights = quint16((1u << urDocEdit) | (1u << urAllUsersDocs) | (1u << urOthersDocs));
    grids = std::make_unique<TDMMnuGrdEh>();
    // A default sort on the number, descending.
    IniFile(FormsIniPath).WriteString(QStringLiteral("frmAllDocs_ibqDoc"), QStringLiteral("DefSort"), QStringLiteral("DOCNUMBER"));
    IniFile(FormsIniPath).WriteInteger(QStringLiteral("frmAllDocs_ibqDoc"), QStringLiteral("Up"), 0);
    window = CreateForm<TfrmAllDocs>();
    auto* filter = qobject_cast<TfrmAllDocsFilter*>(window->GetFilterForm());
    filter->Create();
    filter->edDOrganization->setText(QStringLiteral("4343"));
    window->show();
  }
  ~Setup() {
    window.reset();
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
};

Setup* setup = nullptr;

// The statement of a query run bare with the query's own parameter values.
int fetchBare(data::Query& q) {
  db::Transaction t(setup->dm->IBDB);
  db::Statement s(t, q.Text());
  for (int i = 0; i < q.GetParams().Count(); ++i) data::BindParam(s.param(q.GetParams()[i].Name), q.GetParams()[i]);
  int n = 0;
  for (s.open(); s.fetch(); ++n)
    for (int c = 0; c < s.fieldCount(); ++c) benchmark::DoNotOptimize(s.field(c).value());
  s.close();
  t.commit();
  return n;
}

void BM_PayDocsBare(benchmark::State& state) {
  data::Query& q = setup->window->MainQueries[adkPayDocs];
  for (auto _ : state)
    if (fetchBare(q) < kDocs) state.SkipWithError("the list is short");
}

void BM_PayDocsTab(benchmark::State& state) {
  TfrmAllDocs& w = *setup->window;
  for (auto _ : state) {
    w.tbcMainChange();
    if (w.MainQuery()->RecordCount() < kDocs) state.SkipWithError("the list is short");
  }
  w.MainQuery()->First();
  if (w.MainQuery()->FieldByName(QStringLiteral("ID")).AsInteger() != kFirstId + kDocs - 1)
    state.SkipWithError("the default sort was not applied");
}

void BM_DetailBare(benchmark::State& state) {
  data::Query* d = setup->window->DetailQuery();
  for (auto _ : state)
    if (fetchBare(*d) != 1) state.SkipWithError("the rows are wrong");
}

void BM_RowChange(benchmark::State& state) {
  TfrmAllDocs& w = *setup->window;
  data::Query* q = w.MainQuery();
  int row = 1;
  for (auto _ : state) {
    q->SetRecNo(row);
    row = row == 1 ? 2 : 1;
    if (w.DetailQuery()->RecordCount() != 1) state.SkipWithError("the rows are wrong");
  }
}

BENCHMARK(BM_PayDocsBare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_PayDocsTab)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DetailBare)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_RowChange)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  testsupport::MessageBoxAnswerer answerer;
  try {
    setup = new Setup;
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_all_docs: %s\n", qPrintable(e.text()));
    return 1;
  }
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_PayDocsTab", "BM_PayDocsBare"); ratio > 0)
    std::printf("document browser, payment documents tab of %d rows: open/bare fetch ratio %.2f (target at most 2)\n", kDocs, ratio);
  if (const double ratio = reporter.ratio("BM_RowChange", "BM_DetailBare"); ratio > 0)
    std::printf("document browser, row change with its classification rows: ratio %.2f (target at most 1.5)\n", ratio);
  delete setup;
  benchmark::Shutdown();
  return 0;
}
