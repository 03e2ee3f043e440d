#pragma once
// The control number of a payment document: the record checksum of its PAYMENTDOC row,
// leaving out the columns that change without changing the document (its state, the user
// of the last change, the encrypted payload and the checksum itself), stored in
// PAYMENTDOC.CRC when it is signed and compared before it is sent; each classification
// line keeps its own in PAYMENTDOCSCORES.CRC. A database without the CRC column has no
// control numbers, and both operations answer true.
#include <QString>

namespace db {
class Database;
class Transaction;
}  // namespace db

class DocChecksums {
 public:
  // The columns left out of a document's checksum.
  static const QString ExcludedDocFields;

  // Writes on the SQL transaction; reads what must be the latest committed data on the
  // signing transaction.
  DocChecksums(db::Database& database, db::Transaction& sqlTransaction, db::Transaction& signTransaction);

  bool UpdateDocCRC(int docId);
  // True when no checksum is stored ("0") or the stored one matches.
  bool CheckDocCRC(int docId);
  bool UpdateScoresCRC(int docId);

 private:
  db::Database& database_;
  db::Transaction& sql_;
  db::Transaction& sign_;
};
