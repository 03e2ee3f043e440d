// Fuzz target: any bytes through the data packet's readers. Whatever reads into a table must
// write again (or be refused by the writer with its error), and what is written must read back
// and write the same bytes once more.
#include <cstddef>
#include <cstdint>

#include "data/data_packet.h"
#include "data/memtable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const QByteArrayView packet(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  try {
    data::ParseDataPacket(packet);
  } catch (const data::DataPacketError&) {
  }
  data::MemTable table;
  try {
    data::ReadDataPacket(packet, table);
  } catch (const data::DataPacketError&) {
    return 0;
  }
  QByteArray written;
  try {
    written = data::WriteDataPacket(table);
  } catch (const data::DataPacketError&) {
    return 0;
  }
  data::MemTable back;
  data::ReadDataPacket(written, back);  // an error here is a fault of the writer
  if (data::WriteDataPacket(back) != written) __builtin_trap();
  return 0;
}
