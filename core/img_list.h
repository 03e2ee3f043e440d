#pragma once
// The shared image list of the main data module: small pictures of the tool bars and grids
// of many windows, all of one size, addressed by index. The pictures are drawn in code.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>

class QPainter;
class QToolButton;

class TImageList {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 16;
  // The small drop-down arrow that tool buttons with a menu draw at their right edge.
  static constexpr int kDropDownArrow = 69;

  TImageList();

  int Count() const { return int(images_.size()); }
  // A null image for an index the list does not hold or an image left empty.
  QImage Image(int index) const;
  // Draws the image with its top left corner at (x, y); nothing for an empty image.
  void Draw(QPainter& painter, int x, int y, int index) const;

 private:
  QVector<QImage> images_;
};

// Where the drop-down arrow of a tool button goes, in the tool bar's coordinates: 14 pixels
// left of the button's right edge and 4 below its top, one pixel further right and down
// while the button is drawn pressed.
QPoint ToolButtonArrowPos(const QRect& button, bool pressed);
