#pragma once
// What the benchmark programs share. Each program measures work of ours against the same
// work done directly, in one run, and prints the ratio of the two after the run: the console
// report here keeps one statistic of every benchmark for that, and the JSON file that
// ./dev bench asks for (--benchmark_out) is written by the library as usual.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// The console report, keeping the aggregate of the given name ("median", or "min" with
// Fastest) of every benchmark run with repetitions, by the benchmark's function name.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  explicit FigureReporter(std::string aggregate = "median") : aggregate_(std::move(aggregate)) {}
  void ReportRuns(const std::vector<Run>& runs) override;

  // The kept real time in the benchmark's own unit; 0 when it did not run.
  double time(const std::string& name) const;
  // time(a) / time(b), or -1 when either did not run.
  double ratio(const std::string& a, const std::string& b) const;

 private:
  std::string aggregate_;
  std::map<std::string, double> times_;
};

// The statistic "min" (ComputeStatistics("min", Fastest)): the fastest of several runs is
// the one least disturbed by other work on the machine.
double Fastest(const std::vector<double>& times);

// A file or folder of this run, "bench-<program>-<process id><suffix>", in the run's
// temporary folder (ORVANE_TEST_TMP, which ./dev bench sets and removes) or else the system's.
QString TempPath(const char* program, const QString& suffix = {});

// Text of the size, like documents' (words of a small vocabulary with numbers), the same in
// every run.
QByteArray DocumentText(qsizetype size);

// The free memory of the heap handed back, so that what follows counts only what a step keeps.
void TrimHeap();
// Bytes in use in malloc's arenas.
std::size_t ArenaBytes();
// Bytes in use in the arenas and in the large blocks that malloc maps one by one.
std::size_t HeapBytes();
// The process's peak resident size so far, in MB.
double PeakResidentMB();

}  // namespace benchsupport
