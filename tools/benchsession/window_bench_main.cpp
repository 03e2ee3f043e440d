#include "tools/benchsession/window_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <memory>

#include "common/logsink.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/ini_file.h"

namespace benchsession {
namespace {

class QuietLog : public LogSink {
 public:
  void writeLine(const QString&) override {}
};

}  // namespace

int RunWindowBenchmarks(int argc, char** argv, const char* program, QString& folder,
                        const std::function<void(const benchsupport::FigureReporter&)>& report,
                        const std::function<void()>& release) {
  folder = benchsupport::TempPath(program);
  QDir().mkpath(folder);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetProgramFolder(folder);
  SetProgramBaseName(QStringLiteral("orvane"));
  SetProgramPaths();
  AppIni = std::make_unique<IniFile>(folder + QStringLiteral("/orvane.ini"));
  benchmark::Initialize(&argc, argv);
  QuietLog quiet;
  LogSink* previous = SetLogSink(&quiet);
  benchsupport::FigureReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  SetLogSink(previous);
  report(reporter);
  release();
  AppIni.reset();
  QDir(folder).removeRecursively();
  return 0;
}

}  // namespace benchsession
