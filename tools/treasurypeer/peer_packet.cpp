#include "tools/treasurypeer/peer_packet.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "common/codec.h"

namespace treasurypeer {

namespace {

constexpr quint32 kMagic = 0xBDE01996u;
constexpr qint64 kJulianDayOfDayZero = 1721425;  // the day before 0001-01-01
constexpr qint64 kMsPerDay = 86400000;

// Base type codes and flags of a type word.
enum : quint32 { tInt = 1, tUInt = 2, tBool = 3, tFloat = 4, tBcd = 5, tDate = 6, tTime = 7, tStamp = 8, tZString = 9,
                 tUnicode = 10, tBytes = 11, tSingle = 27, tSqlStamp = 17, tFmtBcd = 18 };
constexpr quint32 fVarying = 0x00400000u, fArray = 0x00800000u, fPseudo = 0x01000000u, fEmbedded = 0x04000000u;
constexpr quint32 word(quint32 base, quint32 size, quint32 flags = 0) { return flags | (base << 16) | size; }

struct Reader {
  QByteArrayView b;
  qsizetype at = 0;
  QString error;

  bool need(qsizetype n, const char* what) {
    if (n < 0 || b.size() - at < n) {
      if (error.isEmpty()) error = QStringLiteral("пакет данных обрывается: %1").arg(QString::fromUtf8(what));
      return false;
    }
    return true;
  }
  template <typename T>
  bool get(T& v, const char* what) {
    if (!need(qsizetype(sizeof(T)), what)) return false;
    v = qFromLittleEndian<T>(b.data() + at);
    at += qsizetype(sizeof(T));
    return true;
  }
  bool bytes(qsizetype n, QByteArray& v, const char* what) {
    if (!need(n, what)) return false;
    v = b.sliced(at, n).toByteArray();
    at += n;
    return true;
  }
};

struct Column {
  QString name;
  quint32 type = 0;
  int width = -1, decimals = -1;
  QString subType;
  quint32 base() const { return (type >> 16) & 0x3F; }
  quint32 size() const { return type & 0xFFFF; }
  bool varying() const { return type & fVarying; }
};

// A property: name, type word, value. String values keep their terminating zero out.
bool readProperty(Reader& r, QByteArray& name, quint32& type, QByteArray& value) {
  quint8 length = 0;
  if (!r.get(length, "имя свойства") || !r.bytes(length, name, "имя свойства") || !r.get(type, "тип свойства")) return false;
  const quint32 size = type & 0xFFFF;
  if (type & fArray) {
    quint32 count = 0;
    if (!r.get(count, "число элементов свойства")) return false;
    return r.bytes(qsizetype(count) * size, value, "значение свойства");
  }
  if (type & fVarying) {
    quint32 n = 0;
    if (size == 1) {
      quint8 v = 0;
      if (!r.get(v, "длина свойства")) return false;
      n = v;
    } else if (size == 2) {
      quint16 v = 0;
      if (!r.get(v, "длина свойства")) return false;
      n = v;
    } else if (size == 4) {
      if (!r.get(n, "длина свойства")) return false;
    } else {
      r.error = QStringLiteral("неизвестная длина свойства %1").arg(QString::fromLatin1(name));
      return false;
    }
    if (!r.bytes(n, value, "значение свойства")) return false;
    while (value.endsWith('\0')) value.chop(1);
    return true;
  }
  return r.bytes(size, value, "значение свойства");
}

qint64 intOf(const QByteArray& v) {
  switch (v.size()) {
    case 1: return qint8(v[0]);
    case 2: return qFromLittleEndian<qint16>(v.constData());
    case 4: return qFromLittleEndian<qint32>(v.constData());
    case 8: return qFromLittleEndian<qint64>(v.constData());
    default: return -1;
  }
}

QString bcdText(const QByteArray& v) {
  const int precision = quint8(v[0]);
  const int places = quint8(v[1]) & 0x3F;
  const bool negative = quint8(v[1]) & 0x80;
  QString digits;
  for (int i = 0; i < precision && i < 32; ++i) {
    const quint8 pair = quint8(v[2 + i / 2]);
    digits += QChar(u'0' + ((i % 2 == 0 ? pair >> 4 : pair) & 0x0F));
  }
  while (digits.size() <= places) digits.prepend(u'0');
  QString text = digits.left(digits.size() - places);
  while (text.size() > 1 && text.startsWith(u'0')) text.remove(0, 1);
  if (places > 0) text += u'.' + digits.right(places);
  bool zero = true;
  for (QChar c : digits) zero = zero && c == u'0';
  return negative && !zero ? u'-' + text : text;
}

QDate dateOf(qint64 day) { return QDate::fromJulianDay(day + kJulianDayOfDayZero); }

}  // namespace

bool ReadPeerPacket(QByteArrayView bytes, PeerTable& table, QString& error) {
  table = PeerTable{};
  Reader r;
  r.b = bytes;
  const auto failed = [&](const QString& why) {
    error = r.error.isEmpty() ? why : r.error;
    return false;
  };
  quint32 magic = 0, headerSize = 0, rowCount = 0, flags = 0;
  quint16 major = 0, minor = 0, columnCount = 0, dataOffset = 0;
  if (!r.get(magic, "заголовок") || !r.get(major, "заголовок") || !r.get(minor, "заголовок") || !r.get(headerSize, "заголовок") ||
      !r.get(columnCount, "заголовок") || !r.get(rowCount, "заголовок") || !r.get(flags, "заголовок") ||
      !r.get(dataOffset, "заголовок"))
    return failed({});
  if (magic != kMagic) return failed(QStringLiteral("это не пакет данных (неверная сигнатура)"));
  if (major > 3 || minor > 3) return failed(QStringLiteral("неизвестная версия пакета данных %1.%2").arg(QString::number(major), QString::number(minor)));
  if (headerSize != 24 || !(flags & 1) || (flags & 0x8000)) return failed(QStringLiteral("неизвестный заголовок пакета данных"));
  std::vector<Column> columns;
  for (int c = 0; c < columnCount; ++c) {
    Column col;
    quint8 length = 0;
    QByteArray name;
    quint16 attributes = 0, properties = 0;
    if (!r.get(length, "описание поля") || !r.bytes(length, name, "имя поля") || !r.get(col.type, "тип поля") ||
        !r.get(attributes, "описание поля") || !r.get(properties, "описание поля"))
      return failed({});
    if (length == 0) return failed(QStringLiteral("поле без имени"));
    col.name = win1251::toUnicode(name);
    if (col.type & (fPseudo | fEmbedded | fArray))
      return failed(QStringLiteral("поле %1: вложенные наборы и составные поля не поддерживаются").arg(col.name));
    for (int p = 0; p < properties; ++p) {
      QByteArray propName, value;
      quint32 propType = 0;
      if (!readProperty(r, propName, propType, value)) return failed({});
      const QByteArray key = propName.toUpper();
      if (key == "WIDTH") col.width = int(intOf(value));
      else if (key == "DECIMALS") col.decimals = int(intOf(value));
      else if (key == "SUBTYPE") col.subType = QString::fromLatin1(value);
      else if (key == "FIELDNAME") col.name = win1251::toUnicode(value);
    }
    columns.push_back(col);
  }
  quint16 packetProperties = 0;
  if (!r.get(packetProperties, "свойства пакета")) return failed({});
  for (int p = 0; p < packetProperties; ++p) {
    QByteArray propName, value;
    quint32 propType = 0;
    if (!readProperty(r, propName, propType, value)) return failed({});
    if (propName == "CHANGE_LOG" || propName == "DATASET_DELTA") return failed(QStringLiteral("пакет данных содержит журнал изменений"));
  }
  if ((flags & 2) && r.at != dataOffset) return failed(QStringLiteral("начало записей не совпадает с заголовком"));

  for (const Column& c : columns) {
    PeerColumn pc;
    pc.name = c.name;
    pc.width = std::max(0, c.width);
    pc.decimals = std::max(0, c.decimals);
    const bool memo = c.subType.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0;
    switch (c.base()) {
      case tInt: pc.kind = c.size() == 8 ? ColumnKind::Int64 : c.size() == 4 ? ColumnKind::Int32 : ColumnKind::Int16; break;
      case tUInt: pc.kind = c.size() >= 4 ? ColumnKind::Int64 : ColumnKind::Int32; break;
      case tBool: pc.kind = ColumnKind::Bool; break;
      case tFloat:
      case tSingle:
        pc.kind = c.subType.compare(QLatin1String("Money"), Qt::CaseInsensitive) == 0 ? ColumnKind::Money : ColumnKind::Double;
        break;
      case tBcd:
      case tFmtBcd: pc.kind = ColumnKind::Bcd; break;
      case tDate: pc.kind = ColumnKind::Date; break;
      case tTime: pc.kind = ColumnKind::Time; break;
      case tStamp:
      case tSqlStamp: pc.kind = ColumnKind::TimeStamp; break;
      case tZString:
      case tUnicode: pc.kind = ColumnKind::String; break;
      case tBytes: pc.kind = c.varying() && c.size() == 4 ? (memo ? ColumnKind::Memo : ColumnKind::Blob) : ColumnKind::Bytes; break;
      default: return failed(QStringLiteral("поле %1: неизвестный тип %2").arg(c.name, QString::number(c.type, 16)));
    }
    table.columns << pc;
  }

  const int flagBytes = (int(columns.size()) + 3) / 4;
  for (quint32 row = 0; row < rowCount; ++row) {
    quint8 status = 0;
    QByteArray nulls;
    if (!r.get(status, "запись") || !r.bytes(flagBytes, nulls, "запись")) return failed({});
    if (status != 0) return failed(QStringLiteral("пакет данных содержит журнал изменений"));
    QVariantList values;
    for (int f = 0; f < int(columns.size()); ++f) {
      const Column& c = columns[size_t(f)];
      const int bits = (quint8(nulls[f / 4]) >> (2 * (f % 4))) & 3;
      if (bits == 2) return failed(QStringLiteral("пакет данных содержит журнал изменений"));
      if (bits == 1) {
        values << QVariant();
        continue;
      }
      QByteArray v;
      const auto fixed = [&](qsizetype n) { return r.bytes(n, v, "значение поля"); };
      const auto prefixed = [&](quint32 width) {
        quint32 n = 0;
        if (width == 1) {
          quint8 x = 0;
          if (!r.get(x, "длина значения")) return false;
          n = x;
        } else if (width == 2) {
          quint16 x = 0;
          if (!r.get(x, "длина значения")) return false;
          n = x;
        } else if (width == 4) {
          if (!r.get(n, "длина значения")) return false;
          if (n & 0x80000000u) {
            r.error = QStringLiteral("поле %1: данные не выбраны").arg(c.name);
            return false;
          }
        } else {
          r.error = QStringLiteral("поле %1: неизвестная длина значения").arg(c.name);
          return false;
        }
        return r.bytes(qsizetype(n), v, "значение поля");
      };
      switch (c.base()) {
        case tInt:
          if (!fixed(c.size())) return failed({});
          values << (c.size() == 8 ? QVariant(qlonglong(intOf(v))) : QVariant(int(intOf(v))));
          break;
        case tUInt: {
          if (!fixed(c.size())) return failed({});
          quint64 u = 0;
          for (qsizetype i = v.size(); i-- > 0;) u = (u << 8) | quint8(v[i]);
          values << (c.size() >= 4 ? QVariant(qlonglong(u)) : QVariant(int(u)));
          break;
        }
        case tBool:
          if (!fixed(c.size())) return failed({});
          values << QVariant(v.count('\0') != v.size());
          break;
        case tFloat:
          if (c.size() != 8 || !fixed(8)) return failed(QStringLiteral("поле %1: неизвестный размер числа").arg(c.name));
          {
            double d = 0;
            std::memcpy(&d, v.constData(), 8);
            values << QVariant(d);
          }
          break;
        case tSingle: {
          if (!fixed(4)) return failed({});
          float s = 0;
          std::memcpy(&s, v.constData(), 4);
          values << QVariant(double(s));
          break;
        }
        case tBcd:
        case tFmtBcd:
          if (!fixed(18)) return failed({});
          values << QVariant(bcdText(v));
          break;
        case tDate:
          if (!fixed(4)) return failed({});
          values << QVariant(intOf(v) == 0 ? QDate() : dateOf(intOf(v)));
          break;
        case tTime:
          if (!fixed(4)) return failed({});
          values << QVariant(QTime::fromMSecsSinceStartOfDay(int(intOf(v))));
          break;
        case tStamp: {
          if (!fixed(8)) return failed({});
          double d = 0;
          std::memcpy(&d, v.constData(), 8);
          const qint64 ms = qint64(d);
          values << QVariant(QDateTime(dateOf(ms / kMsPerDay), QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay))));
          break;
        }
        case tSqlStamp: {
          if (!fixed(16)) return failed({});
          const auto u16 = [&](int at) { return int(qFromLittleEndian<quint16>(v.constData() + at)); };
          values << QVariant(QDateTime(QDate(qFromLittleEndian<qint16>(v.constData()), u16(2), u16(4)),
                                       QTime(u16(6), u16(8), u16(10), int(qFromLittleEndian<quint32>(v.constData() + 12)))));
          break;
        }
        case tZString: {
          if (!prefixed(c.size())) return failed({});
          const qsizetype zero = v.indexOf('\0');
          if (zero >= 0) v.truncate(zero);
          values << QVariant(win1251::toUnicode(v));
          break;
        }
        case tUnicode:
          if (!prefixed(c.size())) return failed({});
          values << QVariant(QString::fromUtf16(reinterpret_cast<const char16_t*>(v.constData()), v.size() / 2));
          break;
        case tBytes:
          if (c.varying() ? !prefixed(c.size()) : !fixed(c.size())) return failed({});
          if (table.columns[f].kind == ColumnKind::Memo) values << QVariant(win1251::toUnicode(v));
          else values << QVariant(v);
          break;
        default: return failed(QStringLiteral("поле %1: неизвестный тип").arg(c.name));
      }
    }
    table.rows.push_back(values);
  }
  if (r.at != bytes.size()) return failed(QStringLiteral("после последней записи пакета данных есть лишние байты"));
  return true;
}

namespace {

struct Writer {
  QByteArray out;
  template <typename T>
  void put(T v) {
    char b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    out.append(b, qsizetype(sizeof(T)));
  }
  void name(const QByteArray& n) {
    put<quint8>(quint8(n.size()));
    out += n;
  }
  void u16Property(const char* n, int v) {
    name(n);
    put<quint32>(word(tUInt, 2));
    put<quint16>(quint16(v));
  }
  void textProperty(const char* n, const QByteArray& text) {
    name(n);
    put<quint32>(word(tZString, 2, fVarying));
    put<quint16>(quint16(text.size() + 1));
    out += text;
    out += '\0';
  }
};

int widthOf(const PeerColumn& c) {
  if (c.kind == ColumnKind::Bcd) return c.width > 0 ? std::min(c.width, 32) : 18;
  return c.width > 0 ? c.width : 255;
}

quint32 typeOf(const PeerColumn& c) {
  const int w = widthOf(c);
  switch (c.kind) {
    case ColumnKind::Int16: return word(tInt, 2);
    case ColumnKind::Int32: return word(tInt, 4);
    case ColumnKind::Int64: return word(tInt, 8);
    case ColumnKind::Bool: return word(tBool, 2);
    case ColumnKind::Double:
    case ColumnKind::Money: return word(tFloat, 8);
    case ColumnKind::Bcd: return word(tBcd, quint32(2 + (w + 1) / 2));
    case ColumnKind::Date: return word(tDate, 4);
    case ColumnKind::Time: return word(tTime, 4);
    case ColumnKind::TimeStamp: return word(tStamp, 8);
    case ColumnKind::String: return word(tZString, w <= 253 ? 1 : 2, fVarying);
    case ColumnKind::Bytes: return word(tBytes, w <= 253 ? 1 : 2, fVarying);
    case ColumnKind::Memo:
    case ColumnKind::Blob: return word(tBytes, 4, fVarying);
  }
  return 0;
}

qint64 dayOf(const QDate& d) { return d.toJulianDay() - kJulianDayOfDayZero; }

// The 18 bytes of a decimal: precision, sign and places, then the digits right-aligned.
bool bcdBytes(const QString& text, int precision, int places, QByteArray& out) {
  QString t = text.trimmed();
  bool negative = false;
  if (t.startsWith(u'-')) {
    negative = true;
    t.remove(0, 1);
  }
  const qsizetype dot = t.indexOf(u'.');
  QString whole = dot < 0 ? t : t.left(dot), fraction = dot < 0 ? QString() : t.mid(dot + 1);
  while (fraction.size() > places && fraction.endsWith(u'0')) fraction.chop(1);
  if (fraction.size() > places) return false;
  fraction = fraction.leftJustified(places, u'0');
  QString digits = whole + fraction;
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  for (QChar c : digits)
    if (!c.isDigit()) return false;
  if (digits.size() > precision) return false;
  digits = digits.rightJustified(precision, u'0');
  bool zero = true;
  for (QChar c : digits) zero = zero && c == u'0';
  out = QByteArray(18, '\0');
  out[0] = char(precision);
  out[1] = char(places | (negative && !zero ? 0x80 : 0));
  for (int i = 0; i < precision; ++i) {
    const int d = digits[i].digitValue();
    out[2 + i / 2] = char(quint8(out[2 + i / 2]) | (i % 2 == 0 ? d << 4 : d));
  }
  return true;
}

}  // namespace

QByteArray WritePeerPacket(const PeerTable& table, QString& error) {
  Writer w;
  w.put<quint32>(kMagic);
  w.put<quint16>(1);
  w.put<quint16>(0);
  w.put<quint32>(24);
  w.put<quint16>(quint16(table.columns.size()));
  w.put<quint32>(quint32(table.rows.size()));
  w.put<quint32>(3);
  w.put<quint16>(0);  // the first row's offset, set below
  for (const PeerColumn& c : table.columns) {
    w.name(win1251::fromUnicode(c.name).left(31));
    w.put<quint32>(typeOf(c));
    w.put<quint16>(0);
    QList<std::pair<const char*, QByteArray>> texts;
    QList<std::pair<const char*, int>> numbers;
    if (c.kind == ColumnKind::Money) texts << std::pair{"SUBTYPE", QByteArray("Money")};
    if (c.kind == ColumnKind::Memo) texts << std::pair{"SUBTYPE", QByteArray("Text")};
    if (c.kind == ColumnKind::Blob) texts << std::pair{"SUBTYPE", QByteArray("Binary")};
    if (c.kind == ColumnKind::Bcd && c.decimals > 0) numbers << std::pair{"DECIMALS", c.decimals};
    if (c.kind == ColumnKind::Bcd || c.kind == ColumnKind::String || c.kind == ColumnKind::Bytes)
      numbers << std::pair{"WIDTH", widthOf(c)};
    w.put<quint16>(quint16(texts.size() + numbers.size()));
    for (const auto& [n, t] : texts) w.textProperty(n, t);
    for (const auto& [n, v] : numbers) w.u16Property(n, v);
  }
  w.put<quint16>(0);
  if (w.out.size() <= 0xFFFF) qToLittleEndian<quint16>(quint16(w.out.size()), w.out.data() + 22);
  const int flagBytes = (int(table.columns.size()) + 3) / 4;
  for (const QVariantList& row : table.rows) {
    w.put<quint8>(0);
    const qsizetype flagsAt = w.out.size();
    w.out += QByteArray(flagBytes, '\0');
    for (int f = 0; f < int(table.columns.size()); ++f) {
      const PeerColumn& c = table.columns[f];
      const QVariant v = f < row.size() ? row[f] : QVariant();
      QByteArray blob;
      if (v.isValid() && !v.isNull() && (c.kind == ColumnKind::Memo || c.kind == ColumnKind::Blob))
        blob = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : win1251::fromUnicode(v.toString());
      // An empty blob travels as null.
      if (!v.isValid() || v.isNull() || ((c.kind == ColumnKind::Memo || c.kind == ColumnKind::Blob) && blob.isEmpty())) {
        w.out[flagsAt + f / 4] = char(quint8(w.out[flagsAt + f / 4]) | (1 << (2 * (f % 4))));
        continue;
      }
      const auto tooLong = [&] {
        error = QStringLiteral("поле %1: значение длиннее %2").arg(c.name, QString::number(widthOf(c)));
        return QByteArray();
      };
      switch (c.kind) {
        case ColumnKind::Int16: w.put<qint16>(qint16(v.toInt())); break;
        case ColumnKind::Int32: w.put<qint32>(v.toInt()); break;
        case ColumnKind::Int64: w.put<qint64>(v.toLongLong()); break;
        case ColumnKind::Bool: w.put<quint16>(v.toBool() ? 1 : 0); break;
        case ColumnKind::Double:
        case ColumnKind::Money: {
          const double d = v.toDouble();
          char b[8];
          std::memcpy(b, &d, 8);
          w.out.append(b, 8);
          break;
        }
        case ColumnKind::Bcd: {
          QByteArray b;
          const QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', c.decimals) : v.toString();
          if (!bcdBytes(text, widthOf(c), c.decimals, b)) {
            error = QStringLiteral("поле %1: число %2 не помещается").arg(c.name, text);
            return {};
          }
          w.out += b;
          break;
        }
        case ColumnKind::Date: w.put<qint32>(qint32(dayOf(v.toDate()))); break;
        case ColumnKind::Time: w.put<qint32>(v.toTime().msecsSinceStartOfDay()); break;
        case ColumnKind::TimeStamp: {
          const QDateTime m = v.toDateTime();
          const double d = double(dayOf(m.date()) * kMsPerDay + m.time().msecsSinceStartOfDay());
          char b[8];
          std::memcpy(b, &d, 8);
          w.out.append(b, 8);
          break;
        }
        case ColumnKind::String:
        case ColumnKind::Bytes: {
          QByteArray b = c.kind == ColumnKind::String ? win1251::fromUnicode(v.toString()) : v.toByteArray();
          if (b.size() > widthOf(c)) return tooLong();
          // An empty text is written as one zero byte.
          if (c.kind == ColumnKind::String && b.isEmpty()) b = QByteArray(1, '\0');
          if (widthOf(c) <= 253) w.put<quint8>(quint8(b.size()));
          else w.put<quint16>(quint16(b.size()));
          w.out += b;
          break;
        }
        case ColumnKind::Memo:
        case ColumnKind::Blob:
          w.put<quint32>(quint32(blob.size()));
          w.out += blob;
          break;
      }
    }
  }
  error.clear();
  return w.out;
}

}  // namespace treasurypeer
