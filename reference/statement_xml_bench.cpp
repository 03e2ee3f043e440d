// The account statement's XML file for a statement of 50,000 payment rows: copied into the
// export's items, built through the loader's template and written, against the same elements
// written with the XML writer in a plain loop over the same table; prints the ratio of the
// fastest runs (target: at most 2x).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include "common/codec.h"
#include "common/format.h"
#include "common/xml_dom.h"
#include "data/memtable.h"
#include "reference/statement_xml.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

constexpr int kPayments = 50000;

const char* const kHeader[][2] = {{"TreasuryCode", "Integer"},    {"FinId", "Integer"},        {"DateBegin", "Date"},
                                  {"DateEnd", "Date"},            {"FinDeptAccount", "String"}, {"DateLastMoving", "Date"},
                                  {"CurrencyCode", "Integer"},    {"inOstatok", "Currency"},   {"outOstatok", "Currency"},
                                  {"TotalDebet", "Currency"},     {"TotalCredit", "Currency"}};
const char* const kPayment[][2] = {
    {"DateBank", "Date"},        {"BankCode", "String"},   {"Account", "String"},    {"DocNumber", "String"},
    {"UNP", "String"},           {"NamePayer", "String"},  {"Purpose", "String"},    {"PaymentCode", "String"},
    {"Organization", "Integer"}, {"Chapter", "Integer"},   {"Section", "Integer"},   {"SubSection", "Integer"},
    {"View", "Integer"},         {"Paragraph", "Integer"}, {"Program", "Integer"},   {"SubProgram", "Integer"},
    {"Article", "Integer"},      {"SubArticle", "Integer"}, {"Item", "Integer"},     {"Debet", "Currency"},
    {"Credit", "Currency"}};

data::MemTable& Table() {
  static data::MemTable table;
  return table;
}

QString& Folder() {
  static QString folder;
  return folder;
}

void generate() {
  QString s = QStringLiteral("\"@@TABLEDEF START@@\"\r\n\"CodeItem=Integer,0,\"\"CodeItem\"\",\"\"\"\",10,Data\"\r\n");
  QString header = QStringLiteral("\"CodeItem\",");
  for (const auto& f : kHeader) {
    s += QStringLiteral("\"%1=%2,%3,\"\"%1\"\",\"\"\"\",10,Data\"\r\n").arg(QLatin1String(f[0]), QLatin1String(f[1])).arg(f[1][0] == 'S' ? 40 : 0);
    header += QStringLiteral("\"%1\",").arg(QLatin1String(f[0]));
  }
  for (const auto& f : kPayment) {
    s += QStringLiteral("\"%1=%2,%3,\"\"%1\"\",\"\"\"\",10,Data\"\r\n").arg(QLatin1String(f[0]), QLatin1String(f[1])).arg(f[1][0] == 'S' ? 160 : 0);
    header += QStringLiteral("\"%1\",").arg(QLatin1String(f[0]));
  }
  s += QStringLiteral("\"@@TABLEDEF END@@\"\r\n") + header + QStringLiteral("\r\n");
  s += QStringLiteral("\"10\",\"600\",\"90100\",\"01/03/2025\",\"31/03/2025\",\" BY12AKBB36029000000000000000 \",\"30/12/1899\","
                      "\"933\",\"1234.5\",\"1000\",\"234.5\",\"0\",");
  s += QString(21, u',') + QStringLiteral("\r\n");
  for (int r = 0; r < kPayments; ++r) {
    QString line = QStringLiteral("\"11\",") + QString(11, u',');
    line += QStringLiteral("\"%1/3/2025\",\"153001749\",\"BY48AKBB3012000000000000%1\",\" %2 \",\"100000004\",")
                .arg(1 + r % 28)
                .arg(r);
    line += QStringLiteral("\"ОАО \"\"Плательщик %1\"\" & Co\",\"Оплата по счету № %1 за март\",\"01001\",\"1001\",").arg(r);
    line += QStringLiteral("\"10\",\"9\",\"1\",\"1\",\"%1\",\"0\",\"0\",\"1\",\"10\",\"%2\",\"%3.%4\",\"0\",\r\n")
                .arg(1 + r % 5)
                .arg(r % 9)
                .arg(r)
                .arg(r % 100);
    s += line;
  }
  Table().LoadFromCsvStream(win1251::fromUnicode(s));
}

bool write(const XmlDocument& doc, const QString& name) {
  QSaveFile f(Folder() + name);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = doc.write();
  return f.write(bytes) == bytes.size() && f.commit();
}

// The same values as the loader's handler gives them.
QString text(const data::Field& f, const TFormatSettings& money) {
  switch (f.DataType()) {
    case data::FieldType::String:
      return f.AsString().trimmed();
    case data::FieldType::Float:
      return FormatFloat(QStringLiteral("0.00"), f.AsFloat(), money);
    case data::FieldType::Date: {
      const QDate d = f.Value().toDate();
      return d == QDate(1899, 12, 30) ? QString() : d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    default:
      return f.AsString();
  }
}

void BM_PlainWriterLoop(benchmark::State& state) {
  data::MemTable& t = Table();
  TFormatSettings money;
  money.DecimalSeparator = u',';
  money.ThousandSeparator = QChar();
  std::vector<data::Field*> header, payment;
  for (const auto& f : kHeader) header.push_back(&t.FieldByName(QLatin1String(f[0])));
  for (const auto& f : kPayment) payment.push_back(&t.FieldByName(QLatin1String(f[0])));
  data::Field& code = t.FieldByName(QStringLiteral("CodeItem"));
  for (auto _ : state) {
    XmlDocument doc(QStringLiteral("acc_statement"));
    XmlNode* root = doc.root();
    t.First();
    for (data::Field* f : header) root->addElement(f->FieldName(), text(*f, money));
    XmlNode* payments = root->addElement(QStringLiteral("Payments"));
    int rows = 0;
    for (t.First(); !t.Eof(); t.Next()) {
      if (code.AsInteger() != 11) continue;
      XmlNode* p = payments->addElement(QStringLiteral("Payment"));
      for (data::Field* f : payment) p->addElement(f->FieldName(), text(*f, money));
      ++rows;
    }
    if (rows != kPayments || !write(doc, QStringLiteral("plain.xml"))) state.SkipWithError("not written");
  }
}

void BM_LoaderTemplate(benchmark::State& state) {
  for (auto _ : state) {
    TStatementXml xml;
    if (!xml.LoadItems(Table()) || !xml.Build() || !xml.XMLDoc.SaveToFile(Folder() + QStringLiteral("loader.xml")))
      state.SkipWithError("not written");
  }
}

BENCHMARK(BM_PlainWriterLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_LoaderTemplate)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  QTemporaryDir folder;
  Folder() = folder.path() + u'/';
  generate();
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double ratio = reporter.ratio("BM_LoaderTemplate", "BM_PlainWriterLoop"); ratio > 0)
    std::printf("Statement XML: loader's template / plain writer loop ratio %.2f (target <= 2)\n", ratio);
  QFile plain(Folder() + QStringLiteral("plain.xml")), loader(Folder() + QStringLiteral("loader.xml"));
  if (plain.open(QIODevice::ReadOnly) && loader.open(QIODevice::ReadOnly))
    std::printf("Statement XML: the two files are %s\n", plain.readAll() == loader.readAll() ? "equal" : "DIFFERENT");
  benchmark::Shutdown();
  return 0;
}
