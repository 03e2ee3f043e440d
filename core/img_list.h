#pragma once
// The shared image list of the main data module: small pictures of the tool bars and grids
// of many windows, all of one size, addressed by index. The pictures are drawn in code.
#include <QIcon>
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

  // The pictures the windows name by number.
  static constexpr int kCancel = 7;          // a change undone
  static constexpr int kExit = 14;           // leave the window
  static constexpr int kFirst = 41;          // first, last, next and prior row
  static constexpr int kLast = 42;
  static constexpr int kNext = 43;
  static constexpr int kPrior = 44;
  static constexpr int kDelete = 46;
  static constexpr int kEdit = 47;
  static constexpr int kInsert = 49;
  static constexpr int kRefresh = 54;
  static constexpr int kFind = 57;
  static constexpr int kFindAgain = 58;
  static constexpr int kFilter = 59;
  static constexpr int kCancelFilter = 60;
  static constexpr int kTotal = 61;
  static constexpr int kPrint = 62;
  static constexpr int kSelection = 64;      // the selection dialog ("Отбор...")
  static constexpr int kPost = 67;
  static constexpr int kSaveTable = 68;
  // The small drop-down arrow that tool buttons with a menu draw at their right edge.
  static constexpr int kDropDownArrow = 69;

  TImageList();

  int Count() const { return int(images_.size()); }
  // A null image for an index the list does not hold or an image left empty.
  QImage Image(int index) const;
  // The image as an icon; a null icon for an empty image.
  QIcon Icon(int index) const;
  // Draws the image with its top left corner at (x, y); nothing for an empty image.
  void Draw(QPainter& painter, int x, int y, int index) const;

 private:
  QVector<QImage> images_;
};

// Where the drop-down arrow of a tool button goes, in the tool bar's coordinates: 14 pixels
// left of the button's right edge and 4 below its top, one pixel further right and down
// while the button is drawn pressed.
QPoint ToolButtonArrowPos(const QRect& button, bool pressed);
