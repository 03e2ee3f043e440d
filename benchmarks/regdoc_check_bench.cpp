// The silent check of 200 stored payment documents of 10 rows each through the main data
// module (the budget register window's hidden model: the tax flag and sum checks, the lock,
// the read with the rows' remainders, the rules, the stores and the server check, which
// answers -17 so that no e-document is built), against the same statements issued bare
// through db/ in the same run; prints documents per second and the ratio of the medians
// (target: at most 3).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/program_folder.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/security.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "paydocs/paydoc_selects.h"
#include "paydocs/regdoc_check.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "tools/benchsession/demo_session.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kDocs = 200;
constexpr int kRows = 10;
constexpr int kFirstId = 4001;

struct Setup : benchsession::DemoSession {
  std::unique_ptr<TDMContractsAddInfo> contracts;
  std::unique_ptr<RegDocCheckService> check;

  Setup() {
    {
      db::Database& d = tdb.database();
      db::Transaction t(d);
      db::Statement doc(t, QStringLiteral(
                               "insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, PERSONALNUMBER, "
                               "DOCDATE, DOCCODE, ALLSUMM, MASKFS, VIEWOPERATION, SOURCE, NALOGFLAG, STATEDOCCODE, USERNAME, "
                               "ASSIGNMENT1, BANKCODEPROVIDER, ACCOUNTPROVIDER, UNPPROVIDER, NAMEPROVIDER, NAMEBANKPROVIDER, "
                               "BENEFICIARYSTATUS, KODPUR, KODKNP, CURRENCYCODE) values (:ID, 2, 90100, 190000001, 1001, :ID, 1, "
                               "CURRENT_DATE, 2, 1000, 1, '01', 0, 0, -2, 'SYSDBA', 'Оплата по договору', '153001749', "
                               "'BY48AKBB30120000000000000001', '100000007', 'ОАО', 'ДЕМОБАНК', 'INN', 'OTHR', '90104', 933)"));
      db::Statement row(t, QStringLiteral(
                               "insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, "
                               "PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (:ID, 10, 9, "
                               "1, 1, 1, 0, 0, :ARTICLE, 10, 1, 0, 100, 933)"));
      for (int d = 0; d < kDocs; ++d) {
        doc.param(QStringLiteral("ID")).setInt(kFirstId + d);
        doc.execute();
        for (int r = 0; r < kRows; ++r) {
          row.param(QStringLiteral("ID")).setInt(kFirstId + d);
          row.param(QStringLiteral("ARTICLE")).setInt(1 + r);
          row.execute();
        }
      }
      db::Statement answer(t, QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, RESULT) values "
                                             "('PAYDOC_CHECKANDUPDATE_FB', -17)"));
      answer.execute();
      t.commit();
    }
    AttachForPayments();
    WorkDate = QDateTime::currentDateTime();
    contracts = std::make_unique<TDMContractsAddInfo>(*dm);
    check = InstallBudgetDocumentCheck(*dm, contracts.get());
  }
  ~Setup() {
    check.reset();
    contracts.reset();
  }
};

Setup* setup = nullptr;

void BM_CheckPaymentDoc(benchmark::State& state) {
  QString text;
  for (auto _ : state)
    for (int d = 0; d < kDocs; ++d)
      if (setup->dm->CheckPaymentDoc(kFirstId + d, text) != -1) state.SkipWithError("the document was not checked");
  state.SetItemsProcessed(state.iterations() * kDocs);
}

using benchsession::fetchAll;
using benchsession::kRowColumns;
using benchsession::RowCodes;

// The statements of one check, issued bare: the mask, the tax flag, the sum, the lock, the
// read, the rows' remainders after the read and again before the store, the stores of the
// header and its rows, the two state tests, the server check, the final state and the re-read.
struct Bare {
  explicit Bare(db::Database& d)
      : t(d, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
        mask(t, QStringLiteral("select MASKFS from PAYMENTDOC where ID = :ID")),
        flag(t, QStringLiteral("select ASSIGNMENTSYMBOL, NALOGFLAG, MASKFS from PAYMENTDOC where ID = :ID")),
        sum(t, QStringLiteral("select P.AllSumm, (select coalesce(sum(TotalSum), P.AllSumm) from paymentdocscores where "
                              "(masterId = P.Id)) as Sum_det from paymentDoc P where P.id = :ID")),
        locked(t, QStringLiteral("select count(*) from DOCLOCKS DL join MON$ATTACHMENTS MA on MA.MON$ATTACHMENT_ID = "
                                 "DL.ATTACH_ID where DL.DOC_ID = :ID and DL.DOC_TYPE = 1 and DL.ATTACH_ID <> "
                                 "CURRENT_CONNECTION")),
        lock(t, QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values ('H', "
                               "CURRENT_USER, CURRENT_CONNECTION, :ID, 1)")),
        unlock(t, QStringLiteral("delete from DOCLOCKS where DOC_TYPE = 1 and DOC_ID = :ID and ATTACH_ID = "
                                 "CURRENT_CONNECTION")),
        doc(t, paydoc_sql::Doc().join(QLatin1Char('\n'))),
        rows(t, paydoc_sql::DocScores().join(QLatin1Char('\n'))),
        refs(t, paydoc_sql::DocRef().join(QLatin1Char('\n'))),
        plan(t, QStringLiteral("select DSUM from SP_GETPOSSIBLESUM(2, 90100, :DOCID, :CHAPTER, 1001, :SECTION, :SUBSECTION, "
                               ":DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM, 1, 0, 0)")),
        contract(t, QStringLiteral("select CONTROSTSUM from SP_GETPOSSIBLECONTRSUM(:DOCID, :CHAPTER, 1001, :SECTION, "
                                   ":SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM)")),
        reserve(t, QStringLiteral("select RESERVSUM from SP_GETRESERVSUM(2, 90100, :CHAPTER, 1001, :SECTION, :SUBSECTION, "
                                  ":DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM)")),
        store(t, QStringLiteral("update PAYMENTDOC set STATEDOCCODE = -1, DATEGOODS = '', ASSIGNMENT1 = :A where ID = :ID")),
        storeRow(t, QStringLiteral("update PAYMENTDOCSCORES set FS = 0 where MASTERID = :ID and ARTICLE = :ARTICLE")),
        stateOf(t, QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = :ID")),
        server(t, QStringLiteral("EXECUTE PROCEDURE PAYDOC_CHECKANDUPDATE_FB (:DocId)")),
        reread(t, QStringLiteral("select Pd.StateDocCode, PD.dategoods from Paymentdoc pd where PD.ID = :ID")) {}

  void remainders(const std::vector<RowCodes>& codes, int id) {
    for (const RowCodes& row : codes)
      for (db::Statement* s : {&plan, &contract, &reserve}) {
        for (size_t c = 0; c < row.size(); ++c) s->param(QLatin1String(kRowColumns[c])).setInt(row[c]);
        if (s != &reserve) s->param(QStringLiteral("DOCID")).setInt(id);
        s->open();
        if (s->fetch()) benchmark::DoNotOptimize(s->field(0).value());
        s->close();
      }
  }

  void check(int id) {
    for (db::Statement* s : {&mask, &flag, &sum, &locked, &doc, &stateOf}) s->param(QStringLiteral("ID")).setInt(id);
    fetchAll(mask);
    fetchAll(flag);
    fetchAll(sum);
    t.commit();
    fetchAll(locked);
    lock.param(QStringLiteral("ID")).setInt(id);
    lock.execute();
    t.commit();
    rows.param(QStringLiteral("MasterId")).setInt(id);
    refs.param(QStringLiteral("Master_ID")).setInt(id);
    std::vector<RowCodes> codes;
    fetchAll(doc);
    fetchAll(rows, &codes);
    fetchAll(refs);
    remainders(codes, id);
    fetchAll(stateOf);
    remainders(codes, id);
    store.param(QStringLiteral("ID")).setInt(id);
    store.param(QStringLiteral("A")).setString(QStringLiteral("Оплата по договору"));
    store.execute();
    for (int r = 0; r < kRows; ++r) {
      storeRow.param(QStringLiteral("ID")).setInt(id);
      storeRow.param(QStringLiteral("ARTICLE")).setInt(1 + r);
      storeRow.execute();
    }
    t.commit();
    fetchAll(stateOf);
    server.param(QStringLiteral("DocId")).setInt(id);
    server.execute();
    benchmark::DoNotOptimize(server.field(0).value());
    t.commit();
    reread.param(QStringLiteral("ID")).setInt(id);
    fetchAll(reread);
    unlock.param(QStringLiteral("ID")).setInt(id);
    unlock.execute();
    t.commit();
  }

  db::Transaction t;
  db::Statement mask, flag, sum, locked, lock, unlock, doc, rows, refs, plan, contract, reserve, store, storeRow, stateOf,
      server, reread;
};

void BM_Bare(benchmark::State& state) {
  Bare bare(setup->dm->IBDB);
  for (auto _ : state)
    for (int d = 0; d < kDocs; ++d) bare.check(kFirstId + d);
  state.SetItemsProcessed(state.iterations() * kDocs);
}

BENCHMARK(BM_Bare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckPaymentDoc)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  testsupport::MessageBoxAnswerer answerer;
  try {
    setup = new Setup;
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_regdoc_check: %s\n", qPrintable(e.text()));
    return 1;
  }
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double model = reporter.time("BM_CheckPaymentDoc"), bare = reporter.time("BM_Bare");
  if (model > 0 && bare > 0)
    std::printf("silent check of %d documents of %d rows: %.0f documents per second (bare %.0f), ratio %.2f (target at "
                "most 3)\n",
                kDocs, kRows, kDocs * 1000.0 / model, kDocs * 1000.0 / bare, model / bare);
  delete setup;
  benchmark::Shutdown();
  return 0;
}
