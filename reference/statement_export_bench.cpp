// The statement export of 10,000 debit lines, each with two classification rows, a
// beneficiary and a purpose (about 90,000 sheet rows), from the statement procedures of the
// test database into the statement template, against libxlsxwriter writing the same cells into
// as many rows of a new workbook in the same run. Prints the ratio of the fastest runs (target:
// at most 5), the time of the first 1,000 lines against the last 1,000 the walk counts (target:
// at most 1.5) and the peak memory.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/process_fake.h"
#include "common/program_folder.h"
#include "common/sheet_editor.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "reference/dm_exp_xls.h"
#include "reference/dm_xls.h"
#include "reference/ui/form_progress.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/benchsession/demo_session.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kLines = 10'000;
constexpr int kOrganization = 7001;
constexpr int kSpan = 1'000;

class Dialog : public StatementDialog {
 public:
  QString BeginDateText() const override { return QStringLiteral("01.03.2026"); }
  QString EndDateText() const override { return QStringLiteral("31.03.2026"); }
  QString FundCaption() const override { return QStringLiteral("Бюджетные средства"); }
  QWidget* DialogWindow() override { return &window; }
  QWidget window;
};

struct Setup {
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  RecordingProcessLayer processes;
  Dialog dialog;
  TDmExpXls exports;

  Setup() {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    QDir().mkpath(GetTemplateFolder());
    QFile::copy(testsupport::BinDir() + QStringLiteral("/ShablonDoc/RepAccBO.shb"),
                GetTemplateFolder() + QStringLiteral("RepAccBO.shb"));
    dm = benchsession::AttachDemoDm(tdb, 1);
    dm->Organization = kOrganization;
    fill();
    prepare();
  }
  ~Setup() {
    exports.QrRepAccBO.Close();
    exports.QrClassDetail.Close();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }

  // Lines of every bank day of March, with distinct document numbers.
  void fill() {
    db::Transaction t(tdb.database());
    db::Statement line(t, QStringLiteral(
                              "insert into STATEMENTLINE (SETID, FINID, OWNERID, ORGANIZATION, BANKDATE, VIEWOPERATION, "
                              "BANKCODEPROVIDER, ACCOUNTPROVIDER, DOCNUMBER, UNNPAYER, UNN2, ASSIGNMENTSYMBOL, CHAPTER, "
                              "DEBITM, CREDITM) values (2, 90100, :OWNER, :ORG, :DAY, '02', 'AKBBBY2X', "
                              "'BY20AKBB36029110100040000000', :NUMBER, '190000001', '100000002', '40901', 10, :DEBIT, 0) "
                              "returning ID"));
    db::Statement detail(t, QStringLiteral("insert into STATEMENTLINEDETAIL (LINEID, KIND, ARTICLE, NAME, AMOUNT) "
                                           "values (:LINE, :KIND, :ARTICLE, :NAME, :AMOUNT)"));
    const QString purpose = QStringLiteral("Оплата по договору поставки товаров для нужд учреждения, счет-фактура ");
    for (int i = 0; i < kLines; ++i) {
      line.param(QStringLiteral("OWNER")).setInt(dm->GetOwnerId());
      line.param(QStringLiteral("ORG")).setInt(kOrganization);
      line.param(QStringLiteral("DAY")).setDate(QDate(2026, 3, 1 + i % 31));
      line.param(QStringLiteral("NUMBER")).setInt(100000 + i);
      line.param(QStringLiteral("DEBIT")).setString(QStringLiteral("%1.25").arg(100 + i % 900));
      line.execute();
      const int id = line.field(QStringLiteral("ID")).asInt();
      const auto add = [&](int kind, int article, const QString& name, const QString& amount) {
        detail.param(QStringLiteral("LINE")).setInt(id);
        detail.param(QStringLiteral("KIND")).setInt(kind);
        if (article) detail.param(QStringLiteral("ARTICLE")).setInt(article); else detail.param(QStringLiteral("ARTICLE")).setNull();
        detail.param(QStringLiteral("NAME")).setString(name);
        if (amount.isEmpty()) detail.param(QStringLiteral("AMOUNT")).setNull(); else detail.param(QStringLiteral("AMOUNT")).setString(amount);
        detail.execute();
      };
      add(0, 1, QStringLiteral("Заработная плата"), QStringLiteral("%1.00").arg(50 + i % 400));
      add(0, 2, QStringLiteral("Взносы на социальное страхование"), QStringLiteral("%1.25").arg(50 + i % 500));
      add(1, 0, QStringLiteral("ООО \"Поставщик %1\"").arg(i % 97), QString());
      add(2, 0, purpose + QString::number(i), QString());
    }
    t.commit();
  }

  // The statement and its breakdown as the statement dialog prepares them.
  void prepare() {
    data::Query& q = exports.QrRepAccBO;
    q.Transaction = &dm->IBTransactRead;
    q.SetSQL(QStringLiteral("select * from SP_WRITINGFORORG_FS (:SETID, :FINID, :OWNERID, :ORG, :DATEORGBEGIN, "
                            ":DATEORGEND, :CHAPTERCODE, :MODE, :TREASURYCODE, :FS)"));
    q.ParamByName(QStringLiteral("SETID")).SetValue(2);
    q.ParamByName(QStringLiteral("FINID")).SetValue(90100);
    q.ParamByName(QStringLiteral("OWNERID")).SetValue(dm->GetOwnerId());
    q.ParamByName(QStringLiteral("ORG")).SetValue(kOrganization);
    q.ParamByName(QStringLiteral("DATEORGBEGIN")).SetValue(QDate(2026, 3, 1));
    q.ParamByName(QStringLiteral("DATEORGEND")).SetValue(QDate(2026, 3, 31));
    q.ParamByName(QStringLiteral("CHAPTERCODE")).SetValue(10);
    q.ParamByName(QStringLiteral("MODE")).SetValue(1);
    q.ParamByName(QStringLiteral("TREASURYCODE")).SetValue(0);
    q.ParamByName(QStringLiteral("FS")).SetValue(0);
    exports.QrClassDetail.Transaction = &dm->IBTransactRead;
    exports.QrClassDetail.SetSQL(QStringLiteral(
        "select * from SP_CLASSWR (:SETID, :FINID, :OWNERID, :DOCNUMBER, :VIEWOPERATION, :CHAPTER, :ORGANIZATION, :MODE)"));
  }
};

Setup* setup = nullptr;

// One line's breakdown, as the walk reopens it for every line, of a line in the middle of the
// statement: on the auto-committing read transaction by itself (0), and held open as the walk
// holds it (1).
void BM_ClassDetailQuery(benchmark::State& state) {
  data::Query& d = setup->exports.QrClassDetail;
  db::TransactionHold held(state.range(0) ? d.Transaction : nullptr);
  const QVariant values[] = {2, 90100, setup->dm->GetOwnerId(), 100000 + kLines / 2, QStringLiteral("02"), 10, kOrganization, 1};
  const char* names[] = {"SETID", "FINID", "OWNERID", "DOCNUMBER", "VIEWOPERATION", "CHAPTER", "ORGANIZATION", "MODE"};
  int rows = 0;
  for (auto _ : state) {
    d.Close();
    for (int i = 0; i < 8; ++i) d.ParamByName(QLatin1String(names[i])).SetValue(values[i]);
    d.Open();
    d.FetchAll();
    rows = d.RecordCount();
  }
  d.Close();
  if (rows != 4) state.SkipWithError("the line's breakdown has not its four rows");
  state.counters["rows"] = rows;
}

// The statement query alone, opened and read to its end as the export reads it.
void BM_StatementQuery(benchmark::State& state) {
  data::Query& q = setup->exports.QrRepAccBO;
  for (auto _ : state) {
    q.Close();
    q.Open();
    q.FetchAll();
  }
  state.counters["rows"] = q.RecordCount();
  q.Close();
}

// The cells of the last export, row by row, for the plain writer.
struct Cell {
  int row, column;
  QByteArray text;
};
std::vector<Cell> cells;
int sheetRows = 0;

// The spans of the fastest run so far, in milliseconds.
double firstSpanMs = 0, lastSpanMs = 0;

QString result() { return TempSubFolder(QStringLiteral("ORVANETEMP")) + QStringLiteral("RepAccBO0.xlsx"); }

void BM_ExportStatement(benchmark::State& state) {
  // The walk counts each written line on the progress bar: the times of lines 1, kSpan + 1,
  // kLines - kSpan and kLines mark the first and the last spans.
  double first = 0, last = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    qint64 marks[4] = {};
    QMetaObject::Connection counted;
    setup->exports.QrRepAccBO.Close();
    setup->exports.QrRepAccBO.Open();
    ShowProgress(&setup->dialog.window);
    HideProgress();
    counted = QObject::connect(FormProgress->PrBr, &QProgressBar::valueChanged, [&](int v) {
      if (v == 1) clock.start();
      if (v == kSpan + 1) marks[1] = clock.nsecsElapsed();
      if (v == kLines - kSpan) marks[2] = clock.nsecsElapsed();
      if (v == kLines) marks[3] = clock.nsecsElapsed();
    });
    setup->exports.ExportStatement(setup->dialog, true);
    QObject::disconnect(counted);
    if (!QFile::exists(result())) state.SkipWithError("no statement was written");
    const double a = double(marks[1] - marks[0]), b = double(marks[3] - marks[2]);
    if (first == 0 || a < first) first = a;
    if (last == 0 || b < last) last = b;
  }
  if (firstSpanMs == 0 || first / 1e6 + last / 1e6 < firstSpanMs + lastSpanMs) {
    firstSpanMs = first / 1e6;
    lastSpanMs = last / 1e6;
  }
  state.counters["first_1000_ms"] = first / 1e6;
  state.counters["last_1000_ms"] = last / 1e6;
  state.counters["last_to_first"] = first > 0 ? last / first : 0;
  state.counters["peak_MB"] = benchsupport::PeakResidentMB();
}

void readResult() {
  xlsx::Workbook book(result());
  xlsx::Sheet& s = book.ActiveSheet();
  const xlsx::CellRef end = s.LastUsedCell();
  sheetRows = end.row;
  for (int r = 1; r <= end.row; ++r)
    for (int c = 1; c <= end.column; ++c) {
      const QString text = s.Text(r, c);
      if (!text.isEmpty()) cells.push_back({r, c, text.toUtf8()});
    }
}

void BM_PlainWriter(benchmark::State& state) {
  if (cells.empty()) readResult();
  const QString out = benchsupport::TempPath("statement_export", QStringLiteral("-plain.xlsx"));
  for (auto _ : state) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(out.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Выписка");
    for (const Cell& c : cells)
      worksheet_write_string(sheet, lxw_row_t(c.row - 1), lxw_col_t(c.column - 1), c.text.constData(), nullptr);
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("the plain workbook was not written");
  }
  state.counters["rows"] = sheetRows;
  state.counters["cells"] = double(cells.size());
  QFile::remove(out);
}

BENCHMARK(BM_ClassDetailQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)
    ->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_StatementQuery)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportStatement)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The export's working folder lies in the user's data folder: the run's own.
  const QString data = benchsupport::TempPath("statement_export", QStringLiteral("-data"));
  QDir().mkpath(data);
  qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  {
    const double before = benchsupport::PeakResidentMB();
    Setup s;
    setup = &s;
    std::printf("statement export: %d lines prepared, peak memory before the runs %.0f MB\n", kLines, before);
    benchsupport::FigureReporter reporter("min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.ratio("BM_ExportStatement", "BM_PlainWriter"); ratio > 0)
      std::printf("statement export of %d lines (%d sheet rows): %.0f ms, libxlsxwriter %.0f ms: %.2f times (target at most 5)\n",
                  kLines, sheetRows, reporter.time("BM_ExportStatement"), reporter.time("BM_PlainWriter"), ratio);
    if (firstSpanMs > 0)
      std::printf("first 1,000 lines %.0f ms, last 1,000 %.0f ms: %.2f times (target at most 1.5)\n", firstSpanMs,
                  lastSpanMs, lastSpanMs / firstSpanMs);
    std::printf("peak memory %.0f MB\n", benchsupport::PeakResidentMB());
    setup = nullptr;
  }
  QDir(data).removeRecursively();
  benchmark::Shutdown();
  return 0;
}
