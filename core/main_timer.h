#pragma once
// The logic of the main window's two timers, apart from the window so that tests can drive it
// with a clock of their own.
//
// The main timer ticks every second once it runs (its first tick comes a minute after the main
// window is shown): FTP downloads and uploads with a five-minute watchdog, the automatic and
// the requested mail checks, the search for database update packages, the manual database
// update, the mail countdown and the received messages. It disables itself at the start of a
// tick and enables itself at the end unless the program is closing, so ticks never overlap.
//
// The closing timer waits, every 100 ms, until no FTP transfer runs, the treasury listener is
// idle and the main timer has stopped. The FTP watchdog keeps running meanwhile, so that a
// hung transfer holds the closing up for at most five minutes.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/clock.h"

class TDmEvents;
class MailServices;

// What the ticks ask of the main window and the data modules.
class TMainTimerHost {
 public:
  virtual ~TMainTimerHost() = default;
  // Kind 1 a notice, 2 an error, others a plain line.
  virtual void AddLogLine(int kind, const QString& text) = 0;
  // A window other than the main window is active, and it is not the received-message window.
  virtual bool OtherWindowActive() = 0;
  // The mail countdown's text (status bar panel 7).
  virtual void SetCountdown(const QString& text) = 0;
  virtual void RefreshStatusBar() = 0;
  // An error of a step, shown to the user.
  virtual void ReportError(const QString& text) = 0;

  // The received messages (main data module).
  virtual bool UseRMess() = 0;
  virtual void DeleteOldMessages() = 0;
  virtual void PollNewMessages(QStringList& ids) = 0;
  virtual void PlayMessageSound() = 0;
  // Shows one received message (its window stays on top and is reused for the same id).
  virtual void ShowReceivedMessage(const QString& id) = 0;
  // Database update packages (update module).
  virtual bool AutoUpdateDB() = 0;
  virtual bool HasPackages(const QString& folder) = 0;
  virtual void ApplyPackages(const QString& folder) = 0;
};

class TMainTimer {
 public:
  static constexpr int kStoredInterval = 60000;
  static constexpr int kTickInterval = 1000;

  TMainTimer(const Clock& clock, TDmEvents& events, MailServices& mail, TMainTimerHost& host);

  // The timer's state, which the window forwards to its QTimer.
  bool Enabled() const { return enabled_; }
  int Interval() const { return interval_; }
  void SetEnabled(bool on);
  void SetInterval(int ms);
  std::function<void()> OnStateChanged;

  void Tick();

  // The countdown of the next automatic mail check: "NN:SS" under an hour, "HH:NN:SS"
  // otherwise, "-" in front when the time has passed.
  static QString CountdownText(qint64 remainingMs);

  // The folder watchers: an incoming change counts while automatic checking is on, at most
  // three pending checks; an outgoing change asks for one upload.
  void IncomingFolderChanged();
  void OutgoingFolderChanged();

 private:
  void ftpStep(const QDateTime& now);
  void mailStep(const QDateTime& now);
  void messagesStep(const QDateTime& now);
  bool autoCheck() const;
  int autoCheckInterval() const;
  QString firstIncomingFolder() const;

  const Clock& clock_;
  TDmEvents& events_;
  MailServices& mail_;
  TMainTimerHost& host_;
  bool enabled_ = false;
  int interval_ = kStoredInterval;
};

class TCloseWait {
 public:
  static constexpr int kInterval = 100;

  TCloseWait(const Clock& clock, MailServices& mail, TMainTimer& mainTimer);

  // One pass: true when everything is idle and the window may close (the kept FTP workers are
  // stopped and freed then); false while it must wait.
  bool Tick();

 private:
  const Clock& clock_;
  MailServices& mail_;
  TMainTimer& mainTimer_;
};
