// The contracts module's lists and checks: the contract list over 10,000 contracts of three
// classification and two payment rows each, against the same select fetched bare through db/
// in the same run (target: at most 2), one reload of the current record with both its
// children, and the check of a record of 500 classification rows (the duplicate rule is its
// costly step; the editor's save runs the check every time).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "common/program_folder.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "data/field.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/benchsession/demo_session.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kContracts = 10000;
constexpr int kFirstId = 100001;
constexpr int kCheckedRows = 500;

struct Setup : benchsession::DemoSession {
  std::unique_ptr<TDMContractsAddInfo> contracts;

  Setup() {
    {
      db::Database& d = tdb.database();
      db::Transaction t(d);
      db::Statement head(t, QStringLiteral(
                                "insert into ORVANE_CONTR (ID, CONTR_GUID, STATECODE, FINID, OWNERID, UNK, SETID, CONTRACT_NUM, "
                                "CONTRACT_DATE, CONTRACT_PRICE, RESIDENT, CONTRACT_EXECUTIONTERMDAYS, TYPE_DAYS, PROVIDER_UNP) "
                                "values (:ID, :ID, 0, 90100, 190000001, 1001, 2, :ID, CURRENT_DATE, 300, 1, 10, 1, '100000004')"));
      db::Statement item(t, QStringLiteral(
                                "insert into ORVANE_CONTRACTITEMS (ID, MASTER_ID, FINYEAR, CHAPTER, SECTION, SUBSECTION, DVIEW, "
                                "PARAGRAPH, PROGRAM, SUBPROGRAM, DCATEGORY, ARTICLE, SUBARTICLE, ITEM, TOTALSUM, FINID, UNK) values "
                                "(:ID, :MASTER, 2026, 10, 1, 2, 1, 0, 1, 0, 0, :ARTICLE, 3, 0, 100, 90100, 1001)"));
      db::Statement pay(t, QStringLiteral("insert into ORVANE_CONTRPAY (ID, MASTER_ID, TYPE_PAY, DATE_PAY, SUM_PAY) values "
                                          "(:ID, :MASTER, :TYPE, CURRENT_DATE, 150)"));
      for (int c = 0; c < kContracts; ++c) {
        const int id = kFirstId + c;
        head.param(QStringLiteral("ID")).setInt(id);
        head.execute();
        for (int r = 0; r < 3; ++r) {
          item.param(QStringLiteral("ID")).setInt(id * 10 + r);
          item.param(QStringLiteral("MASTER")).setInt(id);
          item.param(QStringLiteral("ARTICLE")).setInt(r + 1);
          item.execute();
        }
        for (int r = 0; r < 2; ++r) {
          pay.param(QStringLiteral("ID")).setInt(id * 10 + r);
          pay.param(QStringLiteral("MASTER")).setInt(id);
          pay.param(QStringLiteral("TYPE")).setInt(r + 1);
          pay.execute();
        }
      }
      t.commit();
    }
    Attach();
    dm->Organization = 1001;
    dm->TreasuryCode = 1300;
    contracts = std::make_unique<TDMContractsAddInfo>(*dm);
  }
  ~Setup() { contracts.reset(); }
};

Setup* setup = nullptr;

void BM_ContractList(benchmark::State& state) {
  TDMContractsAddInfo& m = *setup->contracts;
  for (auto _ : state) {
    m.ItemContrView->Reopen();
    if (m.MtContrView.RecordCount() < kContracts) state.SkipWithError("the list is short");
  }
}

void BM_ContractListBare(benchmark::State& state) {
  TDMContractsAddInfo& m = *setup->contracts;
  QStringList sql = m.ListCol.FindList(QStringLiteral("contrview"))->List;
  for (QString& line : sql)
    line.replace(QStringLiteral("1=1"), QStringLiteral(" (c.SETID = :SETID) and (c.FINID = :FINID) and (c.OWNERID = :OWNERID)"));
  db::Transaction t(setup->dm->IBDB);
  db::Statement s(t, sql.join(QLatin1Char('\n')));
  for (auto _ : state) {
    s.param(QStringLiteral("SETID")).setInt(2);
    s.param(QStringLiteral("FINID")).setInt(90100);
    s.param(QStringLiteral("OWNERID")).setInt(190000001);
    int n = 0;
    for (s.open(); s.fetch(); ++n)
      for (int c = 0; c < s.fieldCount(); ++c) benchmark::DoNotOptimize(s.field(c).value());
    s.close();
    t.commit();
    if (n < kContracts) state.SkipWithError("the list is short");
  }
}

void BM_CurrentRecordReload(benchmark::State& state) {
  TDMContractsAddInfo& m = *setup->contracts;
  m.LastContractId = QString::number(kFirstId + kContracts / 2);
  for (auto _ : state) {
    m.ItemContr->Reopen();
    if (m.MtContrItems.RecordCount() != 3 || m.MtContrPay.RecordCount() != 2) state.SkipWithError("the record is wrong");
  }
}

void BM_CheckContract500Rows(benchmark::State& state) {
  TDMContractsAddInfo& m = *setup->contracts;
  m.LastContractId = QString::number(kFirstId);
  m.ItemContr->Reopen();
  while (m.MtContrItems.RecordCount() < kCheckedRows) {
    m.ItemContrItems->Append();
    data::MemTable& t = m.MtContrItems;
    t.Edit();
    for (const char* f : {"CHAPTER", "SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM", "SUBPROGRAM", "SUBARTICLE", "ITEM"})
      t.FieldByName(QLatin1String(f)).SetAsInteger(1);
    t.FieldByName(QStringLiteral("ARTICLE")).SetAsInteger(t.RecordCount() % 99);
    t.FieldByName(QStringLiteral("TOTALSUM")).SetAsFloat(1);
    t.Post();
  }
  for (auto _ : state) benchmark::DoNotOptimize(m.CheckContract(nullptr, 8));
}

BENCHMARK(BM_ContractListBare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ContractList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CurrentRecordReload)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckContract500Rows)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  testsupport::MessageBoxAnswerer answerer;
  try {
    setup = new Setup;
  } catch (const db::Error& e) {
    std::fprintf(stderr, "bench_contracts: %s\n", qPrintable(e.text()));
    return 1;
  }
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double list = reporter.time("BM_ContractList"), bare = reporter.time("BM_ContractListBare");
  if (list > 0 && bare > 0)
    std::printf("contract list of %d contracts: %.0f ms (bare %.0f ms), ratio %.2f (target at most 2)\n", kContracts, list,
                bare, list / bare);
  std::printf("current-record reload (header, classification and payment rows): %.2f ms\n",
              reporter.time("BM_CurrentRecordReload"));
  std::printf("check of a record of %d classification rows: %.1f ms\n", kCheckedRows, reporter.time("BM_CheckContract500Rows"));
  delete setup;
  benchmark::Shutdown();
  return 0;
}
