#pragma once
// Where the common routines send their log lines. The program installs its log here once it
// exists; until then lines go to the standard error stream. Tests install a recorder.
#include <QString>
#include <QStringList>

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void writeLine(const QString& line) = 0;
};

// Returns the previous sink; nullptr restores the standard error stream.
LogSink* SetLogSink(LogSink* sink);
void LogLine(const QString& line);

// Keeps every line while it is installed.
class RecordingLogSink : public LogSink {
 public:
  RecordingLogSink() : previous_(SetLogSink(this)) {}
  ~RecordingLogSink() override { SetLogSink(previous_); }
  RecordingLogSink(const RecordingLogSink&) = delete;
  RecordingLogSink& operator=(const RecordingLogSink&) = delete;
  void writeLine(const QString& line) override { lines.append(line); }
  QStringList lines;

 private:
  LogSink* previous_;
};
