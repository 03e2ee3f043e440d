#pragma once
// "Очистка протоколов ": the period of mail logs to delete. The dialog takes two dates and
// offers "Очистить" only for a period it accepts; the rules are plain functions for tests.
//
//   QDate b = ..., e = ...;
//   if (ShowMailLogClear(b, e)) DeleteMailLogs(MailLogClearBegin(b), MailLogClearEnd(e));
#include <QDate>
#include <QDateTime>
#include <QDialog>

#include "core/clock.h"

class QPushButton;
class TSDateEdit;

// The earliest begin date the dialog accepts.
inline const QDate kMailLogClearFirstDate{2010, 10, 10};

// Both texts are dates, the end is later than the begin and not after the moment, and the
// begin is not before 10.10.2010.
bool MailLogClearDatesValid(const QString& beginText, const QString& endText, const QDateTime& now);
// What the dialog proposes without logs: today as the begin, the first day of the month as the end.
void MailLogClearDefaults(QDate& begin, QDate& end, const QDate& today);
// The begin date's midnight plus one second, and the end date's last moment.
QDateTime MailLogClearBegin(const QDate& date);
QDateTime MailLogClearEnd(const QDate& date);

class TfrmMailLogClear : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMailLogClear(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());

  TSDateEdit* deDateB;
  TSDateEdit* deDateE;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  void deDateBChange();

 private:
  const Clock& clock_;
};

// Shows the dialog with the dates; on "Очистить" the edited dates come back and the answer is true.
bool ShowMailLogClear(QDate& begin, QDate& end, const Clock& clock = SystemClock::instance());
