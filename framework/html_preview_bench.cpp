// The preview's transformation of a 2 MB XML text by a stylesheet of 200 lines against libxslt
// called directly on the same texts (target: at most 1.2x), and how long the browser takes to
// show the resulting HTML.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBrowser>
#include <cstdio>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "common/codec.h"
#include "framework/html_preview.h"
#include "framework/html_transform.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

// Rows of a register as the documents hold them, about 2 MB in windows-1251.
const QByteArray& Xml() {
  static const QByteArray xml = [] {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Register>\r\n");
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i)
      text += QStringLiteral("  <Row Num=\"%1\" Kind=\"%2\"><Org>ГУ «Школа № %3»</Org><Sum>%4.%5</Sum>"
                             "<Note>Оплата по договору %1 от 12.03.2026</Note></Row>\r\n")
                  .arg(i)
                  .arg(i % 7)
                  .arg(i % 97)
                  .arg(i * 13 % 100000)
                  .arg(i % 100, 2, 10, QLatin1Char('0'));
    text += QStringLiteral("</Register>\r\n");
    return win1251::fromUnicode(text);
  }();
  return xml;
}

// A stylesheet of 200 lines: a table of the rows and many small named templates.
const QByteArray& Xsl() {
  static const QByteArray xsl = [] {
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\r\n"
        "<xsl:output method=\"html\" encoding=\"windows-1251\"/>\r\n"
        "<xsl:template match=\"/\">\r\n<html><body><h3>Реестр</h3>\r\n<table border=\"1\">\r\n"
        "<xsl:apply-templates select=\"Register/Row\"/>\r\n</table></body></html>\r\n</xsl:template>\r\n"
        "<xsl:template match=\"Row\">\r\n<tr>\r\n<td><xsl:value-of select=\"@Num\"/></td>\r\n"
        "<td><xsl:call-template name=\"kind\"><xsl:with-param name=\"k\" select=\"@Kind\"/></xsl:call-template></td>\r\n"
        "<td><xsl:value-of select=\"Org\"/></td>\r\n<td align=\"right\"><xsl:value-of select=\"Sum\"/></td>\r\n"
        "<td><xsl:value-of select=\"Note\"/></td>\r\n</tr>\r\n</xsl:template>\r\n"
        "<xsl:template name=\"kind\">\r\n<xsl:param name=\"k\"/>\r\n<xsl:choose>\r\n");
    for (int i = 0; i < 7; ++i)
      text += QStringLiteral("<xsl:when test=\"$k = %1\">Вид %1</xsl:when>\r\n").arg(i);
    text += QStringLiteral("<xsl:otherwise>?</xsl:otherwise>\r\n</xsl:choose>\r\n</xsl:template>\r\n");
    for (int i = 0; text.count(QLatin1Char('\n')) < 199; ++i)
      text += QStringLiteral("<xsl:template name=\"unused%1\"><b>%1</b></xsl:template>\r\n").arg(i);
    text += QStringLiteral("</xsl:stylesheet>\r\n");
    return win1251::fromUnicode(text);
  }();
  return xsl;
}

void BM_Transform(benchmark::State& state) {
  for (auto _ : state) {
    const QString html = TransformXmlToHtml(Xml(), Xsl());
    if (html.isEmpty()) state.SkipWithError("no HTML");
    benchmark::DoNotOptimize(html);
  }
  state.SetBytesProcessed(state.iterations() * Xml().size());
}

void BM_LibxsltDirectly(benchmark::State& state) {
  for (auto _ : state) {
    xmlDoc* styleDoc = xmlReadMemory(Xsl().constData(), int(Xsl().size()), nullptr, nullptr, XML_PARSE_NONET);
    xsltStylesheet* style = xsltParseStylesheetDoc(styleDoc);
    xmlDoc* doc = xmlReadMemory(Xml().constData(), int(Xml().size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlDoc* result = xsltApplyStylesheet(style, doc, nullptr);
    xmlChar* out = nullptr;
    int size = 0;
    xsltSaveResultToString(&out, &size, result, style);
    const QString html = win1251::toUnicode(reinterpret_cast<const char*>(out), size);
    if (html.isEmpty()) state.SkipWithError("no HTML");
    benchmark::DoNotOptimize(html);
    xmlFree(out);
    xmlFreeDoc(result);
    xmlFreeDoc(doc);
    xsltFreeStylesheet(style);
  }
  state.SetBytesProcessed(state.iterations() * Xml().size());
}

void BM_ShowInBrowser(benchmark::State& state) {
  const QString html = TransformXmlToHtml(Xml(), Xsl());
  for (auto _ : state) {
    QTextBrowser browser;
    WBLoadHTML(&browser, html);
    if (browser.document()->isEmpty()) state.SkipWithError("nothing shown");
  }
  state.counters["html_chars"] = double(html.size());
}

BENCHMARK(BM_LibxsltDirectly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_Transform)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_ShowInBrowser)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_Transform", "BM_LibxsltDirectly"); ratio > 0)
    std::printf("Transform / libxslt directly: %.2f (target <= 1.2)\n", ratio);
  if (const double shown = reporter.time("BM_ShowInBrowser"); shown > 0)
    std::printf("QTextBrowser showing the HTML: %.0f ms\n", shown);
  return 0;
}
