#include "framework/date_edit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>
#include <QKeyEvent>
#include <QTextCharFormat>

#include "common/format.h"

DateEditBase::DateEditBase(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("00.00.0000; "));
  QAction* button = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  connect(button, &QAction::triggered, this, [this] { DroppedDown() ? CloseUp() : DropDown(); });
}

void DateEditBase::DropDown() {
  if (isReadOnly() || !isEnabled()) return;
  if (!calendar_) {
    calendar_ = new QCalendarWidget(this);
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setGridVisible(true);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) { picked(d); });
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) { picked(d); });
  }
  QTextCharFormat weekend = calendar_->weekdayTextFormat(Qt::Monday);
  if (WeekendColor.isValid()) weekend.setForeground(WeekendColor);
  for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) calendar_->setWeekdayTextFormat(day, weekend);
  const QDate shown = Date();
  calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
  calendar_->move(mapToGlobal(QPoint(0, height())));
  calendar_->show();
}

void DateEditBase::CloseUp() {
  if (calendar_) calendar_->hide();
}

bool DateEditBase::DroppedDown() const { return calendar_ && calendar_->isVisible(); }

void DateEditBase::picked(const QDate& date) {
  CloseUp();
  StoreDate(date);
  DoExit(date);
  setFocus();
}

void DateEditBase::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_Down) {
    DropDown();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void DateEditBase::act(TTypeErrDate kind) {
  TAct a = actContinue;
  QDate dt = Date();
  OnErrorValidDate(this, kind, displayText(), a, dt);
  if (a == actClear)
    clear();
  else if (a == actReplace)
    SetDate(dt);
}

namespace {
TTypeErrDate checkDayAndMonth(const QString& text) {
  if (text.size() != 10) return ErrFormat;
  auto digit = [&](int i) { return text[i] >= u'0' && text[i] <= u'9'; };
  bool format = text[2] == u'.' && text[5] == u'.';
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) format = format && digit(i);
  if (!format) return ErrFormat;
  const int day = text.mid(0, 2).toInt();
  const int month = text.mid(3, 2).toInt();
  if (month < 1 || month > 12) return ErrMonth;
  static const int maxDay[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day < 1 || day > maxDay[month - 1]) return ErrDay;
  return ErrNone;
}
}  // namespace

TTypeErrDate CheckDateText(const QString& text, QDate& date) {
  if (const TTypeErrDate e = checkDayAndMonth(text); e != ErrNone) return e;
  QDate d;
  if (!TryStrToDate(text, d) || !d.isValid()) return ErrNotExist;
  date = d;
  return ErrNone;
}

bool DateEditBase::CheckDate(const QString& text, bool ask, QDate& date) {
  lastError_ = checkDayAndMonth(text);
  if (lastError_ == ErrFormat) {
    if (ask && OnErrorValidDate && displayText() != QLatin1String(kEmptyMask)) act(ErrFormat);
    return false;
  }
  if (lastError_ != ErrNone) {
    if (ask && OnErrorValidDate)
      act(lastError_);
    else
      clear();
    return false;
  }
  lastError_ = ErrNotExist;
  QDate d;
  if (TryStrToDate(displayText(), d) && d.isValid()) {
    date = d;
    lastError_ = ErrNone;
    return true;
  }
  if (ask && OnErrorValidDate) act(ErrNotExist);
  return false;
}

bool DateEditBase::ValidateEdit() {
  QDate d;
  return CheckDate(displayText(), true, d) && d.isValid();
}

QDate DateEditBase::Date() const {
  QDate d;
  if (!TryStrToDate(displayText(), d)) return {};
  return d;
}

void DateEditBase::SetDate(const QDate& date) { StoreDate(date); }

void DateEditBase::StoreDate(const QDate& date) {
  if (!date.isValid())
    clear();
  else
    setText(FormatDateTime(QStringLiteral("dd.mm.yyyy"), date));
}

void DateEditBase::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  QDate d;
  if (CheckOnExit && CheckDate(displayText(), true, d)) DoExit(d);
}
