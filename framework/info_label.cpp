#include "framework/info_label.h"

#include <QPainter>

TInfoLabel::TInfoLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
  resize(80, 19);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TInfoLabel::SetIconType(TIconType t) {
  if (t == iconType_) return;
  iconType_ = t;
  update();
}

void TInfoLabel::SetTransparent(bool t) {
  transparent_ = t;
  setAttribute(Qt::WA_OpaquePaintEvent, !t);
  update();
}

int TInfoLabel::DrawIcon(QPainter& p, const QRect& r) {
  if (iconType_ == itNone) return 0;
  const int x0 = r.left() + 1, y0 = r.top() + 1;
  static const int s[] = {3, 1, 1, 0, 0, 0, 0, 0, 1, 1, 3};
  const QColor disc = iconType_ == itInfo ? palette().color(QPalette::Highlight) : QColor(255, 0, 0);
  const QColor glyph = iconType_ == itInfo ? palette().color(QPalette::HighlightedText) : QColor(255, 255, 255);
  // Lines include their start and exclude their end point.
  auto line = [&](int y, int from, int to, const QColor& c) {
    if (to > from) p.fillRect(QRect(from, y, to - from, 1), c);
  };
  for (int i = 0; i <= 10; ++i) line(y0 + i, x0 + s[i], x0 + 11 - s[i], disc);
  static const int glyphRows[][3] = {{2, 4, 7}, {4, 3, 7}, {5, 4, 7}, {6, 4, 7}, {7, 4, 7}, {8, 3, 8}};
  for (const auto& g : glyphRows) line(y0 + g[0], x0 + g[1], x0 + g[2], glyph);
  return 15;
}

QRect TInfoLabel::TextRect() {
  QRect r = rect().adjusted(4, 3, -4, -3);
  r.setLeft(r.left() + (iconType_ == itNone ? 0 : 15));
  return r;
}

void TInfoLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor ink = palette().color(QPalette::ToolTipText);
  if (!transparent_) {
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  QRect r = rect().adjusted(4, 3, -4, -3);
  r.setLeft(r.left() + DrawIcon(p, r));
  int flags = Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextShowMnemonic;
  flags |= int(alignment() & Qt::AlignHorizontal_Mask);
  const Qt::Alignment v = alignment() & Qt::AlignVertical_Mask;
  if (v == Qt::AlignBottom || v == Qt::AlignVCenter) {
    const QRect needed = p.boundingRect(r, flags, text());
    const int room = r.height() - needed.height();
    r.translate(0, v == Qt::AlignBottom ? room : room / 2);
  }
  p.setPen(ink);
  p.drawText(r, flags, this->text());
}
