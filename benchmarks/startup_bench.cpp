// Cold start of the main program to its main window shown and idle, on a copy of the embedded
// demo database with the password given by "-P", against a bare Qt program that opens one
// window; both are started as processes of their own, in one run, timed from the start of the
// process to its word that it is idle, and the ratio of the fastest starts is printed. The
// whole run to the process's end is printed as well.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <map>

#include "core/ini_file.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString probe() { return QCoreApplication::applicationDirPath() + QStringLiteral("/startup-probe"); }

// A program folder with the demo database's copy and the settings file ./dev run writes.
struct ProgramFolder {
  ProgramFolder() {
    const QString tmp = qEnvironmentVariableIsEmpty("ORVANE_TEST_TMP") ? QDir::tempPath()
                                                                       : qEnvironmentVariable("ORVANE_TEST_TMP");
    path = tmp + QStringLiteral("/bench-startup-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(path);
    const QString db = path + QStringLiteral("/ORVANE_DEMO.FDB");
    QFile::remove(db);
    QFile::copy(testsupport::TemplateDatabase(/*demo=*/true), db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/libvossel.so"), path + QStringLiteral("/libvossel.so"));
    IniFile ini(path + QStringLiteral("/orvane.ini"));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), db);
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("user_name"), QStringLiteral("MAIN"));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("sql_role"), QStringLiteral("ORVANE_USER"));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("lc_ctype"), QStringLiteral("WIN1251"));
    ini.WriteString(QStringLiteral("Titles"), QStringLiteral("App"),
                    QStringLiteral("Orvane-bench-%1").arg(QRandomGenerator::global()->generate()));
  }
  ~ProgramFolder() { QDir(path).removeRecursively(); }
  QString path;
};

std::map<std::string, double>& fastest() {
  static std::map<std::string, double> m;
  return m;
}

void run(benchmark::State& state, const QStringList& args, const char* name) {
  double best = 1e18, bestWhole = 1e18;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(probe(), args);
    double idle = -1;
    while (idle < 0 && p.waitForReadyRead(60000))
      if (p.readAllStandardOutput().contains("idle")) idle = double(t.nsecsElapsed()) / 1e6;
    if (idle < 0 || !p.waitForFinished(60000) || p.exitCode() != 0) {
      state.SkipWithError("the start-up did not end");
      return;
    }
    best = std::min(best, idle);
    bestWhole = std::min(bestWhole, double(t.nsecsElapsed()) / 1e6);
    state.SetIterationTime(idle / 1000.0);
  }
  fastest()[name] = best;
  fastest()[std::string(name) + " whole"] = bestWhole;
}

void BM_BareWindow(benchmark::State& state) { run(state, {QStringLiteral("bare")}, "bare"); }

void BM_OrvaneStart(benchmark::State& state) {
  static ProgramFolder folder;
  run(state, {QStringLiteral("orvane"), folder.path, QStringLiteral("-Pdemo")}, "orvane");
}

BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OrvaneStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& f = fastest();
  if (f.count("bare") && f.count("orvane")) {
    std::printf("fastest start to idle: orvane %.0f ms, bare window %.0f ms, ratio %.2f (target: within 3x and under 2000 ms)\n",
                f.at("orvane"), f.at("bare"), f.at("orvane") / f.at("bare"));
    std::printf("fastest run to the process's end: orvane %.0f ms, bare window %.0f ms\n", f.at("orvane whole"),
                f.at("bare whole"));
  }
  return 0;
}
