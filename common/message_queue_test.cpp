#include "common/message_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <thread>

namespace {

TEST(MessageQueue, LinesFromAnotherThreadReachTheMainLogInOrderWithTheirKinds) {
  MessageQueue.Reset();
  QList<std::pair<int, QString>> shown;
  const Qt::HANDLE mainThread = QThread::currentThreadId();
  bool onMainThread = true;
  MessageQueue.SetSink([&](int kind, const QString& text) {
    onMainThread = onMainThread && QThread::currentThreadId() == mainThread;
    shown.append({kind, text});
  });
  MessageQueue.Start();
  std::thread window([] {
    MessageQueue.Add("none");
    MessageQueue.Add("zero", 0);
    MessageQueue.Add("one", 1);
    MessageQueue.Add("two", 2);
    MessageQueue.Add("three", 3);
    MessageQueue.Add("seven", 7);
    MessageQueueEvent.SetEvent();
  });
  window.join();
  EXPECT_TRUE(shown.isEmpty()) << "handed over on the user-interface thread";
  QElapsedTimer t;
  t.start();
  while (shown.size() < 6 && t.elapsed() < 5000) QCoreApplication::processEvents();
  const QList<std::pair<int, QString>> expected = {{1, "none"}, {1, "zero"}, {2, "one"},
                                                   {1, "two"},  {0, "three"}, {1, "seven"}};
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(MessageQueue.Count(), 0);
  EXPECT_FALSE(MessageQueueEvent.Signalled()) << "reset once drained";

  // Stopped, lines wait for the next start.
  MessageQueue.Stop();
  MessageQueue.Add("later", 3);
  MessageQueueEvent.SetEvent();
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.size(), 6);
  MessageQueue.Start();
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.last(), std::make_pair(0, QString("later")));
  MessageQueue.Reset();
}

}  // namespace
