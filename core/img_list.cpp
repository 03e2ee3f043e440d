#include "core/img_list.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <functional>

namespace {

// The pictures share a few colours, so that a tool bar looks of one piece.
const QColor kOutline(0x33, 0x3d, 0x4d);
const QColor kBlue(0x2f, 0x6f, 0xc4);
const QColor kLightBlue(0x9c, 0xc3, 0xee);
const QColor kGreen(0x2e, 0x9a, 0x3c);
const QColor kRed(0xd0, 0x30, 0x2a);
const QColor kGrey(0x8c, 0x93, 0x9d);
const QColor kLightGrey(0xe4, 0xe7, 0xeb);
const QColor kYellow(0xf2, 0xc2, 0x3a);

QImage Blank() {
  QImage image(TImageList::kWidth, TImageList::kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A picture drawn by the routine on a transparent 16 x 16 image, with smooth edges.
QImage Drawn(const std::function<void(QPainter&)>& draw) {
  QImage image = Blank();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return image;
}

QPen Pen(const QColor& c, double width = 1.0) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A triangle pointing right (or left) whose tip is at x, for the row navigation pictures.
void Triangle(QPainter& p, double tipX, bool right) {
  const double back = right ? tipX - 6.5 : tipX + 6.5;
  const QPolygonF t{QPointF(back, 2.5), QPointF(tipX, 8), QPointF(back, 13.5)};
  p.setPen(Pen(kOutline));
  p.setBrush(kBlue);
  p.drawPolygon(t);
}

void Bar(QPainter& p, double x) {
  p.setPen(Pen(kOutline));
  p.setBrush(kBlue);
  p.drawRect(QRectF(x, 2.5, 2, 11));
}

void Cross(QPainter& p, const QRectF& box, const QColor& c, double width) {
  p.setPen(Pen(c, width));
  p.drawLine(box.topLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomLeft());
}

void Funnel(QPainter& p, const QColor& fill) {
  const QPolygonF f{QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(9.5, 8.5),  QPointF(9.5, 13.5),
                    QPointF(6.5, 14.5), QPointF(6.5, 8.5)};
  p.setPen(Pen(kOutline));
  p.setBrush(fill);
  p.drawPolygon(f);
}

void Magnifier(QPainter& p, const QPointF& centre, double radius) {
  p.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
  const QPointF handle = centre + QPointF(radius * 0.75, radius * 0.75);
  p.drawLine(handle, handle + QPointF(4, 4));
  p.setPen(Pen(kOutline, 1.2));
  p.setBrush(kLightBlue);
  p.drawEllipse(centre, radius, radius);
  p.setPen(Pen(Qt::white, 1.0));
  p.drawArc(QRectF(centre.x() - radius + 1.5, centre.y() - radius + 1.5, 2 * radius - 3, 2 * radius - 3), 100 * 16, 70 * 16);
}

QImage Cancel() {
  return Drawn([](QPainter& p) { Cross(p, QRectF(3.5, 3.5, 9, 9), kRed, 2.4); });
}

QImage Exit() {
  return Drawn([](QPainter& p) {
    // A door ajar, and an arrow leaving through it.
    p.setPen(Pen(kOutline));
    p.setBrush(QColor(0xb5, 0x84, 0x4e));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setBrush(QColor(0x8a, 0x5b, 0x2c));
    p.drawPolygon(QPolygonF{QPointF(2.5, 1.5), QPointF(6.5, 3), QPointF(6.5, 15.5), QPointF(2.5, 14.5)});
    p.setPen(Pen(kGreen, 2.0));
    p.drawLine(QPointF(8, 8), QPointF(13.5, 8));
    p.setPen(Pen(kGreen, 1.6));
    p.drawLine(QPointF(11, 5.2), QPointF(14, 8));
    p.drawLine(QPointF(11, 10.8), QPointF(14, 8));
  });
}

QImage First() {
  return Drawn([](QPainter& p) {
    Bar(p, 2.5);
    Triangle(p, 5.5, false);
  });
}

QImage Last() {
  return Drawn([](QPainter& p) {
    Bar(p, 11.5);
    Triangle(p, 10.5, true);
  });
}

QImage Next() {
  return Drawn([](QPainter& p) { Triangle(p, 11.5, true); });
}

QImage Prior() {
  return Drawn([](QPainter& p) { Triangle(p, 4.5, false); });
}

QImage Delete() {
  return Drawn([](QPainter& p) {
    p.setPen(Pen(QColor(0x8e, 0x1c, 0x18)));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(2.5, 6.5, 11, 3), 1, 1);
  });
}

QImage Edit() {
  return Drawn([](QPainter& p) {
    // A pencil lying from the top right to the bottom left.
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(Pen(kOutline));
    p.setBrush(kYellow);
    p.drawRect(QRectF(-4, -2, 9, 4));
    p.setBrush(QColor(0xe8, 0x8a, 0x9a));
    p.drawRect(QRectF(5, -2, 2.5, 4));
    p.setBrush(QColor(0xf3, 0xd9, 0xb1));
    p.drawPolygon(QPolygonF{QPointF(-4, -2), QPointF(-7.5, 0), QPointF(-4, 2)});
    p.setBrush(kOutline);
    p.drawPolygon(QPolygonF{QPointF(-6.2, -0.75), QPointF(-7.5, 0), QPointF(-6.2, 0.75)});
  });
}

QImage Insert() {
  return Drawn([](QPainter& p) {
    p.setPen(Pen(QColor(0x1d, 0x66, 0x27)));
    p.setBrush(kGreen);
    p.drawRoundedRect(QRectF(6.5, 2.5, 3, 11), 1, 1);
    p.drawRoundedRect(QRectF(2.5, 6.5, 11, 3), 1, 1);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(7, 7, 2, 2));
  });
}

QImage Refresh() {
  return Drawn([](QPainter& p) {
    // Two arrows chasing each other round a circle.
    const QRectF ring(2.5, 2.5, 11, 11);
    p.setPen(QPen(kGreen, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, 20 * 16, 130 * 16);
    p.drawArc(ring, 200 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF{QPointF(2.0, 4.0), QPointF(6.8, 3.2), QPointF(3.4, 8.2)});
    p.drawPolygon(QPolygonF{QPointF(14.0, 12.0), QPointF(9.2, 12.8), QPointF(12.6, 7.8)});
  });
}

QImage Find() {
  return Drawn([](QPainter& p) { Magnifier(p, QPointF(6.5, 6.5), 4.5); });
}

QImage FindAgain() {
  return Drawn([](QPainter& p) {
    Magnifier(p, QPointF(5.5, 5.5), 4.0);
    p.setPen(Pen(kBlue, 1.6));
    p.drawLine(QPointF(9.5, 13.5), QPointF(15, 13.5));
    p.drawLine(QPointF(12.8, 11.3), QPointF(15, 13.5));
    p.drawLine(QPointF(12.8, 15.7), QPointF(15, 13.5));
  });
}

QImage Filter() {
  return Drawn([](QPainter& p) { Funnel(p, kLightBlue); });
}

QImage CancelFilter() {
  return Drawn([](QPainter& p) {
    Funnel(p, kLightGrey);
    Cross(p, QRectF(10, 10, 5, 5), kRed, 1.8);
  });
}

QImage Total() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(12.5, 4), QPointF(12.5, 2.5), QPointF(3.5, 2.5), QPointF(8.5, 8), QPointF(3.5, 13.5),
                             QPointF(12.5, 13.5), QPointF(12.5, 12)});
  });
}

QImage Print() {
  return Drawn([](QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));  // the sheet going in
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.2, 1.2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));  // the printed sheet
    p.setPen(Pen(kGrey, 0.8));
    p.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
    p.drawLine(QPointF(6, 13), QPointF(10, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(12.3, 7.6), 0.8, 0.8);
  });
}

QImage Selection() {
  return Drawn([](QPainter& p) {
    // A form with its fields, and a funnel over its corner.
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 10, 13));
    p.setPen(Pen(kGrey, 1.0));
    for (double y : {4.5, 7.5, 10.5}) p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
    p.setPen(Pen(kOutline));
    p.setBrush(kLightBlue);
    p.drawPolygon(QPolygonF{QPointF(7.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 11), QPointF(12.5, 15), QPointF(10.5, 15),
                            QPointF(10.5, 11)});
  });
}

QImage Post() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(kGreen, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(2.5, 8.5), QPointF(6.2, 12.2), QPointF(13.5, 3.8)});
  });
}

QImage SaveTable() {
  return Drawn([](QPainter& p) {
    // A diskette: the body, its label and the shutter.
    p.setPen(Pen(QColor(0x1f, 0x4a, 0x85)));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{QPointF(1.5, 1.5), QPointF(12.5, 1.5), QPointF(14.5, 3.5), QPointF(14.5, 14.5), QPointF(1.5, 14.5)});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(kLightGrey);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    p.setBrush(kOutline);
    p.drawRect(QRectF(9, 10.5, 1.5, 3));
  });
}

// A black triangle pointing down, five pixels wide and three high, in the image's middle.
QImage DropDownArrow() {
  QImage image = Blank();
  for (int row = 0; row < 3; ++row)
    for (int x = 5 + row; x <= 9 - row; ++x) image.setPixel(x, 7 + row, qRgba(0, 0, 0, 255));
  return image;
}

}  // namespace

TImageList::TImageList() : images_(kDropDownArrow + 1) {
  images_[kCancel] = Cancel();
  images_[kExit] = Exit();
  images_[kFirst] = First();
  images_[kLast] = Last();
  images_[kNext] = Next();
  images_[kPrior] = Prior();
  images_[kDelete] = Delete();
  images_[kEdit] = Edit();
  images_[kInsert] = Insert();
  images_[kRefresh] = Refresh();
  images_[kFind] = Find();
  images_[kFindAgain] = FindAgain();
  images_[kFilter] = Filter();
  images_[kCancelFilter] = CancelFilter();
  images_[kTotal] = Total();
  images_[kPrint] = Print();
  images_[kSelection] = Selection();
  images_[kPost] = Post();
  images_[kSaveTable] = SaveTable();
  images_[kDropDownArrow] = DropDownArrow();
}

QImage TImageList::Image(int index) const {
  return index >= 0 && index < images_.size() ? images_[index] : QImage();
}

QIcon TImageList::Icon(int index) const {
  const QImage image = Image(index);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const {
  const QImage image = Image(index);
  if (!image.isNull()) painter.drawImage(x, y, image);
}

QPoint ToolButtonArrowPos(const QRect& button, bool pressed) {
  const int shift = pressed ? 1 : 0;
  return {button.left() + button.width() - 14 + shift, button.top() + 4 + shift};
}
