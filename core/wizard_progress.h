#pragma once
// What a wizard's work procedure reports while it runs, and how it learns that the user
// cancelled: the base wizard window forwards these to its progress page. Tests record them.
#include <QDateTime>
#include <QString>

class TWizardProgress {
 public:
  virtual ~TWizardProgress() = default;
  virtual void SetComment(const QString& text) { (void)text; }
  virtual void SetProgress(int position) { (void)position; }
  virtual void SetTotal(int total) { (void)total; }
  virtual void SetStartTime(const QDateTime& time) { (void)time; }
  virtual void StepProgress() {}
  virtual bool Cancelled() const { return false; }
  // Lets waiting window messages run.
  virtual void ProcessMessages() {}
};

// The log pane's black line with the time, as the work procedures write it.
void WizardLogLine(const QString& text);
