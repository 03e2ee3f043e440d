#pragma once
// Checksums that tell whether something changed: of a query's current record (written as a
// text of SQL-style literals; the stored document checksums are made this way, so the text
// must never change), of files and streams, and of a window's controls, remembered by name.
#include <QIODevice>
#include <QStringList>
#include <cstdint>

class QWidget;
namespace data {
class DataSet;
}

class TChangeObject {
 public:
  TChangeObject() = default;

  QStringList ExcludedFields;  // columns the record checksum leaves out, any letter case

  QString CalcCRC(const QWidget* control) const;  // unsigned decimal
  void CRCToList(const QWidget* control);
  bool IsChanged(const QWidget* control) const;
  void DeleteCRCFromList(const QWidget* control);

  // The record text is the literals of the columns joined by ","; 0 for a closed or empty query.
  std::uint32_t Get_CRC_Rec(data::DataSet& query) const;
  QString RecordText(data::DataSet& query) const;
  std::uint32_t FileCRC(const QString& fileName, int blockSize) const;
  std::uint32_t StreamCRC(QIODevice& stream, int blockSize) const;

  // The texts a control contributes: its own text, then its children's.
  static QString CollectText(const QWidget* control);

 private:
  QStringList names_, crcs_;
};
