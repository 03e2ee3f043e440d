#pragma once
// Date edits that check the typed date themselves and let the form decide what to do with a
// bad one, so that an empty or impossible date never ends in an error box.
#include <QColor>
#include <QDate>
#include <QLineEdit>
#include <functional>

class QCalendarWidget;

enum TTypeErrDate { ErrNone, ErrDay, ErrMonth, ErrFormat, ErrNotExist };
enum TAct { actContinue, actClear, actReplace };

using TOnErrorDate = std::function<void(QObject* sender, TTypeErrDate errDate, const QString& strDate, TAct& act, QDate& dt)>;

// The date check of a typed text "dd.mm.yyyy" without an edit: ErrNone with the date, or what
// is wrong with it.
TTypeErrDate CheckDateText(const QString& text, QDate& date);

// The masked "dd.mm.yyyy" edit and its check; the two date edits differ only in where the
// date goes.
class DateEditBase : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr char kEmptyMask[] = "  .  .    ";

  explicit DateEditBase(QWidget* parent = nullptr);

  TOnErrorDate OnErrorValidDate;
  bool CheckOnExit = true;
  // Saturdays and Sundays in the drop-down calendar; invalid: drawn as the other days.
  QColor WeekendColor = Qt::red;
  TTypeErrDate LastError() const { return lastError_; }

  // The check of a typed date: false for a wrong format, an impossible day or month, or a
  // date that does not exist, each after the handler was asked (with ask) or the text was
  // cleared (an impossible day or month without a handler).
  bool CheckDate(const QString& text, bool ask, QDate& date);
  // The check first, then the conversion.
  bool ValidateEdit();

  // The edit's text as a date; null when it holds none.
  QDate Date() const;
  void SetDate(const QDate& date);

  // The calendar under the edit (its button at the right edge, or Alt+Down): a date clicked
  // in it is taken as if typed and the edit left.
  void DropDown();
  void CloseUp();
  bool DroppedDown() const;
  QCalendarWidget* Calendar() const { return calendar_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  // Takes a checked date from the text when the edit is left.
  virtual void DoExit(const QDate& date) = 0;
  virtual void StoreDate(const QDate& date);

 private:
  void act(TTypeErrDate kind);
  void keyPressEvent(QKeyEvent* event) override;
  void picked(const QDate& date);

  TTypeErrDate lastError_ = ErrNone;
  QCalendarWidget* calendar_ = nullptr;  // a child of the edit
};

// The unbound date edit.
class TSDateEdit : public DateEditBase {
  Q_OBJECT
 public:
  explicit TSDateEdit(QWidget* parent = nullptr) : DateEditBase(parent) {}

 Q_SIGNALS:
  void dateChanged(const QDate& date);

 protected:
  void DoExit(const QDate& date) override { Q_EMIT dateChanged(date); }
};
