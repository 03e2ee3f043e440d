#include "framework/ui/balloon.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "tools/testsupport/testsupport.h"

namespace {

struct BalloonFixture : ::testing::Test {
  ManualClock clock;
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  QLineEdit* edit = new QLineEdit(form.get());
  QLineEdit* other = new QLineEdit(form.get());
  QLabel* label = new QLabel(QStringLiteral("Дата документа"), form.get());
  TzAPIBalloon balloon{nullptr, clock};
  QStringList events;

  void SetUp() override {
    auto* layout = new QVBoxLayout(form.get());
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(other);
    form->resize(300, 150);
    form->move(40, 30);
    form->show();
    QTest::qWait(1);
    balloon.SetTitle(QStringLiteral("Ошибка"));
    balloon.SetPrompt({QStringLiteral("Дата вне периода")});
    balloon.BeforeShow = [this](TzAPIBalloon*) { events << "before"; };
    balloon.AfterShow = [this](TzAPIBalloon*) { events << "after"; };
    balloon.AfterClose = [this](TzAPIBalloon*) { events << "close"; };
  }
  // Moves the clock and lets the balloon look at it, as its window's timer does.
  void wait(int ms) {
    clock.advanceMs(ms);
    balloon.Tick();
  }
};

TEST(BalloonInterval, CloseModes) {
  struct Case {
    TAutoCloseMode mode;
    int timeOut, prompt, title, interval;
  } cases[] = {
      {TAutoCloseMode::acNone, 5000, 10, 8, 0},       {TAutoCloseMode::acAction, 300, 10, 8, 2000},
      {TAutoCloseMode::acTimeOut, 300, 10, 8, 500},   {TAutoCloseMode::acTimeOut, 500, 0, 0, 500},
      {TAutoCloseMode::acTimeOut, 3000, 0, 0, 3000},  {TAutoCloseMode::acAutoCalc, 0, 10, 8, 2000},
      {TAutoCloseMode::acAutoCalc, 0, 40, 10, 5000},
  };
  for (const Case& c : cases) EXPECT_EQ(BalloonInterval(c.mode, c.timeOut, c.prompt, c.title), c.interval);
}

TEST_F(BalloonFixture, TimeOutAndAutoCalcCloseOnTheClock) {
  struct Case {
    TAutoCloseMode mode;
    int timeOut;
    QString prompt, title;
    int closesAfter;
  } cases[] = {
      {TAutoCloseMode::acTimeOut, 300, QStringLiteral("Поле пусто"), QStringLiteral("Ошибка"), 500},
      {TAutoCloseMode::acTimeOut, 3000, QStringLiteral("Поле пусто"), QStringLiteral("Ошибка"), 3000},
      {TAutoCloseMode::acAutoCalc, 0, QString(10, u'я'), QString(8, u'т'), 2000},
      {TAutoCloseMode::acAutoCalc, 0, QString(40, u'я'), QString(10, u'т'), 5000},
  };
  for (const Case& c : cases) {
    balloon.AutoCloseMode = c.mode;
    balloon.TimeOut = c.timeOut;
    balloon.SetPrompt({c.prompt});
    balloon.SetTitle(c.title);
    balloon.ShowAt(edit);
    ASSERT_TRUE(balloon.Shown());
    EXPECT_TRUE(balloon.Window()->isVisible());
    EXPECT_EQ(balloon.Timer().Interval(), c.closesAfter);
    wait(c.closesAfter - 1);
    EXPECT_TRUE(balloon.Shown()) << c.closesAfter;
    wait(1);
    EXPECT_FALSE(balloon.Shown()) << c.closesAfter;
    EXPECT_FALSE(balloon.Window()->isVisible());
  }
  EXPECT_EQ(events.count("close"), 4);
  // Without a close mode it stays until hidden.
  balloon.AutoCloseMode = TAutoCloseMode::acNone;
  balloon.ShowAt(edit);
  wait(60000);
  EXPECT_TRUE(balloon.Shown());
  balloon.Hide();
  EXPECT_FALSE(balloon.Shown());
}

TEST_F(BalloonFixture, ActionModeWaitsTwoSecondsThenClosesAtTheNextAction) {
  balloon.AutoCloseMode = TAutoCloseMode::acAction;
  balloon.ShowAt(edit);
  QTest::keyClick(other, Qt::Key_A);
  wait(1999);
  QTest::keyClick(other, Qt::Key_B);
  EXPECT_TRUE(balloon.Shown());
  wait(1);
  EXPECT_TRUE(balloon.Shown());
  // A repeated key is not a new action; the key itself still reaches the field.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), true);
  QApplication::sendEvent(other, &repeat);
  EXPECT_TRUE(balloon.Shown());
  QTest::keyClick(other, Qt::Key_D);
  EXPECT_FALSE(balloon.Shown());
  EXPECT_TRUE(other->text().endsWith(QLatin1Char('d')));

  balloon.ShowAt(edit);
  wait(2000);
  QTest::mouseMove(form.get(), QPoint(5, 5));
  EXPECT_FALSE(balloon.Shown());
  // Once closed, input no longer reaches it.
  balloon.ShowAt(edit);
  QTest::keyClick(other, Qt::Key_E);
  EXPECT_TRUE(balloon.Shown());
  EXPECT_EQ(events, QStringList({"before", "after", "close", "before", "after", "close", "before", "after"}));
}

TEST_F(BalloonFixture, ActionModeClosesWhenTheActiveControlChanges) {
  QApplication::setActiveWindow(form.get());
  edit->setFocus();
  QTest::qWait(1);
  int ownCalls = 0;
  const auto own = QObject::connect(qApp, &QApplication::focusChanged, form.get(), [&] { ++ownCalls; });
  balloon.AutoCloseMode = TAutoCloseMode::acAction;
  balloon.ShowAt(edit);
  wait(2000);
  other->setFocus();
  QTest::qWait(1);
  EXPECT_FALSE(balloon.Shown());
  EXPECT_EQ(ownCalls, 1);  // the window's own handler still runs
  QObject::disconnect(own);
}

TEST_F(BalloonFixture, PointsAtTheControlsCentreAndClickHides) {
  balloon.BalloonIcon = TBalloonIconType::bError;
  balloon.SetPrompt({QStringLiteral("Дата вне периода"), QStringLiteral("с 01.01.2026 по 31.12.2026")});
  balloon.ShowAt(label);
  // What the user sees, for a person to look at after the run.
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/balloon");
  QDir().mkpath(shots);
  balloon.Window()->grab().save(shots + QStringLiteral("/balloon.png"));
  const QPoint origin = label->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(balloon.TipPoint(), origin + QPoint(label->width() / 2, label->height() / 2));
  EXPECT_EQ(balloon.Window()->geometry().top(), balloon.TipPoint().y());
  int clicks = 0;
  balloon.SetOnClick([&](TzAPIBalloon* b) {
    EXPECT_EQ(b, &balloon);
    ++clicks;
  });
  balloon.SetOnClick(nullptr);  // keeps the handler
  QTest::mouseClick(balloon.Window(), Qt::LeftButton, {}, QPoint(20, 30));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(balloon.Shown());
}

TEST_F(BalloonFixture, EmptyTitleAndBlankPromptAreIgnored) {
  EXPECT_EQ(TzAPIBalloon().Title(), QGuiApplication::applicationDisplayName());
  EXPECT_EQ(TzAPIBalloon().Font().family(), QStringLiteral("Tahoma"));
  balloon.SetTitle(QString());
  EXPECT_EQ(balloon.Title(), QStringLiteral("Ошибка"));
  balloon.SetPrompt({QStringLiteral("  "), QString()});
  EXPECT_EQ(balloon.Prompt(), QStringList{QStringLiteral("Дата вне периода")});
  // Several lines are shown as lines; a narrow maximum width wraps them.
  balloon.SetPrompt({QStringLiteral("Дата вне периода"), QStringLiteral("с 01.01.2026 по 31.12.2026")});
  balloon.SetMaxTipWidth(120);
  balloon.ShowAt(edit);
  EXPECT_LE(balloon.Window()->width(), 120 + 16);
  balloon.Hide();
}

}  // namespace
