// The data packet's writer: the form the peer's own saving client data set writes, so that
// the peer's engine loads it unchanged.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/codec.h"
#include "data/data_packet.h"
#include "data/packet_codec.h"

namespace data {

using namespace packet;

namespace {

// The packet under construction: one buffer that grows by doubling.
class Out {
 public:
  qsizetype size() const { return len_; }
  uchar* grow(qsizetype n) {
    if (len_ + n > buf_.size()) buf_.resize(qMax(buf_.size() * 2, len_ + n + 4096));
    uchar* p = reinterpret_cast<uchar*>(buf_.data()) + len_;
    len_ += n;
    return p;
  }
  uchar* at(qsizetype pos) { return reinterpret_cast<uchar*>(buf_.data()) + pos; }
  void u8(quint8 v) { *grow(1) = v; }
  template <typename T>
  void le(T v) {
    qToLittleEndian(v, grow(qsizetype(sizeof(T))));
  }
  void bytes(const char* p, qsizetype n) {
    if (n > 0) std::memcpy(grow(n), p, size_t(n));
  }
  void zeros(qsizetype n) {
    if (n > 0) std::memset(grow(n), 0, size_t(n));
  }
  QByteArray take() {
    buf_.truncate(len_);
    buf_.squeeze();
    return std::move(buf_);
  }

 private:
  QByteArray buf_;
  qsizetype len_ = 0;
};

struct WriteColumn {
  FieldDef def;
  int storage = -1;
  PacketColumn column;
  ColumnCode code;
  QByteArray name;  // windows-1251
};

QString typeName(FieldType t) { return FieldTypeName(t); }

class Writer {
 public:
  explicit Writer(DataSet& ds) : ds_(ds), layout_(PacketAccess::layout(ds)) {}
  QByteArray write();

 private:
  [[noreturn]] void fail(const QString& what, const QString& field) const {
    throw DataPacketError(what, row_ > 0 ? RowSection(row_) : FieldsSection(), field, -1);
  }
  void columns();
  void descriptor(const WriteColumn& c);
  void property(const char* name, quint32 typeWord, const char* value, qsizetype n);
  void intProperty(const char* name, int v);
  void textProperty(const char* name, const QByteArray& text);
  // Writes the value; false when it goes as null instead (an empty BLOB).
  bool value(const WriteColumn& c, const QByteArray& row);
  void prefix(const WriteColumn& c, qsizetype length);
  // A text's windows-1251 bytes; owned holds them when the row keeps the text in UTF-16.
  QByteArrayView codePageText(const QByteArray& row, int storage, QByteArray& owned) const;
  QByteArray utf16Text(const QByteArray& row, int storage) const;
  void bcd(const WriteColumn& c, qint64 units);

  DataSet& ds_;
  const RowLayout& layout_;
  std::vector<WriteColumn> cols_;
  Out out_;
  qint64 row_ = 0;
};

void Writer::columns() {
  const auto& defs = ds_.FieldDefs();
  for (int i = 0; i < ds_.FieldCount(); ++i) {
    const Field* f = ds_.GetField(i);
    if (f->Kind() != FieldKind::Data) continue;
    WriteColumn c;
    c.storage = ds_.FindFieldDef(f->FieldName());
    c.def = defs[size_t(c.storage)];
    c.def.name = f->FieldName();
    // A string column of no stated width gets the width of its longest value.
    if ((c.def.type == FieldType::String || c.def.type == FieldType::WideString || c.def.type == FieldType::Bytes) &&
        c.def.size <= 0 && !c.def.packet.isSet()) {
      int longest = 1;
      for (int r = 0; r < PacketAccess::viewCount(ds_); ++r) {
        bool wide = false;
        const qsizetype n = layout_.bytesAt(PacketAccess::viewRow(ds_, r), c.storage, &wide).size();
        longest = qMax(longest, int(wide ? n / 2 : n));
      }
      c.def.size = longest;
    }
    c.column = PacketColumnOf(c.def);
    if (!c.column.isSet()) fail(QStringLiteral("тип поля %1 не поддерживается").arg(typeName(c.def.type)), c.def.name);
    QString reason;
    c.code = CodeOf(c.column, &reason);
    if (!reason.isEmpty()) fail(reason, c.def.name);
    if (!Holds(c.code.codec, c.def.type))
      fail(QStringLiteral("описание поля не подходит к его типу %1").arg(typeName(c.def.type)), c.def.name);
    c.name = win1251::fromUnicode(c.def.name);
    if (c.name.isEmpty()) fail(QStringLiteral("пустое имя поля"), c.def.name);
    cols_.push_back(std::move(c));
  }
  if (cols_.size() > 0xFFFF) fail(QStringLiteral("слишком много полей"), QString());
}

void Writer::property(const char* name, quint32 typeWord, const char* value, qsizetype n) {
  const qsizetype nameLength = qsizetype(std::strlen(name));
  out_.u8(quint8(nameLength));
  out_.bytes(name, nameLength);
  out_.le<quint32>(typeWord);
  out_.bytes(value, n);
}

void Writer::intProperty(const char* name, int v) {
  uchar b[4];
  if (v <= 0xFFFF) {
    qToLittleEndian<quint16>(quint16(v), b);
    property(name, TypeWord(kUInt, 2), reinterpret_cast<const char*>(b), 2);
  } else {
    qToLittleEndian<qint32>(v, b);
    property(name, TypeWord(kInt, 4), reinterpret_cast<const char*>(b), 4);
  }
}

void Writer::textProperty(const char* name, const QByteArray& text) {
  if (text.size() > 0xFFFE) fail(QStringLiteral("свойство %1 слишком длинное").arg(QLatin1String(name)), QString());
  // The length counts the terminating zero byte.
  QByteArray value(2, '\0');
  qToLittleEndian<quint16>(quint16(text.size() + 1), value.data());
  value += text;
  value += '\0';
  property(name, TypeWord(kZString, 2, kVarying), value.constData(), value.size());
}

void Writer::descriptor(const WriteColumn& c) {
  const QByteArray shortName = c.name.left(kMaxNameBytes);
  const bool longName = c.name.size() > kMaxNameBytes;
  const PacketColumn& pc = c.column;
  const int props = (pc.subType.isEmpty() ? 0 : 1) + (pc.decimals > 0 ? 1 : 0) + (pc.width >= 0 ? 1 : 0) + (longName ? 1 : 0);
  out_.u8(quint8(shortName.size()));
  out_.bytes(shortName.constData(), shortName.size());
  out_.le<quint32>(pc.typeWord);
  out_.le<quint16>(pc.attributes);
  out_.le<quint16>(quint16(props));
  if (!pc.subType.isEmpty()) textProperty("SUBTYPE", win1251::fromUnicode(pc.subType));
  if (pc.decimals > 0) intProperty("DECIMALS", pc.decimals);
  if (pc.width >= 0) intProperty("WIDTH", pc.width);
  if (longName) textProperty("FIELDNAME", c.name);
}

QByteArrayView Writer::codePageText(const QByteArray& row, int storage, QByteArray& owned) const {
  bool wide = false;
  const QByteArrayView b = layout_.bytesAt(row, storage, &wide);
  if (!wide) return b;
  QString s(b.size() / 2, Qt::Uninitialized);
  std::memcpy(s.data(), b.data(), size_t(s.size()) * 2);
  owned = win1251::fromUnicode(s);
  return owned;
}

QByteArray Writer::utf16Text(const QByteArray& row, int storage) const {
  bool wide = false;
  const QByteArrayView b = layout_.bytesAt(row, storage, &wide);
  const qsizetype units = wide ? b.size() / 2 : b.size();
  QByteArray out(units * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < units; ++i) {
    char16_t u;
    if (wide) std::memcpy(&u, b.data() + 2 * i, 2);
    else u = win1251::toChar(uchar(b[i])).unicode();
    qToLittleEndian<quint16>(u, out.data() + 2 * i);
  }
  return out;
}

void Writer::prefix(const WriteColumn& c, qsizetype length) {
  const int w = c.code.size;
  const qint64 limit = w == 1 ? 0xFF : (w == 2 ? 0xFFFF : 0x7FFFFFFF);
  if (length > limit) fail(QStringLiteral("значение длиннее, чем вмещает префикс длины (%1 байт)").arg(limit), c.def.name);
  if (w == 1) out_.u8(quint8(length));
  else if (w == 2) out_.le<quint16>(quint16(length));
  else out_.le<quint32>(quint32(length));
}

void Writer::bcd(const WriteColumn& c, qint64 units) {
  // Precision WIDTH (at most 32), places DECIMALS, the digits right-aligned within precision.
  int precision = c.code.width;
  if (precision <= 0) precision = c.code.size > 2 ? (c.code.size - 2) * 2 : kMaxBcdDigits;
  precision = qMin(precision, kMaxBcdDigits);
  const int places = qMin(c.code.decimals, 63);
  const bool negative = units < 0;
  quint64 magnitude = negative ? quint64(-(units + 1)) + 1 : quint64(units);
  char digits[kMaxBcdDigits + 20];
  int count = 0;
  if (places < 4) {
    quint64 divisor = 1;
    for (int i = places; i < 4; ++i) divisor *= 10;
    if (magnitude % divisor != 0)
      fail(QStringLiteral("у числа больше знаков после запятой, чем DECIMALS (%1)").arg(places), c.def.name);
    magnitude /= divisor;
  }
  if (magnitude != 0) {
    count = int(std::to_chars(digits, digits + 20, magnitude).ptr - digits);
    if (count + qMax(places - 4, 0) > precision) fail(QStringLiteral("число не помещается в %1 знаков").arg(precision), c.def.name);
    for (int i = 4; i < places; ++i) digits[count++] = '0';
  }
  uchar* b = out_.grow(kBcdBytes);
  std::memset(b, 0, kBcdBytes);
  b[0] = uchar(precision);
  b[1] = uchar(places | (negative && magnitude != 0 ? 0x80 : 0));
  for (int i = 0; i < count; ++i) {
    const int at = precision - count + i;
    const uchar d = uchar(digits[i] - '0');
    b[2 + at / 2] |= at % 2 ? d : uchar(d << 4);
  }
}

bool Writer::value(const WriteColumn& c, const QByteArray& row) {
  const int s = c.storage;
  const ColumnCode& code = c.code;
  auto range = [&]() { fail(QStringLiteral("значение вне диапазона поля"), c.def.name); };
  switch (code.codec) {
    case Codec::Int:
    case Codec::UInt: {
      const qint64 v = layout_.intAt(row, s);
      const int bits = code.size * 8;
      if (code.codec == Codec::Int) {
        if (bits < 64 && (v < -(qint64(1) << (bits - 1)) || v >= (qint64(1) << (bits - 1)))) range();
      } else if (v < 0 || (bits < 64 && v >= (qint64(1) << bits))) {
        range();
      }
      uchar* p = out_.grow(code.size);
      for (int i = 0; i < code.size; ++i) p[i] = uchar(quint64(v) >> (8 * i));
      return true;
    }
    case Codec::Bool: {
      uchar* p = out_.grow(code.size);
      std::memset(p, 0, size_t(code.size));
      p[0] = layout_.intAt(row, s) != 0 ? 1 : 0;
      return true;
    }
    case Codec::Float8:
    case Codec::Float10:
    case Codec::Single: {
      const double v = IsExactNumberType(c.def.type) ? double(layout_.intAt(row, s)) / 10000.0 : layout_.floatAt(row, s);
      if (code.codec == Codec::Float8) out_.le<double>(v);
      else if (code.codec == Codec::Single) out_.le<float>(float(v));
      else ToExtended(v, out_.grow(10));
      return true;
    }
    case Codec::Bcd: bcd(c, layout_.intAt(row, s)); return true;
    case Codec::Date: {
      const qint64 day = layout_.intAt(row, s) - kJulianDayZero;
      if (day < 1 || day > std::numeric_limits<qint32>::max()) fail(QStringLiteral("дата вне диапазона"), c.def.name);
      out_.le<qint32>(qint32(day));
      return true;
    }
    case Codec::Time: out_.le<qint32>(qint32(layout_.intAt(row, s))); return true;
    case Codec::Stamp: {
      const qint64 ms = layout_.intAt(row, s) - kJulianDayZero * kDayMs;
      if (ms < kDayMs) fail(QStringLiteral("дата вне диапазона"), c.def.name);
      out_.le<double>(double(ms));
      return true;
    }
    case Codec::SqlStamp: {
      const qint64 stored = layout_.intAt(row, s);
      const QDate d = QDate::fromJulianDay(stored / kDayMs);
      const qint64 ms = stored % kDayMs;
      if (d.year() < 1 || d.year() > 32767) fail(QStringLiteral("дата вне диапазона"), c.def.name);
      uchar* p = out_.grow(16);
      qToLittleEndian<qint16>(qint16(d.year()), p);
      qToLittleEndian<quint16>(quint16(d.month()), p + 2);
      qToLittleEndian<quint16>(quint16(d.day()), p + 4);
      qToLittleEndian<quint16>(quint16(ms / 3600000), p + 6);
      qToLittleEndian<quint16>(quint16(ms / 60000 % 60), p + 8);
      qToLittleEndian<quint16>(quint16(ms / 1000 % 60), p + 10);
      qToLittleEndian<quint32>(quint32(ms % 1000), p + 12);
      return true;
    }
    case Codec::ZString: {
      QByteArray owned;
      const QByteArrayView text = codePageText(row, s, owned);
      if (code.width >= 0 && text.size() > code.width) fail(QStringLiteral("значение длиннее WIDTH (%1)").arg(code.width), c.def.name);
      if (text.isEmpty()) {
        // An empty string that is not null: length 1 and a zero byte.
        prefix(c, 1);
        out_.u8(0);
      } else {
        prefix(c, text.size());
        out_.bytes(text.data(), text.size());
      }
      return true;
    }
    case Codec::Unicode: {
      const QByteArray text = utf16Text(row, s);
      if (code.width >= 0 && text.size() > code.width) fail(QStringLiteral("значение длиннее WIDTH (%1)").arg(code.width), c.def.name);
      if (text.isEmpty()) {
        prefix(c, 2);
        out_.zeros(2);
      } else {
        prefix(c, text.size());
        out_.bytes(text.constData(), text.size());
      }
      return true;
    }
    case Codec::FixedBytes: {
      bool wide = false;
      const QByteArrayView b = layout_.bytesAt(row, s, &wide);
      if (b.size() > code.size) fail(QStringLiteral("значение длиннее поля (%1 байт)").arg(code.size), c.def.name);
      out_.bytes(b.data(), b.size());
      out_.zeros(code.size - b.size());
      return true;
    }
    case Codec::VarBytes: {
      bool wide = false;
      const QByteArrayView b = layout_.bytesAt(row, s, &wide);
      if (code.width >= 0 && b.size() > code.width) fail(QStringLiteral("значение длиннее WIDTH (%1)").arg(code.width), c.def.name);
      prefix(c, b.size());
      out_.bytes(b.data(), b.size());
      return true;
    }
    case Codec::Memo:
    case Codec::WideMemo:
    case Codec::Blob: {
      QByteArray owned;
      QByteArrayView b;
      bool wide = false;
      if (code.codec == Codec::WideMemo) {
        owned = utf16Text(row, s);
        b = owned;
      } else if (code.codec == Codec::Memo) {
        b = codePageText(row, s, owned);
      } else {
        b = layout_.bytesAt(row, s, &wide);
      }
      // An empty BLOB travels as null, as the peer's engine sends and keeps it.
      if (b.isEmpty()) return false;
      if (b.size() > 0x7FFFFFFF) fail(QStringLiteral("значение BLOB слишком длинное"), c.def.name);
      out_.le<quint32>(quint32(b.size()));
      out_.bytes(b.data(), b.size());
      return true;
    }
    case Codec::Nested: break;
  }
  return false;
}

QByteArray Writer::write() {
  columns();
  out_.zeros(kHeaderSize);
  int major = 1;
  for (const WriteColumn& c : cols_) {
    if (c.column.base() > kBytes) major = 2;
    descriptor(c);
  }
  out_.le<quint16>(0);  // no packet properties
  const qsizetype dataOffset = out_.size();
  const int rows = PacketAccess::viewCount(ds_);
  const int flagBytes = int(cols_.size() + 3) / 4;
  for (int r = 0; r < rows; ++r) {
    row_ = r + 1;
    const QByteArray& row = PacketAccess::viewRow(ds_, r);
    out_.u8(0);
    const qsizetype flagsAt = out_.size();
    out_.zeros(flagBytes);
    for (size_t k = 0; k < cols_.size(); ++k) {
      const WriteColumn& c = cols_[k];
      if (layout_.isNull(row, c.storage) || !value(c, row)) *out_.at(flagsAt + qsizetype(k / 4)) |= uchar(1 << (2 * (k % 4)));
    }
  }
  uchar* h = out_.at(0);
  qToLittleEndian<quint32>(kMagic, h);
  qToLittleEndian<quint16>(quint16(major), h + 4);
  qToLittleEndian<quint16>(0, h + 6);
  qToLittleEndian<quint32>(kHeaderSize, h + 8);
  qToLittleEndian<quint16>(quint16(cols_.size()), h + 12);
  qToLittleEndian<quint32>(quint32(rows), h + 14);
  // The data offset is given only when it fits its 16 bits.
  const bool offsetFits = dataOffset <= 0xFFFF;
  qToLittleEndian<quint32>(offsetFits ? kFlagMetadata | kFlagDataOffset : kFlagMetadata, h + 18);
  qToLittleEndian<quint16>(offsetFits ? quint16(dataOffset) : 0, h + 22);
  return out_.take();
}

}  // namespace

QByteArray WriteDataPacket(DataSet& ds) {
  if (!ds.Active()) throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  ds.CheckBrowseMode();
  ds.RecordCount();  // every row fetched
  return Writer(ds).write();
}

}  // namespace data
