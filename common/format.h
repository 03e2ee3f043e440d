#pragma once
// Number and date texts with the class library's semantics. Stored checksums and generated
// statement texts contain this output, so it must not change with the C locale: nothing here
// reads the process locale, and separators come from a TFormatSettings record.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>
#include <stdexcept>

// Currency values are 64-bit integers counting 1/10000 of the unit (1.5 is 15000).
using Currency = std::int64_t;
constexpr Currency kCurrencyScale = 10000;

struct TFormatSettings {
  QString CurrencyString;
  int CurrencyFormat = 2;
  int NegCurrFormat = 8;
  QChar ThousandSeparator = u' ';  // QChar() means none
  QChar DecimalSeparator = u',';
  int CurrencyDecimals = 2;
  QChar DateSeparator = u'.';
  QChar TimeSeparator = u':';
  QChar ListSeparator = u';';
  QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  QString LongDateFormat = QStringLiteral("d MMMM yyyy");
  QString TimeAMString;
  QString TimePMString;
  QString ShortTimeFormat = QStringLiteral("h:mm");
  QString LongTimeFormat = QStringLiteral("h:mm:ss");
  std::array<QString, 12> ShortMonthNames;
  std::array<QString, 12> LongMonthNames;
  std::array<QString, 7> ShortDayNames;  // index 0 is Sunday
  std::array<QString, 7> LongDayNames;
  int TwoDigitYearCenturyWindow = 50;
};

// The settings of the users' system locale (Russian): no-break space as thousands separator,
// "р." as currency string, Russian month and day names.
TFormatSettings DefaultLocaleFormatSettings();

// The program-wide settings that the routines without a settings argument use. They start as
// the system locale's with the values the program forces (decimal ",", thousands " ",
// date ".", time ":", no currency string, currency format 2).
TFormatSettings& FormatSettings();

// A text that does not convert.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const QString& message);
  QString message() const { return message_; }

 private:
  QString message_;
};

// General format with 15 significant digits: fixed notation while the integer part has at
// most 15 digits and the value is 0 or at least 0.0001 in magnitude, otherwise "1,5E-5".
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& fs);

// Format patterns: "0" digit, "#" optional digit, "." decimal separator, "," thousands
// grouping, "E+"/"E-" scientific, quoted literals, sections "positive;negative;zero".
QString FormatFloat(const QString& format, double value);
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs);
// The value with the given decimals in fixed notation ("0.00" as FormatFloat writes it),
// right-aligned with blanks in a field of width characters; a longer text is not cut. From
// 10^18 on the text is the general form ("1E19"), as FormatFloat gives it.
QString FloatToFixedText(double value, int decimals, int width, const TFormatSettings& fs);
QString FormatCurr(const QString& format, Currency value);
QString FormatCurr(const QString& format, Currency value, const TFormatSettings& fs);

// General format of a currency value: its exact decimals without trailing zeros (1.5 → "1,5").
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings& fs);
// Rounds to the nearest 1/10000, halves to even as the processor does.
Currency CurrencyFromDouble(double value);
double CurrencyToDouble(Currency value);

// Optional blanks, sign, digits, the decimal separator of the settings, an exponent; nothing
// else (no thousands separators). Raise EConvertError "'x' is not a valid floating point value".
double StrToFloat(const QString& s);
double StrToFloat(const QString& s, const TFormatSettings& fs);
bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs = FormatSettings());
double StrToFloatDef(const QString& s, double def, const TFormatSettings& fs = FormatSettings());
Currency StrToCurr(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& fs = FormatSettings());

// The integer text of IsInteger (common/strutils.h); raises EConvertError
// "'x' is not a valid integer value" for any other text.
int StrToInt(const QString& s);

// Dates are read in the order of day, month and year of ShortDateFormat, with DateSeparator;
// two-digit years use TwoDigitYearCenturyWindow, a missing year is the current one.
QDate StrToDate(const QString& s);
QDate StrToDate(const QString& s, const TFormatSettings& fs);
bool TryStrToDate(const QString& s, QDate& value, const TFormatSettings& fs = FormatSettings());
QTime StrToTime(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(const QString& s, QTime& value, const TFormatSettings& fs = FormatSettings());
QDateTime StrToDateTime(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(const QString& s, QDateTime& value, const TFormatSettings& fs = FormatSettings());

// Patterns: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an hour), yy yyyy,
// h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" as the settings' separators,
// quoted literals; letter case does not matter.
QString FormatDateTime(const QString& format, const QDateTime& value);
QString FormatDateTime(const QString& format, const QDateTime& value, const TFormatSettings& fs);
QString FormatDateTime(const QString& format, const QDate& value);
QString FormatDateTime(const QString& format, const QDate& value, const TFormatSettings& fs);
// Short date format; short date and long time, the time left out at midnight.
QString DateToStr(const QDate& value, const TFormatSettings& fs = FormatSettings());
QString TimeToStr(const QTime& value, const TFormatSettings& fs = FormatSettings());
QString DateTimeToStr(const QDateTime& value, const TFormatSettings& fs = FormatSettings());
