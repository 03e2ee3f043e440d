#pragma once
// The wait window: a borderless notice ("Подождите пожалуйста ...") that stays on top,
// centred over the window the caller names, with an optional small animation. One shared
// window serves the whole program.
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// A small looping animation: a ring of dots turning every 166 ms.
class WaitAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit WaitAnimation(QWidget* parent = nullptr);
  void SetActive(bool on);
  bool Active() const { return timer_.isActive(); }
  QSize sizeHint() const override { return QSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
};

class TFrmMess : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmMess(QWidget* parent = nullptr);
  QLabel* LbMess;
  WaitAnimation* AnImg;
  // Fits the window to the label and the animation.
  void FitContents();

 protected:
  bool event(QEvent* event) override;
};

// Shows the shared window with the text in the colour, centred over the widget's window
// (the screen when there is none); a second call reuses and re-centres it.
void ShowWaitMessage(QWidget* over, const QString& text, const QColor& color = Qt::black, bool animate = false);
// Hides it and gives the remembered window the front again.
void HideWaitMessage();
// The shared window; nullptr before the first ShowWaitMessage.
TFrmMess* WaitMessageWindow();
