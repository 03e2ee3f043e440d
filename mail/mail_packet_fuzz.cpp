// Fuzz target: any bytes as a mail packet. The first byte chooses the form, the rest is the
// file:
//   0  an incoming file of the treasury office: items only, from the first byte to the last;
//   1  a packet of the base format as it is, header, items and checksum trailer;
//   2  the same with the checksum trailer made right for the bytes, so that the header and the
//      items are read past the checksum.
// A packet is refused with its error and no items, or read whole; a base-format packet that
// was read writes again, and what it wrote reads back with the same items.
#include <QBuffer>
#include <cstddef>
#include <cstdint>

#include "common/codec.h"
#include "common/crc.h"
#include "data/data_packet.h"
#include "data/dataset.h"
#include "mail/mail_packet.h"
#include "mail/orvane_mail_packet.h"

namespace {

class FuzzOwner : public TMailPacketOwner {
 public:
  ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(2, 4, 35))};
  const Clock& PacketClock() const override { return clock; }
};

template <class Packet>
bool load(Packet& packet, QByteArray bytes) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  try {
    packet.LoadFromStream(in);
    return true;
  } catch (const EMailPacketError&) {
  } catch (const data::DataPacketError&) {
  }
  if (packet.Count() != 0) __builtin_trap();  // a refused file leaves no items
  return false;
}

void baseRoundTrip(TMailPacket& packet, FuzzOwner& owner) {
  QByteArray written;
  QBuffer out(&written);
  out.open(QIODevice::WriteOnly);
  try {
    packet.SaveToStream(true, out);
  } catch (const EMailPacketError&) {
    return;  // a property the writer refuses, or no number
  } catch (const data::DataPacketError&) {
    return;
  }
  TMailPacket back(&owner);
  if (!load(back, written)) __builtin_trap();
  if (back.Count() != packet.Count() || back.Number() != packet.Number() || back.Sender != packet.Sender ||
      back.Receiver != packet.Receiver || back.Budget != packet.Budget)
    __builtin_trap();
  for (int i = 0; i < packet.Count(); ++i) {
    const TMailPacketItem* a = packet.Items(i);
    const TMailPacketItem* b = back.Items(i);
    if (a->DisplayName() != b->DisplayName() || a->Kind != b->Kind || a->RecordCount() != b->RecordCount())
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int form = data[0] % 3;
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  FuzzOwner owner;
  if (form == 0) {
    TOrvaneMailPacket packet(&owner);
    packet.SetFileName(QStringLiteral("a1234567890012.600"));
    load(packet, bytes);
    return 0;
  }
  if (form == 2)
    bytes += "\r\n" + win1251::fromUnicode(QStringLiteral("Контрольная сумма: ")) + MailChecksumText(StreamCRC32All(bytes));
  TMailPacket packet(&owner);
  if (load(packet, bytes)) baseRoundTrip(packet, owner);
  return 0;
}
