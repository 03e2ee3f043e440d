// The progress window as a long export drives it: shown over a window, its counters reset,
// "Прервать" asked and answered, the elapsed time over a clock moved by hand, and hidden.
#include "reference/ui/form_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "tools/testsupport/testsupport.h"

namespace {

TEST(FormProgress, ElapsedTimeShowsHoursOnlyAfterTheFirstHour) {
  testsupport::EnsureApplication();
  struct Case {
    qint64 seconds;
    const char* text;
  };
  const Case cases[] = {{0, "00:00"}, {61, "01:01"}, {59 * 60 + 59, "59:59"}, {3600, "01:00:00"}, {26 * 3600 + 5, "26:00:05"}};
  ManualClock clock;
  TFormProgress form(nullptr, clock);
  form.show();
  for (const Case& c : cases) {
    clock.set(form.StartTime.addSecs(c.seconds));
    form.UpdateElapsed();
    EXPECT_EQ(form.LbTimePointer->text(), QString::fromLatin1(c.text)) << c.seconds;
  }
}

TEST(FormProgress, HideWithoutShowBringsNothingForward) {
  testsupport::EnsureApplication();
  QWidget other;
  other.show();
  HideProgress();
  EXPECT_TRUE(FormProgress.isNull()) << "no window is made to be hidden";
}

TEST(FormProgress, ShownAgainOverAnotherOwnerItStartsAfreshAndCancelIsAsked) {
  testsupport::EnsureApplication();
  QWidget first, second;
  first.setGeometry(100, 100, 400, 300);
  second.setGeometry(600, 300, 300, 200);
  first.show();
  second.show();
  ManualClock clock;
  FormProgress = new TFormProgress(nullptr, clock);
  ShowProgress(&first, QStringLiteral("Выписка"));
  TFormProgress& form = *FormProgress;
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.size(), QSize(266, 122));
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.LbMess->text(), QStringLiteral("Выписка"));

  testsupport::MessageBoxAnswerer answers(mb::IDCANCEL);
  QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
  ASSERT_EQ(answers.asked().size(), 1);
  EXPECT_EQ(answers.asked().front().text, QStringLiteral("Прервать выполнение?  "));
  EXPECT_FALSE(form.Cancelled) << "Cancel leaves the work running";
  answers.setAnswer(mb::IDOK);
  QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
  EXPECT_TRUE(form.Cancelled);

  form.PrBr->setMaximum(10);
  form.PrBr->setValue(4);
  form.LbInfo->setText(QStringLiteral("Обработано записей: 4 из 10"));
  clock.advanceMs(90'000);
  form.UpdateElapsed();
  EXPECT_EQ(form.LbTimePointer->text(), QStringLiteral("01:30"));

  ShowProgress(&second);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.Cancelled);
  EXPECT_EQ(form.LbMess->text(), QStringLiteral("Выписка")) << "no text keeps the message";
  EXPECT_EQ(form.LbInfo->text(), QStringLiteral("Обработано записей: 0"));
  EXPECT_EQ(form.LbTimePointer->text(), QStringLiteral("00:00:00"));
  EXPECT_EQ(form.PrBr->maximum(), 0);
  EXPECT_EQ(form.PrBr->value(), 0);
  const QRect r = second.frameGeometry();
  EXPECT_EQ(form.pos(), QPoint((r.left() + r.right() - 266) / 2, (r.top() + r.bottom() - 122) / 2));

  HideProgress();
  EXPECT_FALSE(form.isVisible());
  delete FormProgress;
}

TEST(FormProgress, TheButtonShowsTheArrowUnderTheCallersWaitCursor) {
  testsupport::EnsureApplication();
  TFormProgress form;
  form.show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(form.BtnCancel, &enter);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form.BtnCancel, &leave);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the caller's cursor is the one left to restore";
  EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
}

}  // namespace
