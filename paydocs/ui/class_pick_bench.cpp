// The classification picker's offer over 5,000 plan lines for a document of 50 rows (the
// lines read into its table and the document's lines taken out), against a bare fetch of the
// same select through db/, in one run on a fresh demo database; prints the ratio of the
// fastest runs (target: at most 2x) and the time until the window is shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "data/query.h"
#include "db/error.h"
#include "db/statement.h"
#include "paydocs/ui/form_class.h"
#include "tools/benchsession/demo_session.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kLines = 5000;
constexpr int kRows = 50;
constexpr int kOrganization = 2001;

const char* const kSelect =
    "select CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, "
    "cast(sum(case cast(:Quarter as smallint) when 1 then QUARTER1 when 2 then QUARTER2 when 3 then QUARTER3 "
    "when 4 then QUARTER4 end) as double precision) as OSTATOK "
    "from Temp_Ost_FS (:SetId, :FinId, -1, :Organization, -1, -1, -1, -1, -1, -1, -1, -1, -1, :OwnerId, 0) "
    "group by CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM order by 1";

// The demo database with 5,000 plan lines of an organisation of its own and a ready document
// of 50 rows over 50 of them, the main data module connected as the program would be.
struct Session : benchsession::DemoSession {
  Session() {
    db::Database& d = tdb.database();
    d.executeImmediate(QStringLiteral(
        "execute block as declare k integer = 0; begin "
        "while (k < 5000) do begin "
        "insert into CLASS_PLAN (SETID, FINID, OWNERID, ORGANIZATION, SOURCE, CHAPTER, SECTION, SUBSECTION, DVIEW, "
        "PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, QUARTER1, QUARTER2, QUARTER3, QUARTER4) "
        "values (2, 90100, 190000001, 2001, 0, 10, 9, 1, 1, 1, 0, 0, mod(:k, 50) + 1, :k / 50, 1, 100, 100, 100, 100); "
        "k = k + 1; end end"));
    d.executeImmediate(QStringLiteral(
        "insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, ALLSUMM, MASKFS, "
        "STATEDOCCODE) values (5001, 2, 90100, 190000001, 2001, 5001, current_date, 50, 1, 0)"));
    d.executeImmediate(QStringLiteral(
        "execute block as declare k integer = 0; begin "
        "while (k < 50) do begin "
        "insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, "
        "ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM) values (5001, 10, 9, 1, 1, 1, 0, 0, mod(:k * 97, 50) + 1, :k * 2, 1, 0, 1); "
        "k = k + 1; end end"));
    d.close();
    Attach(1);
    // The document's rows as a register window holds them.
    data::Query q;
    q.Database = &dm->IBDB;
    q.Transaction = &dm->IBTransactRead;
    q.SetSQL(QStringLiteral("select * from VT_PAYMENTDOCSCORES where MASTERID = 5001"));
    q.Open();
    rows.LoadFromDataSet(q);
    q.Close();
  }
  data::MemTable rows;
};

Session* session = nullptr;

void BM_BareFetch(benchmark::State& state) {
  db::Statement s(session->dm->IBTransactRead, QString::fromLatin1(kSelect));
  s.param(QStringLiteral("Quarter")).setInt(4);
  s.param(QStringLiteral("SetId")).setInt(2);
  s.param(QStringLiteral("FinId")).setInt(90100);
  s.param(QStringLiteral("Organization")).setInt(kOrganization);
  s.param(QStringLiteral("OwnerId")).setInt(190000001);
  for (auto _ : state) {
    qint64 sink = 0;
    double rest = 0;
    int lines = 0;
    for (s.open(); s.fetch(); ++lines) {
      sink += s.field(0).asInt();
      for (int c = 1; c < 10; ++c) sink += s.field(c).asInt();
      rest += s.field(10).asDouble();
    }
    s.close();
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(rest);
    if (lines != kLines) state.SkipWithError("wrong line count");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Offer(benchmark::State& state) {
  session->dm->IsClosingDB = true;  // the fourth quarter, as the bare fetch reads it
  TFormPtr<TfrmClass> w = CreateForm<TfrmClass>();
  w->Organization = kOrganization;
  w->RegisterRows = &session->rows;
  for (auto _ : state) {
    w->OfferLines();
    if (w->Offered()->RecordCount() != kLines - kRows) state.SkipWithError("wrong offer");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_UntilShown(benchmark::State& state) {
  for (auto _ : state) {
    TFormPtr<TfrmClass> w = CreateForm<TfrmClass>();
    w->Organization = kOrganization;
    w->RegisterRows = &session->rows;
    w->show();
    QApplication::processEvents();
    if (w->Offered()->RecordCount() != kLines - kRows) state.SkipWithError("wrong offer");
    w->hide();
  }
}

BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_Offer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_UntilShown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    Session s;
    session = &s;
    benchsupport::FigureReporter reporter("min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.ratio("BM_Offer", "BM_BareFetch"); ratio > 0)
      std::printf("classification picker: offer/bare fetch ratio %.2f (target at most 2), shown after %.1f ms\n", ratio,
                  reporter.time("BM_UntilShown"));
    session = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_class_pick: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
