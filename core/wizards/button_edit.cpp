#include "core/wizards/button_edit.h"

#include <QStyle>
#include <QToolButton>

TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent) {
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("Button"));
  button_->setText(QStringLiteral("..."));
  button_->setCursor(Qt::ArrowCursor);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setAutoRaise(true);
  connect(button_, &QToolButton::clicked, this, &TButtonEdit::ButtonClick);
}

void TButtonEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const int side = height() - 2 * frame;
  button_->setGeometry(width() - frame - side, frame, side, side);
  setTextMargins(0, 0, side, 0);
}
