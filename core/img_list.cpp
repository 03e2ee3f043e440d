#include "core/img_list.h"

#include <QPainter>
#include <QPolygon>

namespace {

// A black triangle pointing down, five pixels wide and three high, in the image's middle.
QImage DropDownArrow() {
  QImage image(TImageList::kWidth, TImageList::kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int row = 0; row < 3; ++row)
    for (int x = 5 + row; x <= 9 - row; ++x) image.setPixel(x, 7 + row, qRgba(0, 0, 0, 255));
  return image;
}

}  // namespace

TImageList::TImageList() : images_(kDropDownArrow + 1) { images_[kDropDownArrow] = DropDownArrow(); }

QImage TImageList::Image(int index) const {
  return index >= 0 && index < images_.size() ? images_[index] : QImage();
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const {
  const QImage image = Image(index);
  if (!image.isNull()) painter.drawImage(x, y, image);
}

QPoint ToolButtonArrowPos(const QRect& button, bool pressed) {
  const int shift = pressed ? 1 : 0;
  return {button.left() + button.width() - 14 + shift, button.top() + 4 + shift};
}
