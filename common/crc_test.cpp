#include "common/crc.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Values worked out from the definition: MSB-first table of $04C11DB7, register from
// $FFFFFFFF, the byte xor-ed into the low end, the previous value's four bytes appended.
TEST(StreamCrc, FixedByteStrings) {
  struct {
    QByteArray bytes;
    std::uint32_t crc;
  } cases[] = {
      {QByteArray(), 0x00000000u},
      {QByteArray("\x01\x02\x03\x04", 4), 0xD73751EFu},
      {QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0x0BBF44D4u},
      {QByteArray("\x01\x02\x03\x04\x05\x06", 6), 0x7B97FE19u},  // last group 5 6 3 4
      {QByteArray("AB"), 0x11E0C975u},                         // short stream: zero filled
      {QByteArray("123456789"), 0x8D8A7687u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StreamCRC32All(c.bytes), c.crc) << c.bytes.toHex().constData();
    QBuffer buffer;
    buffer.setData(c.bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(StreamCRC32All(buffer), c.crc) << c.bytes.toHex().constData();
  }
}

TEST(StreamCrc, OffsetAndLength) {
  QBuffer buffer;
  buffer.setData("xx123456789yy");
  buffer.open(QIODevice::ReadOnly);
  EXPECT_EQ(StreamCRC32(buffer, 2, 9), 0x8D8A7687u);
  EXPECT_EQ(StreamCRC32(buffer, 5, 0), 0u);
}

// The byte-array form takes the eight steps of a group at once; the stream form steps them.
TEST(StreamCrc, GroupTablesAgreeWithTheSteps) {
  QByteArray bytes;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 70000; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += char(seed >> 16);
  }
  for (qsizetype n : {1, 3, 4, 5, 7, 8, 9, 11, 64, 65, 66, 67, 4097, 70000}) {
    const QByteArray part = bytes.left(n);
    QBuffer buffer;
    buffer.setData(part);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(StreamCRC32All(part), StreamCRC32All(buffer)) << n;
  }
}

}  // namespace
