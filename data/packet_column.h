#pragma once
// The column descriptor of the client data set's data packet (the stream format of the mail
// items) and the one map between it and the dataset layer's field types. The binary packet
// and its XML form share both.
#include <QString>
#include <QtGlobal>

namespace data {

enum class FieldType;
struct FieldDef;

namespace packet {

// Base type codes: bits 16-21 of a type word.
enum BaseType : quint32 {
  kUnknown = 0,
  kInt = 1,
  kUInt = 2,
  kBool = 3,
  kFloat = 4,
  kBcd = 5,
  kDate = 6,
  kTime = 7,
  kTimeStamp = 8,
  kZString = 9,
  kUnicode = 10,
  kBytes = 11,
  kAdt = 12,
  kArray = 13,
  kEmbeddedTable = 14,
  kRef = 15,
  kBigDecimal = 16,
  kSqlDateTime = 17,
  kFmtBcd = 18,
  kSingle = 27,
  kDateTimeOffset = 36,
};

// The other bits of a type word.
constexpr quint32 kSizeMask = 0x0000FFFFu;  // value width, prefix width or child count
constexpr quint32 kTypeMask = 0x003F0000u;
constexpr int kTypeShift = 16;
constexpr quint32 kVarying = 0x00400000u;    // length-prefixed value
constexpr quint32 kArrayBit = 0x00800000u;   // u32 element count, then the elements
constexpr quint32 kPseudo = 0x01000000u;     // composite field: ADT, array, nested table
constexpr quint32 kCompressed = 0x02000000u;
constexpr quint32 kEmbedded = 0x04000000u;   // nested table
constexpr quint32 kInDelta = 0x80000000u;    // a property's round-trip marker

constexpr quint32 TypeWord(quint32 base, quint32 size, quint32 flags = 0) { return flags | (base << kTypeShift) | size; }
constexpr quint32 BaseOf(quint32 typeWord) { return (typeWord & kTypeMask) >> kTypeShift; }
constexpr quint32 SizeOf(quint32 typeWord) { return typeWord & kSizeMask; }

// Field attributes.
constexpr quint16 kHidden = 0x0001;
constexpr quint16 kReadOnly = 0x0002;
constexpr quint16 kRequired = 0x0004;
constexpr quint16 kLink = 0x0008;

// The widest string that takes a one-byte length prefix in the saving client data set's form.
constexpr int kMaxShortWidth = 253;

}  // namespace packet

// How a column is described in a packet. A table read from a packet keeps its columns'
// descriptors in their field definitions, so that writing it again describes them alike.
struct PacketColumn {
  quint32 typeWord = 0;  // 0: the column was not read from a packet
  quint16 attributes = 0;
  int width = -1;     // WIDTH; -1 when absent
  int decimals = -1;  // DECIMALS; -1 when absent
  QString subType;    // SUBTYPE; empty when absent

  bool isSet() const { return typeWord != 0; }
  quint32 base() const { return packet::BaseOf(typeWord); }
  quint32 size() const { return packet::SizeOf(typeWord); }
  bool varying() const { return typeWord & packet::kVarying; }
  bool operator==(const PacketColumn&) const = default;
};

// The descriptor a column is written with: the one it was read with, otherwise the one its
// type maps to (a query's exact numerics as BCD of the storage's precision, strings with a
// one-byte prefix up to WIDTH 253, text BLOBs as memo "Text", binary ones as "Binary").
// typeWord stays 0 for a type that has no packet form.
PacketColumn PacketColumnOf(const FieldDef& def);

// The field definition a packet column is read into: type, size, precision, scale and the
// descriptor itself; FieldType::Unknown when the dataset layer cannot hold the column.
FieldDef FieldDefOf(const QString& name, const PacketColumn& column);

// SUBTYPE texts that make a BLOB a memo, and the one whose text is UTF-16.
bool IsMemoSubType(const QString& subType);
bool IsWideMemoSubType(const QString& subType);

}  // namespace data
