#include "core/alert_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "common/colour.h"
#include "common/winutils.h"

namespace {
const Clock* alertClock = &SystemClock::instance();
// The pause between passes of the slide.
constexpr int kPassMs = 1;

QPixmap closePicture() {
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(90, 90, 90), 2));
  g.drawLine(7, 7, 17, 17);
  g.drawLine(17, 7, 7, 17);
  return p;
}
}  // namespace

QList<QPair<QString, TShowAThread*>>& AlertList() {
  static QList<QPair<QString, TShowAThread*>> list;
  return list;
}

void SetAlertClock(const Clock* clock) { alertClock = clock ? clock : &SystemClock::instance(); }

void StopAllAlerts() {
  for (const auto& entry : AlertList()) entry.second->StopLoop();
}

TFrmAlert::TFrmAlert() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName(QStringLiteral("FrmAlert"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(364, 60);
  QFont f(QStringLiteral("Tahoma"));
  setFont(f);
  setAutoFillBackground(true);

  Img = new QLabel(this);
  Img->setObjectName(QStringLiteral("Img"));
  Img->setGeometry(4, 0, 59, 59);
  Img->hide();

  LbMessage = new QLabel(this);
  LbMessage->setObjectName(QStringLiteral("LbMessage"));
  QFont bold(QStringLiteral("Tahoma"));
  bold.setPixelSize(15);
  bold.setBold(true);
  LbMessage->setFont(bold);
  LbMessage->setWordWrap(true);
  LbMessage->move(8, 4);
  LbMessage->setContextMenuPolicy(Qt::CustomContextMenu);

  LbCount = new QLabel(QStringLiteral("00"), this);
  LbCount->setObjectName(QStringLiteral("LbCount"));
  LbCount->setAlignment(Qt::AlignCenter);
  LbCount->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
  LbCount->hide();

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(closePicture());
  Image1->setGeometry(width() - 24, 0, 24, 24);

  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(2);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  N1 = PopupMenu1->addAction(QStringLiteral("Скопировать в буфер"));
  N1->setObjectName(QStringLiteral("N1"));
  connect(N1, &QAction::triggered, this, &TFrmAlert::copyMessage);
  connect(LbMessage, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(LbMessage->mapToGlobal(at)); });

  for (QWidget* w : {static_cast<QWidget*>(LbMessage), static_cast<QWidget*>(Img), static_cast<QWidget*>(Image1)}) w->installEventFilter(this);
}

void TFrmAlert::FitMessage() {
  LbMessage->setFixedWidth(Image1->x() - LbMessage->x() - 3);
  LbMessage->setFixedHeight(LbMessage->heightForWidth(LbMessage->width()));
  resize(width(), qMax(Img->height(), LbMessage->height()) + 7);
  Image1->move(width() - 24, 0);
}

void TFrmAlert::clicked() {
  if (OnAlertClick) {
    OnAlertClick(this);
    return;
  }
  if (OwnerThread) OwnerThread->StopLoop();
  Timer->stop();
  close();
}

void TFrmAlert::copyMessage() {
  // The desktop gives programs no way to switch the keyboard layout, so the copy leaves it.
  CopyTextToClipboard(LbMessage->text());
}

void TFrmAlert::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) clicked();
  QWidget::mousePressEvent(event);
}

void TFrmAlert::closeEvent(QCloseEvent* event) {
  if (OwnerThread) OwnerThread->StopLoop();
  QWidget::closeEvent(event);
}

bool TFrmAlert::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Image1) {
      Timer->stop();
      if (OwnerThread) OwnerThread->StopLoop();
      return true;
    }
    if (watched == LbMessage || watched == Img) {
      clicked();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

TShowAThread::TShowAThread(int count, const QString& text, int seconds, std::function<void(TFrmAlert*)> onClick, const Clock& clock)
    : Count(count), MessageText(text), clock_(clock) {
  alert_ = new TFrmAlert;
  alert_->OwnerThread = this;
  alert_->ShowSeconds = seconds;
  alert_->LbCount->setText(QString::number(count));
  alert_->LbMessage->setText(text);
  alert_->OnAlertClick = std::move(onClick);
  ticker_.setInterval(kPassMs);
  connect(&ticker_, &QTimer::timeout, this, &TShowAThread::Tick);
}

TShowAThread::~TShowAThread() {
  if (!finished_) finish(false);
}

void TShowAThread::Start() {
  alert_->FitMessage();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
  slide_ = std::make_unique<AlertSlide>(clock_, screenSize, alert_->size(), alert_->ShowSeconds);
  ticker_.start();
}

void TShowAThread::StopLoop() {
  if (slide_) slide_->Stop();
}

void TShowAThread::Tick() {
  if (finished_ || !slide_) return;
  if (!alert_ || slide_->StopLoop) {
    finish();
    return;
  }
  const bool wasVisible = slide_->Visible();
  slide_->Step();
  alert_->setGeometry(slide_->Geometry());
  if (!wasVisible && slide_->Visible()) {
    alert_->show();
    alert_->LbCount->hide();
  }
  if (slide_->StopLoop) finish();
}

void TShowAThread::finish(bool deleteSelf) {
  finished_ = true;
  ticker_.stop();
  if (slide_) slide_->Done = true;
  if (PrevActiveWindow) PrevActiveWindow->activateWindow();
  if (alert_) {
    alert_->OwnerThread = nullptr;
    alert_->hide();
    alert_->deleteLater();
  }
  auto& list = AlertList();
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].second == this) {
      list.removeAt(i);
      break;
    }
  if (deleteSelf) deleteLater();
}

TShowAThread* ShowAlert(int tag, int count, int seconds, const QString& text, std::function<void(TFrmAlert*)> onClick,
                        std::uint32_t color, int transparency, const QString& key, std::uint32_t fontColor) {
  QPointer<QWidget> previous = QApplication::activeWindow();
  auto* t = new TShowAThread(count, text, seconds, std::move(onClick), *alertClock);
  TFrmAlert* a = t->Alert();
  QPalette pal = a->palette();
  pal.setColor(QPalette::Window, ColorFromBGR(color));
  pal.setColor(QPalette::WindowText, ColorFromBGR(fontColor));
  a->setPalette(pal);
  a->LbMessage->setPalette(pal);
  a->setWindowOpacity(transparency >= 255 ? 1.0 : qBound(0, transparency, 255) / 255.0);
  t->PrevActiveWindow = previous;
  a->Tag = tag;
  AlertList().append({key, t});
  t->Start();
  return t;
}
