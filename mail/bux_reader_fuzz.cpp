// Fuzz target: any bytes as a file of the accounting program. The first byte chooses the file
// name's letter (the header rules) and a day before or after the rounding gate; the rest is
// the file. A file is refused with the reader's error or taken apart into rows of the first
// record's width, which both tables take.
#include <cstddef>
#include <cstdint>

#include "data/memtable.h"
#include "mail/bux_reader.h"
#include "mail/mail_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"h190000001001.000", "V190000001001.000", "a190000001001.000", "x.000"};
  const TBuxReadContext context{QString::fromLatin1(names[data[0] & 3]),
                                (data[0] & 4) ? QDate(2025, 2, 28) : QDate(2025, 3, 1),
                                [](const QString& account) { return account.endsWith(u'7'); }};
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  TBuxFile file;
  try {
    file = ReadBuxFile(bytes, context);
  } catch (const EMailPacketError&) {
    return 0;
  }
  for (const QStringList& row : file.Rows)
    if (row.size() != file.FieldCount + 1) __builtin_trap();
  data::MemTable table, item;
  FillBuxMemTable(file, table);
  FillBuxItemTable(file, item);
  if (!file.BadFormat && item.RecordCount() != file.Rows.size()) __builtin_trap();
  return 0;
}
