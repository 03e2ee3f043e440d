#include "framework/gradient.h"

#include <QPainter>
#include <QtMath>

TGradient::TGradient(QWidget* parent) : QWidget(parent), end_(palette().color(QPalette::Button)) { resize(100, 100); }

QVector<QColor> TGradient::Ramp() const {
  QVector<QColor> ramp(256);
  const QColor a = reverse_ ? end_ : begin_;
  const QColor b = reverse_ ? begin_ : end_;
  // Shift moves the middle of the ramp toward its start (negative) or end (positive).
  const double gamma = std::pow(2.0, shift_ / 50.0);
  for (int i = 0; i < 256; ++i) {
    const double t = std::pow(i / 255.0, gamma);
    ramp[i] = QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                     int(a.blue() + (b.blue() - a.blue()) * t));
  }
  return ramp;
}

int TGradient::PositionAt(const QPointF& p) const {
  const double w = qMax(1, width()), h = qMax(1, height());
  // Rotation turns the linear styles by up to half a turn either way.
  const double angle = rotation_ / 100.0 * M_PI;
  double x = p.x() / w, y = p.y() / h;  // 0..1
  auto radial = [&](double cx, double cy) {
    const double d = std::hypot(x - cx, y - cy) / std::hypot(qMax(cx, 1 - cx), qMax(cy, 1 - cy));
    return qBound(0.0, d, 1.0);
  };
  auto along = [&](double base) {
    const double c = std::cos(base + angle), s = std::sin(base + angle);
    const double v = (x - 0.5) * c + (y - 0.5) * s;
    const double span = (std::fabs(c) + std::fabs(s)) / 2;
    return qBound(0.0, v / (2 * span) + 0.5, 1.0);
  };
  double t = 0;
  switch (style_) {
    case gsCustom: case gsRadialC: t = radial(0.5, 0.5); break;
    case gsRadialT: t = radial(0.5, 0); break;
    case gsRadialB: t = radial(0.5, 1); break;
    case gsRadialL: t = radial(0, 0.5); break;
    case gsRadialR: t = radial(1, 0.5); break;
    case gsRadialTL: t = radial(0, 0); break;
    case gsRadialTR: t = radial(1, 0); break;
    case gsRadialBL: t = radial(0, 1); break;
    case gsRadialBR: t = radial(1, 1); break;
    case gsLinearH: t = along(0); break;
    case gsLinearV: t = along(M_PI / 2); break;
    case gsReflectedH: t = std::fabs(along(0) - 0.5) * 2; break;
    case gsReflectedV: t = std::fabs(along(M_PI / 2) - 0.5) * 2; break;
    case gsDiagonalLF: t = along(M_PI / 4); break;
    case gsDiagonalLB: t = along(-M_PI / 4); break;
    case gsDiagonalRF: t = along(3 * M_PI / 4); break;
    case gsDiagonalRB: t = along(-3 * M_PI / 4); break;
    case gsArrowL: t = qBound(0.0, x + std::fabs(y - 0.5), 1.0); break;
    case gsArrowR: t = qBound(0.0, 1 - x + std::fabs(y - 0.5), 1.0); break;
    case gsArrowU: t = qBound(0.0, y + std::fabs(x - 0.5), 1.0); break;
    case gsArrowD: t = qBound(0.0, 1 - y + std::fabs(x - 0.5), 1.0); break;
    case gsDiamond: t = qBound(0.0, std::fabs(x - 0.5) + std::fabs(y - 0.5), 1.0); break;
    case gsButterfly: t = qBound(0.0, std::fabs(std::fabs(x - 0.5) - std::fabs(y - 0.5)) * 2, 1.0); break;
  }
  return int(std::lround(t * 255));
}

void TGradient::paintEvent(QPaintEvent*) {
  const QVector<QColor> ramp = Ramp();
  QImage img(size(), QImage::Format_RGB32);
  if (style_ == gsCustom && OnCustom) {
    img.fill(ramp.front());
    OnCustom(this, ramp, img);
  } else if (painted_.size() == size() && paintedRamp_ == ramp && paintedStyle_ == style_ &&
             paintedRotation_ == rotation_) {
    img = painted_;
  } else {
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) line[x] = ramp[PositionAt(QPointF(x + 0.5, y + 0.5))].rgb();
    }
    painted_ = img;
    paintedRamp_ = ramp;
    paintedStyle_ = style_;
    paintedRotation_ = rotation_;
  }
  QPainter(this).drawImage(0, 0, img);
}
