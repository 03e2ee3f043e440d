#include "common/format.h"

#include <charconv>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/strutils.h"

namespace {

// A decimal value as the class library's float record: value = 0.d1d2... * 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;  // significant digits without trailing zeros; empty for zero
  int exponent = 0;
};

void normalise(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  std::size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  if (lead) {
    d.digits.erase(0, lead);
    d.exponent -= int(lead);
  }
  if (d.digits.empty()) d = Decimal{};
}

// Keeps n significant digits, rounding half away from zero on the decimal digits.
void roundTo(Decimal& d, int n) {
  if (n < 0) {
    d = Decimal{};
    return;
  }
  if (std::size_t(n) < d.digits.size()) {
    const bool up = d.digits[std::size_t(n)] >= '5';
    d.digits.resize(std::size_t(n));
    if (up) {
      int i = n - 1;
      while (i >= 0 && d.digits[std::size_t(i)] == '9') d.digits[std::size_t(i--)] = '0';
      if (i < 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.exponent;
      } else {
        ++d.digits[std::size_t(i)];
      }
    }
  }
  normalise(d);
}

// The binary value is first taken to 18 significant digits, as the class library does, and
// only then rounded to the precision and decimals asked for.
Decimal fromDouble(double v, int precision, int decimals) {
  Decimal d;
  if (v == 0 || !std::isfinite(v)) return d;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
  const std::string s(buf, r.ptr);
  const auto e = s.find('e');
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.exponent = std::atoi(s.c_str() + e + 1) + 1;
  d.negative = v < 0;
  normalise(d);
  if (d.digits.empty()) return d;
  roundTo(d, std::min(precision, d.exponent + decimals));
  return d;
}

Decimal fromCurrency(Currency c, int decimals) {
  Decimal d;
  const std::uint64_t mag = c < 0 ? 0 - std::uint64_t(c) : std::uint64_t(c);
  d.digits = std::to_string(mag);
  d.exponent = int(d.digits.size()) - 4;
  d.negative = c < 0;
  normalise(d);
  if (!d.digits.empty()) roundTo(d, std::min(19, d.exponent + std::min(decimals, 4)));
  return d;
}

QString specialText(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString generalText(const Decimal& d, int precision, const TFormatSettings& fs) {
  if (d.digits.empty()) return QStringLiteral("0");
  QString out;
  if (d.negative) out += u'-';
  const QString digits = QString::fromLatin1(d.digits.c_str());
  if (d.exponent > precision || d.exponent < -3) {
    out += digits[0];
    if (digits.size() > 1) out += fs.DecimalSeparator + digits.mid(1);
    out += u'E';
    const int e = d.exponent - 1;
    if (e < 0) out += u'-';
    out += QString::number(std::abs(e));
  } else if (d.exponent <= 0) {
    out += u'0';
    out += fs.DecimalSeparator;
    out += QString(-d.exponent, u'0') + digits;
  } else {
    out += digits.left(d.exponent);
    if (digits.size() < d.exponent) out += QString(d.exponent - digits.size(), u'0');
    if (digits.size() > d.exponent) out += fs.DecimalSeparator + digits.mid(d.exponent);
  }
  return out;
}

// Splits a format into its up to three sections, quotes respected.
QStringList sections(const QString& format) {
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  out << cur;
  return out;
}

struct SectionInfo {
  int intPlaces = 0;      // placeholders before the decimal point
  int fracPlaces = 0;     // placeholders after it
  int minInt = 0;         // integer digits always shown
  int minFrac = 0;        // decimals always shown
  bool thousands = false;
  bool scientific = false;
};

SectionInfo scan(const QString& sec) {
  SectionInfo info;
  bool afterPoint = false;
  int firstZero = -1;
  QChar quote;
  for (qsizetype i = 0; i < sec.size(); ++i) {
    const QChar c = sec[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (info.scientific) continue;
    if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'#' || c == u'0') {
      if (afterPoint) {
        ++info.fracPlaces;
        if (c == u'0') info.minFrac = info.fracPlaces;
      } else {
        if (c == u'0' && firstZero < 0) firstZero = info.intPlaces;
        ++info.intPlaces;
      }
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',') {
      info.thousands = true;
    } else if ((c == u'E' || c == u'e') && i + 1 < sec.size() && (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
      info.scientific = true;
    }
  }
  if (firstZero >= 0) info.minInt = info.intPlaces - firstZero;
  return info;
}

QString fracText(const Decimal& d, int places, int minimum) {
  QString f;
  for (int i = 0; i < places; ++i) {
    const int idx = d.exponent + i;
    f += (idx >= 0 && idx < int(d.digits.size())) ? QChar(d.digits[std::size_t(idx)]) : QChar(u'0');
  }
  while (f.size() > minimum && f.endsWith(u'0')) f.chop(1);
  return f;
}

QString intText(const Decimal& d) {
  if (d.exponent <= 0 || d.digits.empty()) return {};
  QString s = QString::fromLatin1(d.digits.c_str()).left(d.exponent);
  if (s.size() < d.exponent) s += QString(d.exponent - s.size(), u'0');
  return s;
}

QString applySection(const QString& sec, const SectionInfo& info, const Decimal& d, bool sign,
                     const TFormatSettings& fs) {
  QString out;
  if (sign) out += u'-';
  const bool group = info.thousands && !fs.ThousandSeparator.isNull();

  QString intDigits, frac;
  if (info.scientific) {
    // Mantissa with intPlaces digits before the point; the exponent takes the rest.
    const QString all = QString::fromLatin1(d.digits.c_str());
    intDigits = all.left(info.intPlaces);
    if (intDigits.size() < info.intPlaces) intDigits += QString(info.intPlaces - intDigits.size(), u'0');
    Decimal rest;
    rest.digits = d.digits.size() > std::size_t(info.intPlaces) ? d.digits.substr(std::size_t(info.intPlaces)) : "";
    frac = fracText(rest, info.fracPlaces, info.minFrac);
    if (d.digits.empty() && info.minInt > 0) intDigits = QString(info.minInt, u'0');
  } else {
    intDigits = intText(d);
    frac = fracText(d, info.fracPlaces, info.minFrac);
  }
  const int exponent = d.digits.empty() ? 0 : d.exponent - info.intPlaces;

  int k = 0;  // integer placeholders met
  bool afterPoint = false, pointDone = false;
  auto putInt = [&](int pos) {
    // pos: the placeholder's place counted from the right, 0 for the units.
    auto emit = [&](QChar digit, int p) {
      out += digit;
      if (group && p > 0 && p % 3 == 0) out += fs.ThousandSeparator;
    };
    if (k == 0)
      for (int p = int(intDigits.size()) - 1; p > pos; --p) emit(intDigits[intDigits.size() - 1 - p], p);
    if (pos < intDigits.size()) emit(intDigits[intDigits.size() - 1 - pos], pos);
    else if (pos < info.minInt) emit(u'0', pos);
  };
  auto putPoint = [&]() {
    if (pointDone) return;
    pointDone = true;
    if (info.intPlaces == 0)
      for (int p = int(intDigits.size()) - 1; p >= 0; --p) out += intDigits[intDigits.size() - 1 - p];
    if (!frac.isEmpty()) out += fs.DecimalSeparator;
  };
  int fi = 0;
  QChar quote;
  for (qsizetype i = 0; i < sec.size(); ++i) {
    const QChar c = sec[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else out += c;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'#' || c == u'0') {
      if (!afterPoint) {
        putInt(info.intPlaces - 1 - k);
        ++k;
      } else {
        if (fi < frac.size()) out += frac[fi];
        ++fi;
      }
    } else if (c == u'.') {
      if (!afterPoint) {
        afterPoint = true;
        putPoint();
      }
    } else if (c == u',') {
      // grouping only
    } else if (info.scientific && (c == u'E' || c == u'e') && i + 1 < sec.size() &&
               (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
      if (!afterPoint) {
        afterPoint = true;
        putPoint();
      }
      out += c;
      const bool plus = sec[i + 1] == u'+';
      ++i;
      int width = 0;
      while (i + 1 < sec.size() && sec[i + 1] == u'0') {
        ++width;
        ++i;
      }
      if (exponent < 0) out += u'-';
      else if (plus) out += u'+';
      QString n = QString::number(std::abs(exponent));
      if (n.size() < width) n = QString(width - n.size(), u'0') + n;
      out += n;
    } else {
      out += c;
    }
  }
  if (!pointDone && info.intPlaces == 0 && !info.scientific) putPoint();
  return out;
}

QString formatDecimal(const QString& format, bool negative, bool isZero,
                      const std::function<Decimal(int, int)>& convert, const TFormatSettings& fs) {
  const QStringList secs = sections(format);
  int index = 0;
  if (negative && secs.size() > 1 && !secs[1].isEmpty()) index = 1;
  else if (isZero && secs.size() > 2 && !secs[2].isEmpty()) index = 2;
  SectionInfo info = scan(secs[index]);
  Decimal d = info.scientific ? convert(std::max(1, info.intPlaces + info.fracPlaces), 9999)
                              : convert(18, info.fracPlaces);
  // More than 18 digits before the point do not fit a fixed pattern: the class library then
  // writes the general form with 15 digits ("1E19").
  if (!info.scientific && d.exponent > 18) return generalText(convert(15, 9999), 15, fs);
  if (d.digits.empty() && !isZero && secs.size() > 2 && !secs[2].isEmpty()) {
    index = 2;
    info = scan(secs[index]);
  }
  const bool sign = index == 0 && negative && !d.digits.empty();
  return applySection(secs[index], info, d, sign, fs);
}

// --- text scanning for dates and times -------------------------------------------------

struct Scanner {
  const QString& s;
  qsizetype pos = 0;

  void blanks() {
    while (pos < s.size() && s[pos] == u' ') ++pos;
  }
  bool number(int& n, int& count) {
    blanks();
    qsizetype i = pos;
    int v = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128 && v < 1000) v = v * 10 + (s[i++].unicode() - '0');
    if (i == pos) return false;
    count = int(i - pos);
    pos = i;
    n = v;
    return true;
  }
  bool ch(QChar c) {
    blanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool word(const QString& w) {
    blanks();
    if (w.isEmpty() || pos + w.size() > s.size()) return false;
    if (s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
      pos += w.size();
      return true;
    }
    return false;
  }
  bool atEnd() const { return pos >= s.size(); }
};

enum class DateOrder { MDY, DMY, YMD };

DateOrder dateOrder(const QString& format) {
  for (QChar c : format) {
    switch (c.toUpper().unicode()) {
      case 'E':
      case 'Y':
        return DateOrder::YMD;
      case 'M':
        return DateOrder::MDY;
      case 'D':
        return DateOrder::DMY;
      default:
        break;
    }
  }
  return DateOrder::MDY;
}

bool scanDate(Scanner& sc, QDate& date, const TFormatSettings& fs) {
  const DateOrder order = dateOrder(fs.ShortDateFormat);
  int n1, n2, n3, l1, l2, l3;
  if (!(sc.number(n1, l1) && sc.ch(fs.DateSeparator) && sc.number(n2, l2))) return false;
  int y, m, d;
  if (sc.ch(fs.DateSeparator)) {
    if (!sc.number(n3, l3)) return false;
    int yearLen;
    switch (order) {
      case DateOrder::MDY:
        y = n3, yearLen = l3, m = n1, d = n2;
        break;
      case DateOrder::DMY:
        y = n3, yearLen = l3, m = n2, d = n1;
        break;
      default:
        y = n1, yearLen = l1, m = n2, d = n3;
        break;
    }
    if (yearLen <= 2) {
      const int centuryBase = QDate::currentDate().year() - fs.TwoDigitYearCenturyWindow;
      y += centuryBase / 100 * 100;
      if (fs.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
    }
  } else {
    y = QDate::currentDate().year();
    if (order == DateOrder::DMY) d = n1, m = n2;
    else m = n1, d = n2;
  }
  sc.ch(fs.DateSeparator);
  sc.blanks();
  if (y < 1 || y > 9999 || !QDate::isValid(y, m, d)) return false;
  date = QDate(y, m, d);
  return true;
}

bool scanTime(Scanner& sc, QTime& time, const TFormatSettings& fs) {
  int base = -1;
  if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM"))) base = 0;
  else if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM"))) base = 12;
  if (base >= 0) sc.blanks();
  int hour, min = 0, sec = 0, msec = 0, len;
  if (!sc.number(hour, len)) return false;
  if (sc.ch(fs.TimeSeparator)) {
    if (!sc.number(min, len)) return false;
    if (sc.ch(fs.TimeSeparator)) {
      if (!sc.number(sec, len)) return false;
      if (sc.ch(fs.DecimalSeparator) && !sc.number(msec, len)) return false;
    }
  }
  if (base < 0) {
    if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM"))) base = 0;
    else if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM"))) base = 12;
  }
  if (base >= 0) {
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += base;
  }
  sc.blanks();
  if (!QTime::isValid(hour, min, sec, msec)) return false;
  time = QTime(hour, min, sec, msec);
  return true;
}

QString quoted(const QString& s) { return u'\'' + s + u'\''; }

// --- date formatting -------------------------------------------------------------------

QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QChar(u'0')); }

void formatInto(QString& out, const QString& f, const QDate& date, const QTime& time, const TFormatSettings& fs,
                int depth) {
  if (depth > 2) return;
  QChar last;
  const qsizetype n = f.size();
  qsizetype i = 0;
  auto count = [&](QChar upper) {
    qsizetype c = 1;
    while (i + c < n && f[i + c].toUpper() == upper) ++c;
    return int(c);
  };
  while (i < n) {
    const QChar starter = f[i];
    QChar token = starter.toUpper();
    if (token.unicode() < 128 && token.isLetter()) {
      if (token == u'M' && last == u'H') token = u'N';
      last = token;
    }
    switch (token.unicode()) {
      case 'Y': {
        const int c = count(u'Y');
        out += c <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
        i += c;
        break;
      }
      case 'M': {
        const int c = count(u'M');
        if (c == 1) out += QString::number(date.month());
        else if (c == 2) out += pad(date.month(), 2);
        else if (c == 3) out += fs.ShortMonthNames[std::size_t(date.month() - 1)];
        else out += fs.LongMonthNames[std::size_t(date.month() - 1)];
        i += c;
        break;
      }
      case 'D': {
        const int c = count(u'D');
        const std::size_t dow = std::size_t(date.dayOfWeek() % 7);
        if (c == 1) out += QString::number(date.day());
        else if (c == 2) out += pad(date.day(), 2);
        else if (c == 3) out += fs.ShortDayNames[dow];
        else if (c == 4) out += fs.LongDayNames[dow];
        else if (c == 5) formatInto(out, fs.ShortDateFormat, date, time, fs, depth + 1);
        else formatInto(out, fs.LongDateFormat, date, time, fs, depth + 1);
        i += c;
        break;
      }
      case 'H': {
        const int c = count(u'H');
        // A following am/pm marker (before the next hour) switches to the 12-hour clock.
        bool twelve = false;
        QChar q;
        for (qsizetype p = i + c; p < n; ++p) {
          const QChar ch = f[p];
          if (!q.isNull()) {
            if (ch == q) q = QChar();
            continue;
          }
          if (ch == u'"' || ch == u'\'') q = ch;
          else if (ch.toUpper() == u'H') break;
          else if (ch.toUpper() == u'A') {
            const QString rest = f.mid(p);
            twelve = rest.startsWith(QStringLiteral("AM/PM"), Qt::CaseInsensitive) ||
                     rest.startsWith(QStringLiteral("A/P"), Qt::CaseInsensitive) ||
                     rest.startsWith(QStringLiteral("AMPM"), Qt::CaseInsensitive);
            break;
          }
        }
        int h = time.hour();
        if (twelve) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += c == 1 ? QString::number(h) : pad(h, 2);
        i += c;
        break;
      }
      case 'N': {
        const int c = count(starter.toUpper());
        out += c == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
        i += c;
        break;
      }
      case 'S': {
        const int c = count(u'S');
        out += c == 1 ? QString::number(time.second()) : pad(time.second(), 2);
        i += c;
        break;
      }
      case 'Z': {
        const int c = count(u'Z');
        out += c == 1 ? QString::number(time.msec()) : pad(time.msec(), 3);
        i += c;
        break;
      }
      case 'T': {
        const int c = count(u'T');
        formatInto(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, date, time, fs, depth + 1);
        i += c;
        break;
      }
      case 'C': {
        const int c = count(u'C');
        formatInto(out, fs.ShortDateFormat, date, time, fs, depth + 1);
        if (time != QTime(0, 0)) {
          out += u' ';
          formatInto(out, fs.LongTimeFormat, date, time, fs, depth + 1);
        }
        i += c;
        break;
      }
      case 'A': {
        const QString rest = f.mid(i);
        const bool pm = time.hour() >= 12;
        if (rest.startsWith(QStringLiteral("AM/PM"), Qt::CaseInsensitive)) {
          out += pm ? rest.mid(3, 2) : rest.left(2);
          i += 5;
        } else if (rest.startsWith(QStringLiteral("A/P"), Qt::CaseInsensitive)) {
          out += pm ? rest.mid(2, 1) : rest.left(1);
          i += 3;
        } else if (rest.startsWith(QStringLiteral("AMPM"), Qt::CaseInsensitive)) {
          out += pm ? fs.TimePMString : fs.TimeAMString;
          i += 4;
        } else {
          out += starter;
          ++i;
        }
        break;
      }
      case '/':
        out += fs.DateSeparator;
        ++i;
        break;
      case ':':
        out += fs.TimeSeparator;
        ++i;
        break;
      case '"':
      case '\'': {
        qsizetype j = i + 1;
        while (j < n && f[j] != starter) out += f[j++];
        i = j + 1;
        break;
      }
      default:
        out += starter;
        ++i;
        break;
    }
  }
}

}  // namespace

EConvertError::EConvertError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

TFormatSettings DefaultLocaleFormatSettings() {
  TFormatSettings fs;
  fs.CurrencyString = QString::fromUtf8("р.");
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  fs.ThousandSeparator = QChar(0x00A0);
  fs.LongDateFormat = QString::fromUtf8("d MMMM yyyy 'г.'");
  const char* shortMonths[] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
  const char* longMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                              "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  const char* shortDays[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  const char* longDays[] = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
  for (std::size_t i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = QString::fromUtf8(shortMonths[i]);
    fs.LongMonthNames[i] = QString::fromUtf8(longMonths[i]);
  }
  for (std::size_t i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = QString::fromUtf8(shortDays[i]);
    fs.LongDayNames[i] = QString::fromUtf8(longDays[i]);
  }
  return fs;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = [] {
    TFormatSettings fs = DefaultLocaleFormatSettings();
    fs.CurrencyFormat = 2;
    fs.CurrencyString.clear();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u':';
    return fs;
  }();
  return settings;
}

QString FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

QString FloatToStr(double value, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return specialText(value);
  return generalText(fromDouble(value, 15, 9999), 15, fs);
}

QString FormatFloat(const QString& format, double value) { return FormatFloat(format, value, FormatSettings()); }

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return specialText(value);
  if (format.isEmpty()) return FloatToStr(value, fs);
  return formatDecimal(
      format, value < 0, value == 0, [value](int p, int d) { return fromDouble(value, p, d); }, fs);
}

QString FloatToFixedText(double value, int decimals, int width, const TFormatSettings& fs) {
  QString format = QStringLiteral("0");
  if (decimals > 0) format += u'.' + QString(decimals, u'0');
  const QString text = FormatFloat(format, value, fs);
  return text.size() < width ? QString(width - text.size(), u' ') + text : text;
}

QString FormatCurr(const QString& format, Currency value) { return FormatCurr(format, value, FormatSettings()); }

QString FormatCurr(const QString& format, Currency value, const TFormatSettings& fs) {
  if (format.isEmpty()) return CurrToStr(value, fs);
  return formatDecimal(
      format, value < 0, value == 0,
      [value](int p, int d) {
        Decimal dec = fromCurrency(value, d);
        if (!dec.digits.empty()) roundTo(dec, std::min(p, dec.exponent + d));
        return dec;
      },
      fs);
}

QString CurrToStr(Currency value) { return CurrToStr(value, FormatSettings()); }

QString CurrToStr(Currency value, const TFormatSettings& fs) { return generalText(fromCurrency(value, 4), 19, fs); }

Currency CurrencyFromDouble(double value) {
  const long double scaled = static_cast<long double>(value) * 10000.0L;
  if (!std::isfinite(static_cast<double>(value)) || std::fabs(scaled) >= 9.2233720368547758e18L)
    throw EConvertError(QStringLiteral("Floating point overflow"));
  return static_cast<Currency>(std::llrint(static_cast<double>(std::nearbyintl(scaled))));
}

double CurrencyToDouble(Currency value) {
  return static_cast<double>(static_cast<long double>(value) / 10000.0L);
}

namespace {

// The number grammar of the class library's text-to-float routine; gives the mantissa's
// digits, the place of the point among them and the exponent.
struct NumberText {
  bool negative = false;
  std::string digits;
  int pointAt = 0;  // digits before the decimal separator
  long exponent = 0;
};

bool scanNumberText(const QString& s, QChar decimal, NumberText& out) {
  qsizetype i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) out.negative = s[i++] == u'-';
  bool any = false;
  while (i < n && s[i] >= u'0' && s[i] <= u'9') {
    out.digits += char(s[i++].unicode());
    any = true;
  }
  out.pointAt = int(out.digits.size());
  if (i < n && s[i] == decimal) {
    ++i;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
      out.digits += char(s[i++].unicode());
      any = true;
    }
  }
  if (!any) return false;
  if (i < n && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    bool neg = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    bool expDigits = false;
    long e = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
      if (e < 100000) e = e * 10 + (s[i].unicode() - '0');
      ++i;
      expDigits = true;
    }
    if (!expDigits) return false;
    out.exponent = neg ? -e : e;
  }
  while (i < n && s[i] == u' ') ++i;
  return i == n;
}

}  // namespace

bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs) {
  NumberText t;
  if (!scanNumberText(s, fs.DecimalSeparator, t)) return false;
  std::string c = t.digits.substr(0, std::size_t(t.pointAt)) + "." + t.digits.substr(std::size_t(t.pointAt));
  if (c.front() == '.') c.insert(c.begin(), '0');
  c += "e" + std::to_string(t.exponent);
  double v = 0;
  const auto r = std::from_chars(c.data(), c.data() + c.size(), v);
  if (r.ec != std::errc() || r.ptr != c.data() + c.size()) return false;
  value = t.negative ? -v : v;
  return true;
}

double StrToFloat(const QString& s) { return StrToFloat(s, FormatSettings()); }

int StrToInt(const QString& s) {
  if (!IsInteger(s)) throw EConvertError(quoted(s) + QStringLiteral(" is not a valid integer value"));
  return StrToIntDef(s, 0);
}

double StrToFloat(const QString& s, const TFormatSettings& fs) {
  double v = 0;
  if (!TryStrToFloat(s, v, fs)) throw EConvertError(quoted(s) + QStringLiteral(" is not a valid floating point value"));
  return v;
}

double StrToFloatDef(const QString& s, double def, const TFormatSettings& fs) {
  double v = 0;
  return TryStrToFloat(s, v, fs) ? v : def;
}

bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& fs) {
  NumberText t;
  if (!scanNumberText(s, fs.DecimalSeparator, t)) return false;
  // Scale to 1/10000 exactly, halves to even.
  long shift = long(t.pointAt) - long(t.digits.size()) + 4 + t.exponent;
  std::string d = t.digits;
  bool roundUp = false;
  if (shift >= 0) {
    if (shift > 40) shift = 40;
    d.append(std::size_t(shift), '0');
  } else {
    const long cut = -shift;
    if (cut > long(d.size())) {
      d = "0";
    } else {
      const std::string dropped = d.substr(d.size() - std::size_t(cut));
      d.resize(d.size() - std::size_t(cut));
      if (d.empty()) d = "0";
      const bool half = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string::npos;
      const bool more = dropped[0] > '5' || (dropped[0] == '5' && !half);
      roundUp = more || (half && (d.back() - '0') % 2 == 1);
    }
  }
  const auto lead = d.find_first_not_of('0');
  d = lead == std::string::npos ? "0" : d.substr(lead);
  if (d.size() > 19) return false;
  unsigned long long mag = std::stoull(d);
  if (roundUp) ++mag;
  const unsigned long long limit = t.negative ? 9223372036854775808ull : 9223372036854775807ull;
  if (mag > limit) return false;
  value = t.negative ? Currency(0 - mag) : Currency(mag);
  return true;
}

Currency StrToCurr(const QString& s, const TFormatSettings& fs) {
  Currency v = 0;
  if (!TryStrToCurr(s, v, fs)) throw EConvertError(quoted(s) + QStringLiteral(" is not a valid floating point value"));
  return v;
}

bool TryStrToDate(const QString& s, QDate& value, const TFormatSettings& fs) {
  Scanner sc{s};
  QDate d;
  if (!scanDate(sc, d, fs) || !sc.atEnd()) return false;
  value = d;
  return true;
}

QDate StrToDate(const QString& s) { return StrToDate(s, FormatSettings()); }

QDate StrToDate(const QString& s, const TFormatSettings& fs) {
  QDate d;
  if (!TryStrToDate(s, d, fs)) throw EConvertError(quoted(s) + QStringLiteral(" is not a valid date"));
  return d;
}

bool TryStrToTime(const QString& s, QTime& value, const TFormatSettings& fs) {
  Scanner sc{s};
  QTime t;
  if (!scanTime(sc, t, fs) || !sc.atEnd()) return false;
  value = t;
  return true;
}

QTime StrToTime(const QString& s, const TFormatSettings& fs) {
  QTime t;
  if (!TryStrToTime(s, t, fs)) throw EConvertError(quoted(s) + QStringLiteral(" is not a valid time"));
  return t;
}

bool TryStrToDateTime(const QString& s, QDateTime& value, const TFormatSettings& fs) {
  Scanner sc{s};
  QDate d;
  QTime t(0, 0);
  if (scanDate(sc, d, fs) && (sc.atEnd() || (scanTime(sc, t, fs) && sc.atEnd()))) {
    value = QDateTime(d, t);
    return true;
  }
  if (TryStrToTime(s, t, fs)) {
    value = QDateTime(QDate(1899, 12, 30), t);
    return true;
  }
  return false;
}

QDateTime StrToDateTime(const QString& s, const TFormatSettings& fs) {
  QDateTime v;
  if (!TryStrToDateTime(s, v, fs)) throw EConvertError(quoted(s) + QStringLiteral(" is not a valid date and time"));
  return v;
}

QString FormatDateTime(const QString& format, const QDateTime& value) {
  return FormatDateTime(format, value, FormatSettings());
}

QString FormatDateTime(const QString& format, const QDateTime& value, const TFormatSettings& fs) {
  // An invalid value stands for the zero date-time, 30.12.1899 00:00.
  const QDate date = value.isValid() ? value.date() : QDate(1899, 12, 30);
  const QTime time = value.isValid() ? value.time() : QTime(0, 0);
  QString out;
  formatInto(out, format.isEmpty() ? QStringLiteral("c") : format, date, time, fs, 0);
  return out;
}

QString FormatDateTime(const QString& format, const QDate& value) {
  return FormatDateTime(format, value, FormatSettings());
}

QString FormatDateTime(const QString& format, const QDate& value, const TFormatSettings& fs) {
  return FormatDateTime(format, value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime(), fs);
}

QString DateToStr(const QDate& value, const TFormatSettings& fs) {
  return FormatDateTime(QStringLiteral("ddddd"), value, fs);
}

QString TimeToStr(const QTime& value, const TFormatSettings& fs) {
  return FormatDateTime(QStringLiteral("tt"), QDateTime(QDate(1899, 12, 30), value), fs);
}

QString DateTimeToStr(const QDateTime& value, const TFormatSettings& fs) {
  return FormatDateTime(QStringLiteral("c"), value, fs);
}
