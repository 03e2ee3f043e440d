#pragma once
// The exchange schedule: the counters and the next-run times that the main window's
// one-second timer reads and moves on (FTP downloads and uploads, the mail checks, the search
// for database update packages, the received messages). One instance, DmEvents, created at
// start-up before the main window and kept until the program ends. Times are moments of the
// clock; intervals are milliseconds.
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include "core/clock.h"

class TDmEvents : public QObject {
  Q_OBJECT
 public:
  explicit TDmEvents(const Clock& clock = SystemClock::instance(), QObject* owner = nullptr);
  ~TDmEvents() override;

  static constexpr qint64 kSecond = 1000;
  static constexpr qint64 kMinute = 60 * kSecond;
  static constexpr qint64 kHour = 60 * kMinute;

  // Pending immediate mail checks; the incoming-folder watcher raises it while it is below 3.
  int MailInChanges = 0;
  // Pending uploads; the outgoing-folder watcher raises it to 1.
  int MailOutChanges = 0;
  QDateTime NextFtpGet;
  qint64 FtpGetInterval = 30 * kSecond;
  QDateTime NextMailCheck;
  // The search for waiting database update packages: three minutes after the main window is
  // shown, then every interval.
  qint64 UpdateCheckInterval = 15 * kMinute;
  QDateTime NextUpdateCheck;
  // Database updates wait: the update menu item sets it, the timer applies them and clears it.
  bool UpdateWaiting = false;
  // Received messages not yet shown; the treasury listener raises it for every message it loads.
  int NewMessages = 0;
  // Ids of the received messages still to be shown, each once.
  QStringList ShownMessages;
  QDateTime NextMessagePoll;
  qint64 MessagePollInterval = 60 * kSecond;
  QDateTime NextMessageCleanup;
  qint64 MessageCleanupInterval = 2 * kHour;

  // Adds an id to ShownMessages unless it is there already.
  void AddShownMessage(const QString& id);
};

// The one instance; null before the program creates it.
extern TDmEvents* DmEvents;
