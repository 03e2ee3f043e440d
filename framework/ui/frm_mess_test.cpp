#include <QApplication>
#include <gtest/gtest.h>

#include "framework/ui/frm_mess.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(WaitMessage, OneWindowReCentredOverTheSecondWidget) {
  testsupport::EnsureApplication();
  QWidget first, second;
  first.setGeometry(0, 0, 200, 100);
  second.setGeometry(300, 200, 400, 300);
  first.show();
  second.show();
  QCoreApplication::processEvents();
  ShowWaitMessage(&first, QStringLiteral("Подождите пожалуйста ..."));
  TFrmMess* w = WaitMessageWindow();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->LbMess->text(), QStringLiteral("Подождите пожалуйста ..."));
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(w->AnImg->isVisible());
  const QRect a = first.frameGeometry();
  EXPECT_NEAR(w->geometry().center().x(), first.mapToGlobal(QPoint(100, 50)).x(), 1);
  (void)a;
  ShowWaitMessage(&second, "x", QColor(0, 0x80, 0), true);
  EXPECT_EQ(WaitMessageWindow(), w);
  EXPECT_EQ(w->LbMess->text(), "x");
  EXPECT_EQ(w->LbMess->palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
  EXPECT_TRUE(w->AnImg->isVisible());
  EXPECT_TRUE(w->AnImg->Active());
  const QPoint centre = second.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(w->x(), centre.x() + 400 / 2 - w->width() / 2);
  EXPECT_EQ(w->y(), centre.y() + 300 / 2 - w->height() / 2);
  HideWaitMessage();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->AnImg->Active());
}

}  // namespace
