#include "tools/benchsupport/benchsupport.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>

namespace benchsupport {

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& r : runs)
    if (r.aggregate_name == aggregate_) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
  ConsoleReporter::ReportRuns(runs);
}

double FigureReporter::time(const std::string& name) const {
  const auto it = times_.find(name);
  return it == times_.end() ? 0 : it->second;
}

double FigureReporter::ratio(const std::string& a, const std::string& b) const {
  const double x = time(a), y = time(b);
  return x > 0 && y > 0 ? x / y : -1.0;
}

double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

QString TempPath(const char* program, const QString& suffix) {
  const QByteArray tmp = qgetenv("ORVANE_TEST_TMP");
  return (tmp.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(tmp)) +
         QStringLiteral("/bench-%1-%2").arg(QLatin1String(program), QString::number(getpid())) + suffix;
}

QByteArray DocumentText(qsizetype size) {
  static const char* words[] = {"платёж ", "сумма ", "счёт ", "организация ", "2026 ", "100,00 ", "назначение ", "\r\n"};
  QRandomGenerator g(5);
  QByteArray b;
  b.reserve(size + 32);
  while (b.size() < size) {
    b += words[g.bounded(8)];
    b += QByteArray::number(g.bounded(100000));
  }
  b.truncate(size);
  return b;
}

void TrimHeap() { malloc_trim(0); }

std::size_t ArenaBytes() { return mallinfo2().uordblks; }

std::size_t HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace benchsupport
