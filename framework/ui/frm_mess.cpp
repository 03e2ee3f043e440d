#include "framework/ui/frm_mess.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>

#include "common/colour.h"

namespace {
QPointer<TFrmMess> shared;
QPointer<QWidget> remembered;
}  // namespace

WaitAnimation::WaitAnimation(QWidget* parent) : QWidget(parent) {
  setFixedSize(32, 32);
  timer_.setInterval(166);
  connect(&timer_, &QTimer::timeout, this, [this] {
    frame_ = (frame_ + 1) % 8;
    update();
  });
}

void WaitAnimation::SetActive(bool on) {
  if (on) timer_.start();
  else timer_.stop();
}

void WaitAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(width() / 2.0, height() / 2.0);
  for (int i = 0; i < 8; ++i) {
    QColor c = palette().windowText().color();
    c.setAlphaF(((i + 8 - frame_) % 8 + 1) / 8.0);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, -11), 3, 3);
    p.rotate(45);
  }
}

TFrmMess::TFrmMess(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FrmMess"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ColorFromBGR(15204351));
  setPalette(pal);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(12);
  setFont(f);
  LbMess = new QLabel(this);
  LbMess->setObjectName(QStringLiteral("LbMess"));
  QFont lf(QStringLiteral("Tahoma"));
  lf.setPixelSize(16);
  LbMess->setFont(lf);
  LbMess->setAlignment(Qt::AlignCenter);
  AnImg = new WaitAnimation(this);
  AnImg->setObjectName(QStringLiteral("AnImg"));
  AnImg->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(2);
  layout->addWidget(LbMess);
  layout->addWidget(AnImg, 0, Qt::AlignTop | Qt::AlignRight);
}

void TFrmMess::FitContents() {
  layout()->activate();
  resize(sizeHint());
}

bool TFrmMess::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) QCoreApplication::processEvents();
  return QWidget::event(e);
}

TFrmMess* WaitMessageWindow() { return shared; }

void ShowWaitMessage(QWidget* over, const QString& text, const QColor& color, bool animate) {
  remembered = over ? over->window() : nullptr;
  const QPointer<QWidget> target(over);
  if (!shared) shared = new TFrmMess();
  else if (shared->isVisible()) shared->hide();
  QCoreApplication::processEvents();
  QPalette pal = shared->LbMess->palette();
  pal.setColor(QPalette::WindowText, color);
  shared->LbMess->setPalette(pal);
  shared->LbMess->setText(text);
  shared->AnImg->setVisible(animate);
  shared->AnImg->SetActive(animate);
  shared->FitContents();
  QRect area;
  if (target) area = QRect(target->mapToGlobal(QPoint(0, 0)), target->size());
  else if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
  // Integer halves toward zero, as the window was always placed.
  shared->move(area.left() + area.width() / 2 - shared->width() / 2, area.top() + area.height() / 2 - shared->height() / 2);
  if (!shared->isVisible()) {
    shared->show();
    shared->update();
    QCoreApplication::processEvents();
  }
}

void HideWaitMessage() {
  if (shared) {
    shared->hide();
    shared->AnImg->SetActive(false);
  }
  QCoreApplication::processEvents();
  if (remembered) {
    remembered->raise();
    QCoreApplication::processEvents();
    remembered->activateWindow();
    QCoreApplication::processEvents();
  }
}
