#pragma once
// What the data packet's reader and writer share: the fixed values of the format, how a
// column's values are coded, and the access to the datasets they fill and read.
#include <QtEndian>

#include "data/data_packet.h"
#include "data/dataset.h"
#include "data/row_layout.h"

namespace data {

// The internals of datasets that the codec fills and reads.
class PacketAccess {
 public:
  static const RowLayout& layout(const DataSet& ds) { return *ds.layout_; }
  static int viewCount(const DataSet& ds) { return ds.viewCount(); }
  static const QByteArray& viewRow(const DataSet& ds, int r) { return ds.rows_[size_t(ds.storeIndex(r))].bytes; }
  static void appendRows(DataSet& ds, std::vector<QByteArray>& rows) {
    ds.rows_.reserve(ds.rows_.size() + rows.size());
    for (QByteArray& r : rows) ds.AppendRowBytes(std::move(r));
    ds.ResetView();
    ds.Notify(DataEvent::DataSetChange);
  }
};

namespace packet {

constexpr quint32 kMagic = 0xBDE01996u;
constexpr int kHeaderSize = 24;
constexpr quint32 kFlagMetadata = 0x0001;
constexpr quint32 kFlagDataOffset = 0x0002;
constexpr quint32 kFlagXmlRows = 0x8000;
constexpr int kMaxVersion = 3;
constexpr qint64 kDayMs = 86400000;
// Julian day of the packet's day 0: 0001-01-01 (proleptic Gregorian) is day 1.
constexpr qint64 kJulianDayZero = 1721425;
constexpr int kBcdBytes = 18;
constexpr int kMaxBcdDigits = 32;
constexpr int kMaxNameBytes = 31;
constexpr quint32 kNotFetched = 0x80000000u;
constexpr int kMaxNesting = 16;

// How the values of a column travel.
enum class Codec : quint8 {
  Int,
  UInt,
  Bool,
  Float8,
  Float10,
  Single,
  Bcd,
  Date,
  Time,
  Stamp,
  SqlStamp,
  ZString,
  Unicode,
  FixedBytes,
  VarBytes,
  Memo,
  WideMemo,
  Blob,
  Nested,
};

struct ColumnCode {
  Codec codec = Codec::Int;
  int size = 0;       // value width (fixed) or length-prefix width (varying)
  int width = -1;     // WIDTH; -1 when absent
  int decimals = 0;   // DECIMALS
};

// How a descriptor's values are coded; an empty reason when they can be, otherwise the
// reason in the format error's words.
ColumnCode CodeOf(const PacketColumn& column, QString* reason);
// The dataset layer's type holds the codec's values.
bool Holds(Codec codec, FieldType type);

// Places named by the format errors.
inline QString HeaderSection() { return QStringLiteral("заголовок"); }
inline QString FieldsSection() { return QStringLiteral("описание полей"); }
inline QString FieldPropsSection() { return QStringLiteral("свойства поля"); }
inline QString PacketPropsSection() { return QStringLiteral("свойства пакета"); }
inline QString RowSection(qint64 row) { return QStringLiteral("строка %1").arg(row); }
inline QString ChangeLogText() { return QStringLiteral("пакет содержит журнал изменений"); }

// x87 80-bit extended values, as a double.
double FromExtended(const uchar* b);
void ToExtended(double v, uchar* b);

}  // namespace packet
}  // namespace data
