// The statement print of 20,000 lines laid out without the breakdown (both parts, with the
// statement's own hooks: the document-number cell, the rounded amounts, the sums), against a
// bare report of the same bands over the same rows without them, in the same run; prints pages
// per second, the ratio of the fastest runs (target: at most 1.5) and the peak memory. The
// layout with the breakdown, one query per line, is reported beside them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/qr_printer.h"
#include "reference/rep_acc_bo.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/benchsession/demo_session.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kLines = 20'000;
constexpr int kOrganization = 7002;

struct Setup {
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;

  Setup() {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    dm = benchsession::AttachDemoDm(tdb, 1);
    dm->CurrencyCode = 933;
    db::Transaction t(tdb.database());
    db::Statement line(t, QStringLiteral(
                              "insert into STATEMENTLINE (SETID, FINID, OWNERID, ORGANIZATION, BANKDATE, VIEWOPERATION, "
                              "BANKCODEPROVIDER, ACCOUNTPROVIDER, DOCNUMBER, TKNUMBER, DOCNUMBERTK, UNNPAYER, UNN2, "
                              "ASSIGNMENTSYMBOL, CHAPTER, DEBITM, CREDITM) values (2, 90100, :OWNER, :ORG, :DAY, :VO, "
                              "'AKBBBY2X', 'BY20AKBB36029110100040000000', :NUMBER, 'TK1', '77', '190000001', "
                              "'100000002', '40901', 10, :DEBIT, :CREDIT) returning ID"));
    db::Statement detail(t, QStringLiteral("insert into STATEMENTLINEDETAIL (LINEID, KIND, NAME, AMOUNT) values "
                                           "(:LINE, :KIND, :NAME, :AMOUNT)"));
    for (int i = 0; i < kLines; ++i) {
      line.param(QStringLiteral("OWNER")).setInt(dm->GetOwnerId());
      line.param(QStringLiteral("ORG")).setInt(kOrganization);
      line.param(QStringLiteral("DAY")).setDate(QDate(2026, 3, 1 + i % 31));
      line.param(QStringLiteral("VO")).setString(i % 5 == 0 ? QStringLiteral("01") : QStringLiteral("02"));
      line.param(QStringLiteral("NUMBER")).setInt(200000 + i);
      const bool credit = i % 4 == 3;
      line.param(QStringLiteral("DEBIT")).setString(credit ? QStringLiteral("0") : QStringLiteral("%1.25").arg(100 + i % 900));
      line.param(QStringLiteral("CREDIT")).setString(credit ? QStringLiteral("%1.50").arg(10 + i % 90) : QStringLiteral("0"));
      line.execute();
      const int id = line.field(QStringLiteral("ID")).asInt();
      for (int kind = 0; kind < 3; ++kind) {
        detail.param(QStringLiteral("LINE")).setInt(id);
        detail.param(QStringLiteral("KIND")).setInt(kind);
        detail.param(QStringLiteral("NAME")).setString(kind == 0 ? QStringLiteral("Заработная плата")
                                                                 : QStringLiteral("Текст %1 строки %2").arg(kind).arg(i));
        if (kind == 0) detail.param(QStringLiteral("AMOUNT")).setString(QStringLiteral("100.25"));
        else detail.param(QStringLiteral("AMOUNT")).setNull();
        detail.execute();
      }
    }
    t.commit();
  }
  ~Setup() {
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
};

Setup* setup = nullptr;
double breakdownMs = 0;  // the one run with the breakdown

void prepare(TfrmRepAccBO& rep, bool withDetail) {
  data::Query& q = rep.ibqRepAccBO;
  q.ParamByName(QStringLiteral("SetId")).SetValue(2);
  q.ParamByName(QStringLiteral("FinId")).SetValue(90100);
  q.ParamByName(QStringLiteral("OwnerId")).SetValue(setup->dm->GetOwnerId());
  q.ParamByName(QStringLiteral("Org")).SetValue(kOrganization);
  q.ParamByName(QStringLiteral("DateOrgBegin")).SetValue(QDate(2026, 3, 1));
  q.ParamByName(QStringLiteral("DateOrgEnd")).SetValue(QDate(2026, 3, 31));
  q.ParamByName(QStringLiteral("ChapterCode")).SetValue(10);
  q.ParamByName(QStringLiteral("Mode")).SetValue(-1);
  q.ParamByName(QStringLiteral("TreasuryCode")).SetValue(0);
  q.Open();
  q.FetchAll();
  rep.SetChapterCode(10);
  rep.WithClassDetail = withDetail;
}

void layOut(benchmark::State& state, bool withDetail) {
  TfrmRepAccBO rep;
  prepare(rep, withDetail);
  int pages = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    TQRPrinter printer(&rep.QRCompositeRep);
    rep.QRCompositeRep.CreatePages(printer);
    pages = printer.PageCount();
    if (withDetail) breakdownMs = double(clock.elapsed());
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = benchsupport::PeakResidentMB();
}

void BM_StatementLayout(benchmark::State& state) { layOut(state, false); }
void BM_StatementLayoutWithBreakdown(benchmark::State& state) { layOut(state, true); }

// The same bands over the same rows, printing the fields as they are: no hooks.
void BM_BareReport(benchmark::State& state) {
  TfrmRepAccBO source;
  prepare(source, false);
  data::Query& q = source.ibqRepAccBO;
  std::unique_ptr<TQuickRep> parts[2];
  const char* amounts[2] = {"DEBITM", "CREDITM"};
  for (int p = 0; p < 2; ++p) {
    parts[p] = std::make_unique<TQuickRep>();
    TQuickRep& r = *parts[p];
    r.DataSet = &q;
    r.Font.Name = QStringLiteral("Arial");
    r.Font.Size = 8;
    TQRBand* title = r.AddBand(TQRBandType::rbTitle, p == 0 ? 92 : 20);
    title->Add<TQRLabel>(0, 0, 190, 6, QStringLiteral("ВЫПИСКА"));
    title->Add<TQRDBText>(0, 14, 20, 5, QStringLiteral("TREASURYCODE"));
    title->Add<TQRDBText>(0, 24, 190, 10, QStringLiteral("BONAME"));
    TQRBand* numbers = r.AddBand(TQRBandType::rbColumnHeader, 4);
    for (int i = 0; i < 9; ++i) numbers->Add<TQRLabel>(i * 21.0, 0, 21, 4, QString::number(i + 1))->Frame.All();
    TQRBand* detail = r.AddBand(TQRBandType::rbDetail, 5);
    const char* fields[] = {"DATEBANK", "VIEWOPERATION", "DOCNUMBER", "BANKCODE", "ACCOUNT", amounts[p], "UNNPAYER", "UNN2",
                            "ASSIGNMENTSYMBOL"};
    const double lefts[] = {0, 18, 28, 60, 78, 122, 146, 163, 180}, widths[] = {18, 10, 32, 18, 44, 24, 17, 17, 10};
    for (int i = 0; i < 9; ++i) detail->Add<TQRDBText>(lefts[i], 0, widths[i], 5, QLatin1String(fields[i]));
    for (double x : lefts) detail->Add<TQRShape>(x, 0, 0.2, 5, TQRShapeType::qrsVertLine);
    detail->Frame.DrawBottom = true;
    TQRBand* footer = r.AddBand(TQRBandType::rbPageFooter, 6);
    footer->Add<TQRSysData>(160, 1, 30, 5, TQRSysDataType::qrsPageNumber);
    TQRBand* summary = r.AddBand(TQRBandType::rbSummary, 8);
    summary->Add<TQRExpr>(122, 1, 24, 5, QStringLiteral("SUM(%1)").arg(QLatin1String(amounts[p])));
  }
  TQRCompositeReport composite;
  composite.Reports = {parts[0].get(), parts[1].get()};
  int pages = 0;
  for (auto _ : state) {
    TQRPrinter printer(&composite);
    composite.CreatePages(printer);
    pages = printer.PageCount();
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BareReport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_StatementLayout)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_StatementLayoutWithBreakdown)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  {
    Setup s;
    setup = &s;
    benchsupport::FigureReporter reporter("min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.ratio("BM_StatementLayout", "BM_BareReport"); ratio > 0)
      std::printf("statement of %d lines: laid out %.0f ms, bare report %.0f ms: %.2f times (target at most 1.5); "
                  "with the breakdown %.0f ms\n",
                  kLines, reporter.time("BM_StatementLayout"), reporter.time("BM_BareReport"), ratio,
                  breakdownMs);
    std::printf("peak memory %.0f MB\n", benchsupport::PeakResidentMB());
    setup = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
