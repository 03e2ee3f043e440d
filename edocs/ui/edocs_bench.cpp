// Storing received e-documents and registering received e-document files, each against the
// same work done directly, in one run on fresh demo databases; prints the ratios of the
// fastest runs.
//   StoreEDoc of 1,000 envelopes of 20 KB against MAIL_EDOCTODOC with the same parameters and
//   a commit per call (target: at most 2x);
//   RegisterEDocFile of 300 files of 200 KB against parsing, unpacking, wrapping and StoreEDoc
//   of each (target: at most 1.3x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUuid>
#include <cstdio>
#include <memory>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/logsink.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "db/statement.h"
#include "edocs/card_line.h"
#include "edocs/ui/edoc_registrar.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

constexpr int kEnvelopes = 1000;
constexpr int kFiles = 300;

using testsupport::Stream;

const Vossel& Library() {
  static const Vossel library(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
  return library;
}

QString& WorkFolder() {
  static QString folder;
  return folder;
}

QByteArray RandomBytes(qsizetype n, quint32 seed) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator g(seed);
  for (auto& c : b) c = char(g.bounded(256));
  return b;
}

QByteArray Envelope(int kind, const QString& number, const QByteArray& payload, const QString& name) {
  TEDocInfo card;
  card.DocType.DocTypeId = kind;
  card.DocType.DocName = QStringLiteral("Письмо");
  card.SetDocNum(number);
  card.SetDocDate(QStringLiteral("12.03.2024"));
  card.DocSource.Domen.DomenId = 22000;
  card.DocSource.OrgInfo.FinId = 90100;
  card.Addressee.Domen.DomenId = 24000;
  Stream data(payload), out;
  Library().CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), name, data.device, out.device);
  return out.data;
}

// A fresh demo database with the main data module connected to it as the program would be.
struct Session {
  Session() {
    dm = std::make_unique<TDM>();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    dm->SetAdapter(&Library());
  }
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
};

// ---------------------------------------------------------------- storing

const std::vector<QByteArray>& ReceivedEnvelopes() {
  static const std::vector<QByteArray> envelopes = [] {
    std::vector<QByteArray> out;
    for (int i = 0; i < kEnvelopes; ++i)
      out.push_back(Envelope(201, QStringLiteral("Б-%1").arg(i), RandomBytes(14800, quint32(i + 1)), QStringLiteral("doc.pdf")));
    return out;
  }();
  return envelopes;
}

void BM_StoreEDoc(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    state.ResumeTiming();
    for (const QByteArray& e : ReceivedEnvelopes()) {
      Stream stream(e);
      if (s.dm->StoreEDoc(stream.device, -1, -1, QString()) <= 0) state.SkipWithError("not stored");
    }
    state.PauseTiming();
    s.dm.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEnvelopes);
  state.counters["bytes"] = double(ReceivedEnvelopes().front().size());
}

void BM_ProcedureDirectly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    // The same parameters StoreEDoc passes, made beforehand.
    std::vector<QString> lines;
    for (const QByteArray& e : ReceivedEnvelopes()) {
      Stream stream(e);
      QString line;
      MakeEDocCardLine(stream.device, QString(), line, Library());
      lines.push_back(line);
    }
    db::Transaction t(s.dm->IBDB);
    db::Statement sp(t, TDM::spLoadEDocSQL);
    state.ResumeTiming();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      t.ensureActive();
      sp.param(QStringLiteral("SETID")).setInt(2);
      sp.param(QStringLiteral("FINID")).setInt(90100);
      sp.param(QStringLiteral("OWNERID")).setInt(190000001);
      sp.param(QStringLiteral("DOCID")).setInt(-1);
      sp.param(QStringLiteral("DOCTYPE")).setString(QStringLiteral("FREE"));
      sp.param(QStringLiteral("EDOCID")).setInt(-1);
      sp.param(QStringLiteral("EDOCCARD")).setString(lines[i]);
      sp.param(QStringLiteral("ECP")).setBytes(ReceivedEnvelopes()[i]);
      sp.param(QStringLiteral("ECPITEMS")).setString(QString());
      sp.execute();
      if (sp.field(QStringLiteral("RESULT")).asInt() <= 0) state.SkipWithError("not stored");
      t.commit();
    }
    state.PauseTiming();
    s.dm.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEnvelopes);
}

// ---------------------------------------------------------------- registering

const std::vector<QString>& ReceivedFiles() {
  static const std::vector<QString> files = [] {
    std::vector<QString> out;
    const QDir dir(WorkFolder());
    for (int i = 0; i < kFiles; ++i) {
      QByteArray e = Envelope(201, QStringLiteral("П-%1").arg(i), RandomBytes(148000, quint32(5000 + i)), QStringLiteral("letter.xml"));
      const qsizetype at = e.indexOf(" Id=\"") + 5;
      e.replace(at, e.indexOf('"', at) - at, QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1());
      const QString path = dir.filePath(QStringLiteral("r%1.EDI").arg(i));
      QFile f(path);
      f.open(QIODevice::WriteOnly);
      f.write(e);
      out.push_back(path);
    }
    return out;
  }();
  return files;
}

void BM_RegisterEDocFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    TEDocRegistrar registrar(*s.dm);
    state.ResumeTiming();
    for (const QString& f : ReceivedFiles())
      if (registrar.RegisterEDocFile(f) <= 0) state.SkipWithError("not registered");
    state.PauseTiming();
    s.dm.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
  QFile first(ReceivedFiles().front());
  state.counters["bytes"] = double(first.size());
}

void BM_RegistrationStepsDirectly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    TEDocRegistrar registrar(*s.dm);
    TEDocInfo card;
    card.DocType.DocTypeId = 201;
    card.SetDocDate(QStringLiteral("12.03.2024"));
    state.ResumeTiming();
    int n = 0;
    for (const QString& path : ReceivedFiles()) {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      const auto doc = XmlDocument::parse(f.readAll());
      const XmlNode* data = FindXMLElem(doc->root(), QStringLiteral("EDocData"), true);
      Stream packed(data->text().toLatin1()), content, envelope;
      Library().CSMimeDecodeAndUnpack(packed.device, content.device);
      card.SetDocNum(QStringLiteral("П-%1").arg(n++));
      content.device.seek(0);
      Library().CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QStringLiteral("letter.xml"), content.device,
                                envelope.device);
      envelope.device.seek(0);
      if (s.dm->StoreEDoc(envelope.device, -1, -1, doc->root()->attribute(QStringLiteral("Id"))) <= 0)
        state.SkipWithError("not stored");
    }
    state.PauseTiming();
    s.dm.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_ProcedureDirectly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_StoreEDoc)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_RegistrationStepsDirectly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);
BENCHMARK(BM_RegisterEDocFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", benchsupport::Fastest);

// The registrar's log lines are no part of the report.
class QuietLog : public LogSink {
 public:
  void writeLine(const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  // The received files, the registrar's content folder and the settings live in a folder of
  // this run, removed at the end.
  WorkFolder() = benchsupport::TempPath("edocs");
  QDir().mkpath(WorkFolder());
  qputenv("XDG_DATA_HOME", QFile::encodeName(WorkFolder() + QStringLiteral("/data")));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetProgramFolder(WorkFolder());
  AppIni = std::make_unique<IniFile>(WorkFolder() + QStringLiteral("/orvane.ini"));
  SetCardStripsXmlChars(true);
  benchmark::Initialize(&argc, argv);
  if (!Library().loaded()) {
    std::fprintf(stderr, "bench_edocs: libvossel.so not found in %s\n", qPrintable(testsupport::BinDir()));
    return 1;
  }
  QuietLog quiet;
  LogSink* previous = SetLogSink(&quiet);
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  SetLogSink(previous);
  if (const double ratio = reporter.ratio("BM_StoreEDoc", "BM_ProcedureDirectly"); ratio > 0)
    std::printf("StoreEDoc / MAIL_EDOCTODOC directly: %.2f (target <= 2)\n", ratio);
  if (const double ratio = reporter.ratio("BM_RegisterEDocFile", "BM_RegistrationStepsDirectly"); ratio > 0)
    std::printf("RegisterEDocFile / the steps directly: %.2f (target <= 1.3)\n", ratio);
  AppIni.reset();
  QDir(WorkFolder()).removeRecursively();
  return 0;
}
