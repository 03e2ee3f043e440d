#pragma once
// Appends lines to a log file: the file is opened, written, flushed and closed for every
// line, so that a line is on disk when the call returns and others may read or move the
// file between lines. Lines are windows-1251 text ending with CR LF.
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <stdexcept>

#include "core/clock.h"

// A log line that could not be written to a file that was opened for it.
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class TSlogFile : public QObject {
  Q_OBJECT
 public:
  explicit TSlogFile(QObject* owner = nullptr);

  // Reading the name asks OnGetLogName first; a non-empty answer becomes the name.
  QString LogName();
  void SetLogName(const QString& name) { logName_ = name; }

  quint32 LogSize = 0;  // KiB; 0: no limit
  bool UseTime = false;
  QStringList* ListLog = nullptr;  // not owned
  int LimitStr = 32767;
  QString MaskDateTime = QStringLiteral("dd.mm.yyyy hh:mm:ss");
  std::function<void(TSlogFile* sender, const QString& line)> OnAddListLog;
  std::function<void(TSlogFile* sender)> OnLogFull;  // kept with the settings; never raised
  std::function<void(TSlogFile* sender, QString& logName)> OnGetLogName;

  bool HookAppException() const { return hookAppException_; }
  void SetHookAppException(bool on);

  void Add(const QString& text);
  void AddNoTime(const QString& text);
  void AddTimed(const QString& text);

  void SetClock(const Clock* clock) { clock_ = clock; }

  // The handler that the hook installs: logs the error, then passes it on.
  void HandleAppException(QObject* sender, const std::exception& e);

 private:
  void trimListLog();

  QString logName_;
  bool hookAppException_ = false;
  const Clock* clock_ = &SystemClock::instance();
};

// The application's handler of exceptions that no window caught; the program's application
// object passes them here.
using AppExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;
AppExceptionHandler SetAppExceptionHandler(AppExceptionHandler handler);
AppExceptionHandler CurrentAppExceptionHandler();
// Runs the installed handler; false when none is installed.
bool DispatchAppException(QObject* sender, const std::exception& e);
