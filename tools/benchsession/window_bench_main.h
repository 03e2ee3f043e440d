#pragma once
// The start and end that the benchmark programs over the program's own windows share.
#include <functional>

#include <QString>

#include "tools/benchsupport/benchsupport.h"

namespace benchsession {

// Runs the benchmarks of ARGV in a program folder of this run named after PROGRAM (FOLDER tells
// it), with the program's settings file there and a QApplication (offscreen unless a platform is
// set), the log quiet while they run. REPORT prints the figures from the reporter; RELEASE frees
// what the benchmarks kept, before the settings file and the folder go. The program's exit code.
int RunWindowBenchmarks(int argc, char** argv, const char* program, QString& folder,
                        const std::function<void(const benchsupport::FigureReporter&)>& report,
                        const std::function<void()>& release);

}  // namespace benchsession
