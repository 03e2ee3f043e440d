#include "core/main_timer.h"

#include <exception>

#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/ftp_state.h"
#include "core/mail_services.h"

TMainTimer::TMainTimer(const Clock& clock, TDmEvents& events, MailServices& mail, TMainTimerHost& host)
    : clock_(clock), events_(events), mail_(mail), host_(host) {}

void TMainTimer::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (OnStateChanged) OnStateChanged();
}

void TMainTimer::SetInterval(int ms) {
  if (interval_ == ms) return;
  interval_ = ms;
  if (OnStateChanged) OnStateChanged();
}

bool TMainTimer::autoCheck() const {
  const MailListenerSettings* l = mail_.TreasuryListener();
  return l && l->GetAutoCheck();
}

int TMainTimer::autoCheckInterval() const {
  const MailListenerSettings* l = mail_.TreasuryListener();
  return l ? l->GetAutoCheckInterval() : 0;
}

QString TMainTimer::firstIncomingFolder() const {
  const MailListenerSettings* l = mail_.TreasuryListener();
  const QStringList in = l ? l->GetInFolders() : QStringList();
  return in.isEmpty() ? QString() : ResolveMailPath(in.first());
}

QString TMainTimer::CountdownText(qint64 remainingMs) {
  const bool negative = remainingMs < 0;
  const qint64 total = (negative ? -remainingMs : remainingMs) / 1000;
  const qint64 hours = total / 3600, minutes = (total / 60) % 60, seconds = total % 60;
  auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  QString text = hours > 0 ? two(hours) + u':' + two(minutes) + u':' + two(seconds) : two(minutes) + u':' + two(seconds);
  return negative ? u'-' + text : text;
}

void TMainTimer::Tick() {
  SetEnabled(false);
  SetInterval(kTickInterval);
  QString error;
  try {
    const QDateTime now = clock_.now();
    if (!mail_.FtpWindowVisible() && mail_.GetUseFtp()) ftpStep(now);
    if (!host_.OtherWindowActive()) mailStep(now);
    // The manual database update.
    if (events_.UpdateWaiting && host_.AutoUpdateDB()) {
      events_.UpdateWaiting = false;
      host_.ApplyPackages(firstIncomingFolder());
      host_.RefreshStatusBar();
    }
    host_.SetCountdown(autoCheck() ? CountdownText(now.msecsTo(events_.NextMailCheck)) : QStringLiteral("00:00:00"));
    if (host_.UseRMess()) messagesStep(now);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // The error is shown before the timer runs again, so that one failure gives one message.
  if (!error.isEmpty()) host_.ReportError(error);
  if (!AppClosing) SetEnabled(true);
}

void TMainTimer::ftpStep(const QDateTime& now) {
  if (now > events_.NextFtpGet) {
    if (!FtpTransferRunning()) {
      FtpGetStart = now;
      if (!FtpGetThread)
        FtpGetThread = mail_.StartGetThread();
      else
        FtpGetThread->RunTransfer();
      events_.NextFtpGet = now.addMSecs(events_.FtpGetInterval);
    } else {
      FtpWatchdogGet(now);
    }
  }
  if (events_.MailOutChanges > 0) {
    if (!FtpTransferRunning()) {
      FtpPutStart = now;
      if (!FtpPutThread)
        FtpPutThread = mail_.StartPutThread();
      else
        FtpPutThread->RunTransfer();
      --events_.MailOutChanges;
    } else {
      FtpWatchdogPut(now);
    }
  }
}

void TMainTimer::mailStep(const QDateTime& now) {
  const bool automatic = autoCheck();
  if (automatic) mail_.ProcessQueue();
  if ((automatic && now > events_.NextMailCheck) || events_.MailInChanges > 0) {
    mail_.QueueAllFolders(true);
    events_.NextMailCheck = now.addMSecs(qint64(autoCheckInterval()) * TDmEvents::kMinute);
    mail_.RefreshMailDocList();
    if (events_.MailInChanges > 0) --events_.MailInChanges;
  }
  if (now > events_.NextUpdateCheck) {
    events_.NextUpdateCheck = now.addMSecs(events_.UpdateCheckInterval);
    if (host_.HasPackages(firstIncomingFolder())) host_.AddLogLine(1, QStringLiteral("Загрузите обновления для БД."));
    events_.NextUpdateCheck = clock_.now().addMSecs(events_.UpdateCheckInterval);
  }
}

void TMainTimer::messagesStep(const QDateTime& now) {
  if (now > events_.NextMessageCleanup) {
    host_.DeleteOldMessages();
    events_.NextMessageCleanup = now.addMSecs(events_.MessageCleanupInterval);
  }
  if (now > events_.NextMessagePoll || events_.NewMessages > 0) {
    host_.PollNewMessages(events_.ShownMessages);
    if (!events_.ShownMessages.isEmpty()) host_.PlayMessageSound();
    while (!events_.ShownMessages.isEmpty()) {
      const QString id = events_.ShownMessages.takeFirst();
      if (IsNumber(id)) host_.ShowReceivedMessage(id);
    }
    events_.NewMessages = int(events_.ShownMessages.size());
    events_.NextMessagePoll = now.addMSecs(events_.MessagePollInterval);
  }
}

void TMainTimer::IncomingFolderChanged() {
  if (autoCheck() && events_.MailInChanges < 3) ++events_.MailInChanges;
}

void TMainTimer::OutgoingFolderChanged() {
  if (events_.MailOutChanges < 1) events_.MailOutChanges = 1;
}

TCloseWait::TCloseWait(const Clock& clock, MailServices& mail, TMainTimer& mainTimer)
    : clock_(clock), mail_(mail), mainTimer_(mainTimer) {}

bool TCloseWait::Tick() {
  if (FtpTransferRunning() || mail_.TreasuryListenerBusy() || mainTimer_.Enabled()) {
    mainTimer_.SetEnabled(false);
    AppClosing = true;
    // The main timer no longer runs its watchdog: a transfer that hangs is given up here.
    const QDateTime now = clock_.now();
    FtpWatchdogGet(now);
    FtpWatchdogPut(now);
    return false;
  }
  FreeFtpWorkers();
  return true;
}
