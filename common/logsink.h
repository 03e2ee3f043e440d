#pragma once
// Where the common routines and the framework send their log lines. The program's log writer
// installs itself here when it starts; until then lines go to the standard error stream. Tests
// install a recorder.
#include <QString>
#include <QStringList>

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void writeLine(const QString& line) = 0;
  // A failure the user should notice (the log pane shows it in its error colour).
  virtual void writeError(const QString& line) { writeLine(line); }
};

// Returns the previous sink; nullptr restores the standard error stream.
LogSink* SetLogSink(LogSink* sink);
void LogLine(const QString& line);
void LogError(const QString& line);
// The fallback of both, for a sink whose own target has gone.
void LogToStandardError(const QString& line);

// Keeps every line while it is installed; error lines also in errors.
class RecordingLogSink : public LogSink {
 public:
  RecordingLogSink() : previous_(SetLogSink(this)) {}
  ~RecordingLogSink() override { SetLogSink(previous_); }
  RecordingLogSink(const RecordingLogSink&) = delete;
  RecordingLogSink& operator=(const RecordingLogSink&) = delete;
  void writeLine(const QString& line) override { lines.append(line); }
  void writeError(const QString& line) override {
    lines.append(line);
    errors.append(line);
  }
  QStringList lines;
  QStringList errors;

 private:
  LogSink* previous_;
};
