#include "core/img_list.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(ImageList, ThePicturesTheWindowsNameAreDrawn) {
  testsupport::EnsureApplication();
  const TImageList list;
  const int named[] = {7, 14, 41, 42, 43, 44, 46, 47, 49, 54, 57, 58, 59, 60, 61, 62, 64, 67, 68, 69};
  // A sheet of them four times enlarged, for a person to look at.
  QImage sheet(int(std::size(named)) * 72, 72, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  int x = 0;
  for (int index : named) {
    const QImage image = list.Image(index);
    ASSERT_FALSE(image.isNull()) << index;
    EXPECT_EQ(image.size(), QSize(16, 16)) << index;
    int inked = 0;
    for (int yy = 0; yy < 16; ++yy)
      for (int xx = 0; xx < 16; ++xx) inked += qAlpha(image.pixel(xx, yy)) > 0;
    EXPECT_GT(inked, 8) << index;
    EXPECT_LT(inked, 256) << index << " leaves a transparent edge";
    EXPECT_FALSE(list.Icon(index).isNull()) << index;
    p.drawImage(QRect(x + 4, 4, 64, 64), image);
    x += 72;
  }
  p.end();
  sheet.save(testsupport::TestOutputFolder(QStringLiteral("image-list")) + QStringLiteral("/pictures.png"));
  EXPECT_TRUE(list.Image(0).isNull());
  EXPECT_TRUE(list.Icon(0).isNull());
  EXPECT_TRUE(list.Image(70).isNull());
}

}  // namespace
