// The data packet's reader: header, descriptors level by level, rows; and what the reader and
// the writer share.
#include "data/data_packet.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/codec.h"
#include "data/memtable.h"
#include "data/packet_codec.h"

namespace data {

using namespace packet;

namespace {

QString errorText(const QString& what, const QString& section, const QString& field, qint64 offset) {
  QStringList where;
  if (!section.isEmpty()) where << section;
  if (!field.isEmpty()) where << QStringLiteral("поле %1").arg(field);
  if (offset >= 0) where << QStringLiteral("смещение %1").arg(offset);
  QString text = QStringLiteral("Неверный формат пакета данных: ") + what;
  if (!where.isEmpty()) text += QStringLiteral(" (") + where.join(QStringLiteral(", ")) + QLatin1Char(')');
  return text;
}

}  // namespace

DataPacketError::DataPacketError(const QString& what, const QString& section, const QString& field, qint64 offset)
    : DataError(errorText(what, section, field, offset)), reason_(what), section_(section), field_(field), offset_(offset) {}

namespace packet {

ColumnCode CodeOf(const PacketColumn& c, QString* reason) {
  ColumnCode code;
  code.size = int(c.size());
  code.width = c.width;
  code.decimals = qMax(c.decimals, 0);
  reason->clear();
  const quint32 base = c.base();
  const quint32 size = c.size();
  const bool varying = c.varying();
  if (base == kEmbeddedTable) {
    code.codec = Codec::Nested;
    return code;
  }
  QString unsupported;
  if (base == kAdt) unsupported = QStringLiteral("поля-объекты не поддерживаются");
  else if (base == kArray || c.typeWord & (kArrayBit | kCompressed)) unsupported = QStringLiteral("поля-массивы не поддерживаются");
  else if (base == kRef) unsupported = QStringLiteral("поля-ссылки не поддерживаются");
  if (!unsupported.isEmpty()) {
    *reason = unsupported;
    return code;
  }
  const FieldDef def = FieldDefOf(QString(), c);
  if (def.type == FieldType::Unknown) {
    *reason = QStringLiteral("неподдерживаемый тип поля %1").arg(QString::number(c.typeWord, 16).rightJustified(8, QLatin1Char('0')).toUpper());
    return code;
  }
  switch (base) {
    case kInt: code.codec = Codec::Int; break;
    case kUInt: code.codec = Codec::UInt; break;
    case kBool: code.codec = Codec::Bool; break;
    case kFloat: code.codec = size == 8 ? Codec::Float8 : Codec::Float10; break;
    case kSingle: code.codec = Codec::Single; break;
    case kBcd:
    case kFmtBcd: code.codec = Codec::Bcd; break;
    case kDate: code.codec = Codec::Date; break;
    case kTime: code.codec = Codec::Time; break;
    case kTimeStamp: code.codec = Codec::Stamp; break;
    case kSqlDateTime: code.codec = Codec::SqlStamp; break;
    case kZString: code.codec = Codec::ZString; break;
    case kUnicode: code.codec = Codec::Unicode; break;
    case kBytes:
      if (!varying) code.codec = Codec::FixedBytes;
      else if (size < 4) code.codec = Codec::VarBytes;
      else if (IsWideMemoSubType(c.subType)) code.codec = Codec::WideMemo;
      else code.codec = IsMemoSubType(c.subType) ? Codec::Memo : Codec::Blob;
      break;
    default: break;
  }
  // Without WIDTH the peer's engine cannot size a string column and refuses the packet.
  if ((code.codec == Codec::ZString || code.codec == Codec::Unicode) && c.width < 0) *reason = QStringLiteral("нет свойства WIDTH");
  return code;
}

bool Holds(Codec codec, FieldType t) {
  switch (codec) {
    case Codec::Int:
    case Codec::UInt: return IsIntegerType(t);
    case Codec::Bool: return t == FieldType::Boolean;
    case Codec::Float8:
    case Codec::Float10:
    case Codec::Single: return t == FieldType::Float || t == FieldType::Currency;
    case Codec::Bcd: return IsExactNumberType(t);
    case Codec::Date: return t == FieldType::Date;
    case Codec::Time: return t == FieldType::Time;
    case Codec::Stamp:
    case Codec::SqlStamp: return t == FieldType::DateTime || t == FieldType::TimeStamp;
    case Codec::ZString:
    case Codec::Unicode: return IsStringType(t);
    case Codec::FixedBytes:
    case Codec::VarBytes: return t == FieldType::Bytes;
    case Codec::Memo:
    case Codec::WideMemo: return IsTextBlobType(t);
    case Codec::Blob: return IsBlobType(t) && !IsTextBlobType(t);
    case Codec::Nested: return false;
  }
  return false;
}

double FromExtended(const uchar* b) {
  const quint64 mantissa = qFromLittleEndian<quint64>(b);
  const quint16 se = qFromLittleEndian<quint16>(b + 8);
  const bool negative = se & 0x8000;
  const int exponent = se & 0x7FFF;
  double v;
  if (exponent == 0x7FFF) v = (mantissa << 1) ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
  else if (exponent == 0 && mantissa == 0) v = 0.0;
  else v = std::ldexp(double(mantissa), exponent - 16383 - 63);
  return negative ? -v : v;
}

void ToExtended(double v, uchar* b) {
  quint64 mantissa = 0;
  quint16 se = std::signbit(v) ? 0x8000 : 0;
  if (std::isnan(v)) {
    se |= 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(v)) {
    se |= 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (v != 0.0) {
    int e = 0;
    const double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
    mantissa = quint64(std::ldexp(m, 64));
    se |= quint16(e - 1 + 16383);
  }
  qToLittleEndian(mantissa, b);
  qToLittleEndian(se, b + 8);
}

}  // namespace packet

namespace {

constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();

struct Column {
  FieldDef def;
  ColumnCode code;
  int level = -1;  // a nested table's level
};

struct Level {
  std::vector<Column> columns;
  int flagBytes() const { return int(columns.size() + 3) / 4; }
};

class Reader {
 public:
  explicit Reader(QByteArrayView bytes) : d_(reinterpret_cast<const uchar*>(bytes.data())), n_(bytes.size()) {}

  void readHeader();
  void readMetadata(bool flat);
  quint32 rowCount() const { return rowCount_; }
  const std::vector<Level>& levels() const { return levels_; }
  std::vector<FieldDef> defs(int level) const {
    std::vector<FieldDef> out;
    for (const Column& c : levels_[size_t(level)].columns) out.push_back(c.def);
    return out;
  }
  template <class Sink>
  void readRows(int level, quint32 count, Sink& sink);
  void finish() {
    section_ = RowSection(rowCount_);
    field_.clear();
    if (pos_ != n_) fail(QStringLiteral("лишние байты после последней строки"), pos_);
  }

 private:
  [[noreturn]] void fail(const QString& what, qint64 at) const { throw DataPacketError(what, section_, field_, at); }
  void need(qint64 k, qint64 at) const {
    if (k > n_ - pos_) fail(QStringLiteral("пакет обрывается"), at);
  }
  // A length read from the packet: its bytes must be there.
  void needLength(qint64 length, qint64 at) const {
    if (length > n_ - pos_) fail(QStringLiteral("длина %1 выходит за конец пакета").arg(length), at);
  }
  template <typename T>
  T take() {
    need(qint64(sizeof(T)), pos_);
    const T v = qFromLittleEndian<T>(d_ + pos_);
    pos_ += qint64(sizeof(T));
    return v;
  }
  template <typename T>
  T peek(qint64 at) const {
    return qFromLittleEndian<T>(d_ + at);
  }
  quint32 prefixed(int width) {
    switch (width) {
      case 1: return take<quint8>();
      case 2: return take<quint16>();
      default: return take<quint32>();
    }
  }

  struct Property {
    QByteArray name;
    quint32 type = 0;
    qint64 at = 0;
    const uchar* value = nullptr;
    qint64 length = 0;
  };
  Property readProperty();
  qint64 integerOf(const Property& p) const;
  QByteArray textOf(const Property& p) const;
  void readLevelProperties();
  Column readDescriptor(bool flat);

  template <class Sink>
  void readValue(const Column& c, int k, Sink& sink);
  qint64 bcdUnits(const uchar* b, qint64 at) const;

  const uchar* d_;
  qint64 n_;
  qint64 pos_ = 0;
  quint32 rowCount_ = 0;
  int columnCount_ = 0;
  quint32 flags_ = 0;
  int dataOffset_ = 0;
  std::vector<Level> levels_;
  QString section_ = HeaderSection();
  QString field_;
};

void Reader::readHeader() {
  if (n_ > 0 && d_[0] == '<') fail(QStringLiteral("пакет в виде XML не поддерживается"), 0);
  if (n_ < kHeaderSize) fail(QStringLiteral("пакет короче заголовка"), 0);
  if (peek<quint32>(0) != kMagic) fail(QStringLiteral("неверная сигнатура пакета"), 0);
  const int major = peek<quint16>(4), minor = peek<quint16>(6);
  if (major > kMaxVersion || minor > kMaxVersion) fail(QStringLiteral("неподдерживаемая версия пакета %1.%2").arg(major).arg(minor), 4);
  const quint32 headerSize = peek<quint32>(8);
  if (headerSize < quint32(kHeaderSize) || headerSize > quint32(n_)) fail(QStringLiteral("неверный размер заголовка %1").arg(headerSize), 8);
  columnCount_ = peek<quint16>(12);
  rowCount_ = peek<quint32>(14);
  flags_ = peek<quint32>(18);
  dataOffset_ = peek<quint16>(22);
  if (!(flags_ & kFlagMetadata)) fail(QStringLiteral("пакет без описания полей"), 18);
  if (flags_ & kFlagXmlRows) fail(QStringLiteral("строки в виде XML не поддерживаются"), 18);
  pos_ = headerSize;
}

Reader::Property Reader::readProperty() {
  Property p;
  p.at = pos_;
  const int nameLength = take<quint8>();
  if (nameLength == 0) fail(QStringLiteral("пустое имя свойства"), p.at);
  need(nameLength, pos_);
  p.name = QByteArray(reinterpret_cast<const char*>(d_ + pos_), nameLength);
  pos_ += nameLength;
  p.type = take<quint32>() & ~kInDelta;
  const int size = int(SizeOf(p.type));
  const bool varying = p.type & kVarying;
  if (varying && size != 1 && size != 2 && size != 4)
    fail(QStringLiteral("неверный тип свойства %1").arg(QString::fromLatin1(p.name)), p.at);
  const qint64 valueAt = pos_;
  if (p.type & kArrayBit) {
    const quint32 count = take<quint32>();
    if (!varying) {
      needLength(qint64(count) * size, valueAt);
      pos_ += qint64(count) * size;
    } else {
      needLength(qint64(count) * size, valueAt);  // every element has at least its prefix
      for (quint32 i = 0; i < count; ++i) {
        const qint64 at = pos_;
        const quint32 length = prefixed(size);
        needLength(length, at);
        pos_ += length;
      }
    }
    p.length = -1;
    return p;
  }
  qint64 length = size;
  if (varying) length = prefixed(size);
  needLength(length, valueAt);
  p.value = d_ + pos_;
  p.length = length;
  pos_ += length;
  return p;
}

qint64 Reader::integerOf(const Property& p) const {
  const quint32 base = BaseOf(p.type), size = SizeOf(p.type);
  const QString name = QString::fromLatin1(p.name).toUpper();
  if (p.length < 0 || (p.type & kVarying) || (base != kInt && base != kUInt) || (size != 1 && size != 2 && size != 4 && size != 8))
    fail(QStringLiteral("свойство %1 неверного типа").arg(name), p.at);
  qint64 v = 0;
  switch (size) {
    case 1: v = base == kInt ? qint64(qint8(p.value[0])) : qint64(p.value[0]); break;
    case 2: v = base == kInt ? qint64(qFromLittleEndian<qint16>(p.value)) : qint64(qFromLittleEndian<quint16>(p.value)); break;
    case 4: v = base == kInt ? qint64(qFromLittleEndian<qint32>(p.value)) : qint64(qFromLittleEndian<quint32>(p.value)); break;
    default: v = qFromLittleEndian<qint64>(p.value); break;
  }
  if (v < 0 || v > std::numeric_limits<int>::max()) fail(QStringLiteral("неверное значение свойства %1: %2").arg(name, QString::number(v)), p.at);
  return v;
}

QByteArray Reader::textOf(const Property& p) const {
  if (p.length < 0 || !(p.type & kVarying) || BaseOf(p.type) != kZString)
    fail(QStringLiteral("свойство %1 неверного типа").arg(QString::fromLatin1(p.name).toUpper()), p.at);
  const char* s = reinterpret_cast<const char*>(p.value);
  const void* zero = std::memchr(s, 0, size_t(p.length));
  return QByteArray(s, zero ? static_cast<const char*>(zero) - s : p.length);
}

void Reader::readLevelProperties() {
  section_ = PacketPropsSection();
  field_.clear();
  const int count = take<quint16>();
  for (int i = 0; i < count; ++i) {
    const Property p = readProperty();
    // The change-log semantics are not applied here: taking only some rows would lose or
    // duplicate data without a word.
    if (qstricmp(p.name.constData(), "CHANGE_LOG") == 0 || qstricmp(p.name.constData(), "DATASET_DELTA") == 0)
      fail(ChangeLogText(), p.at);
  }
}

Column Reader::readDescriptor(bool flat) {
  section_ = FieldsSection();
  field_.clear();
  const qint64 at = pos_;
  const int nameLength = take<quint8>();
  if (nameLength == 0) fail(QStringLiteral("пустое имя поля"), at);
  need(nameLength, pos_);
  QString name = win1251::toUnicode(reinterpret_cast<const char*>(d_ + pos_), nameLength);
  pos_ += nameLength;
  field_ = name;
  PacketColumn pc;
  pc.typeWord = take<quint32>() & ~kInDelta;
  pc.attributes = take<quint16>();
  const int propCount = take<quint16>();
  section_ = FieldPropsSection();
  for (int i = 0; i < propCount; ++i) {
    const Property p = readProperty();
    const char* pn = p.name.constData();
    if (qstricmp(pn, "WIDTH") == 0) pc.width = int(integerOf(p));
    else if (qstricmp(pn, "DECIMALS") == 0) pc.decimals = int(integerOf(p));
    else if (qstricmp(pn, "SUBTYPE") == 0) pc.subType = win1251::toUnicode(textOf(p));
    else if (qstricmp(pn, "FIELDNAME") == 0) {
      const QByteArray full = textOf(p);
      if (!full.isEmpty()) name = win1251::toUnicode(full);
    }
  }
  field_ = name;
  section_ = FieldsSection();
  QString reason;
  Column c;
  c.code = CodeOf(pc, &reason);
  if (!reason.isEmpty()) fail(reason, at);
  if (c.code.codec == Codec::Nested) {
    if (flat) fail(QStringLiteral("вложенные таблицы не поддерживаются"), at);
    c.def.name = name;
    c.def.packet = pc;
  } else {
    c.def = FieldDefOf(name, pc);
  }
  return c;
}

void Reader::readMetadata(bool flat) {
  struct Open {
    int level;
    int remaining;  // descriptors of this level and of the levels below it still to read
  };
  levels_.assign(1, Level{});
  std::vector<Open> open{{0, columnCount_}};
  section_ = FieldsSection();
  while (!open.empty()) {
    if (open.back().remaining == 0) {
      readLevelProperties();
      open.pop_back();
      continue;
    }
    --open.back().remaining;
    const int level = open.back().level;
    const qint64 at = pos_;
    Column c = readDescriptor(flat);
    for (const Column& other : levels_[size_t(level)].columns)
      if (other.def.name.compare(c.def.name, Qt::CaseInsensitive) == 0) fail(QStringLiteral("повторяется имя поля"), at);
    if (c.code.codec == Codec::Nested) {
      const int children = c.code.size;
      if (children > open.back().remaining)
        fail(QStringLiteral("вложенная таблица описывает больше полей, чем объявлено в заголовке"), at);
      if (int(open.size()) >= kMaxNesting) fail(QStringLiteral("слишком глубокая вложенность таблиц"), at);
      open.back().remaining -= children;
      c.level = int(levels_.size());
      levels_.push_back(Level{});
      levels_[size_t(level)].columns.push_back(std::move(c));
      open.push_back(Open{int(levels_.size()) - 1, children});
    } else {
      levels_[size_t(level)].columns.push_back(std::move(c));
    }
  }
  section_ = HeaderSection();
  field_.clear();
  if ((flags_ & kFlagDataOffset) && pos_ != dataOffset_)
    fail(QStringLiteral("смещение строк %1 не совпадает с концом описания полей %2").arg(dataOffset_).arg(pos_), 22);
}

qint64 Reader::bcdUnits(const uchar* b, qint64 at) const {
  const int precision = b[0];
  const bool negative = b[1] & 0x80;
  const int places = b[1] & 0x3F;
  if (precision > kMaxBcdDigits) fail(QStringLiteral("неверная точность числа BCD %1").arg(precision), at);
  auto digit = [&](int i) {
    const int nibble = (b[2 + i / 2] >> (i % 2 ? 0 : 4)) & 0x0F;
    if (nibble > 9) fail(QStringLiteral("неверная цифра числа BCD"), at);
    return nibble;
  };
  // Digits below the fourth decimal place must be zero: the layer's exact type keeps four.
  const int kept = places > 4 ? precision - (places - 4) : precision;
  for (int i = qMax(kept, 0); i < precision; ++i)
    if (digit(i) != 0)
      fail(QStringLiteral("число не помещается в точный тип поля: ненулевая цифра после четвёртого знака после запятой"), at);
  const QString range = QStringLiteral("число вне диапазона точного типа поля (±922 337 203 685 477,5807)");
  quint64 units = 0;
  for (int i = 0; i < kept; ++i) {
    const int d = digit(i);
    if (units > (quint64(kMaxUnits) - quint64(d)) / 10) fail(range, at);
    units = units * 10 + quint64(d);
  }
  for (int i = places; i < 4; ++i) {
    if (units > quint64(kMaxUnits) / 10) fail(range, at);
    units *= 10;
  }
  return negative ? -qint64(units) : qint64(units);
}

template <class Sink>
void Reader::readValue(const Column& c, int k, Sink& sink) {
  const qint64 at = pos_;
  const ColumnCode& code = c.code;
  switch (code.codec) {
    case Codec::Int:
      switch (code.size) {
        case 1: sink.integer(k, take<qint8>()); break;
        case 2: sink.integer(k, take<qint16>()); break;
        case 4: sink.integer(k, take<qint32>()); break;
        default: sink.integer(k, take<qint64>()); break;
      }
      break;
    case Codec::UInt:
      switch (code.size) {
        case 1: sink.integer(k, take<quint8>()); break;
        case 2: sink.integer(k, take<quint16>()); break;
        case 4: sink.integer(k, take<quint32>()); break;
        default: {
          const quint64 v = take<quint64>();
          if (v > quint64(std::numeric_limits<qint64>::max()))
            fail(QStringLiteral("целое без знака больше 9 223 372 036 854 775 807"), at);
          sink.integer(k, qint64(v));
        }
      }
      break;
    case Codec::Bool: {
      need(code.size, at);
      bool v = false;
      for (int i = 0; i < code.size; ++i) v = v || d_[pos_ + i] != 0;
      pos_ += code.size;
      sink.integer(k, v ? 1 : 0);
      break;
    }
    case Codec::Float8: sink.floating(k, take<double>()); break;
    case Codec::Float10:
      need(10, at);
      sink.floating(k, FromExtended(d_ + pos_));
      pos_ += 10;
      break;
    case Codec::Single: sink.floating(k, double(take<float>())); break;
    case Codec::Bcd:
      need(kBcdBytes, at);
      sink.integer(k, bcdUnits(d_ + pos_, at));
      pos_ += kBcdBytes;
      break;
    case Codec::Date: {
      const qint32 day = take<qint32>();
      if (day == 0) sink.null(k);  // "no date"
      else if (day < 0) fail(QStringLiteral("неверная дата"), at);
      else sink.integer(k, day + kJulianDayZero);
      break;
    }
    case Codec::Time: {
      const qint32 ms = take<qint32>();
      if (ms < 0 || ms >= kDayMs) fail(QStringLiteral("неверное время"), at);
      sink.integer(k, ms);
      break;
    }
    case Codec::Stamp: {
      const double v = take<double>();
      if (!(v >= 0 && v < 1e17)) fail(QStringLiteral("неверные дата и время"), at);
      const qint64 ms = qint64(v);
      if (ms == 0) sink.null(k);
      else if (ms < kDayMs) fail(QStringLiteral("неверные дата и время"), at);
      else sink.integer(k, ms + kJulianDayZero * kDayMs);
      break;
    }
    case Codec::SqlStamp: {
      need(16, at);
      const uchar* b = d_ + pos_;
      const int year = qFromLittleEndian<qint16>(b), month = qFromLittleEndian<quint16>(b + 2), day = qFromLittleEndian<quint16>(b + 4);
      const int hour = qFromLittleEndian<quint16>(b + 6), minute = qFromLittleEndian<quint16>(b + 8), second = qFromLittleEndian<quint16>(b + 10);
      const quint32 fraction = qFromLittleEndian<quint32>(b + 12);
      pos_ += 16;
      if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0 && fraction == 0) {
        sink.null(k);
        break;
      }
      const QDate date(year, month, day);
      if (year < 1 || !date.isValid() || hour > 23 || minute > 59 || second > 59 || fraction > 999)
        fail(QStringLiteral("неверные дата и время"), at);
      sink.integer(k, date.toJulianDay() * kDayMs + ((hour * 60 + minute) * 60 + second) * 1000 + qint64(fraction));
      break;
    }
    case Codec::ZString: {
      const quint32 length = prefixed(code.size);
      needLength(length, at);
      // As the peer's engine reads it: a C string, cut to WIDTH.
      const char* s = reinterpret_cast<const char*>(d_ + pos_);
      const void* zero = std::memchr(s, 0, length);
      qint64 n = zero ? static_cast<const char*>(zero) - s : qint64(length);
      if (code.width >= 0 && n > code.width) n = code.width;
      sink.text(k, s, n);
      pos_ += length;
      break;
    }
    case Codec::Unicode:
    case Codec::WideMemo: {
      const quint32 length = code.codec == Codec::Unicode ? prefixed(code.size) : take<quint32>();
      if (code.codec == Codec::WideMemo && (length & kNotFetched)) fail(QStringLiteral("значение BLOB не загружено"), at);
      needLength(length, at);
      if (length % 2) fail(QStringLiteral("нечётная длина строки UTF-16"), at);
      qint64 units = length / 2;
      if (code.codec == Codec::Unicode) {
        for (qint64 i = 0; i < units; ++i)
          if (qFromLittleEndian<quint16>(d_ + pos_ + 2 * i) == 0) units = i;
        if (code.width >= 0 && units > code.width / 2) units = code.width / 2;
      }
      if (code.codec == Codec::WideMemo && units == 0) {
        sink.null(k);
      } else {
        std::u16string s(size_t(units), u'\0');
        for (qint64 i = 0; i < units; ++i) s[size_t(i)] = qFromLittleEndian<quint16>(d_ + pos_ + 2 * i);
        sink.utf16(k, s.data(), units);
      }
      pos_ += length;
      break;
    }
    case Codec::FixedBytes:
      need(code.size, at);
      sink.bytes(k, reinterpret_cast<const char*>(d_ + pos_), code.size);
      pos_ += code.size;
      break;
    case Codec::VarBytes: {
      const quint32 length = prefixed(code.size);
      needLength(length, at);
      sink.bytes(k, reinterpret_cast<const char*>(d_ + pos_), length);
      pos_ += length;
      break;
    }
    case Codec::Memo:
    case Codec::Blob: {
      const quint32 length = take<quint32>();
      if (length & kNotFetched) fail(QStringLiteral("значение BLOB не загружено"), at);
      needLength(length, at);
      const char* b = reinterpret_cast<const char*>(d_ + pos_);
      if (length == 0) sink.null(k);  // an empty BLOB travels as null
      else if (code.codec == Codec::Memo) sink.text(k, b, length);
      else sink.bytes(k, b, length);
      pos_ += length;
      break;
    }
    case Codec::Nested: {
      const quint32 count = take<quint32>();
      if (count & kNotFetched) fail(QStringLiteral("строки вложенной таблицы не загружены"), at);
      const QString field = field_;
      sink.nested(k, c.level, count, *this);
      field_ = field;
      break;
    }
  }
}

template <class Sink>
void Reader::readRows(int level, quint32 count, Sink& sink) {
  const Level& l = levels_[size_t(level)];
  const int fields = int(l.columns.size());
  const int flagBytes = l.flagBytes();
  const bool top = level == 0;
  if (top) section_ = RowSection(1);
  if (qint64(count) * (1 + flagBytes) > n_ - pos_) fail(QStringLiteral("число строк больше, чем вмещает пакет"), pos_);
  sink.reserve(count);
  for (quint32 r = 0; r < count; ++r) {
    if (top) section_ = RowSection(qint64(r) + 1);
    field_.clear();
    const qint64 at = pos_;
    if (take<quint8>() != 0) fail(ChangeLogText(), at);
    need(flagBytes, pos_);
    const qint64 flagsAt = pos_;
    pos_ += flagBytes;
    for (int k = 0; k < fields; ++k) {
      const Column& c = l.columns[size_t(k)];
      field_ = c.def.name;
      switch ((d_[flagsAt + k / 4] >> (2 * (k % 4))) & 3) {
        case 0: readValue(c, k, sink); break;
        case 1: sink.null(k); break;
        case 2: fail(ChangeLogText(), flagsAt + k / 4);  // "not changed": a change-log row
        default: fail(QStringLiteral("неверные признаки пустого значения"), flagsAt + k / 4);
      }
    }
    sink.endRow();
  }
}

// Rows straight into the memory table's encoding.
class TableSink {
 public:
  explicit TableSink(const RowLayout& layout) : b_(layout) {}
  std::vector<QByteArray> rows;
  void reserve(quint32 n) { rows.reserve(n); }
  void null(int k) { b_.setNull(k); }
  void integer(int k, qint64 v) { b_.setInt(k, v); }
  void floating(int k, double v) { b_.setFloat(k, v); }
  void text(int k, const char* s, qint64 n) { b_.setBytes(k, s, n); }
  void utf16(int k, const char16_t* s, qint64 n) { b_.setUtf16(k, s, n); }
  void bytes(int k, const char* s, qint64 n) { b_.setBytes(k, s, n); }
  void nested(int, int, quint32, Reader&) {}  // a flat read refuses nested tables beforehand
  void endRow() { rows.push_back(b_.take()); }

 private:
  RowLayout::Builder b_;
};

// Rows as values, nested tables included.
class TreeSink {
 public:
  TreeSink(const std::vector<Level>& levels, int level) : levels_(levels), cols_(levels[size_t(level)].columns) {
    row_.resize(qsizetype(cols_.size()));
  }
  std::vector<QVariantList> rows;
  void reserve(quint32 n) { rows.reserve(n); }
  void null(int k) { row_[k] = QVariant(); }
  void integer(int k, qint64 v) {
    switch (cols_[size_t(k)].def.type) {
      case FieldType::Boolean: row_[k] = v != 0; break;
      case FieldType::Date: row_[k] = QDate::fromJulianDay(v); break;
      case FieldType::Time: row_[k] = QTime::fromMSecsSinceStartOfDay(int(v)); break;
      case FieldType::DateTime:
        row_[k] = QDateTime(QDate::fromJulianDay(v / kDayMs), QTime::fromMSecsSinceStartOfDay(int(v % kDayMs)), Qt::UTC);
        break;
      default: row_[k] = qlonglong(v); break;
    }
  }
  void floating(int k, double v) { row_[k] = v; }
  void text(int k, const char* s, qint64 n) { row_[k] = win1251::toUnicode(s, n); }
  void utf16(int k, const char16_t* s, qint64 n) { row_[k] = QString(reinterpret_cast<const QChar*>(s), n); }
  void bytes(int k, const char* s, qint64 n) { row_[k] = QByteArray(s, n); }
  void nested(int k, int level, quint32 count, Reader& reader) {
    TreeSink child(levels_, level);
    reader.readRows(level, count, child);
    QVariantList list;
    list.reserve(qsizetype(child.rows.size()));
    for (QVariantList& r : child.rows) list.append(QVariant(std::move(r)));
    row_[k] = list;
  }
  void endRow() {
    rows.push_back(row_);
    for (QVariant& v : row_) v = QVariant();
  }

 private:
  const std::vector<Level>& levels_;
  const std::vector<Column>& cols_;
  QVariantList row_;
};

PacketLevel structureOf(const std::vector<Level>& levels, int level) {
  PacketLevel out;
  for (const Column& c : levels[size_t(level)].columns) {
    out.fields.push_back(c.def);
    if (c.level >= 0) out.details.push_back(structureOf(levels, c.level));
  }
  return out;
}

}  // namespace

void ReadDataPacket(QByteArrayView bytes, MemTable& table) {
  Reader reader(bytes);
  reader.readHeader();
  reader.readMetadata(true);
  std::vector<FieldDef> defs = reader.defs(0);
  const RowLayout layout(defs);
  TableSink sink(layout);
  reader.readRows(0, reader.rowCount(), sink);
  reader.finish();
  // Everything is read: only now does the table change.
  table.DeleteTable();
  table.FieldDefs() = std::move(defs);
  table.CreateTable();
  table.Open();
  PacketAccess::appendRows(table, sink.rows);
}

PacketContent ParseDataPacket(QByteArrayView bytes) {
  Reader reader(bytes);
  reader.readHeader();
  reader.readMetadata(false);
  TreeSink sink(reader.levels(), 0);
  reader.readRows(0, reader.rowCount(), sink);
  reader.finish();
  PacketContent out;
  out.structure = structureOf(reader.levels(), 0);
  out.rows = std::move(sink.rows);
  return out;
}

}  // namespace data
