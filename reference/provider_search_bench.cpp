// The account search over 100,000 account rows (75,000 of providers, 25,000 of collection
// bodies), "Найти" with a contained name up to the rows shown in the grid, against a bare
// fetch of the same bound statement through db/ in the same run (target: at most 1.5x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/provider_search.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kProviders = 25000;
constexpr int kAccountsEach = 3;
constexpr int kBodies = 25000;
constexpr int kRows = kProviders * kAccountsEach + kBodies;
constexpr int kFirstCode = 200001;
const char* const kName = "поставщ";

struct Setup {
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  TFormPtr<TFrmSearchProvider> window;

  Setup() {
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    {
      db::Transaction t(tdb.database());
      db::Statement provider(t, QStringLiteral("insert into PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) values (:CODE, :NAME, '191234563', 0)"));
      db::Statement account(t, QStringLiteral("insert into PROVIDERSACCOUNT (PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
                                              "values (:CODE, 'BPSBBY2X964', :ACCOUNT, :STATE)"));
      db::Statement body(t, QStringLiteral("insert into BOOKAGENCY (AGN, UNN, BANKCODE, ACCOUNT, NAME, TODATE) "
                                           "values (:CODE, '100000004', 'AKBBBY2X', :ACCOUNT, :NAME, :TODATE)"));
      for (int p = 0; p < kProviders; ++p) {
        const int code = kFirstCode + p;
        provider.param(QStringLiteral("CODE")).setInt(code);
        provider.param(QStringLiteral("NAME")).setString(QStringLiteral("ООО \"Поставщик %1\"").arg(code));
        provider.execute();
        for (int a = 0; a < kAccountsEach; ++a) {
          account.param(QStringLiteral("CODE")).setInt(code);
          account.param(QStringLiteral("ACCOUNT")).setString(QStringLiteral("BY11BPSB3012%1").arg(code * 10 + a, 16, 10, QLatin1Char('0')));
          account.param(QStringLiteral("STATE")).setInt(a == 2 ? 1 : 0);
          account.execute();
        }
      }
      for (int b = 0; b < kBodies; ++b) {
        body.param(QStringLiteral("CODE")).setInt(kFirstCode + kProviders + b);
        body.param(QStringLiteral("ACCOUNT")).setString(QStringLiteral("BY22AKBB3604%1").arg(b, 16, 10, QLatin1Char('0')));
        body.param(QStringLiteral("NAME")).setString(QStringLiteral("Инспекция поставщиков %1").arg(b));
        if (b % 2) body.param(QStringLiteral("TODATE")).setDate(QDate(2025, 1, 1));
        else body.param(QStringLiteral("TODATE")).setNull();
        body.execute();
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
    grids = std::make_unique<TDMMnuGrdEh>();
    window = CreateForm<TFrmSearchProvider>();
    window->show();
    window->edName->setText(QString::fromUtf8(kName));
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

void BM_FindBare(benchmark::State& state) {
  TFrmSearchProvider& w = *setup->window;
  const ProviderSearchConditions conditions = w.Conditions();
  db::Transaction t(setup->dm->IBDB);
  db::Statement s(t, ProviderSearchStatement(w.SQLs.value(QStringLiteral("sql")), conditions.boundText));
  for (auto _ : state) {
    for (int i = 0; i < conditions.values.size(); ++i) s.param(QStringLiteral("P%1").arg(i + 1)).setString(conditions.values[i]);
    int n = 0;
    for (s.open(); s.fetch(); ++n)
      for (int c = 0; c < s.fieldCount(); ++c) benchmark::DoNotOptimize(s.field(c).value());
    s.close();
    t.commit();
    if (n < kRows) state.SkipWithError("the search found too few rows");
  }
}

void BM_Find(benchmark::State& state) {
  TFrmSearchProvider& w = *setup->window;
  for (auto _ : state) {
    w.acFindExecute();
    // The rows shown: the grid laid out and painted on its first page.
    w.dbgSearch->repaint();
    QCoreApplication::processEvents();
    if (!w.ibqSearch.Active() || w.ibqSearch.RecordCount() < kRows) state.SkipWithError("the search found too few rows");
  }
}

BENCHMARK(BM_FindBare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  testsupport::MessageBoxAnswerer answerer;
  try {
    setup = new Setup;
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_provider_search: %s\n", qPrintable(e.text()));
    return 1;
  }
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_Find", "BM_FindBare"); ratio > 0)
    std::printf("account search over %d account rows: find/bare fetch ratio %.2f (target at most 1.5)\n", kRows, ratio);
  delete setup;
  benchmark::Shutdown();
  return 0;
}
