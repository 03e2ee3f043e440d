#pragma once
// The sliding notice: a frameless, stay-on-top, semi-transparent strip at the bottom right of
// the screen with a short bold message. Each notice has its controller, which ticks the
// slide on the user-interface thread and frees the window when the notice is done.
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/alert_slide.h"
#include "core/clock.h"

class TShowAThread;

class TFrmAlert : public QWidget {
  Q_OBJECT
 public:
  TFrmAlert();

  QLabel* Image1;     // close picture, top right
  QLabel* LbMessage;  // the message
  QLabel* Img;        // picture area, hidden
  QLabel* LbCount;    // count, hidden
  QTimer* Timer;      // kept with the window, not started
  QMenu* PopupMenu1;
  QAction* N1;        // "Скопировать в буфер"

  std::function<void(TFrmAlert*)> OnAlertClick;
  int ShowSeconds = 0;
  int Tag = 0;
  TShowAThread* OwnerThread = nullptr;

  // Sizes the window for its message: the label wraps at the close picture and the window
  // is as tall as the larger of the picture area and the label, plus 7.
  void FitMessage();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clicked();
  void copyMessage();
};

// One running notice: its window, the slide and the window that had the focus before.
class TShowAThread : public QObject {
  Q_OBJECT
 public:
  TShowAThread(int count, const QString& text, int seconds, std::function<void(TFrmAlert*)> onClick, const Clock& clock);
  ~TShowAThread() override;

  TFrmAlert* Alert() const { return alert_; }
  AlertSlide* Slide() const { return slide_.get(); }
  QPointer<QWidget> PrevActiveWindow;
  int Count = 0;
  QString MessageText;
  bool Done() const { return !slide_ || slide_->Done; }

  void Start();
  // One pass of the slide; the timer calls it, tests may too.
  void Tick();
  // Ends the notice at its next pass.
  void StopLoop();

 private:
  void finish(bool deleteSelf = true);

  QPointer<TFrmAlert> alert_;
  std::unique_ptr<AlertSlide> slide_;
  QTimer ticker_;
  const Clock& clock_;
  bool finished_ = false;
};

// Requests a notice and returns at once. Colours are in the platform's layout $00BBGGRR;
// a transparency of 255 shows an opaque notice.
TShowAThread* ShowAlert(int tag, int count, int seconds, const QString& text, std::function<void(TFrmAlert*)> onClick,
                        std::uint32_t color, int transparency, const QString& key, std::uint32_t fontColor);

// The running notices: key and controller, in request order.
QList<QPair<QString, TShowAThread*>>& AlertList();
// Stops every running notice (at the program's end).
void StopAllAlerts();
// The clock of notices requested from now on.
void SetAlertClock(const Clock* clock);
