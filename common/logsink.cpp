#include "common/logsink.h"

#include <QMutex>
#include <cstdio>

namespace {
QMutex& sinkMutex() {
  static QMutex m;
  return m;
}
LogSink* currentSink = nullptr;
}  // namespace

LogSink* SetLogSink(LogSink* sink) {
  QMutexLocker lock(&sinkMutex());
  LogSink* previous = currentSink;
  currentSink = sink;
  return previous;
}

void LogLine(const QString& line) {
  QMutexLocker lock(&sinkMutex());
  if (currentSink) {
    currentSink->writeLine(line);
  } else {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  }
}
