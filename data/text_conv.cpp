#include "data/text_conv.h"

#include "common/format.h"

namespace data::text {

QString floatToStr(double v) { return FloatToStr(v); }
QString formatFloat(const QString& format, double v) { return FormatFloat(format, v); }
QString currToStr(qint64 v) { return CurrToStr(v); }
QString formatCurr(const QString& format, qint64 v) { return FormatCurr(format, v); }

QString currencyText(double v, bool display) {
  const TFormatSettings& fs = FormatSettings();
  const QString decimals = fs.CurrencyDecimals > 0 ? QStringLiteral(".") + QString(fs.CurrencyDecimals, QLatin1Char('0')) : QString();
  if (!display) return FormatFloat(QStringLiteral("0") + decimals, v);
  // Money as the class library shows it: the currency string placed by the settings.
  const QString n = FormatFloat(QStringLiteral("#,##0") + decimals, v < 0 ? -v : v);
  const QString& cs = fs.CurrencyString;
  if (v >= 0 || n == FormatFloat(QStringLiteral("#,##0") + decimals, 0)) {
    switch (fs.CurrencyFormat) {
      case 0: return cs + n;
      case 1: return n + cs;
      case 2: return cs + QLatin1Char(' ') + n;
      default: return n + QLatin1Char(' ') + cs;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return QLatin1Char('(') + cs + n + QLatin1Char(')');
    case 1: return QLatin1Char('-') + cs + n;
    case 2: return cs + QLatin1Char('-') + n;
    case 3: return cs + n + QLatin1Char('-');
    case 4: return QLatin1Char('(') + n + cs + QLatin1Char(')');
    case 5: return QLatin1Char('-') + n + cs;
    case 6: return n + QLatin1Char('-') + cs;
    case 7: return n + cs + QLatin1Char('-');
    case 9: return QLatin1Char('-') + cs + QLatin1Char(' ') + n;
    case 10: return n + QLatin1Char(' ') + cs + QLatin1Char('-');
    case 11: return cs + QLatin1Char(' ') + n + QLatin1Char('-');
    case 12: return cs + QLatin1String(" -") + n;
    case 13: return n + QLatin1String("- ") + cs;
    case 14: return QLatin1String("(") + cs + QLatin1Char(' ') + n + QLatin1Char(')');
    case 15: return QLatin1Char('(') + n + QLatin1Char(' ') + cs + QLatin1Char(')');
    default: return QLatin1Char('-') + n + QLatin1Char(' ') + cs;
  }
}

QString dateToStr(const QDate& d) { return DateToStr(d); }
QString timeToStr(const QTime& t) { return TimeToStr(t); }
QString dateTimeToStr(const QDateTime& dt) { return DateTimeToStr(dt); }
QString formatDateTime(const QString& format, const QDateTime& dt) { return FormatDateTime(format, dt); }

QString variantToText(const QVariant& v) {
  if (v.typeId() == QMetaType::Double) return FloatToStr(v.toDouble());
  if (v.typeId() == QMetaType::QDate) return DateToStr(v.toDate());
  if (v.typeId() == QMetaType::QDateTime) return DateTimeToStr(v.toDateTime());
  return v.toString();
}

bool strToFloat(const QString& s, double& v) { return TryStrToFloat(s, v); }
bool strToCurr(const QString& s, qint64& v) {
  Currency c = 0;
  if (!TryStrToCurr(s, c)) return false;
  v = c;
  return true;
}
bool strToDateTime(const QString& s, QDateTime& v) {
  QDateTime dt;
  if (!TryStrToDateTime(s, dt)) return false;
  v = QDateTime(dt.date(), dt.time(), Qt::UTC);
  return true;
}
bool strToTime(const QString& s, QDateTime& v) {
  QTime t;
  if (!TryStrToTime(s, t)) return false;
  v = QDateTime(QDate(1899, 12, 30), t, Qt::UTC);
  return true;
}

}  // namespace data::text
