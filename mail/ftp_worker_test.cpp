#include "mail/ftp_worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>

#include "core/clock.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ftp_state.h"
#include "tools/testsupport/ftp_server.h"
#include "tools/testsupport/testsupport.h"

namespace {

template <typename F>
bool waitFor(F done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// The main log's lines with the thread each came from.
struct MainLines {
  QMutex mutex;
  QStringList texts;
  QSet<Qt::HANDLE> threads;
  FtpLogLine sink() {
    return [this](const QString& text, std::uint32_t) {
      QMutexLocker lock(&mutex);
      texts << text;
      threads << QThread::currentThreadId();
    };
  }
  bool has(const QString& text) {
    QMutexLocker lock(&mutex);
    return texts.contains(text);
  }
};

class FtpWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFtpState();
    AppClosing = false;
    QDir().mkpath(local.file("in"));
  }
  void TearDown() override { ResetFtpState(); }
  TFtpWorker::SnapshotSource source(quint16 port, const QString& folder) {
    return [this, port, folder] {
      TFtpWorker::Snapshot s;
      s.Options.Host = "127.0.0.1";
      s.Options.Port = port;
      s.Options.UserName = "orvane";
      s.Options.Password = password;
      s.Options.FolderInFTP = folder;
      s.Options.TempName = MakeTempFileName("WS-TEST");
      s.LocalFolder = local.file("in");
      s.MainLog = main.sink();
      return s;
    };
  }
  testsupport::TempDir local;
  QString password = "p";
  MainLines main;
};

TEST_F(FtpWorkerTest, TheWatchdogAbortsAStalledDownloadAtOnceAndTheNextOneWorks) {
  testsupport::FakeFtpServer stalled("stall", "-rw-r--r-- 1 u g 200000 Jan 15 10:30 big.600\r\n", 200000);
  ASSERT_TRUE(stalled.ok());
  ManualClock clock;
  const QString partial = CopyTemporaryName(local.file("in/big.600"));
  auto* worker = new TFtpWorker(TFtpWorker::Get, source(stalled.port(), ""));
  QPointer<TFtpWorker> alive(worker);
  FtpGetThread.reset(worker);
  FtpGetStart = clock.now();
  ASSERT_TRUE(worker->Start());
  EXPECT_TRUE(FtpGetRunning);
  ASSERT_TRUE(waitFor([&] { return QFileInfo(partial).size() == 100000; })) << "half of the file came, then silence";
  EXPECT_TRUE(FtpBusy);

  clock.advanceMs(kFtpWatchdogMs);
  EXPECT_FALSE(FtpWatchdogGet(clock.now())) << "five minutes are allowed";
  clock.advanceMs(1000);
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(FtpWatchdogGet(clock.now()));
  EXPECT_FALSE(FtpGetThread);
  EXPECT_FALSE(FtpGetRunning);
  EXPECT_FALSE(FtpBusy);
  ASSERT_TRUE(waitFor([&] { return alive.isNull(); })) << "the abandoned worker frees itself";
  EXPECT_LT(t.elapsed(), 5000) << "well before the 30 s response time-out";
  EXPECT_FALSE(QFile::exists(partial));
  EXPECT_TRUE(QDir(local.file("in")).isEmpty(QDir::Files | QDir::Hidden));
  EXPECT_FALSE(FtpBusy) << "the abandoned worker left the flags alone";
  EXPECT_FALSE(main.has("Получение файлов завершено (0).")) << "no end is reported for it";

  testsupport::FtpServer good;
  ASSERT_TRUE(good.ok());
  QDir().mkpath(good.path("in"));
  QFile f(good.path("in/a.600"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("a");
  f.close();
  password = good.password();
  TFtpWorker next(TFtpWorker::Get, source(good.port(), "in"));
  ASSERT_TRUE(next.Start());
  ASSERT_TRUE(waitFor([&] { return !FtpGetRunning; }));
  EXPECT_TRUE(next.Result());
  EXPECT_TRUE(QFile::exists(local.file("in/a.600")));
  EXPECT_TRUE(main.has("Получение файлов завершено (1)."));
}

TEST_F(FtpWorkerTest, AKeptWorkerRunsAgainOnItsOwnThread) {
  testsupport::FtpServer server;
  ASSERT_TRUE(server.ok());
  QDir().mkpath(server.path("in"));
  password = server.password();
  TFtpWorker worker(TFtpWorker::Get, source(server.port(), "in"));
  for (int run = 1; run <= 2; ++run) {
    QFile f(server.path(QStringLiteral("in/%1.600").arg(run)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start()) << "one run at a time";
    ASSERT_TRUE(waitFor([&] { return !FtpGetRunning; }));
    EXPECT_EQ(worker.Count(), 1);
  }
  QMutexLocker lock(&main.mutex);
  EXPECT_EQ(main.texts.count("Получение файлов ... "), 2);
  EXPECT_EQ(main.texts.count("Получение файлов завершено (1)."), 2);
  EXPECT_TRUE(main.texts.contains("Ftp: Файл принят из Ostrel. Ftp:in\\2.600"));
  EXPECT_GE(main.threads.size(), 2);
  EXPECT_FALSE(FtpBusy);
}

}  // namespace
