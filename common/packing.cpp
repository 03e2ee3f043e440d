#include "common/packing.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype kLineBytes = 57;      // 76 characters
constexpr qsizetype kBlockBytes = 2736;   // 48 lines
constexpr qsizetype kMaxResult = std::numeric_limits<qint32>::max();

constexpr std::array<signed char, 256> makeDecodeTable() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kDecode = makeDecodeTable();

char* encodeGroup(char* out, const unsigned char* in, qsizetype n) {
  const unsigned v = (unsigned(in[0]) << 16) | (n > 1 ? unsigned(in[1]) << 8 : 0u) | (n > 2 ? unsigned(in[2]) : 0u);
  *out++ = kAlphabet[(v >> 18) & 63];
  *out++ = kAlphabet[(v >> 12) & 63];
  *out++ = n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
  *out++ = n > 2 ? kAlphabet[v & 63] : '=';
  return out;
}

}  // namespace

QByteArray EncodeBase64Lines(QByteArrayView data) {
  const qsizetype n = data.size();
  const qsizetype lines = (n + kLineBytes - 1) / kLineBytes;
  QByteArray out;
  out.resize((n + 2) / 3 * 4 + lines * 2);
  char* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  for (qsizetype pos = 0; pos < n; pos += kLineBytes) {
    const qsizetype lineEnd = std::min(n, pos + kLineBytes);
    qsizetype i = pos;
    for (; i + 3 <= lineEnd; i += 3) o = encodeGroup(o, p + i, 3);
    if (i < lineEnd) o = encodeGroup(o, p + i, lineEnd - i);
    // Lines are separated by CR LF; a text of whole blocks also ends with one.
    if (lineEnd < n || n % kBlockBytes == 0) {
      *o++ = '\r';
      *o++ = '\n';
    }
  }
  out.truncate(o - out.data());
  return out;
}

QByteArray DecodeBase64Lenient(QByteArrayView text) {
  QByteArray out;
  out.resize(text.size() / 4 * 3 + 3);
  char* o = out.data();
  unsigned acc = 0;
  int bits = 0;
  for (char ch : text) {
    const int v = kDecode[static_cast<unsigned char>(ch)];
    if (v < 0) continue;
    acc = (acc << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *o++ = static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  out.truncate(o - out.data());
  return out;
}

QByteArray PackBytes(QByteArrayView data, bool compress) {
  if (!compress) return EncodeBase64Lines(data);
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw PackingError("deflateInit");
  QByteArray deflated;
  deflated.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(deflated.data());
  z.avail_out = uInt(deflated.size());
  const int rc = deflate(&z, Z_FINISH);
  deflated.truncate(qsizetype(z.total_out));
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw PackingError("deflate");
  return EncodeBase64Lines(deflated);
}

QByteArray UnpackBytes(QByteArrayView text, bool decompress, qsizetype limit) {
  limit = std::clamp<qsizetype>(limit, 0, kMaxResult);
  QByteArray decoded = DecodeBase64Lenient(text);
  if (!decompress || decoded.isEmpty()) {
    if (decoded.size() > limit) throw UnpackLimitError(limit);
    return decoded;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw PackingError("inflateInit");
  // One byte beyond the limit tells a stream that goes on from one that ends there.
  const qsizetype room = limit + 1;
  QByteArray out;
  out.resize(std::min<qsizetype>(room, std::max<qsizetype>(1024, decoded.size() * 4)));
  z.next_in = reinterpret_cast<Bytef*>(decoded.data());
  z.avail_in = uInt(decoded.size());
  int rc = Z_OK;
  for (;;) {
    if (qsizetype(z.total_out) == out.size()) {
      if (out.size() >= room) break;
      out.resize(std::min<qsizetype>(room, out.size() * 2));
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
    z.avail_out = uInt(out.size() - qsizetype(z.total_out));
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) break;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended before the stream did
  }
  const qsizetype produced = qsizetype(z.total_out);
  inflateEnd(&z);
  if (produced > limit) throw UnpackLimitError(limit);
  // A stream that stops short would silently lose the rest of the payload.
  if (rc != Z_STREAM_END) throw PackingError("packed data is damaged");
  out.truncate(produced);
  return out;
}
