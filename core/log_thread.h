#pragma once
// The log pane's writer: lines are queued from any thread into a ring of 300 lines and shown
// one per hand-over on the user-interface thread, in the line's colour, optionally with the
// time of showing and a small picture in front; every shown line also goes to the log file.
// The pane keeps at most 351 lines and is cut back to 300 when a line arrives while it
// holds more than 350.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QTextEdit>
#include <QThread>
#include <cstdint>

#include "common/logsink.h"
#include "core/clock.h"
#include "core/slog_file.h"

// Attributes of one queued line.
struct TObjClr {
  QFont Font;
  QColor Color;
  bool WithTime = true;
  int Kind = 0;  // 0 text only; 1 warning picture; 2 error picture; 3 success picture
};

class TSRxRTFLogThread : public QThread {
  Q_OBJECT
 public:
  static constexpr int RingSize = 300;
  static constexpr int MaxLines = 300;

  // Starts a writer on the pane (may be null: lines then only go to the file) and the log
  // file component (may be null). The thread deletes itself when it ends.
  static TSRxRTFLogThread* StartRTFLog(QTextEdit* richEdit, TSlogFile* logFile);
  // Starts the main window's writer: it becomes MainLog and the sink of the common routines
  // and the framework, so that their lines reach the pane and the day's log too.
  static TSRxRTFLogThread* StartMainLog(QTextEdit* richEdit, TSlogFile* logFile);

  // color is in the platform's layout, red in the lowest byte.
  void AddLine(const QString& text, std::uint32_t color, bool withTime, int kind);
  void AddNotice(const QString& text, bool withTime = true) { AddLine(text, 0xFF0000, withTime, 0); }
  void AddSuccess(const QString& text, bool withTime = true) { AddLine(text, 0x008000, withTime, 0); }
  void AddError(const QString& text, bool withTime = true) { AddLine(text, 0x0000FF, withTime, 0); }

  // Ends the thread at its next wake-up; later lines are ignored, waiting ones not shown.
  void Stop();
  bool Stopped() const;
  // Lines are shown with the time of showing in front.
  bool ShowTimeEnabled() const { return ShowTime; }
  void SetShowTime(bool on) { ShowTime = on; }
  // The log file component the shown lines go to, and the pane's font.
  TSlogFile* LogFileComponent() const { return LogFile; }
  void SetFont(const QFont& font) { Font = font; }

  // Shows the oldest waiting line; runs on the user-interface thread.
  void ShowNext();
  // Lines in the ring not yet shown.
  int Pending() const;

  void SetClock(const Clock* clock) { clock_ = clock; }

 protected:
  void run() override;

 private:
  TSRxRTFLogThread(QTextEdit* richEdit, TSlogFile* logFile);

  struct Entry {
    QString line;
    TObjClr attrs;
  };
  void ShowItem(const Entry& e);
  void ShowText(const QString& line);
  void ShowPicture(const QByteArray& picture, const QString& line);
  void writeToFile(const QString& line);
  void trimPane();
  void appendToPane(const QString& line, bool freshBlock);
  void scrollToEnd();
  int paneLines() const;

  QPointer<QTextEdit> RichEdit;
  QPointer<TSlogFile> LogFile;
  QFont Font;
  bool ShowTime = true;
  QList<Entry> Lines;  // the ring
  int WriteIndex = 0;
  int ReadIndex = -1;
  int pending_ = 0;
  bool stopped_ = false;
  bool failed_ = false;
  TObjClr current_;
  const Clock* clock_ = &SystemClock::instance();
};

// The main window's writer; null until the main window starts it and again once it ended.
extern QPointer<TSRxRTFLogThread> MainLog;

// Pictures of the kinds 1, 2 and 3: image files (16 x 16 bitmaps), filled by the program.
extern QByteArray LogPicWarn;
extern QByteArray LogPicError;
extern QByteArray LogPicGood;

// Sends the common routines' log lines to a writer's pane and day log, as notices or errors;
// once the writer has ended they go to the standard error stream. StartMainLog installs one
// for MainLog.
class LogPaneSink : public LogSink {
 public:
  explicit LogPaneSink(TSRxRTFLogThread* writer) : writer_(writer) {}
  void writeLine(const QString& line) override;
  void writeError(const QString& line) override;
  void SetWriter(TSRxRTFLogThread* writer) { writer_ = writer; }

 private:
  QPointer<TSRxRTFLogThread> writer_;
};
