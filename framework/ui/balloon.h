#pragma once
// A balloon tool-tip with a title, an icon and a text of several lines, pointing at the
// centre of a control. The windows use it to say what is wrong with a field just left. It
// closes when hidden, when clicked, after a time (acTimeOut, acAutoCalc) or, in acAction
// mode, at the user's first key press, mouse action or change of the active control or window
// once 2000 ms have passed.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "framework/ui/balloon_timing.h"

class QTimer;
class TBalloonWindow;

enum class TBalloonIconType { bNoIcon = 0, bInfo = 1, bWarning = 2, bError = 3 };

class TzAPIBalloon : public QObject {
  Q_OBJECT

 public:
  explicit TzAPIBalloon(QObject* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TzAPIBalloon() override;

  TAutoCloseMode AutoCloseMode = TAutoCloseMode::acNone;
  QColor BackGroundColor;  // the system's tool-tip background
  TBalloonIconType BalloonIcon = TBalloonIconType::bInfo;
  int TimeOut = 5000;  // milliseconds, acTimeOut

  QString Title() const { return title_; }
  void SetTitle(const QString& title);  // an empty title is ignored
  QStringList Prompt() const { return prompt_; }
  void SetPrompt(const QStringList& lines);  // lines that are blank when trimmed are ignored
  QFont Font() const { return font_; }
  QColor FontColor() const { return fontColor_; }
  void SetFont(const QFont& font, const QColor& color = Qt::black);
  int MaxTipWidth() const { return maxTipWidth_; }
  void SetMaxTipWidth(int pixels);  // -1: no limit

  using Notify = std::function<void(TzAPIBalloon* sender)>;
  Notify AfterShow, BeforeShow, AfterClose;
  // The user clicked the balloon; an empty handler leaves the one set before.
  void SetOnClick(Notify handler);

  void ShowAt(QWidget* control);
  void Hide();
  bool Shown() const { return shown_; }

  // Where the balloon points, in screen coordinates.
  QPoint TipPoint() const { return tip_; }
  // The balloon's window (a frameless tool-tip window).
  QWidget* Window() const;
  const BalloonTimer& Timer() const { return timer_; }
  // The window's timer calls this; tests call it after moving the clock.
  void Tick();

 private:
  friend class TBalloonWindow;
  friend class BalloonInputFilter;
  void prepareTip();
  void timerTick();
  void arm();
  void disarm();
  void clicked();

  QString title_;
  QStringList prompt_;
  QFont font_;
  QColor fontColor_ = Qt::black;
  int maxTipWidth_ = -1;
  Notify onClick_;
  bool shown_ = false;
  bool armed_ = false;
  bool destroying_ = false;
  QPoint tip_;
  BalloonTimer timer_;
  QTimer* ticker_;
  TBalloonWindow* window_;
  QList<QMetaObject::Connection> focusHandlers_;
};
