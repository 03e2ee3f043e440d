#include "core/alert_window.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

template <typename F>
bool waitFor(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

struct AlertFixture : ::testing::Test {
  ManualClock clock;
  void SetUp() override { SetAlertClock(&clock); }
  void TearDown() override {
    StopAllAlerts();
    waitFor([] { return AlertList().isEmpty(); });
    SetAlertClock(nullptr);
  }
  static QSize screen() { return QGuiApplication::primaryScreen()->geometry().size(); }
  static QString loading() { return QStringLiteral("Подождите... Идет загрузка \"Orvane\""); }
};

TEST_F(AlertFixture, SlidesInRestsAndSlidesOut) {
  QPointer<TShowAThread> t = ShowAlert(8888, 1, 5, loading(), nullptr, 0x0098FFFF, 190, "8888", 0);
  QPointer<TFrmAlert> w = t->Alert();
  const int sizedHeight = w->height();
  EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 255, 152));
  EXPECT_NEAR(w->windowOpacity(), 190 / 255.0, 0.01);
  ASSERT_TRUE(waitFor([&] { return w->isVisible() && w->x() == screen().width() - w->width(); }));
  EXPECT_EQ(w->y(), screen().height() - sizedHeight - 10);
  EXPECT_EQ(w->height(), 30);
  // Resting until its seconds have passed on the clock.
  QTest::qWait(30);
  EXPECT_EQ(w->x(), screen().width() - w->width());
  EXPECT_FALSE(t->Slide()->SlidingOut);
  clock.advanceMs(5001);
  ASSERT_TRUE(waitFor([&] { return t.isNull(); }));
  EXPECT_TRUE(waitFor([&] { return w.isNull(); }));
  EXPECT_TRUE(AlertList().isEmpty());
}

TEST_F(AlertFixture, NoticesWithOneKeyEachRemoveTheirOwnEntry) {
  TShowAThread* a = ShowAlert(1, 1, 100, "a", nullptr, 0xFFFFFF, 255, "k", 0);
  TShowAThread* b = ShowAlert(2, 1, 1, "b", nullptr, 0xFFFFFF, 255, "k", 0);
  EXPECT_EQ(a->Alert()->windowOpacity(), 1.0);
  ASSERT_EQ(AlertList().size(), 2);
  ASSERT_TRUE(waitFor([&] { return b->Slide()->HideTime.isValid(); }));
  clock.advanceMs(1500);  // b's time is up, a's is not
  ASSERT_TRUE(waitFor([&] { return AlertList().size() == 1; }));
  EXPECT_EQ(AlertList().front().second, a);
  EXPECT_EQ(AlertList().front().first, "k");
}

TEST_F(AlertFixture, ClickWithoutHandlerClosesAtOnceAndHandlerReplacesIt) {
  QPointer<TShowAThread> plain = ShowAlert(1, 1, 100, "a", nullptr, 0xFFFFFF, 255, "a", 0);
  int clicks = 0;
  QPointer<TShowAThread> handled = ShowAlert(1, 1, 100, "b", [&](TFrmAlert*) { ++clicks; }, 0xFFFFFF, 255, "b", 0);
  ASSERT_TRUE(waitFor([&] { return plain->Alert()->isVisible() && handled->Alert()->isVisible(); }));
  QTest::mouseClick(handled->Alert()->LbMessage, Qt::LeftButton);
  QTest::mouseClick(plain->Alert()->LbMessage, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return plain.isNull(); }));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(handled.isNull());
  QTest::mouseClick(handled->Alert()->Image1, Qt::LeftButton);  // the close picture
  EXPECT_TRUE(waitFor([&] { return handled.isNull(); }));
}

TEST_F(AlertFixture, CopyPutsTheMessageOnTheClipboard) {
  TShowAThread* t = ShowAlert(1, 1, 1, QStringLiteral("Пакет загружен"), nullptr, 0xFFFFFF, 255, "c", 0);
  EXPECT_EQ(t->Alert()->N1->text(), QStringLiteral("Скопировать в буфер"));
  t->Alert()->N1->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Пакет загружен"));
}

TEST_F(AlertFixture, LongMessageWrapsAndMakesTheWindowTaller) {
  TShowAThread* shortOne = ShowAlert(1, 1, 1, "a", nullptr, 0xFFFFFF, 255, "s", 0);
  TShowAThread* longOne = ShowAlert(1, 1, 1, QString(40, u'x').append(' ').repeated(6), nullptr, 0xFFFFFF, 255, "l", 0);
  EXPECT_EQ(shortOne->Alert()->height(), 59 + 7);
  EXPECT_GT(longOne->Alert()->height(), 59 + 7);
  EXPECT_EQ(longOne->Alert()->LbMessage->width(), longOne->Alert()->Image1->x() - longOne->Alert()->LbMessage->x() - 3);
}

}  // namespace
