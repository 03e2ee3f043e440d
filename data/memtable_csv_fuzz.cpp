// Fuzz target: any bytes through the reader of the memory table component's CSV stream. A
// stream either loads whole or raises the reader's error with the table left as it was.
#include <cstddef>
#include <cstdint>

#include "data/memtable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const QByteArrayView stream(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  data::MemTable table;
  table.AddFieldDef(QStringLiteral("KEPT"), data::FieldType::Integer);
  table.CreateTable();
  table.Open();
  table.Append();
  table.FieldByName(QStringLiteral("KEPT")).SetAsInteger(7);
  table.Post();
  try {
    table.LoadFromCsvStream(stream);
  } catch (const data::DataError&) {
    if (table.FieldCount() != 1 || table.RecordCount() != 1 || table.FieldByName(QStringLiteral("KEPT")).AsInteger() != 7)
      __builtin_trap();
    return 0;
  }
  // What loaded reads back field by field.
  for (table.First(); !table.Eof(); table.Next())
    for (int i = 0; i < table.FieldCount(); ++i) (void)table.GetField(i)->Value();
  return 0;
}
