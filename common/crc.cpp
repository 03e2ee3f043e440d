#include "common/crc.h"

#include <array>
#include <cstring>
#include <zlib.h>

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
    t[i] = r;
  }
  return t;
}

constexpr auto kTable = makeTable();

constexpr std::uint32_t step(std::uint32_t r, unsigned char b) { return kTable[r >> 24] ^ (r << 8) ^ b; }

// The step is linear: over the eight bytes of a group (four of data, four of the previous
// value) the register ends as A^8(FFFFFFFF) xor A^(7-k)(byte k), A being the step without a
// byte. Tabling A^j of every byte turns the eight chained steps into eight independent looks.
struct GroupTables {
  std::uint32_t start;
  std::array<std::array<std::uint32_t, 256>, 8> shifted;  // [j][b] = A^j(b)
};

constexpr GroupTables makeGroupTables() {
  GroupTables g{};
  std::uint32_t r = 0xFFFFFFFFu;
  for (int k = 0; k < 8; ++k) r = step(r, 0);
  g.start = r;
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t v = b;
    for (int j = 0; j < 8; ++j) {
      g.shifted[std::size_t(j)][b] = v;
      v = step(v, 0);
    }
  }
  return g;
}

constexpr GroupTables kGroup = makeGroupTables();

// CrcStep(group, 4, previous) through the tables.
inline std::uint32_t groupStep(const unsigned char* p, std::uint32_t previous) {
  const auto& t = kGroup.shifted;
  return kGroup.start ^ t[7][p[0]] ^ t[6][p[1]] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][previous >> 24] ^
         t[2][(previous >> 16) & 0xFF] ^ t[1][(previous >> 8) & 0xFF] ^ t[0][previous & 0xFF];
}

}  // namespace

std::uint32_t CrcStep(const unsigned char* bytes, std::size_t length, std::uint32_t previous) {
  std::uint32_t r = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) r = step(r, bytes[i]);
  for (int shift = 24; shift >= 0; shift -= 8) r = step(r, static_cast<unsigned char>(previous >> shift));
  return r;
}

std::uint32_t StreamCRC32(QIODevice& stream, qint64 offset, qint64 length) {
  stream.seek(offset);
  std::uint32_t v = 0;
  unsigned char group[4] = {0, 0, 0, 0};
  const qint64 end = offset + length;
  while (stream.pos() < end) {
    const qint64 want = std::min<qint64>(4, end - stream.pos());
    const qint64 got = stream.read(reinterpret_cast<char*>(group), want);
    if (got <= 0) break;
    v = CrcStep(group, 4, v);
  }
  return v;
}

std::uint32_t StreamCRC32All(QIODevice& stream) { return StreamCRC32(stream, 0, stream.size()); }

std::uint32_t StreamCRC32All(const QByteArray& bytes) {
  std::uint32_t v = 0;
  unsigned char group[4] = {0, 0, 0, 0};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype whole = bytes.size() / 4 * 4;
  for (qsizetype pos = 0; pos < whole; pos += 4) v = groupStep(p + pos, v);
  if (whole < bytes.size()) {
    // A short last group keeps the bytes of the group before in its unread positions.
    if (whole >= 4) std::memcpy(group, p + whole - 4, 4);
    std::memcpy(group, p + whole, static_cast<std::size_t>(bytes.size() - whole));
    v = groupStep(group, v);
  }
  return v;
}

std::uint32_t Crc32(const QByteArray& bytes, std::uint32_t crc) {
  return static_cast<std::uint32_t>(
      ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}
