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

inline std::uint32_t step(std::uint32_t r, unsigned char b) { return kTable[r >> 24] ^ (r << 8) ^ b; }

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
  for (qsizetype pos = 0; pos < bytes.size(); pos += 4) {
    const qsizetype n = std::min<qsizetype>(4, bytes.size() - pos);
    std::memcpy(group, p + pos, static_cast<std::size_t>(n));
    v = CrcStep(group, 4, v);
  }
  return v;
}

std::uint32_t Crc32(const QByteArray& bytes, std::uint32_t crc) {
  return static_cast<std::uint32_t>(
      ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}
