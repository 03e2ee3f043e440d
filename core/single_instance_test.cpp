#include "core/single_instance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

#include "tools/testsupport/testsupport.h"

namespace {

QString probePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/core_test_probe"); }

QString freshTitle() {
  return QStringLiteral("Орване %1 %2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
}

// One start of the program, as the probe plays it.
std::unique_ptr<QProcess> start(const QString& title, qint64 at, int raises, const QString& extra = {}) {
  auto p = std::make_unique<QProcess>();
  QStringList args{"instance", title, QString::number(at), QString::number(raises), "20000"};
  if (!extra.isEmpty()) args << extra;
  p->start(probePath(), args);
  EXPECT_TRUE(p->waitForStarted(5000)) << probePath().toStdString();
  return p;
}

QString firstLine(QProcess& p) {
  if (!p.canReadLine()) p.waitForReadyRead(10000);
  return QString::fromLatin1(p.readLine()).trimmed();
}

QString finish(QProcess& p) {
  EXPECT_TRUE(p.waitForFinished(25000));
  return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

TEST(SingleInstance, SimultaneousStartsLeaveOneRunningThatTheOthersRaise) {
  const QString title = freshTitle();
  const qint64 at = QDateTime::currentMSecsSinceEpoch() + 700;  // every copy starts in the same millisecond
  std::vector<std::unique_ptr<QProcess>> copies;
  for (int i = 0; i < 6; ++i) copies.push_back(start(title, at, 5));
  int running = 0, raised = 0;
  for (auto& p : copies) {
    const QString out = finish(*p);
    if (out == QLatin1String("raised")) ++raised;
    else if (out == QLatin1String("running\nactivations 5")) ++running;
    else ADD_FAILURE() << out.toStdString();
  }
  EXPECT_EQ(running, 1);
  EXPECT_EQ(raised, 5);
}

TEST(SingleInstance, CopyThatDiedLeavesNothingInTheWayAndRestartGivesTheTitleUp) {
  const QString title = freshTitle();
  auto killed = start(title, 0, 1000);
  ASSERT_EQ(firstLine(*killed), "running");
  ASSERT_TRUE(testsupport::SignalProcess(*killed, SIGKILL));  // its socket and lock file stay behind
  killed->waitForFinished(5000);

  auto next = start(title, 0, 1);
  EXPECT_EQ(firstLine(*next), "running");
  EXPECT_EQ(finish(*start(title, 0, 0)), "raised");
  EXPECT_EQ(finish(*next), "activations 1");

  // The restart: the old copy gives its title up for "3115" and the new one runs beside it.
  auto old = start(title, 0, 1000, "retitle");
  ASSERT_EQ(firstLine(*old), "running");
  ASSERT_EQ(firstLine(*old), "retitled");
  auto fresh = start(title, 0, 1);
  EXPECT_EQ(firstLine(*fresh), "running");
  old->kill();
  old->waitForFinished(5000);
  fresh->kill();
  fresh->waitForFinished(5000);
}

}  // namespace
