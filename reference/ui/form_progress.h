#pragma once
// The small progress window of long exports: a message, the records done, a progress bar, the
// elapsed time and "Прервать", which asks the running work to stop. One instance is reused;
// ShowProgress and HideProgress show it centred over a window and hide it again. The work sets
// the bar and the count itself, refreshes the elapsed time per record and reads Cancelled.
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/clock.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TGradient;

class TFormProgress : public QWidget {
  Q_OBJECT
 public:
  explicit TFormProgress(QWidget* parent = nullptr, const Clock& clock = SystemClock::instance());

  void SetClock(const Clock& clock) { clock_ = &clock; }
  const Clock& GetClock() const { return *clock_; }

  // Set when the user confirms the cancel; cleared by every ShowProgress.
  bool Cancelled = false;
  // When the window was last shown.
  QDateTime StartTime;

  // The time since StartTime: "NN:SS" within the first hour, "HH:NN:SS" after.
  void UpdateElapsed();
  static QString ElapsedText(qint64 seconds);

  TGradient* Background;
  QLabel* LbMess;
  QLabel* LbInfo;
  QLabel* LbTimePointer;
  QProgressBar* PrBr;
  QPushButton* BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void askCancel();

  const Clock* clock_;
};

// The one instance, made by the start-up (or by the first ShowProgress).
extern QPointer<TFormProgress> FormProgress;

// Shows the window over the owner, counters and cancel flag reset; a visible window is hidden
// first and shown again over the new owner. No text keeps the message as it is.
void ShowProgress(QWidget* owner, const std::optional<QString>& text = std::nullopt, const QColor& colour = Qt::black);
// Hides the window and brings the owner of the last ShowProgress back to the front; with no
// ShowProgress before, nothing is brought forward.
void HideProgress();
