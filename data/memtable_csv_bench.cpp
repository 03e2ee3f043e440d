// The memory table component's CSV stream: a generated statement data part of 100,000 rows and
// 20 columns loaded into the memory table, against a bare loop over the same bytes that splits
// the lines and converts the values into plain vectors; prints the ratio of the fastest runs
// (target: at most 2x).
#include <benchmark/benchmark.h>

#include <QDate>
#include <cstdio>
#include <vector>

#include "common/codec.h"
#include "data/memtable.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kRows = 100000;
// The columns: the row's kind, ten texts, five amounts, two dates and two numbers.
const char* const kTypes[] = {"Integer", "String", "String", "String", "String", "String", "String", "String",
                              "String",  "String", "String", "Currency", "Currency", "Currency", "Currency",
                              "Currency", "Date", "DateTime", "Integer", "Integer"};

QByteArray& Stream() {
  static QByteArray bytes;
  return bytes;
}

void generate() {
  QString s = QStringLiteral("\"@@FILE VERSION@@\",\"251\"\r\n\"@@TABLEDEF START@@\"\r\n");
  QString header;
  for (int c = 0; c < 20; ++c) {
    s += QStringLiteral("\"F%1=%2,%3,\"\"F%1\"\",\"\"\"\",10,Data\"\r\n").arg(c).arg(QLatin1String(kTypes[c])).arg(kTypes[c][0] == 'S' ? 60 : 0);
    header += QStringLiteral("\"F%1\",").arg(c);
  }
  s += QStringLiteral("\"@@TABLEDEF END@@\"\r\n") + header + QStringLiteral("\r\n");
  for (int r = 0; r < kRows; ++r) {
    QString line = QStringLiteral("\"%1\",").arg(r == 0 ? 10 : 11);
    for (int c = 1; c <= 10; ++c) line += QStringLiteral("\"Плательщик %1 \"\"%2\"\"\",").arg(r).arg(c);
    for (int c = 0; c < 5; ++c) line += QStringLiteral("\"%1.%2\",").arg(r * 3 + c).arg(r % 100);
    line += QStringLiteral("\"%1/%2/2025\",\"%1/%2/2025 10:%3:00\",").arg(1 + r % 28).arg(1 + r % 12).arg(r % 60, 2, 10, QChar(u'0'));
    line += QStringLiteral("\"%1\",\"%2\",\r\n").arg(r).arg(r % 7);
    s += line;
  }
  Stream() = win1251::fromUnicode(s);
}

void BM_BareLoop(benchmark::State& state) {
  for (auto _ : state) {
    const QString text = win1251::toUnicode(Stream());
    std::vector<std::vector<QString>> texts;
    std::vector<std::vector<double>> numbers;
    std::vector<std::vector<QDate>> dates;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype l = 24; l < lines.size(); ++l) {
      const QString& line = lines[l];
      if (line.isEmpty()) continue;
      std::vector<QString> fields;
      qsizetype i = 0;
      while (i < line.size()) {
        QString v;
        if (line[i] == u'"') {
          for (++i; i < line.size(); ++i) {
            if (line[i] == u'"') {
              if (i + 1 < line.size() && line[i + 1] == u'"') {
                v += u'"';
                ++i;
                continue;
              }
              ++i;
              break;
            }
            v += line[i];
          }
        }
        ++i;  // the delimiter
        fields.push_back(std::move(v));
      }
      std::vector<QString> t(fields.begin() + 1, fields.begin() + 11);
      std::vector<double> n;
      for (int c : {0, 11, 12, 13, 14, 15, 18, 19}) n.push_back(fields[size_t(c)].toDouble());
      std::vector<QDate> d;
      for (int c : {16, 17}) d.push_back(QDate::fromString(fields[size_t(c)].section(u' ', 0, 0), QStringLiteral("d/M/yyyy")));
      texts.push_back(std::move(t));
      numbers.push_back(std::move(n));
      dates.push_back(std::move(d));
    }
    if (texts.size() != kRows) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(texts.data());
  }
}

void BM_LoadFromCsvStream(benchmark::State& state) {
  for (auto _ : state) {
    data::MemTable t;
    t.LoadFromCsvStream(Stream());
    if (t.RecordCount() != kRows) state.SkipWithError("rows missing");
  }
}

BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_LoadFromCsvStream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  generate();
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_LoadFromCsvStream", "BM_BareLoop"); ratio > 0)
    std::printf("CSV stream: load into the memory table / bare loop ratio %.2f (target <= 2)\n", ratio);
  benchmark::Shutdown();
  return 0;
}
