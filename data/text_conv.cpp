#include "data/text_conv.h"

#include <QLocale>
#include <cmath>

// Interim conversions in the program's fixed settings (decimal ",", thousands " ",
// dates "DD.MM.YYYY"); they move onto the formatting module.
namespace data::text {

namespace {
QString general(double v) {
  QString s = QString::number(v, 'g', 15);
  if (s.contains(QLatin1Char('e'))) {
    s = s.toUpper();
  }
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  return s;
}
QString groups(const QString& digits) {
  QString out;
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(' ');
    out += digits[i];
  }
  return out;
}
}  // namespace

QString floatToStr(double v) { return general(v); }

QString formatFloat(const QString& format, double v) {
  const int dot = int(format.indexOf(QLatin1Char('.')));
  const int decimals = dot < 0 ? 0 : int(format.size()) - dot - 1;
  QString s = QString::number(std::fabs(v), 'f', decimals);
  QString intPart = s.section(QLatin1Char('.'), 0, 0), frac = s.section(QLatin1Char('.'), 1);
  if (format.contains(QLatin1Char(','))) intPart = groups(intPart);
  QString out = (v < 0 ? QStringLiteral("-") : QString()) + intPart;
  if (decimals > 0) out += QLatin1Char(',') + frac;
  return out;
}

QString currToStr(qint64 v) { return general(double(v) / 10000.0); }
QString formatCurr(const QString& format, qint64 v) { return formatFloat(format, double(v) / 10000.0); }
QString currencyText(double v, bool display) {
  return display ? formatFloat(QStringLiteral("#,##0.00"), v) : formatFloat(QStringLiteral("0.00"), v);
}
QString dateToStr(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
QString timeToStr(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }
QString dateTimeToStr(const QDateTime& dt) {
  if (dt.time() == QTime(0, 0)) return dateToStr(dt.date());
  return dateToStr(dt.date()) + QLatin1Char(' ') + timeToStr(dt.time());
}
QString formatDateTime(const QString& format, const QDateTime& dt) {
  QString f = format;
  f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
  f.replace(QStringLiteral("mm"), QStringLiteral("MM"));
  return dt.toString(f);
}
QString variantToText(const QVariant& v) {
  if (v.typeId() == QMetaType::Double) return floatToStr(v.toDouble());
  if (v.typeId() == QMetaType::QDate) return dateToStr(v.toDate());
  if (v.typeId() == QMetaType::QDateTime) return dateTimeToStr(v.toDateTime());
  return v.toString();
}

bool strToFloat(const QString& s, double& v) {
  QString t = s.trimmed();
  t.remove(QLatin1Char(' '));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  v = t.toDouble(&ok);
  return ok;
}
bool strToCurr(const QString& s, qint64& v) {
  double d = 0;
  if (!strToFloat(s, d)) return false;
  v = std::llround(d * 10000.0);
  return true;
}
bool strToDateTime(const QString& s, QDateTime& v) {
  for (const char* f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy"}) {
    const QDateTime dt = QDateTime::fromString(s.trimmed(), QString::fromLatin1(f));
    if (dt.isValid()) {
      v = QDateTime(dt.date(), dt.time(), Qt::UTC);
      return true;
    }
  }
  return false;
}
bool strToTime(const QString& s, QDateTime& v) {
  for (const char* f : {"HH:mm:ss", "HH:mm", "H:mm"}) {
    const QTime t = QTime::fromString(s.trimmed(), QString::fromLatin1(f));
    if (t.isValid()) {
      v = QDateTime(QDate(1899, 12, 30), t, Qt::UTC);
      return true;
    }
  }
  return false;
}

}  // namespace data::text
