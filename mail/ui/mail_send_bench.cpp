// The outgoing-mail window's idle update of its actions over a copy of 20,000 rows, on a group
// row: with the rules unchanged since the last update (each filter cached) against rules
// whose filters must be applied to the copy again, in one run; prints the ratio of the
// fastest runs (target: the cached update at most 5% of the other).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>

#include "data/memtable.h"
#include "mail/ui/mail_send_rules.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 20000;

struct Lists {
  Lists() {
    for (data::MemTable* t : {&row, &copy}) {
      t->AddFieldDef(QStringLiteral("DOCNUMBER"), data::FieldType::Integer);
      t->AddFieldDef(QStringLiteral("EDOCCODE"), data::FieldType::Integer);
      t->AddFieldDef(QStringLiteral("SIGNCOUNT"), data::FieldType::Smallint);
      t->AddFieldDef(QStringLiteral("STATEDOCCODE"), data::FieldType::Smallint);
      t->AddFieldDef(QStringLiteral("GROUPINGLEVEL"), data::FieldType::Integer);
      t->CreateTable();
      t->Open();
    }
    add(row, QVariant(), 1, QVariant(), QVariant(), 1);
    for (int i = 0; i < kRows; ++i) {
      if (i % 100 == 0)
        add(copy, QVariant(), i % 3 ? 1 : 72, QVariant(), QVariant(), 1);
      else
        add(copy, i, i % 3 ? 1 : 72, i % 2, i % 5 == 0 ? 1 : 0, 0);
    }
  }
  static void add(data::MemTable& t, QVariant number, int kind, QVariant signs, QVariant state, int level) {
    t.Append();
    t.FieldByName(QStringLiteral("DOCNUMBER")).SetValue(number);
    t.FieldByName(QStringLiteral("EDOCCODE")).SetAsInteger(kind);
    t.FieldByName(QStringLiteral("SIGNCOUNT")).SetValue(signs);
    t.FieldByName(QStringLiteral("STATEDOCCODE")).SetValue(state);
    t.FieldByName(QStringLiteral("GROUPINGLEVEL")).SetAsInteger(level);
    t.Post();
  }
  data::MemTable row, copy;
};

Lists* lists = nullptr;
const MailSendRuleInputs kInputs{true, true, true, false, true};

void BM_UpdateCached(benchmark::State& state) {
  MailSendEnabling rules(lists->copy);
  MailSendEnables s;
  rules.Update(lists->row, kInputs, s);
  for (auto _ : state) {
    rules.Update(lists->row, kInputs, s);
    benchmark::DoNotOptimize(s);
  }
}

void BM_UpdateFiltered(benchmark::State& state) {
  MailSendEnabling rules(lists->copy);
  MailSendEnables s;
  for (auto _ : state) {
    rules.ClearFilterCache();
    rules.Update(lists->row, kInputs, s);
    benchmark::DoNotOptimize(s);
  }
}

}  // namespace

BENCHMARK(BM_UpdateFiltered)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateCached)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Lists l;
  lists = &l;
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_UpdateCached", "BM_UpdateFiltered"); ratio > 0)
    std::printf("mail send: cached/filtered idle update ratio %.4f (target at most 0.05)\n", ratio);
  lists = nullptr;
  benchmark::Shutdown();
  return 0;
}
