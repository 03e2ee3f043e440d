#pragma once
// The peer's own reader and writer of the client data set's binary data packet, the record
// format inside every mail item: the header, the column descriptors with their WIDTH,
// DECIMALS and SUBTYPE properties, and rows without a change log. It knows the column kinds
// that the mail items carry and nothing of the program's dataset layer, so that a fault the
// program's reader and writer share shows up against it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace treasurypeer {

enum class ColumnKind {
  Int16,      // SMALLINT
  Int32,      // INTEGER
  Int64,      // BIGINT
  Bool,       // 16-bit Boolean
  Double,     // DOUBLE PRECISION
  Money,      // a double with SUBTYPE "Money"
  Bcd,        // NUMERIC: precision WIDTH, DECIMALS places; values as decimal text ("-12.50")
  Date,       // QDate
  Time,       // QTime
  TimeStamp,  // QDateTime (local, no zone)
  String,     // windows-1251 text of at most WIDTH bytes
  Bytes,      // var-bytes of at most WIDTH bytes
  Memo,       // text blob (SUBTYPE "Text"), QString
  Blob,       // binary blob (SUBTYPE "Binary"), QByteArray
};

struct PeerColumn {
  QString name;
  ColumnKind kind = ColumnKind::String;
  int width = 0;     // String, Bytes (0: 255) and Bcd (0: 18)
  int decimals = 0;  // Bcd
};

struct PeerTable {
  QList<PeerColumn> columns;
  std::vector<QVariantList> rows;  // one value per column; a null QVariant for NULL
};

// The packet's columns and rows; false with the reason (in Russian) for anything it does not
// take: another magic or version, a change log, nested tables, a length past the end.
bool ReadPeerPacket(QByteArrayView bytes, PeerTable& table, QString& error);
// The packet of the table as the saving client data set writes it (change log off); empty
// with the reason for a value its column cannot hold.
QByteArray WritePeerPacket(const PeerTable& table, QString& error);

}  // namespace treasurypeer
