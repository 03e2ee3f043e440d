#pragma once
// A decorative background that fills itself with a two-colour gradient.
#include <QColor>
#include <QImage>
#include <QVector>
#include <QWidget>
#include <functional>

enum TGradientStyle {
  gsCustom, gsRadialC, gsRadialT, gsRadialB, gsRadialL, gsRadialR, gsRadialTL, gsRadialTR, gsRadialBL, gsRadialBR,
  gsLinearH, gsLinearV, gsReflectedH, gsReflectedV, gsDiagonalLF, gsDiagonalLB, gsDiagonalRF, gsDiagonalRB,
  gsArrowL, gsArrowR, gsArrowU, gsArrowD, gsDiamond, gsButterfly
};

class TGradient : public QWidget {
  Q_OBJECT
 public:
  explicit TGradient(QWidget* parent = nullptr);

  QColor ColorBegin() const { return begin_; }
  void SetColorBegin(const QColor& c) { begin_ = c; update(); }
  QColor ColorEnd() const { return end_; }
  void SetColorEnd(const QColor& c) { end_ = c; update(); }
  TGradientStyle Style() const { return style_; }
  void SetStyle(TGradientStyle s) { style_ = s; update(); }
  int Shift() const { return shift_; }
  void SetShift(int v) { shift_ = qBound(-100, v, 100); update(); }
  int Rotation() const { return rotation_; }
  void SetRotation(int v) { rotation_ = qBound(-100, v, 100); update(); }
  bool Reverse() const { return reverse_; }
  void SetReverse(bool v) { reverse_ = v; update(); }
  // The custom style paints the pattern from the 256-entry colour ramp.
  std::function<void(TGradient* sender, const QVector<QColor>& colors, QImage& pattern)> OnCustom;

  // The colour ramp from the first colour to the second, shifted toward one end.
  QVector<QColor> Ramp() const;
  // The ramp position (0..255) at a point of the control.
  int PositionAt(const QPointF& p) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor begin_ = Qt::white;
  QColor end_;
  TGradientStyle style_ = gsRadialC;
  int shift_ = 0;
  int rotation_ = 0;
  bool reverse_ = false;
  // The last painted picture and what it was painted from: a window repainted often (a
  // progress window) computes its pixels once.
  QImage painted_;
  QVector<QColor> paintedRamp_;
  TGradientStyle paintedStyle_ = gsRadialC;
  int paintedRotation_ = 0;
};
