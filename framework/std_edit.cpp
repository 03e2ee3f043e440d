#include "framework/std_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>

#include "common/strutils.h"

namespace {
bool digitsOnly(const QString& s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}
}  // namespace

TStdEdit::TStdEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { PaintChanged(); });
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TStdEdit::SetAlignment(Qt::Alignment a) { setAlignment((alignment() & ~Qt::AlignHorizontal_Mask) | (a & Qt::AlignHorizontal_Mask)); }

void TStdEdit::SetLeftIndent(quint16 v) {
  QMargins m = textMargins();
  m.setLeft(v);
  setTextMargins(m);
}

void TStdEdit::SetRightIndent(quint16 v) {
  QMargins m = textMargins();
  m.setRight(v);
  setTextMargins(m);
}

void TStdEdit::SetOnlyDigits(bool on) {
  if (on == onlyDigits_) return;
  onlyDigits_ = on;
  if (on) {
    if (!digitsOnly(text())) clear();
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  } else {
    delete validator();
    setValidator(nullptr);
  }
}

void TStdEdit::SetUnderlined(bool on) {
  if (on == underlined_) return;
  underlined_ = on;
  update();
}

void TStdEdit::SetUnderlineColor(const QColor& c) {
  if (c == underlineColor_) return;
  underlineColor_ = c;
  update();
}

void TStdEdit::PaintChanged() {
  if (OnPaint) update();
}

void TStdEdit::SetMouseInside(bool inside) { mouseInside_ = inside; }

bool TStdEdit::IsIntegerText() const { return IsInteger(text()); }

QList<QPoint> TStdEdit::UnderlinePixels(const QRect& r, int leftIndent, int rightIndent) {
  QList<QPoint> out;
  const int w = r.width() - leftIndent - rightIndent;
  const int x0 = r.left() + leftIndent;
  const int bottom = r.top() + r.height();
  for (int i = 0; i <= w / 4; ++i) out << QPoint(x0 + 4 * i, bottom - 2);
  for (int i = 0; i <= w / 2 - 1; ++i) out << QPoint(x0 + 2 * i + 1, bottom - 1);
  for (int i = 0; i <= w / 4 - 1; ++i) out << QPoint(x0 + 4 * i + 2, bottom);
  return out;
}

QRect TStdEdit::TextRect() const {
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this) : 0;
  QRect r = rect().adjusted(frame, frame, -frame, -frame);
  if (frame == 0) r.translate(0, -1);
  return r;
}

void TStdEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter p(this);
  QRect r = TextRect();
  if (OnPaint) OnPaint(this, p, r);
  if (underlined_) {
    p.setPen(underlineColor_);
    for (const QPoint& pt : UnderlinePixels(r, LeftIndent(), RightIndent())) p.drawPoint(pt);
  }
}

void TStdEdit::enterEvent(QEnterEvent* event) {
  SetMouseInside(true);
  Q_EMIT OnMouseEnter();
  QLineEdit::enterEvent(event);
}

void TStdEdit::leaveEvent(QEvent* event) {
  SetMouseInside(false);
  Q_EMIT OnMouseLeave();
  QLineEdit::leaveEvent(event);
}

void TStdEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  PaintChanged();
}

void TStdEdit::insertFromClipboard() {
  const QString clip = QGuiApplication::clipboard()->text();
  if (onlyDigits_ && !digitsOnly(clip)) return;  // silently refused
  insert(clip);
}

void TStdEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    insertFromClipboard();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TStdEdit::updateBackground() {
  // A read-only edit shows the button face; a disabled one the system's default.
  QPalette pal = QApplication::palette(this);
  if (isReadOnly()) pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  setPalette(pal);
}

bool TStdEdit::event(QEvent* e) {
  const bool r = QLineEdit::event(e);
  if (e->type() == QEvent::ReadOnlyChange || e->type() == QEvent::EnabledChange) updateBackground();
  return r;
}
