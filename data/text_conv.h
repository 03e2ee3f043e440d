#pragma once
// The text conversions of fields, as the class library makes them, in the program's
// format settings.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace data::text {

QString floatToStr(double v);
QString formatFloat(const QString& format, double v);
QString currToStr(qint64 v);  // 1/10000 units
QString formatCurr(const QString& format, qint64 v);
// Money as a float field flagged as currency shows it: two decimals, thousands separated.
QString currencyText(double v, bool display);
QString dateToStr(const QDate& d);
QString timeToStr(const QTime& t);
QString dateTimeToStr(const QDateTime& dt);  // the time only when not midnight
QString formatDateTime(const QString& format, const QDateTime& dt);
QString variantToText(const QVariant& v);

bool strToFloat(const QString& s, double& v);
bool strToCurr(const QString& s, qint64& v);
bool strToDateTime(const QString& s, QDateTime& v);
bool strToTime(const QString& s, QDateTime& v);

}  // namespace data::text
