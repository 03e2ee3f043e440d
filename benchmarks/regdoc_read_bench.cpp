// A stored payment document of 50 classification rows read through the budget register
// window's model (header, rows, referred documents, and the three remainders of every row),
// against the same selects and procedure calls issued bare through db/ in the same run;
// prints the ratio of the medians and the share of the rows' step with the remainders.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <array>
#include <vector>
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
#include "paydocs/paydoc_selects.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "tools/benchsession/demo_session.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kRows = 50;
constexpr int kDocId = 3001;

struct Setup : benchsession::DemoSession {
  std::unique_ptr<TDMContractsAddInfo> contracts;

  Setup() {
    {
      db::Database& d = tdb.database();
      db::Transaction t(d);
      db::Statement doc(t, QStringLiteral(
                               "insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, DOCCODE, "
                               "ALLSUMM, MASKFS, VIEWOPERATION, SOURCE, NALOGFLAG, STATEDOCCODE, USERNAME, ASSIGNMENT1) "
                               "values (3001, 2, 90100, 190000001, 1001, 3001, CURRENT_DATE, 1, 5000, 1, '01', 0, 0, 0, "
                               "'SYSDBA', 'Оплата по договору')"));
      doc.execute();
      db::Statement row(t, QStringLiteral(
                               "insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, "
                               "PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (3001, 10, 9, "
                               "1, 1, 1, 0, 0, :ARTICLE, 10, :ITEM, 0, 100, 933)"));
      for (int i = 0; i < kRows; ++i) {
        row.param(QStringLiteral("ARTICLE")).setInt(1 + i % 90);
        row.param(QStringLiteral("ITEM")).setInt(i);
        row.execute();
      }
      db::Statement ref(t, QStringLiteral("insert into PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, "
                                          "NUMBER_DOC_REF) values (3001, 1, CURRENT_DATE, '17')"));
      ref.execute();
      t.commit();
    }
    AttachForPayments();
    contracts = std::make_unique<TDMContractsAddInfo>(*dm);
  }
  ~Setup() { contracts.reset(); }
};

Setup* setup = nullptr;

// The model with the time its rows' step after a read takes (the group, the three remainders
// of every row and the sum check) summed up.
class TimedModel : public RegDocVBS0Model {
 public:
  using RegDocVBS0Model::RegDocVBS0Model;
  void RowsAfterOpen() override {
    QElapsedTimer timer;
    timer.start();
    RegDocVBS0Model::RowsAfterOpen();
    rowsNs += timer.nsecsElapsed();
  }
  qint64 rowsNs = 0;
};

void BM_ModelRead(benchmark::State& state) {
  TimedModel model(*setup->dm, setup->contracts.get());
  QElapsedTimer total;
  total.start();
  for (auto _ : state) {
    model.LocateById(kDocId);
    model.ReloadDocument();
    if (model.MtScores.RecordCount() != kRows || model.MtScores.FieldByName(QStringLiteral("OSTATOK")).IsNull())
      state.SkipWithError("the document was not read with its remainders");
  }
  const qint64 all = total.nsecsElapsed();
  model.Close();
  state.counters["rows_share"] = all > 0 ? double(model.rowsNs) / double(all) : 0;
  state.SetItemsProcessed(state.iterations() * kRows);
}

using benchsession::fetchAll;
using benchsession::kRowColumns;
using benchsession::RowCodes;

// The three remainder procedures of every row, with the parameters the main data module gives.
qint64 remainders(db::Transaction& t, const std::vector<RowCodes>& rows) {
  db::Statement plan(t, QStringLiteral("select DSUM from SP_GETPOSSIBLESUM(:SETID, :FINID, :DOCID, :CHAPTER, :ORGANIZATION, "
                                       ":SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, "
                                       ":SUBARTICLE, :ITEM, :KVARTAL, :DTYPE, :SOURCE)"));
  db::Statement contract(t, QStringLiteral("select CONTROSTSUM from SP_GETPOSSIBLECONTRSUM(:DOCID, :CHAPTER, :ORGANIZATION, "
                                           ":SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, "
                                           ":SUBARTICLE, :ITEM)"));
  db::Statement reserve(t, QStringLiteral("select RESERVSUM from SP_GETRESERVSUM(:SETID, :FINID, :CHAPTER, :ORGANIZATION, "
                                          ":SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, "
                                          ":SUBARTICLE, :ITEM)"));
  qint64 sum = 0;
  for (const RowCodes& row : rows) {
    for (db::Statement* s : {&plan, &contract, &reserve}) {
      for (size_t c = 0; c < row.size(); ++c) s->param(QLatin1String(kRowColumns[c])).setInt(row[c]);
      s->param(QStringLiteral("ORGANIZATION")).setInt(1001);
    }
    for (db::Statement* s : {&plan, &reserve}) {
      s->param(QStringLiteral("SETID")).setInt(2);
      s->param(QStringLiteral("FINID")).setInt(90100);
    }
    for (db::Statement* s : {&plan, &contract}) s->param(QStringLiteral("DOCID")).setInt(kDocId);
    plan.param(QStringLiteral("KVARTAL")).setInt(1);
    plan.param(QStringLiteral("DTYPE")).setInt(0);
    plan.param(QStringLiteral("SOURCE")).setInt(0);
    for (db::Statement* s : {&plan, &contract, &reserve}) {
      s->open();
      if (s->fetch()) sum += s->field(0).scaledValue();
      s->close();
    }
  }
  return sum;
}

void BM_BareRead(benchmark::State& state) {
  db::Transaction t(setup->dm->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
  for (auto _ : state) {
    db::Statement doc(t, paydoc_sql::Doc().join(QLatin1Char('\n')));
    doc.param(QStringLiteral("Id")).setInt(kDocId);
    db::Statement rows(t, paydoc_sql::DocScores().join(QLatin1Char('\n')));
    rows.param(QStringLiteral("MasterId")).setInt(kDocId);
    db::Statement refs(t, paydoc_sql::DocRef().join(QLatin1Char('\n')));
    refs.param(QStringLiteral("Master_ID")).setInt(kDocId);
    std::vector<RowCodes> codes;
    if (fetchAll(doc) != 1 || fetchAll(rows, &codes) != kRows || fetchAll(refs) != 1) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(remainders(t, codes));
    t.commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ModelRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      medians[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (auto c = r.counters.find("rows_share"); c != r.counters.end()) share = c->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
  double share = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  testsupport::MessageBoxAnswerer answerer;
  try {
    setup = new Setup;
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_regdoc_read: %s\n", qPrintable(e.text()));
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double model = reporter.medians["BM_ModelRead"], bare = reporter.medians["BM_BareRead"];
  if (model > 0 && bare > 0)
    std::printf("payment document read (%d rows): model %.2f ms, bare %.2f ms, ratio %.2f (target at most 2); the rows' "
                "step with the remainders %.0f%% of the model's read\n",
                kRows, model, bare, model / bare, 100.0 * reporter.share);
  delete setup;
  benchmark::Shutdown();
  return 0;
}
