// Stamping a long PDF as the print server does it: the copy mark laid over every page, one
// stamp page appended, the file written; through the renderer's two print jobs, against the
// same overlay and append written straight on libqpdf in the same run. Prints the ratio at
// 500 pages and the time per page at 100, 250 and 500 pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <map>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include "printserver/pdf_pages.h"
#include "printserver/pdf_renderer.h"
#include "printserver/test_pdf.h"

namespace {

constexpr int kStampLines = 15;
const QString kMark = QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО  ДОКУМЕНТА");

QString tempFile(const QString& name) {
  const QByteArray tmp = qgetenv("ORVANE_TEST_TMP");
  return (tmp.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(tmp)) +
         QStringLiteral("/bench-stamp-%1-%2").arg(getpid()).arg(name);
}

std::map<int, QString>& documents() {
  static std::map<int, QString> made;
  return made;
}

// The document of that many pages, made once.
QString document(int pages) {
  QString& path = documents()[pages];
  if (path.isEmpty()) {
    path = tempFile(QStringLiteral("doc%1.pdf").arg(pages));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(brinly_test::MakePdf(pages));
  }
  return path;
}

QString stampLine(int i) { return QStringLiteral(" 04.03.2026 05:06:07 Иванова Анна Петровна, строка %1").arg(i); }

// The print server's two jobs: the stamp page, then the document's pages before it.
void BM_Renderer(benchmark::State& state) {
  const QString doc = document(int(state.range(0)));
  const QString out = tempFile(QStringLiteral("renderer.pdf"));
  brinly::PdfRenderer printer;
  for (auto _ : state) {
    printer.ResetWatermarks();
    printer.AddWatermark(QStringLiteral("ECPHeader"), kMark, QStringLiteral("Arial"), {0, 0, 0, 10, 0, 0, 0, 100, 50, 0, 100, 20, 1, 0});
    for (int i = 0; i < kStampLines; ++i)
      printer.AddWatermark(QStringLiteral("ECPFooter"), stampLine(i), QStringLiteral("Arial"),
                           {0, 0, 0, 10, 0, 0, 0, 100, 50 + 40 * (i + 1), 0, 100, 4, 1, 0});
    printer.SetOption(QStringLiteral("Save.WhenExists"), QStringLiteral("Overwrite"));
    printer.SetOption(QStringLiteral("Watermarks.Watermarks"), QStringLiteral("ECPFooter"));
    printer.SetOption(QStringLiteral("Watermarks.Enabled"), QStringLiteral("True"));
    printer.SetOption(QStringLiteral("Save.File"), out);
    printer.SetOption(QStringLiteral("Save.RunApp"), QStringLiteral("False"));
    if (printer.PrintEmptyDocument() != brinly::PdfRenderer::Outcome::Printed) state.SkipWithError("no stamp page");
    printer.SetOption(QStringLiteral("Watermarks.Watermarks"), QStringLiteral("ECPHeader"));
    printer.SetOption(QStringLiteral("Save.WhenExists"), QStringLiteral("InsertBefore"));
    if (printer.PrintFile(doc) != brinly::PdfRenderer::Outcome::Printed) state.SkipWithError("not printed");
  }
  state.SetComplexityN(state.range(0));
  state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()) * double(state.range(0) + 1), benchmark::Counter::kIsRate);
  QFile::remove(out);
}

// The same overlay page and stamp page, laid and appended with libqpdf alone.
void BM_DirectQpdf(benchmark::State& state) {
  const QString doc = document(int(state.range(0)));
  const std::string out = tempFile(QStringLiteral("direct.pdf")).toStdString();
  brinly::PageText mark;
  mark.text = kMark;
  mark.centred = true;
  const QByteArray overlay = brinly::DrawOverlayPages({QSizeF(595, 842)}, {mark});
  QList<brinly::PageText> lines;
  for (int i = 0; i < kStampLines; ++i) {
    brinly::PageText line;
    line.text = stampLine(i);
    line.topMm = 5 + 4 * (i + 1);
    lines.append(line);
  }
  const QByteArray stamp = brinly::DrawStampPages(lines);
  for (auto _ : state) {
    QPDF pdf, marks, tail;
    QFile in(doc);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    pdf.processMemoryFile("doc", bytes.constData(), size_t(bytes.size()));
    marks.processMemoryFile("overlay", overlay.constData(), size_t(overlay.size()));
    tail.processMemoryFile("stamp", stamp.constData(), size_t(stamp.size()));
    QPDFPageDocumentHelper pages(pdf);
    QPDFObjectHandle form = pdf.copyForeignObject(QPDFPageDocumentHelper(marks).getAllPages().at(0).getFormXObjectForPage());
    QPDFObjectHandle open = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "q\n"));
    QPDFObjectHandle closing;
    for (QPDFPageObjectHelper& page : pages.getAllPages()) {
      QPDFObjectHandle object = page.getObjectHandle();
      QPDFObjectHandle resources = object.getKey("/Resources").shallowCopy();
      QPDFObjectHandle xobjects = resources.getKey("/XObject");
      xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
      xobjects.replaceKey("/Fx1", form);
      resources.replaceKey("/XObject", xobjects);
      object.replaceKey("/Resources", resources);
      if (!closing.isInitialized())
        closing = pdf.makeIndirectObject(QPDFObjectHandle::newStream(
            &pdf, "\nQ\n" + page.placeFormXObject(form, "/Fx1", page.getTrimBox().getArrayAsRectangle()) + "\n"));
      page.addPageContents(open, true);
      page.addPageContents(closing, false);
    }
    pages.addPage(QPDFPageDocumentHelper(tail).getAllPages().at(0), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> result = writer.getBufferSharedPointer();
    QFile file(QString::fromStdString(out));
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(result->getBuffer()), qint64(result->getSize()));
  }
  state.SetComplexityN(state.range(0));
  state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()) * double(state.range(0) + 1), benchmark::Counter::kIsRate);
  QFile::remove(QString::fromStdString(out));
}

BENCHMARK(BM_Renderer)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_DirectQpdf)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Renderer)->Name("BM_Renderer500")->Arg(500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectQpdf)->Name("BM_DirectQpdf500")->Arg(500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (r.aggregate_name.empty() && r.run_name.args == "500") single[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (r.aggregate_name.empty() && r.run_name.args == "100") hundred[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians, single, hundred;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double renderer = reporter.medians["BM_Renderer500"], direct = reporter.medians["BM_DirectQpdf500"];
  if (renderer > 0 && direct > 0)
    std::printf("stamp of 500 pages: renderer %.1f ms, libqpdf alone %.1f ms: %.2f times (target at most 1.5)\n", renderer,
                direct, renderer / direct);
  const double r100 = reporter.hundred["BM_Renderer"], r500 = reporter.single["BM_Renderer"];
  if (r100 > 0 && r500 > 0)
    std::printf("stamp per page: %.3f ms at 100 pages, %.3f ms at 500 pages\n", r100 / 100, r500 / 500);
  for (const auto& [pages, path] : documents()) QFile::remove(path);
  benchmark::Shutdown();
  return 0;
}
