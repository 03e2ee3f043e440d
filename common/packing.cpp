#include "common/packing.h"

#include <zlib.h>

#include <QBuffer>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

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

QByteArray ZCompress(std::initializer_list<QByteArrayView> parts) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw PackingError("deflateInit");
  uLong total = 0;
  for (QByteArrayView part : parts) total += uLong(part.size());
  QByteArray out;
  out.resize(qsizetype(deflateBound(&z, total)));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  int rc = Z_OK;
  const QByteArrayView* last = parts.size() ? parts.end() - 1 : nullptr;
  for (const QByteArrayView* part = parts.begin(); part != parts.end(); ++part) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part->data()));
    z.avail_in = uInt(part->size());
    rc = deflate(&z, part == last ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR) break;
  }
  if (!last) rc = deflate(&z, Z_FINISH);
  out.truncate(qsizetype(z.total_out));
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw PackingError("deflate");
  return out;
}

namespace {

// Inflates one zlib stream from input handed over in pieces; done() once the stream ended.
class Inflater {
 public:
  Inflater(qsizetype limit, qsizetype sizeHint) : limit_(std::clamp<qsizetype>(limit, 0, kMaxResult)) {
    if (inflateInit(&z_) != Z_OK) throw PackingError("inflateInit");
    // One byte beyond the limit tells a stream that goes on from one that ends there.
    room_ = limit_ + 1;
    // The output starts near the input's size, capped, since the input may hold more than
    // this stream; it doubles as needed.
    out_.resize(std::min<qsizetype>(room_, std::clamp<qsizetype>(sizeHint * 4, 4096, qsizetype(4) << 20)));
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool done() const { return done_; }

  // Takes input until the stream ends or the input is used up; returns the bytes taken.
  qsizetype feed(const char* data, qsizetype size) {
    qsizetype taken = 0;
    while (!done_ && taken < size) {
      const uInt piece = uInt(std::min<qsizetype>(size - taken, qsizetype(1) << 30));
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + taken));
      z_.avail_in = piece;
      step();
      taken += qsizetype(piece - z_.avail_in);
    }
    return taken;
  }

  // The result; throws when the stream has not ended.
  QByteArray finish() {
    if (!done_) throw PackingError("data error: unexpected end of stream");
    out_.truncate(qsizetype(z_.total_out));
    return std::move(out_);
  }

 private:
  void step() {
    for (;;) {
      if (qsizetype(z_.total_out) == out_.size()) {
        if (out_.size() >= room_) throw UnpackLimitError(limit_);
        out_.resize(std::min<qsizetype>(room_, out_.size() * 2));
      }
      z_.next_out = reinterpret_cast<Bytef*>(out_.data()) + z_.total_out;
      z_.avail_out = uInt(std::min<qsizetype>(out_.size() - qsizetype(z_.total_out), qsizetype(1) << 30));
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (qsizetype(z_.total_out) > limit_) throw UnpackLimitError(limit_);
      if (rc == Z_STREAM_END) {
        done_ = true;
        return;
      }
      if (rc == Z_OK || rc == Z_BUF_ERROR) {
        if (z_.avail_in == 0) return;  // wants more input
        continue;                      // wants more room
      }
      if (rc == Z_MEM_ERROR) throw PackingError("inflate: out of memory");
      std::string text = "data error";
      if (z_.msg) text += std::string(": ") + z_.msg;
      else if (rc == Z_NEED_DICT) text += ": a preset dictionary is needed";
      throw PackingError(text);
    }
  }

  z_stream z_{};
  qsizetype limit_;
  qsizetype room_;
  QByteArray out_;
  bool done_ = false;
};

constexpr qsizetype kReadChunk = 64 * 1024;

}  // namespace

QByteArray ZInflate(QByteArrayView bytes, qsizetype* consumed, qsizetype limit) {
  Inflater inflater(limit, bytes.size());
  const qsizetype used = inflater.feed(bytes.data(), bytes.size());
  QByteArray out = inflater.finish();
  if (consumed) *consumed = used;
  return out;
}

QByteArray ZInflate(QIODevice& source, qsizetype limit) {
  // A buffer in memory is inflated in place.
  if (auto* buffer = qobject_cast<QBuffer*>(&source); buffer && buffer->isReadable()) {
    const QByteArray& data = buffer->data();
    const qint64 at = buffer->pos();
    qsizetype used = 0;
    QByteArray out = ZInflate(QByteArrayView(data).sliced(std::min<qsizetype>(at, data.size())), &used, limit);
    buffer->seek(at + used);
    return out;
  }
  const qint64 left = source.isSequential() ? 0 : source.size() - source.pos();
  Inflater inflater(limit, std::max<qint64>(0, left));
  QByteArray chunk;
  while (!inflater.done()) {
    // A device that cannot seek back is only peeked at, and skips what the stream took.
    chunk = source.isSequential() ? source.peek(kReadChunk) : source.read(kReadChunk);
    if (chunk.isEmpty()) break;
    const qsizetype used = inflater.feed(chunk.constData(), chunk.size());
    if (source.isSequential())
      source.skip(used);
    else if (used < chunk.size())
      source.seek(source.pos() - (chunk.size() - used));
  }
  return inflater.finish();
}

QByteArray PackBytes(QByteArrayView data, bool compress) {
  if (!compress) return EncodeBase64Lines(data);
  return EncodeBase64Lines(ZCompress({data}));
}

QByteArray UnpackBytes(QByteArrayView text, bool decompress, qsizetype limit) {
  limit = std::clamp<qsizetype>(limit, 0, kMaxResult);
  QByteArray decoded = DecodeBase64Lenient(text);
  if (!decompress || decoded.isEmpty()) {
    if (decoded.size() > limit) throw UnpackLimitError(limit);
    return decoded;
  }
  // A stream that stops short would silently lose the rest of the payload: the inflater
  // refuses it.
  return ZInflate(decoded, nullptr, limit);
}
