#pragma once
// Packing of binary payloads inside the system's XML: deflated in the zlib format, then
// base64 in lines of 76 characters separated by CR LF.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <initializer_list>
#include <stdexcept>

// Thrown when packed text does not unpack (a damaged or truncated zlib stream). The text of
// a damaged or cut stream begins "data error", which callers look for.
class PackingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when the unpacked data would be larger than the caller allows: the packed text may
// be sound, but unpacking it would take more memory than any real payload needs.
class UnpackLimitError : public PackingError {
 public:
  explicit UnpackLimitError(qsizetype limit) : PackingError("unpacked data too large"), limit_(limit) {}
  qsizetype limit() const { return limit_; }

 private:
  qsizetype limit_;
};

// The largest unpacked payload by default: far above any real document, and well below the
// 2 GiB that a 32-bit result length can hold.
inline constexpr qsizetype kDefaultUnpackLimit = qsizetype(512) << 20;

// Base64 in lines of 76 characters with no line break after the last line, except that the
// text ends with CR LF when the encoded byte count is a non-zero multiple of 2,736.
QByteArray PackBytes(QByteArrayView data, bool compress);
// Decodes base64, skipping every character outside the alphabet, and inflates with decompress.
// A result longer than limit bytes (at most 2^31 - 1) throws UnpackLimitError.
QByteArray UnpackBytes(QByteArrayView text, bool decompress, qsizetype limit = kDefaultUnpackLimit);

// The base64 layer alone.
QByteArray EncodeBase64Lines(QByteArrayView data);
QByteArray DecodeBase64Lenient(QByteArrayView text);

// One zlib stream (RFC 1950) of the parts one after another, at the default level with a
// 15-bit window, so that it begins with 78 9C.
QByteArray ZCompress(std::initializer_list<QByteArrayView> parts);
// The one inflater of the program. It inflates the zlib stream at the start of the bytes and
// stops at the stream's end; consumed, when given, is set to the length of the stream up to
// and including its Adler-32 value. A damaged stream, or one the bytes end inside, throws
// PackingError ("data error", then zlib's text where it has one); a result of more than
// limit bytes throws UnpackLimitError.
QByteArray ZInflate(QByteArrayView bytes, qsizetype* consumed = nullptr, qsizetype limit = kDefaultUnpackLimit);
// The same from the device's position. On return the device stands right after the stream,
// so that whatever follows it can be read next; on failure its position is unspecified.
QByteArray ZInflate(QIODevice& source, qsizetype limit = kDefaultUnpackLimit);
