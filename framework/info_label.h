#pragma once
// A label with a drawn information or stop icon in front of its word-wrapped text.
#include <QLabel>

enum TIconType { itNone, itInfo, itStop };

class TInfoLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TInfoLabel(QWidget* parent = nullptr);
  TIconType IconType() const { return iconType_; }
  void SetIconType(TIconType t);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);

  // Draws the icon at the rectangle's top left; returns the width the text leaves free.
  virtual int DrawIcon(QPainter& p, const QRect& r);
  // Where the text goes: the client area less 4 and 3 pixels, after the icon.
  QRect TextRect();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TIconType iconType_ = itInfo;
  bool transparent_ = false;
};
