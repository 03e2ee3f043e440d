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

void LogToStandardError(const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); }

void LogLine(const QString& line) {
  QMutexLocker lock(&sinkMutex());
  if (currentSink) currentSink->writeLine(line);
  else LogToStandardError(line);
}

void LogError(const QString& line) {
  QMutexLocker lock(&sinkMutex());
  if (currentSink) currentSink->writeError(line);
  else LogToStandardError(line);
}
