#pragma once
// Our reader of dBase tables (the files a container carries with the extension ".DBF"): the
// header, the field descriptors and the fixed-length records, checked against the file's size
// before anything is read, so that a damaged table gives an error and never a read past its
// end. Character fields decode by the table's language driver: 0xC9 and 0x57 are windows-1251,
// every other value code page 866. Memo fields live in a memo file of their own, which a
// container does not carry; they read as null.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

#include "data/field.h"

namespace lumbrel {

// A table that cannot be read; the message names the file and what is wrong.
class EDbfError : public std::runtime_error {
 public:
  EDbfError(const QString& fileName, const QString& what);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The dBase code of the Russian DOS code page, which the viewer writes into a table that names
// no language driver.
inline constexpr quint8 kDbfRussianDos = 0x65;
// Offsets of the header.
inline constexpr int kDbfRecordCountAt = 4;
inline constexpr int kDbfHeaderLengthAt = 8;
inline constexpr int kDbfRecordLengthAt = 10;
inline constexpr int kDbfLanguageDriverAt = 29;
inline constexpr int kDbfHeaderFixedPart = 32;

struct DbfField {
  QString name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
  int offset = 0;  // within the record, after the deletion flag
};

class DbfTable {
 public:
  // Raises EDbfError when the header, the descriptors or the records do not fit the bytes.
  DbfTable(QByteArray bytes, const QString& fileName);

  quint32 recordCount() const { return recordCount_; }  // the 32-bit count at offset 4
  int headerLength() const { return headerLength_; }
  int recordLength() const { return recordLength_; }
  quint8 languageDriver() const { return languageDriver_; }
  const std::vector<DbfField>& fields() const { return fields_; }

  // The columns as the data packet describes them: C as strings of their length, N and F as
  // exact numbers with their length and decimals, D as dates, L as Booleans, memos as BLOBs.
  std::vector<data::FieldDef> fieldDefs() const;
  // Each record that is not marked deleted, as one value per field (the storage forms of the
  // data layer; numbers as their decimal text). Blank or unreadable values are null.
  void forEachRecord(const std::function<void(const std::vector<QVariant>&)>& visit) const;

 private:
  QVariant value(const DbfField& field, const char* at) const;

  QByteArray bytes_;
  QString fileName_;
  quint32 recordCount_ = 0;
  int headerLength_ = 0;
  int recordLength_ = 0;
  quint8 languageDriver_ = 0;
  bool ansi_ = false;
  std::vector<DbfField> fields_;
};

// The table as the XML data packet; lastChild (XML text, windows-1251) becomes the root's last child.
QByteArray DbfToDataPacket(const DbfTable& table, QByteArrayView lastChild = {});

}  // namespace lumbrel
