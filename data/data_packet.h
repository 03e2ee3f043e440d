#pragma once
// The client data set's binary data packet: the dataset layer's stream format, which every
// treasury mail item carries. The reader takes a packet without a change log into a memory
// table (or, nested tables included, into a tree of values); the writer gives any dataset's
// rows in the form the peer's own saving client data set writes. Bytes are untrusted: every
// length and count is checked against what is left, and a malformed packet is refused whole.
#include <QByteArray>
#include <QVariantList>
#include <vector>

#include "data/field.h"

namespace data {

class DataSet;
class MemTable;

// The codec's one error. Its text begins "Неверный формат пакета данных: " and names what is
// wrong and where: the part of the packet, the field and the byte offset.
class DataPacketError : public DataError {
 public:
  DataPacketError(const QString& what, const QString& section, const QString& field, qint64 offset);
  const QString& reason() const { return reason_; }
  const QString& section() const { return section_; }
  const QString& fieldName() const { return field_; }
  qint64 offset() const { return offset_; }  // -1 when the error is not at a place in the bytes

 private:
  QString reason_, section_, field_;
  qint64 offset_;
};

// One level of a packet read in full: its columns (a nested table's column has
// FieldType::Unknown and its level in details, in column order).
struct PacketLevel {
  std::vector<FieldDef> fields;
  std::vector<PacketLevel> details;
};

// Rows hold one value per column in the storage form of row_layout.h; a nested table's
// value is a QVariantList of its rows, each a QVariantList.
struct PacketContent {
  PacketLevel structure;
  std::vector<QVariantList> rows;
};

// Replaces table's structure and rows with the packet's; each column keeps its descriptor
// in its field definition. Nested tables are refused. Raises DataPacketError, and then the
// table is as it was.
void ReadDataPacket(QByteArrayView packet, MemTable& table);

// The packet read level by level, nested tables included.
PacketContent ParseDataPacket(QByteArrayView packet);

// The data fields and the rows of the dataset's view, from its first row, fetching every
// row first; raises DataPacketError for a value the column's descriptor cannot carry.
QByteArray WriteDataPacket(DataSet& dataSet);

}  // namespace data
