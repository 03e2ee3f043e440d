#include "data/row_layout.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/codec.h"
#include "common/format.h"
#include "data/text_conv.h"

namespace data {

namespace {

constexpr quint32 kWideFlag = 0x80000000u;

template <typename T>
void put(char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
template <typename T>
T get(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Texts that the code page holds keep its one-byte form; others keep UTF-16.
bool fitsCodePage(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80 && win1251::fromChar(c) == '?') return false;
  return true;
}

const QDateTime kNullStamp;

// Whole units of the largest exact number.
constexpr qint64 kMaxExactWhole = std::numeric_limits<qint64>::max() / 10000;

[[noreturn]] void outOfRange(FieldType type, const QString& value, const QString& fieldName) {
  const QString name = fieldName.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(fieldName);
  throw DataError(QStringLiteral("Значение %1 вне диапазона поля%2: допустимо %3").arg(value, name, RangeText(type)));
}

qint64 stampToMs(const QDateTime& dt) {
  return qint64(dt.date().toJulianDay()) * 86400000 + dt.time().msecsSinceStartOfDay();
}
QDateTime msToStamp(qint64 ms) {
  qint64 jd = ms / 86400000, rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    --jd;
  }
  return QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(int(rest)), Qt::UTC);
}

}  // namespace

RowLayout::RowLayout(const std::vector<FieldDef>& defs) {
  nullBytes_ = int(defs.size() + 7) / 8;
  int off = nullBytes_;
  for (const FieldDef& d : defs) {
    Col c{d.type, Kind::I64, off, -1};
    int width = 8;
    switch (d.type) {
      case FieldType::Boolean: c.kind = Kind::I8; width = 1; break;
      case FieldType::Smallint: c.kind = Kind::I16; width = 2; break;
      case FieldType::Word: c.kind = Kind::U16; width = 2; break;
      case FieldType::Integer:
      case FieldType::AutoInc: c.kind = Kind::I32; width = 4; break;
      case FieldType::LargeInt:
      case FieldType::Currency:
      case FieldType::BCD: c.kind = Kind::I64; break;
      case FieldType::Float: c.kind = Kind::F64; break;
      case FieldType::Date: c.kind = Kind::Date; width = 4; break;
      case FieldType::Time: c.kind = Kind::Time; width = 4; break;
      case FieldType::DateTime:
      case FieldType::TimeStamp: c.kind = Kind::Stamp; break;
      case FieldType::Blob:
      case FieldType::Graphic:
      case FieldType::OraBlob:
      case FieldType::Bytes: c.kind = Kind::Bytes; width = 4; break;
      default: c.kind = Kind::Text; width = 4; break;
    }
    if (c.kind == Kind::Text || c.kind == Kind::Bytes) {
      c.varIndex = int(varCols_.size());
      varCols_.push_back(int(cols_.size()));
    }
    off += width;
    cols_.push_back(c);
  }
  fixedEnd_ = off;
}

bool RowLayout::sameAs(const RowLayout& o) const {
  if (cols_.size() != o.cols_.size()) return false;
  for (size_t i = 0; i < cols_.size(); ++i)
    if (cols_[i].kind != o.cols_[i].kind) return false;
  return true;
}

int RowLayout::width(const Col& c) const {
  switch (c.kind) {
    case Kind::I8: return 1;
    case Kind::I16:
    case Kind::U16: return 2;
    case Kind::I32:
    case Kind::Date:
    case Kind::Time:
    case Kind::Text:
    case Kind::Bytes: return 4;
    default: return 8;
  }
}

bool RowLayout::canRemap(const RowLayout& from, const std::vector<int>& map) const {
  if (map.size() != cols_.size()) return false;
  for (size_t c = 0; c < cols_.size(); ++c)
    if (map[c] >= 0 && (map[c] >= from.columns() || from.cols_[size_t(map[c])].kind != cols_[c].kind)) return false;
  return true;
}

QByteArray RowLayout::remap(const QByteArray& row, const RowLayout& from, const std::vector<int>& map) const {
  const char* src = row.constData();
  qsizetype total = fixedEnd_;
  auto varSpan = [&](int s, quint32& start, quint32& end, bool& wide) {
    const Col& sc = from.cols_[size_t(s)];
    const quint32 raw = get<quint32>(src + sc.offset);
    end = raw & ~kWideFlag;
    wide = raw & kWideFlag;
    start = sc.varIndex > 0 ? get<quint32>(src + from.cols_[size_t(from.varCols_[size_t(sc.varIndex - 1)])].offset) & ~kWideFlag
                            : quint32(from.fixedEnd_);
  };
  for (int c : varCols_) {
    const int s = map[size_t(c)];
    if (s < 0 || from.isNull(row, s)) continue;
    quint32 a, b;
    bool w;
    varSpan(s, a, b, w);
    total += qsizetype(b - a);
  }
  QByteArray out(total, '\0');
  char* p = out.data();
  quint32 end = quint32(fixedEnd_);
  for (size_t c = 0; c < cols_.size(); ++c) {
    const Col& tc = cols_[c];
    const int s = map[c];
    const bool null = s < 0 || from.isNull(row, s);
    if (null) p[c / 8] = char(p[c / 8] | (1 << (c % 8)));
    if (tc.varIndex >= 0) {
      bool wide = false;
      if (!null) {
        quint32 a, b;
        varSpan(s, a, b, wide);
        std::memcpy(p + end, src + a, b - a);
        end += b - a;
      }
      put<quint32>(p + tc.offset, end | (wide ? kWideFlag : 0));
    } else if (!null) {
      std::memcpy(p + tc.offset, src + from.cols_[size_t(s)].offset, size_t(width(tc)));
    }
  }
  return out;
}

QByteArray RowLayout::encode(const std::vector<QVariant>& values) const {
  // Variable parts first, so that the row is allocated once.
  std::vector<QByteArray> var(varCols_.size());
  std::vector<bool> wide(varCols_.size(), false);
  qsizetype total = fixedEnd_;
  for (size_t k = 0; k < varCols_.size(); ++k) {
    const QVariant& v = values[size_t(varCols_[k])];
    if (!v.isValid() || v.isNull()) continue;
    if (cols_[size_t(varCols_[k])].kind == Kind::Bytes) {
      var[k] = v.toByteArray();
    } else {
      const QString s = v.toString();
      if (fitsCodePage(s)) {
        var[k] = win1251::fromUnicode(s);
      } else {
        var[k] = QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        wide[k] = true;
      }
    }
    total += var[k].size();
  }
  QByteArray row(total, '\0');
  char* p = row.data();
  quint32 end = quint32(fixedEnd_);
  for (size_t i = 0; i < cols_.size(); ++i) {
    const Col& c = cols_[i];
    const QVariant& v = values[i];
    const bool null = !v.isValid() || v.isNull();
    if (null) p[i / 8] = char(p[i / 8] | (1 << (i % 8)));
    char* slot = p + c.offset;
    switch (c.kind) {
      case Kind::I8: if (!null) put<qint8>(slot, v.toBool() ? 1 : 0); break;
      case Kind::I16: if (!null) put<qint16>(slot, qint16(v.toInt())); break;
      case Kind::U16: if (!null) put<quint16>(slot, quint16(v.toInt())); break;
      case Kind::I32: if (!null) put<qint32>(slot, qint32(v.toInt())); break;
      case Kind::I64: if (!null) put<qint64>(slot, v.toLongLong()); break;
      case Kind::F64: if (!null) put<double>(slot, v.toDouble()); break;
      case Kind::Date: if (!null) put<qint32>(slot, qint32(v.toDate().toJulianDay())); break;
      case Kind::Time: if (!null) put<qint32>(slot, v.toTime().msecsSinceStartOfDay()); break;
      case Kind::Stamp: if (!null) put<qint64>(slot, stampToMs(v.toDateTime())); break;
      case Kind::Text:
      case Kind::Bytes: {
        const QByteArray& b = var[size_t(c.varIndex)];
        std::memcpy(p + end, b.constData(), size_t(b.size()));
        end += quint32(b.size());
        put<quint32>(slot, end | (wide[size_t(c.varIndex)] ? kWideFlag : 0));
        break;
      }
    }
  }
  return row;
}

qint64 RowLayout::intAt(const QByteArray& row, int column) const {
  const Col& c = cols_[size_t(column)];
  const char* slot = row.constData() + c.offset;
  switch (c.kind) {
    case Kind::I8: return get<qint8>(slot);
    case Kind::I16: return get<qint16>(slot);
    case Kind::U16: return get<quint16>(slot);
    case Kind::I32:
    case Kind::Date:
    case Kind::Time: return get<qint32>(slot);
    case Kind::I64:
    case Kind::Stamp: return get<qint64>(slot);
    case Kind::F64: return qint64(get<double>(slot));
    case Kind::Text:
    case Kind::Bytes: break;
  }
  return 0;
}

double RowLayout::floatAt(const QByteArray& row, int column) const {
  const Col& c = cols_[size_t(column)];
  if (c.kind == Kind::F64) return get<double>(row.constData() + c.offset);
  return double(intAt(row, column));
}

QByteArrayView RowLayout::bytesAt(const QByteArray& row, int column, bool* wide) const {
  const Col& c = cols_[size_t(column)];
  *wide = false;
  if (c.varIndex < 0) return {};
  const quint32 endRaw = get<quint32>(row.constData() + c.offset);
  const quint32 end = endRaw & ~kWideFlag;
  const quint32 start = c.varIndex > 0 ? get<quint32>(row.constData() + cols_[size_t(varCols_[size_t(c.varIndex - 1)])].offset) & ~kWideFlag
                                       : quint32(fixedEnd_);
  *wide = c.kind == Kind::Text && (endRaw & kWideFlag);
  return QByteArrayView(row.constData() + start, qsizetype(end - start));
}

RowLayout::Builder::Builder(const RowLayout& layout) : l_(layout), buf_(layout.fixedEnd_, '\0') {}

void RowLayout::Builder::setEnd(const Col& c, bool wide) {
  put<quint32>(buf_.data() + c.offset, quint32(buf_.size()) | (wide ? kWideFlag : 0));
}

void RowLayout::Builder::setNull(int column) {
  char* p = buf_.data();
  p[column / 8] = char(p[column / 8] | (1 << (column % 8)));
  const Col& c = l_.cols_[size_t(column)];
  if (c.varIndex >= 0) setEnd(c, false);
}

void RowLayout::Builder::setInt(int column, qint64 v) {
  const Col& c = l_.cols_[size_t(column)];
  char* slot = buf_.data() + c.offset;
  switch (c.kind) {
    case Kind::I8: put<qint8>(slot, v != 0 ? 1 : 0); break;
    case Kind::I16: put<qint16>(slot, qint16(v)); break;
    case Kind::U16: put<quint16>(slot, quint16(v)); break;
    case Kind::I32:
    case Kind::Date:
    case Kind::Time: put<qint32>(slot, qint32(v)); break;
    case Kind::I64:
    case Kind::Stamp: put<qint64>(slot, v); break;
    case Kind::F64: put<double>(slot, double(v)); break;
    case Kind::Text:
    case Kind::Bytes: break;
  }
}

void RowLayout::Builder::setFloat(int column, double v) {
  const Col& c = l_.cols_[size_t(column)];
  if (c.kind == Kind::F64) put<double>(buf_.data() + c.offset, v);
  else setInt(column, qint64(v));
}

void RowLayout::Builder::setBytes(int column, const char* bytes, qsizetype n, bool wide) {
  const Col& c = l_.cols_[size_t(column)];
  if (c.varIndex < 0) return;
  buf_.append(bytes, n);
  setEnd(c, wide && c.kind == Kind::Text);
}

void RowLayout::Builder::setUtf16(int column, const char16_t* text, qsizetype n) {
  const Col& c = l_.cols_[size_t(column)];
  if (c.varIndex < 0) return;
  const qsizetype at = buf_.size();
  buf_.resize(at + n);
  char* d = buf_.data() + at;
  bool fits = true;
  for (qsizetype i = 0; i < n && fits; ++i) {
    const QChar ch(text[i]);
    d[i] = win1251::fromChar(ch);
    if (ch.unicode() >= 0x80 && d[i] == '?') fits = false;
  }
  if (fits) {
    setEnd(c, false);
    return;
  }
  buf_.resize(at);
  buf_.append(reinterpret_cast<const char*>(text), n * 2);
  setEnd(c, true);
}

QByteArray RowLayout::Builder::take() {
  QByteArray row(buf_.constData(), buf_.size());
  buf_.resize(l_.fixedEnd_);
  std::memset(buf_.data(), 0, size_t(l_.fixedEnd_));
  return row;
}

bool RowLayout::isNull(const QByteArray& row, int column) const {
  return (row.constData()[column / 8] >> (column % 8)) & 1;
}

QVariant RowLayout::decode(const QByteArray& row, int column) const {
  if (isNull(row, column)) return {};
  const Col& c = cols_[size_t(column)];
  const char* slot = row.constData() + c.offset;
  switch (c.kind) {
    case Kind::I8: return QVariant(get<qint8>(slot) != 0);
    case Kind::I16: return QVariant(qlonglong(get<qint16>(slot)));
    case Kind::U16: return QVariant(qlonglong(get<quint16>(slot)));
    case Kind::I32: return QVariant(qlonglong(get<qint32>(slot)));
    case Kind::I64: return QVariant(qlonglong(get<qint64>(slot)));
    case Kind::F64: return QVariant(get<double>(slot));
    case Kind::Date: return QVariant(QDate::fromJulianDay(get<qint32>(slot)));
    case Kind::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(get<qint32>(slot)));
    case Kind::Stamp: return QVariant(msToStamp(get<qint64>(slot)));
    case Kind::Text:
    case Kind::Bytes: {
      const quint32 endRaw = get<quint32>(slot);
      const quint32 end = endRaw & ~kWideFlag;
      quint32 start = quint32(fixedEnd_);
      if (c.varIndex > 0) start = get<quint32>(row.constData() + cols_[size_t(varCols_[size_t(c.varIndex - 1)])].offset) & ~kWideFlag;
      const char* b = row.constData() + start;
      const qsizetype n = qsizetype(end - start);
      if (c.kind == Kind::Bytes) return QVariant(QByteArray(b, n));
      if (endRaw & kWideFlag) return QVariant(QString(reinterpret_cast<const QChar*>(b), n / 2));
      return QVariant(win1251::toUnicode(b, n));
    }
  }
  return {};
}

std::optional<WholeRange> WholeRangeOf(FieldType type) {
  switch (type) {
    case FieldType::Smallint: return WholeRange{std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case FieldType::Word: return WholeRange{0, std::numeric_limits<quint16>::max()};
    case FieldType::Integer:
    case FieldType::AutoInc: return WholeRange{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case FieldType::LargeInt: return WholeRange{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    default: return std::nullopt;
  }
}

QString RangeText(FieldType type) {
  if (const auto r = WholeRangeOf(type)) return QStringLiteral("от %1 до %2").arg(r->lo).arg(r->hi);
  if (IsExactNumberType(type)) return QStringLiteral("от -922 337 203 685 477,5807 до 922 337 203 685 477,5807");
  return {};
}

QVariant ToStorage(FieldType type, const QVariant& v, const QString& fieldName) {
  if (!v.isValid() || v.isNull()) return {};
  const bool isText = v.typeId() == QMetaType::QString;
  auto fail = [&]() -> QVariant {
    if (!fieldName.isEmpty())
      throw DataError(QStringLiteral("Значение \"%1\" не подходит для поля \"%2\"").arg(v.toString(), fieldName));
    throw DataError(QStringLiteral("Значение \"%1\" не подходит для типа %2").arg(v.toString(), FieldTypeName(type)));
  };
  switch (type) {
    case FieldType::Boolean:
      if (isText) {
        const QString s = v.toString().trimmed().toUpper();
        if (s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("1")) return true;
        if (s == QLatin1String("FALSE") || s == QLatin1String("F") || s == QLatin1String("0")) return false;
        if (s.isEmpty()) return {};
        return fail();
      }
      return v.toBool();
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
      const WholeRange r = *WholeRangeOf(type);
      qlonglong n = 0;
      if (isText) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        bool ok = false;
        n = s.toLongLong(&ok);
        if (!ok) {
          // A whole number too long for 64 bits is out of range, not unreadable.
          static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
          if (digits.match(s).hasMatch()) outOfRange(type, s, fieldName);
          return fail();
        }
      } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = std::nearbyint(v.toDouble());
        if (!std::isfinite(d)) return fail();
        if (d < double(r.lo) || d > double(r.hi) || d >= 9223372036854775808.0)
          outOfRange(type, text::floatToStr(v.toDouble()), fieldName);
        n = qlonglong(d);
      } else if (v.typeId() == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
      } else if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong || v.typeId() == QMetaType::UInt) {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) outOfRange(type, QString::number(u), fieldName);
        n = qlonglong(u);
      } else {
        bool ok = false;
        n = v.toLongLong(&ok);
        if (!ok) return fail();
      }
      if (n < r.lo || n > r.hi) outOfRange(type, QString::number(n), fieldName);
      return n;
    }
    case FieldType::Float: {
      if (isText) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        double d = 0;
        if (!text::strToFloat(s, d)) return fail();
        return d;
      }
      bool ok = false;
      const double d = v.toDouble(&ok);
      if (!ok) return fail();
      return d;
    }
    case FieldType::Currency:
    case FieldType::BCD: {
      if (isText) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        qint64 c = 0;
        if (!text::strToCurr(s, c)) {
          double d = 0;
          if (text::strToFloat(s, d)) outOfRange(type, s, fieldName);
          return fail();
        }
        // The range is the same on both sides, as the packets carry it.
        if (c == std::numeric_limits<qint64>::min()) outOfRange(type, s, fieldName);
        return qlonglong(c);
      }
      if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return fail();
        qint64 c = 0;
        try {
          c = CurrencyFromDouble(d);
        } catch (const EConvertError&) {
          outOfRange(type, text::floatToStr(d), fieldName);
        }
        if (c == std::numeric_limits<qint64>::min()) outOfRange(type, text::floatToStr(d), fieldName);
        return qlonglong(c);
      }
      bool ok = false;
      const qlonglong n = v.toLongLong(&ok);
      if (!ok) return fail();
      if (n > kMaxExactWhole || n < -kMaxExactWhole) outOfRange(type, QString::number(n), fieldName);
      return qlonglong(n * 10000);
    }
    case FieldType::Date: {
      if (isText) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        QDateTime dt;
        if (!text::strToDateTime(s, dt)) return fail();
        return dt.date();
      }
      if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
      if (v.typeId() == QMetaType::QDate) return v;
      return fail();
    }
    case FieldType::Time: {
      if (isText) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        QDateTime dt;
        if (!text::strToTime(s, dt)) return fail();
        return dt.time();
      }
      if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
      if (v.typeId() == QMetaType::QTime) return v;
      return fail();
    }
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
      if (isText) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        QDateTime dt;
        if (!text::strToDateTime(s, dt)) return fail();
        return dt;
      }
      if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
      if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return QDateTime(d.date(), d.time(), Qt::UTC);
      }
      return fail();
    }
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OraBlob:
    case FieldType::Bytes:
      if (isText) return win1251::fromUnicode(v.toString());
      return v.toByteArray();
    default:
      if (v.typeId() == QMetaType::QByteArray) return win1251::toUnicode(v.toByteArray());
      if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::Double)
        return text::variantToText(v);
      return v.toString();
  }
}

}  // namespace data
