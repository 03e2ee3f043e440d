#pragma once
// The XML form of the client data set's data packet, written by us byte for byte: the
// system's declaration (windows-1251), then DATAPACKET Version="2.0" with METADATA (FIELDS with
// one FIELD per column, PARAMS) and ROWDATA with one ROW per row, whose non-null values are
// attributes named after their columns. Columns are described as the binary packet describes
// them (PacketColumnOf), so that both forms know the packet's types from one place.
#include <QByteArray>
#include <QVariant>
#include <vector>

#include "data/field.h"

namespace data {

class XmlDataPacketWriter {
 public:
  // Raises DataPacketError for a column that has no packet form.
  explicit XmlDataPacketWriter(const std::vector<FieldDef>& fields);
  ~XmlDataPacketWriter();
  XmlDataPacketWriter(const XmlDataPacketWriter&) = delete;
  XmlDataPacketWriter& operator=(const XmlDataPacketWriter&) = delete;

  // One value per column in the storage form of row_layout.h; an invalid QVariant is null. An
  // exact number may also come as its decimal text ("-12.50"). Raises DataPacketError for a
  // value its column cannot carry.
  void AppendRow(const std::vector<QVariant>& values);
  qint64 RowCount() const { return rows_; }

  // The whole packet. lastChild, XML text in windows-1251, becomes the root's last child.
  QByteArray Finish(QByteArrayView lastChild = {});

 private:
  struct Column;
  void appendRow(const std::vector<QVariant>& values);
  std::vector<Column> columns_;
  QByteArray rowData_;
  qint64 rows_ = 0;
};

}  // namespace data
