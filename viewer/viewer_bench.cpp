// The viewer's print document of a 5 MB electronic waybill against one plain libxml2 parse of
// the waybill's bytes (target: at most 3), and the conversion of a table of 3500 records and
// 30 fields into its data packet against reading the table file's bytes once (reported).
// Prints the ratios of the medians.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "common/codec.h"
#include "common/edi_container.h"
#include "common/edoc_card.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "viewer/edocument.h"
#include "viewer/test_dbf.h"
#include "tools/benchsupport/benchsupport.h"
#include "viewer/viewer_logic.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QByteArray envelope(int kind, const QString& fileName, const QByteArray& data) {
  TEDocInfo card;
  card.DocType.DocTypeId = kind;
  card.SetDocNum(QStringLiteral("1"));
  QByteArray in = data, out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), fileName, source, dest);
  return out;
}

const QByteArray& waybill() {
  static const QByteArray bytes = [] {
    QByteArray b = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BLRWBL version=\"0.1\">\n  <DeliveryNote>\n";
    for (int i = 0; b.size() < (5 << 20); ++i)
      b += "    <LineItem>\n      <LineItemNumber>" + QByteArray::number(i) +
           "</LineItemNumber>\n      <LineItemName>Товар «Молоко пастеризованное» 3,2 %</LineItemName>\n"
           "      <LineItemQuantityUOM>Штука</LineItemQuantityUOM>\n      <LineItemAmount>12.34</LineItemAmount>\n"
           "    </LineItem>\n";
    b += "    <TotalAmount>1234.50</TotalAmount>\n    <TotalGrossWeight>2.5</TotalGrossWeight>\n  </DeliveryNote>\n"
         "  <Signature><SignatureValue>S</SignatureValue></Signature>\n</BLRWBL>\n";
    return b;
  }();
  return bytes;
}

const QByteArray& waybillEnvelope() {
  static const QByteArray bytes = [] {
    const QString ttn = folder().filePath(QStringLiteral("ttn.xml")), answer = folder().filePath(QStringLiteral("answer.xml"));
    QFile a(ttn), b(answer);
    a.open(QIODevice::WriteOnly);
    a.write(waybill());
    a.close();
    b.open(QIODevice::WriteOnly);
    b.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BLRWBR>\n  <Name>Получатель</Name>\n</BLRWBR>\n");
    b.close();
    QString written;
    MakeEDIContainer(ttn, answer, QString(), written);
    QFile c(written);
    c.open(QIODevice::ReadOnly);
    return envelope(235, QStringLiteral("_ttn.xml"), c.readAll());
  }();
  return bytes;
}

constexpr int kTableFields = 30;

const QString& tableContainer() {
  static const QString path = [] {
    std::vector<lumbrel_test::DbfColumn> columns;
    for (int i = 0; i < kTableFields; ++i) {
      const QByteArray name = "F" + QByteArray::number(i);
      switch (i % 4) {
        case 0: columns.push_back({name, 'C', 30}); break;
        case 1: columns.push_back({name, 'N', 12, 2}); break;
        case 2: columns.push_back({name, 'D', 8}); break;
        default: columns.push_back({name, 'L', 1}); break;
      }
    }
    const QByteArray table = lumbrel_test::MakeDbf(
        columns, 3500,
        [](quint32 r, std::size_t c) -> QByteArray {
          switch (c % 4) {
            case 0: return "\x8F\xAE\xE1\xE2\xA0\xA2\xE9\xA8\xAA " + QByteArray::number(r);  // "Поставщик" in code page 866
            case 1: return QByteArray::number(r * 1.25, 'f', 2);
            case 2: return "20260201";
            default: return r % 2 ? "T" : "F";
          }
        },
        0x65);
    QFile raw(folder().filePath(QStringLiteral("raw.dbf")));
    raw.open(QIODevice::WriteOnly);
    raw.write(table);
    const QString container = folder().filePath(QStringLiteral("table.dbf"));
    QFile f(container);
    f.open(QIODevice::WriteOnly);
    f.write(envelope(1, QStringLiteral("table.dbf"), table));
    return container;
  }();
  return path;
}

void BM_ParseWaybill(benchmark::State& state) {
  const QByteArray& bytes = waybill();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return state.SkipWithError("the waybill does not parse");
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_GetPrintXml(benchmark::State& state) {
  const QByteArray& bytes = waybillEnvelope();
  for (auto _ : state) {
    state.PauseTiming();
    lumbrel::TEDocument doc;
    doc.LoadFromBytes(bytes);
    state.ResumeTiming();
    const QByteArray xml = doc.GetPrintXml();
    if (!xml.contains("<TotalAmountSum>")) return state.SkipWithError("no waybill print document");
    benchmark::DoNotOptimize(xml.constData());
  }
  state.SetBytesProcessed(state.iterations() * waybill().size());
}

void BM_ReadTableFile(benchmark::State& state) {
  const QString path = (tableContainer(), folder().filePath(QStringLiteral("raw.dbf")));
  for (auto _ : state) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    benchmark::DoNotOptimize(bytes.constData());
  }
}

void BM_DbfToXml(benchmark::State& state) {
  const QString& path = tableContainer();
  for (auto _ : state) {
    lumbrel::ViewerLogic logic;
    const QByteArray xml = logic.DbfToXml(path);
    if (xml.count("<ROW ") != 3500) return state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(xml.constData());
  }
}

BENCHMARK(BM_ParseWaybill)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetPrintXml)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadTableFile)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DbfToXml)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  LoadAdapterLibrary(ProgramFolder() + QStringLiteral("/libvossel.so"));
  if (!AdapterLibrary().loaded()) {
    std::fprintf(stderr, "libvossel.so not found beside the benchmark\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  std::printf("waybill %.1f MB in a container of %.1f MB; table of 3500 records and %d fields\n", double(waybill().size()) / 1e6,
              double(waybillEnvelope().size()) / 1e6, kTableFields);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("viewer print document: GetPrintXml/libxml2 parse ratio %.2f (target at most 3)\n",
              reporter.ratio("BM_GetPrintXml", "BM_ParseWaybill"));
  // The two medians are in different units (ms and µs).
  std::printf("viewer table: DbfToXml/read the file ratio %.1f (reported)\n",
              1000 * reporter.ratio("BM_DbfToXml", "BM_ReadTableFile"));
  benchmark::Shutdown();
  FreeAdapterLibrary();
  return 0;
}
