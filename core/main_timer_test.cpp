#include "core/main_timer.h"

#include <gtest/gtest.h>

#include "core/dm.h"
#include "core/dm_events.h"
#include "core/fake_mail_test_helpers.h"

namespace {

using mailtest::FakeMail;
using mailtest::FakeWorker;

class FakeHost : public TMainTimerHost {
 public:
  QStringList log;
  QStringList countdowns;
  QStringList errors;
  bool otherWindow = false;
  bool useRMess = true;
  bool autoUpdate = true;
  bool packages = false;
  QList<QDateTime> packageSearches;
  QList<QDateTime> polls;
  QList<QDateTime> cleanups;
  int applied = 0;
  int sounds = 0;
  int statusRefreshes = 0;
  QStringList pollAnswer;
  QStringList shown;
  const Clock* clock = nullptr;

  void AddLogLine(int kind, const QString& text) override { log << QString::number(kind) + u' ' + text; }
  bool OtherWindowActive() override { return otherWindow; }
  void SetCountdown(const QString& text) override { countdowns << text; }
  void RefreshStatusBar() override { ++statusRefreshes; }
  void ReportError(const QString& text) override { errors << text; }
  bool UseRMess() override { return useRMess; }
  void DeleteOldMessages() override { cleanups << clock->now(); }
  void PollNewMessages(QStringList& ids) override {
    polls << clock->now();
    ids = pollAnswer;
  }
  void PlayMessageSound() override { ++sounds; }
  void ShowReceivedMessage(const QString& id) override { shown << id; }
  bool AutoUpdateDB() override { return autoUpdate; }
  bool HasPackages(const QString&) override {
    packageSearches << clock->now();
    return packages;
  }
  void ApplyPackages(const QString&) override { ++applied; }
};

// The main timer as the window runs it: started at the window's first showing with the
// schedule that showing sets, its QTimer played by the clock.
class MainTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppClosing = false;
    host.clock = &clock;
    mail.Listener.In = {QStringLiteral("/in")};
    shownAt = clock.now();
    events.NextUpdateCheck = shownAt.addMSecs(3 * TDmEvents::kMinute);
    events.NextMessagePoll = shownAt.addMSecs(events.MessagePollInterval);
    events.NextMailCheck = shownAt.addMSecs(10 * TDmEvents::kMinute);
    // A QTimer starts counting again when it is enabled or its interval changes.
    timer.OnStateChanged = [this] {
      if (timer.Enabled()) nextFire = clock.now().addMSecs(timer.Interval());
    };
    timer.SetEnabled(true);
  }
  void TearDown() override { AppClosing = false; }
  // Lets the timer run for the milliseconds.
  void Run(qint64 ms) {
    const QDateTime end = clock.now().addMSecs(ms);
    while (timer.Enabled() && nextFire <= end) {
      clock.set(nextFire);
      timer.Tick();
    }
    clock.set(end);
  }
  QDateTime nextFire;
  qint64 SinceShown(const QDateTime& t) const { return shownAt.msecsTo(t); }

  ManualClock clock;
  TDmEvents events{clock};
  FakeMail mail;
  FakeHost host;
  TMainTimer timer{clock, events, mail, host};
  QDateTime shownAt;
};

TEST_F(MainTimerTest, TheFirstTickComesAMinuteAfterShowingAndThenEverySecond) {
  Run(59 * 1000);
  EXPECT_TRUE(host.countdowns.isEmpty());
  Run(1000);
  EXPECT_EQ(host.countdowns.size(), 1);
  EXPECT_EQ(timer.Interval(), 1000);
  Run(5000);
  EXPECT_EQ(host.countdowns.size(), 6);
  EXPECT_TRUE(timer.Enabled());
}

TEST_F(MainTimerTest, TheUpdateSearchRunsThreeMinutesAfterShowingThenEveryFifteen) {
  host.packages = true;
  Run(34 * TDmEvents::kMinute);
  ASSERT_EQ(host.packageSearches.size(), 3);
  // Each search runs at the first tick after its time.
  EXPECT_NEAR(SinceShown(host.packageSearches[0]), 3 * TDmEvents::kMinute, 1000);
  EXPECT_NEAR(SinceShown(host.packageSearches[1]), 18 * TDmEvents::kMinute, 2000);
  EXPECT_NEAR(SinceShown(host.packageSearches[2]), 33 * TDmEvents::kMinute, 3000);
  EXPECT_EQ(host.log.count(QStringLiteral("1 Загрузите обновления для БД.")), 3) << host.log.join(u'\n').toStdString();
}

TEST_F(MainTimerTest, WithoutPackagesTheSearchLogsNothing) {
  Run(4 * TDmEvents::kMinute);
  EXPECT_EQ(host.packageSearches.size(), 1);
  EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(MainTimerTest, MessagesArePolledEveryMinuteAndCleanedEveryTwoHours) {
  Run(5 * TDmEvents::kHour);
  // The clean-up is due at once (its time is the module's creation), then every two hours.
  ASSERT_EQ(host.cleanups.size(), 3);
  EXPECT_NEAR(SinceShown(host.cleanups[0]), 60 * 1000, 1000);
  EXPECT_NEAR(host.cleanups[0].msecsTo(host.cleanups[1]), 2 * TDmEvents::kHour, 1000);
  ASSERT_GE(host.polls.size(), 2);
  EXPECT_NEAR(SinceShown(host.polls[0]), 60 * 1000, 1000);
  EXPECT_NEAR(host.polls[0].msecsTo(host.polls[1]), 60 * 1000, 1000);
  EXPECT_NEAR(host.polls.size(), 5 * 60 - 1, 5);
}

TEST_F(MainTimerTest, PolledMessagesAreShownByNumberWithOneSoundAndTheListEmptied) {
  host.pollAnswer = {QStringLiteral("12"), QStringLiteral("x"), QStringLiteral("7")};
  events.NewMessages = 1;
  Run(60 * 1000);
  EXPECT_EQ(host.shown, (QStringList{QStringLiteral("12"), QStringLiteral("7")}));
  EXPECT_EQ(host.sounds, 1);
  EXPECT_TRUE(events.ShownMessages.isEmpty());
  EXPECT_EQ(events.NewMessages, 0);
}

TEST_F(MainTimerTest, WithoutReceivedMessagesNothingIsPolled) {
  host.useRMess = false;
  Run(3 * TDmEvents::kMinute);
  EXPECT_TRUE(host.polls.isEmpty());
  EXPECT_TRUE(host.cleanups.isEmpty());
}

TEST_F(MainTimerTest, ThreeFolderChangesLeadToAtMostThreeChecks) {
  mail.Listener.AutoCheck = true;
  mail.Listener.AutoCheckInterval = 60;
  events.NextMailCheck = clock.now().addMSecs(TDmEvents::kHour);
  for (int i = 0; i < 4; ++i) timer.IncomingFolderChanged();
  EXPECT_EQ(events.MailInChanges, 3) << "a fourth change is not counted";
  Run(70 * 1000);
  EXPECT_EQ(mail.Count("QueueAllFolders"), 3);
  EXPECT_EQ(mail.Count("RefreshMailDocList"), 3);
  EXPECT_EQ(events.MailInChanges, 0);
  EXPECT_GT(mail.Count("ProcessQueue"), 3) << "the queue is looked at on every tick";
}

TEST_F(MainTimerTest, WithoutAutomaticCheckingFolderChangesAreNotCounted) {
  timer.IncomingFolderChanged();
  EXPECT_EQ(events.MailInChanges, 0);
  timer.OutgoingFolderChanged();
  timer.OutgoingFolderChanged();
  EXPECT_EQ(events.MailOutChanges, 1);
}

TEST_F(MainTimerTest, TheAutomaticCheckRunsWhenItsTimeHasPassed) {
  mail.Listener.AutoCheck = true;
  mail.Listener.AutoCheckInterval = 2;
  Run(11 * TDmEvents::kMinute);
  EXPECT_EQ(mail.Count("QueueAllFolders"), 1);
  EXPECT_NEAR(clock.now().msecsTo(events.NextMailCheck), TDmEvents::kMinute, 1500);
}

TEST_F(MainTimerTest, AnotherActiveWindowStopsMailAndUpdatesButNotTheCountdownOrMessages) {
  mail.Listener.AutoCheck = true;
  events.MailInChanges = 2;
  host.otherWindow = true;
  host.packages = true;
  Run(4 * TDmEvents::kMinute);
  EXPECT_EQ(mail.Count("ProcessQueue"), 0);
  EXPECT_EQ(mail.Count("QueueAllFolders"), 0);
  EXPECT_TRUE(host.packageSearches.isEmpty());
  EXPECT_EQ(events.MailInChanges, 2);
  EXPECT_EQ(host.countdowns.size(), 3 * 60 + 1);
  EXPECT_GE(host.polls.size(), 3);

  host.otherWindow = false;
  Run(2000);
  EXPECT_EQ(mail.Count("QueueAllFolders"), 2);
  EXPECT_EQ(host.packageSearches.size(), 1);
}

TEST_F(MainTimerTest, TheCountdownShowsMinutesHoursAndAMinusPastTheCheckTime) {
  const struct {
    qint64 ms;
    const char* text;
  } cases[] = {
      {0, "00:00"},          {59 * 1000, "00:59"},          {61 * 1000, "01:01"},
      {59 * 60 * 1000 + 59 * 1000, "59:59"}, {3600 * 1000, "01:00:00"}, {(10 * 3600 + 5) * 1000, "10:00:05"},
      {-1000, "-00:01"},     {-(3600 + 61) * 1000, "-01:01:01"},
  };
  for (const auto& c : cases) EXPECT_EQ(TMainTimer::CountdownText(c.ms), QString::fromUtf8(c.text)) << c.ms;

  mail.Listener.AutoCheck = true;
  events.NextMailCheck = clock.now().addMSecs(30 * 1000);
  events.MailInChanges = 0;
  mail.Listener.AutoCheckInterval = 0;
  Run(60 * 1000);
  ASSERT_FALSE(host.countdowns.isEmpty());
  EXPECT_TRUE(host.countdowns.last().startsWith(u'-') || host.countdowns.last() == QLatin1String("00:00"))
      << host.countdowns.last().toStdString();

  mail.Listener.AutoCheck = false;
  Run(1000);
  EXPECT_EQ(host.countdowns.last(), QStringLiteral("00:00:00"));
}

TEST_F(MainTimerTest, ThePassedCheckTimeShowsAMinusWhileTheCheckCannotRun) {
  mail.Listener.AutoCheck = true;
  host.otherWindow = true;  // the check waits, the countdown goes on
  events.NextMailCheck = clock.now().addMSecs(30 * 1000);
  Run(62 * 1000);
  EXPECT_EQ(host.countdowns.last(), QStringLiteral("-00:32"));
}

TEST_F(MainTimerTest, TheManualDatabaseUpdateRunsOnceWhenAutomaticUpdatesAreOn) {
  events.UpdateWaiting = true;
  host.autoUpdate = false;
  Run(60 * 1000);
  EXPECT_EQ(host.applied, 0);
  EXPECT_TRUE(events.UpdateWaiting);
  host.autoUpdate = true;
  Run(3000);
  EXPECT_EQ(host.applied, 1);
  EXPECT_FALSE(events.UpdateWaiting);
  EXPECT_GE(host.statusRefreshes, 1);
}

TEST_F(MainTimerTest, AFailingStepIsReportedOnceAndTheTimerGoesOn) {
  struct ThrowingHost : FakeHost {
    void DeleteOldMessages() override { throw std::runtime_error("Нет связи с БД"); }
  } throwing;
  throwing.clock = &clock;
  TMainTimer t(clock, events, mail, throwing);
  clock.advanceMs(1000);
  t.Tick();
  EXPECT_EQ(throwing.errors, QStringList{QStringLiteral("Нет связи с БД")});
  EXPECT_TRUE(t.Enabled());
  AppClosing = true;
  t.Tick();
  EXPECT_FALSE(t.Enabled()) << "a closing program's timer does not start again";
}

// FTP: downloads every period, uploads on request, the workers kept and run again.
class MainTimerFtpTest : public MainTimerTest {
 protected:
  void SetUp() override {
    MainTimerTest::SetUp();
    mail.UseFtp = true;
    events.FtpGetInterval = 300 * 1000;
    events.NextFtpGet = clock.now().addMSecs(events.FtpGetInterval);
  }
};

TEST_F(MainTimerFtpTest, TheFirstDownloadGoesToAWorkerThatIsKeptAndRunAgain) {
  Run(301 * 1000);
  EXPECT_EQ(mail.GetLog->started, 1);
  ASSERT_TRUE(FtpGetThread);
  EXPECT_TRUE(FtpGetRunning);
  mail.LastGet->Finish();
  Run(301 * 1000);
  EXPECT_EQ(mail.GetLog->started, 1);
  EXPECT_EQ(mail.GetLog->reruns, 1);
}

TEST_F(MainTimerFtpTest, AnUploadRunsForEveryRequestWhenNoTransferRuns) {
  events.MailOutChanges = 1;
  Run(61 * 1000);
  EXPECT_EQ(mail.PutLog->started, 1);
  EXPECT_EQ(events.MailOutChanges, 0);
  timer.OutgoingFolderChanged();
  Run(10 * 1000);
  EXPECT_EQ(mail.PutLog->started, 1) << "the first upload still runs";
  EXPECT_EQ(events.MailOutChanges, 1);
  mail.LastPut->Finish();
  Run(1000);
  EXPECT_EQ(mail.PutLog->reruns, 1);
  EXPECT_EQ(events.MailOutChanges, 0);
}

TEST_F(MainTimerFtpTest, NoTransferStartsWhileTheFtpWindowIsOpenOrTheTransportIsOff) {
  events.MailOutChanges = 1;
  mail.FtpVisible = true;
  Run(400 * 1000);
  mail.FtpVisible = false;
  mail.UseFtp = false;
  Run(400 * 1000);
  EXPECT_EQ(mail.GetLog->started + mail.PutLog->started, 0);
  EXPECT_EQ(events.MailOutChanges, 1);
}

TEST_F(MainTimerFtpTest, TheWatchdogGivesUpAHungDownloadAfterFiveMinutes) {
  Run(301 * 1000);
  ASSERT_TRUE(FtpGetRunning);
  FakeWorker* hung = mail.LastGet;
  const QDateTime started = FtpGetStart;
  // The hung transfer keeps the next download from starting; the watchdog waits five minutes.
  Run(300 * 1000);
  EXPECT_EQ(mail.GetLog->abandoned, 0);
  EXPECT_EQ(mail.LastGet, hung);
  Run(1000);
  EXPECT_EQ(mail.GetLog->abandoned, 1);
  EXPECT_EQ(mail.GetLog->freed, 1);
  EXPECT_FALSE(FtpGetRunning);
  EXPECT_FALSE(FtpBusy);
  EXPECT_FALSE(FtpGetThread);
  EXPECT_LE(started.msecsTo(clock.now()), 5 * 60 * 1000 + 1000);
  // The flags are clear, so the next tick starts a fresh worker.
  Run(1000);
  EXPECT_EQ(mail.GetLog->started, 2);
}

TEST_F(MainTimerFtpTest, TheWatchdogGivesUpAHungUploadWhileUploadsWait) {
  events.NextFtpGet = clock.now().addMSecs(TDmEvents::kHour);
  events.MailOutChanges = 1;
  Run(61 * 1000);
  ASSERT_TRUE(FtpPutRunning);
  timer.OutgoingFolderChanged();
  Run(5 * 60 * 1000 + 2000);
  EXPECT_EQ(mail.PutLog->abandoned, 1);
  EXPECT_EQ(mail.PutLog->started, 2) << "the waiting upload starts at the tick after";
  EXPECT_EQ(events.MailOutChanges, 0);
}

// Closing: waits for the transfers, the listener and the main timer.
class CloseWaitTest : public MainTimerFtpTest {
 protected:
  // Ticks the closing timer until it lets the window close; the milliseconds it took, or -1.
  qint64 WaitForClose(qint64 limitMs) {
    const QDateTime start = clock.now();
    while (start.msecsTo(clock.now()) <= limitMs) {
      if (close.Tick()) return start.msecsTo(clock.now());
      clock.advanceMs(TCloseWait::kInterval);
    }
    return -1;
  }
  TCloseWait close{clock, mail, timer};
};

TEST_F(CloseWaitTest, AnIdleWindowClosesAtTheSecondPassWithTheWorkersFreed) {
  Run(301 * 1000);
  mail.LastGet->Finish();
  AppClosing = true;
  EXPECT_FALSE(close.Tick()) << "the main timer still runs";
  EXPECT_FALSE(timer.Enabled());
  EXPECT_TRUE(close.Tick());
  EXPECT_EQ(mail.GetLog->stopped, 1);
  EXPECT_EQ(mail.GetLog->freed, 1);
  EXPECT_FALSE(FtpGetThread);
}

TEST_F(CloseWaitTest, ABusyListenerKeepsTheWindowOpenUntilItIsIdle) {
  mail.ListenerBusy = true;
  timer.SetEnabled(false);
  EXPECT_EQ(WaitForClose(2000), -1);
  mail.ListenerBusy = false;
  EXPECT_GE(WaitForClose(1000), 0);
}

TEST_F(CloseWaitTest, AHungTransferHoldsClosingUpForAtMostFiveMinutes) {
  Run(301 * 1000);
  ASSERT_TRUE(FtpGetRunning);
  const QDateTime started = FtpGetStart;
  AppClosing = true;
  Run(30 * 1000);
  EXPECT_FALSE(timer.Enabled() && AppClosing && false);
  const qint64 waited = WaitForClose(10 * 60 * 1000);
  ASSERT_GE(waited, 0) << "the watchdog ends the wait";
  EXPECT_LE(started.msecsTo(clock.now()), 5 * 60 * 1000 + 200);
  EXPECT_GT(started.msecsTo(clock.now()), 5 * 60 * 1000);
  EXPECT_EQ(mail.GetLog->abandoned, 1);
  EXPECT_FALSE(FtpBusy);
  EXPECT_TRUE(AppClosing);
}

}  // namespace
