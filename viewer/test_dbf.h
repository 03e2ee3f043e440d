#pragma once
// dBase tables made byte by byte for the viewer's tests.
#include <QByteArray>
#include <QtEndian>
#include <functional>
#include <vector>

namespace lumbrel_test {

struct DbfColumn {
  QByteArray name;
  char type;
  int length;
  int decimals = 0;
};

// The table's bytes: the header with the record count, the descriptors and their 0x0D, the
// records (a deletion flag, then each value padded with blanks to its length) and 0x1A. The
// value of a record's column comes from value(record, column); deleted(record) marks it "*".
inline QByteArray MakeDbf(const std::vector<DbfColumn>& columns, quint32 records,
                          const std::function<QByteArray(quint32, std::size_t)>& value, quint8 languageDriver = 0,
                          const std::function<bool(quint32)>& deleted = {}) {
  int recordLength = 1;
  for (const DbfColumn& c : columns) recordLength += c.length;
  const int headerLength = 32 + 32 * int(columns.size()) + 1;
  QByteArray out(32, '\0');
  out[0] = 0x03;
  out[1] = 126;
  out[2] = 2;
  out[3] = 1;
  qToLittleEndian<quint32>(records, out.data() + 4);
  qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
  qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
  out[29] = char(languageDriver);
  for (const DbfColumn& c : columns) {
    QByteArray d(32, '\0');
    for (int i = 0; i < c.name.size() && i < 11; ++i) d[i] = c.name[i];
    d[11] = c.type;
    d[16] = char(c.length);
    d[17] = char(c.decimals);
    out += d;
  }
  out += '\x0D';
  out.reserve(out.size() + qsizetype(records) * recordLength + 1);
  for (quint32 r = 0; r < records; ++r) {
    out += deleted && deleted(r) ? '*' : ' ';
    for (std::size_t c = 0; c < columns.size(); ++c) {
      QByteArray v = value(r, c).left(columns[c].length);
      // Numbers stand on the right, as dBase writes them.
      if (columns[c].type == 'N' || columns[c].type == 'F')
        v = v.rightJustified(columns[c].length, ' ');
      else
        v = v.leftJustified(columns[c].length, ' ');
      out += v;
    }
  }
  out += '\x1A';
  return out;
}

// A table of one character column whose records hold their numbers.
inline QByteArray NumberedDbf(quint32 records, quint8 languageDriver = 0) {
  return MakeDbf(
      {{"NR", 'N', 6}}, records, [](quint32 r, std::size_t) { return QByteArray::number(r + 1); }, languageDriver);
}

}  // namespace lumbrel_test
