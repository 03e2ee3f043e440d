#include "framework/ui/balloon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kMargin = 8;
constexpr int kTailHeight = 12;
constexpr int kTailWidth = 14;
constexpr int kTailOffset = 16;  // from the balloon's left edge to the tail
constexpr int kIconSize = 16;
constexpr int kMaxTextLength = 256;
constexpr int kTickMs = 50;

}  // namespace

// The frameless window that draws the balloon with its tail at the tip point.
class TBalloonWindow : public QWidget {
 public:
  explicit TBalloonWindow(TzAPIBalloon* owner)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), owner_(owner) {
    setObjectName(QStringLiteral("zAPIBalloonWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
  }

  void Prepare(const QString& title, const QString& text, TBalloonIconType icon, const QColor& back, const QFont& font,
               const QColor& color, int maxWidth, QPoint tip) {
    title_ = title;
    text_ = text;
    back_ = back;
    font_ = font;
    color_ = color;
    icon_ = QPixmap();
    QStyle* style = QApplication::style();
    switch (icon) {
      case TBalloonIconType::bNoIcon: break;
      case TBalloonIconType::bInfo: icon_ = style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize); break;
      case TBalloonIconType::bWarning: icon_ = style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSize); break;
      case TBalloonIconType::bError: icon_ = style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(kIconSize); break;
    }
    QFont bold = font_;
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold), textMetrics(font_);
    const int limit = maxWidth > 0 ? std::max(40, maxWidth - 2 * kMargin) : 100000;
    textRect_ = textMetrics.boundingRect(QRect(0, 0, limit, 100000), Qt::TextWordWrap, text_);
    const int titleWidth = (icon_.isNull() ? 0 : kIconSize + 4) + titleMetrics.horizontalAdvance(title_);
    titleHeight_ = title_.isEmpty() && icon_.isNull() ? 0 : std::max(kIconSize, titleMetrics.height()) + 4;
    const int width = std::max({titleWidth, textRect_.width(), kTailOffset + kTailWidth}) + 2 * kMargin;
    const int body = titleHeight_ + textRect_.height() + 2 * kMargin;
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    // The tail points up at the tip, or down when the balloon would leave the screen below.
    tailUp_ = screen.isNull() || tip.y() + kTailHeight + body <= screen.bottom();
    resize(width, body + kTailHeight);
    const int tailX = kTailOffset + kTailWidth / 2;
    move(tip.x() - tailX, tailUp_ ? tip.y() : tip.y() - height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, (tailUp_ ? kTailHeight : 0) + 0.5, width() - 1, height() - kTailHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath tail;
    const double x = kTailOffset + kTailWidth / 2.0;
    if (tailUp_) {
      tail.moveTo(kTailOffset, body.top() + 1);
      tail.lineTo(x, 0.5);
      tail.lineTo(kTailOffset + kTailWidth, body.top() + 1);
    } else {
      tail.moveTo(kTailOffset, body.bottom() - 1);
      tail.lineTo(x, height() - 0.5);
      tail.lineTo(kTailOffset + kTailWidth, body.bottom() - 1);
    }
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QPen(QColor(100, 100, 100), 1));
    p.setBrush(back_);
    p.drawPath(path);
    int y = int(body.top()) + kMargin;
    int x0 = kMargin;
    if (!icon_.isNull()) {
      p.drawPixmap(x0, y, icon_);
      x0 += kIconSize + 4;
    }
    QFont bold = font_;
    bold.setBold(true);
    p.setPen(color_);
    if (!title_.isEmpty()) {
      p.setFont(bold);
      p.drawText(QRect(x0, y, width() - x0 - kMargin, std::max(kIconSize, QFontMetrics(bold).height())),
                 Qt::AlignLeft | Qt::AlignVCenter, title_);
    }
    y += titleHeight_;
    p.setFont(font_);
    p.drawText(QRect(kMargin, y, textRect_.width(), textRect_.height()), Qt::TextWordWrap, text_);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) owner_->clicked();
  }

 private:
  TzAPIBalloon* owner_;
  QString title_, text_;
  QColor back_, color_;
  QFont font_;
  QPixmap icon_;
  QRect textRect_;
  int titleHeight_ = 0;
  bool tailUp_ = true;
};

// The one application-wide filter of the user's input for the balloons in acAction mode:
// the first key press (not a repeat), mouse button, wheel or mouse move closes them. The
// input itself goes on to the program.
class BalloonInputFilter : public QObject {
 public:
  static BalloonInputFilter& Instance() {
    static BalloonInputFilter* filter = new BalloonInputFilter();
    return *filter;
  }
  void Add(TzAPIBalloon* b) {
    if (!balloons_.contains(b)) balloons_.append(b);
    if (!installed_ && qApp) {
      qApp->installEventFilter(this);
      installed_ = true;
    }
  }
  void Remove(TzAPIBalloon* b) {
    balloons_.removeAll(b);
    if (balloons_.isEmpty() && installed_ && qApp) {
      qApp->removeEventFilter(this);
      installed_ = false;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    bool close = false;
    switch (event->type()) {
      case QEvent::KeyPress: close = !static_cast<QKeyEvent*>(event)->isAutoRepeat(); break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
        close = b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
        break;
      }
      case QEvent::Wheel:
      case QEvent::MouseMove: close = true; break;
      default: break;
    }
    if (close) {
      const QList<QPointer<TzAPIBalloon>> armed = balloons_;
      for (const QPointer<TzAPIBalloon>& b : armed)
        if (b) b->Hide();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QList<QPointer<TzAPIBalloon>> balloons_;
  bool installed_ = false;
};

TzAPIBalloon::TzAPIBalloon(QObject* owner, const Clock& clock)
    : QObject(owner), timer_(clock), ticker_(new QTimer(this)), window_(new TBalloonWindow(this)) {
  setObjectName(QStringLiteral("zAPIBalloon"));
  BackGroundColor = QApplication::palette().color(QPalette::ToolTipBase);
  title_ = QGuiApplication::applicationDisplayName();
  font_ = QFont(QStringLiteral("Tahoma"));
  font_.setPointSize(8);
  ticker_->setInterval(kTickMs);
  connect(ticker_, &QTimer::timeout, this, &TzAPIBalloon::Tick);
}

TzAPIBalloon::~TzAPIBalloon() {
  destroying_ = true;
  Hide();
  disarm();
  delete window_;
}

QWidget* TzAPIBalloon::Window() const { return window_; }

void TzAPIBalloon::SetTitle(const QString& title) {
  if (!title.isEmpty()) title_ = title;
}

void TzAPIBalloon::SetPrompt(const QStringList& lines) {
  if (!lines.join(QLatin1Char('\n')).trimmed().isEmpty()) prompt_ = lines;
}

void TzAPIBalloon::SetFont(const QFont& font, const QColor& color) {
  font_ = font;
  fontColor_ = color;
}

void TzAPIBalloon::SetMaxTipWidth(int pixels) { maxTipWidth_ = pixels; }

void TzAPIBalloon::SetOnClick(Notify handler) {
  if (handler) onClick_ = std::move(handler);
}

void TzAPIBalloon::ShowAt(QWidget* control) {
  if (BeforeShow) BeforeShow(this);
  if (control) {
    const QRect anchor(control->mapToGlobal(QPoint(0, 0)), control->size());
    tip_ = QPoint(anchor.left() + anchor.width() / 2, anchor.top() + anchor.height() / 2);
  }
  prepareTip();
  window_->show();
  shown_ = true;
  if (AfterShow) AfterShow(this);
}

void TzAPIBalloon::prepareTip() {
  if (shown_) Hide();
  const QString text = prompt_.join(QLatin1Char('\n')).trimmed();
  window_->Prepare(title_, text.left(kMaxTextLength), BalloonIcon, BackGroundColor, font_, fontColor_, maxTipWidth_, tip_);
  // A line break counts as the two characters it takes in the prompt's stored text.
  const int promptLength = int(text.size() + text.count(QLatin1Char('\n')));
  const int interval = BalloonInterval(AutoCloseMode, TimeOut, promptLength, int(title_.size()));
  if (AutoCloseMode == TAutoCloseMode::acNone) {
    timer_.Stop();
    ticker_->stop();
  } else {
    timer_.Start(interval);
    ticker_->start();
  }
}

void TzAPIBalloon::Tick() {
  if (timer_.Due()) timerTick();
}

void TzAPIBalloon::timerTick() {
  timer_.Stop();
  ticker_->stop();
  if (AutoCloseMode != TAutoCloseMode::acAction) {
    Hide();
    return;
  }
  arm();
}

void TzAPIBalloon::arm() {
  if (armed_) return;
  armed_ = true;
  BalloonInputFilter::Instance().Add(this);
  // Other handlers of these signals keep getting their calls: Qt's signals have many receivers.
  focusHandlers_ << connect(qApp, &QApplication::focusChanged, this, [this] { Hide(); });
  focusHandlers_ << connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { Hide(); });
}

void TzAPIBalloon::disarm() {
  if (!armed_) return;
  armed_ = false;
  BalloonInputFilter::Instance().Remove(this);
  for (const QMetaObject::Connection& c : focusHandlers_) disconnect(c);
  focusHandlers_.clear();
}

void TzAPIBalloon::Hide() {
  if (!shown_) return;
  timer_.Stop();
  ticker_->stop();
  window_->hide();
  shown_ = false;
  if (destroying_) return;
  if (AfterClose) AfterClose(this);
  disarm();
}

void TzAPIBalloon::clicked() {
  if (!shown_) return;
  if (onClick_) onClick_(this);
  Hide();
}
