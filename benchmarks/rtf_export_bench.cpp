// Exporting a 1,000-page report of 60 texts a page through the RTF filter, against writing the
// same texts, already in page and row order, with a plain buffered writer in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "common/rtf_text.h"
#include "framework/qr_rtf_export.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kPages = 1000;
constexpr int kTextsPerPage = 60;

struct Text {
  double x, y;
  TQRAlignment alignment;
  QString text;
};

// Three texts on each of 20 lines of a statement page, arriving right to left.
const std::vector<Text>& pageTexts() {
  static std::vector<Text> texts;
  if (texts.empty())
    for (int line = 0; line < kTextsPerPage / 3; ++line) {
      const double y = 150 + line * 45.0;
      texts.push_back({1950, y, TQRAlignment::taRightJustify, QStringLiteral("%1,50").arg(1000 + line * 37)});
      texts.push_back({600, y, TQRAlignment::taLeftJustify, QStringLiteral("Получатель платежа № %1").arg(line)});
      texts.push_back({150, y, TQRAlignment::taLeftJustify, QString::number(line + 1)});
    }
  return texts;
}

QString tempFile(const char* name) { return benchsupport::TempPath("rtf", QStringLiteral("-") + QLatin1String(name)); }

void BM_RtfFilter(benchmark::State& state) {
  const QString file = tempFile("filter.rtf");
  TQRFont font;
  font.Name = QStringLiteral("Times New Roman");
  for (auto _ : state) {
    TQRRTFExportFilter filter(file);
    filter.BeginDocument(2100, 2970, font);
    for (int p = 0; p < kPages; ++p) {
      filter.BeginPage();
      for (const Text& t : pageTexts()) filter.AddText(t.x, t.y, font, QColor(), t.alignment, t.text);
      filter.FlushPage();
    }
    filter.EndDocument();
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
  QFile::remove(file);
}
BENCHMARK(BM_RtfFilter)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PlainWriter(benchmark::State& state) {
  const QString file = tempFile("plain.rtf");
  // The same texts in the order the filter writes them.
  std::vector<Text> ordered = pageTexts();
  std::stable_sort(ordered.begin(), ordered.end(), [](const Text& a, const Text& b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
  });
  for (auto _ : state) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
    QByteArray buffer;
    for (int p = 0; p < kPages; ++p) {
      for (const Text& t : ordered) {
        buffer += "\\pard\\plain\\tql\\tx" + QByteArray::number(int(t.x * 5.67)) + "\r\n{\\plain\\tab\\plain\\f0\\fs20 ";
        buffer += RtfEscape(t.text);
        buffer += "{\\fs1\\par}}\r\n";
      }
      if (buffer.size() > (1 << 16)) {
        out.write(buffer);
        buffer.clear();
      }
    }
    out.write(buffer);
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
  QFile::remove(file);
}
BENCHMARK(BM_PlainWriter)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ratio = reporter.ratio("BM_RtfFilter", "BM_PlainWriter");
  if (ratio > 0) std::printf("RTF export: %.2f times writing the ordered texts plainly (at most 3)\n", ratio);
  benchmark::Shutdown();
  return 0;
}
