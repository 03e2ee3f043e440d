// Fuzz target: any bytes as a dBase table that the viewer shows. A table is refused with its
// error or read whole, and its data packet carries every record that is not deleted and is
// an XML document.
#include <cstddef>
#include <cstdint>

#include "common/xml_dom.h"
#include "data/data_packet.h"
#include "viewer/dbf_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    const lumbrel::DbfTable table(bytes, QStringLiteral("t.dbf"));
    qsizetype records = 0;
    table.forEachRecord([&](const std::vector<QVariant>& values) {
      if (values.size() != table.fields().size()) __builtin_trap();
      ++records;
    });
    QByteArray packet;
    try {
      packet = lumbrel::DbfToDataPacket(table);
    } catch (const data::DataPacketError&) {
      return 0;
    }
    if (packet.count("<ROW ") + packet.count("<ROW/>") != records) __builtin_trap();
    if (!XmlDocument::parse(packet)) __builtin_trap();
  } catch (const lumbrel::EDbfError&) {
  }
  return 0;
}
