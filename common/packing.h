#pragma once
// Packing of binary payloads inside the system's XML: deflated in the zlib format, then
// base64 in lines of 76 characters separated by CR LF.
#include <QByteArray>
#include <QString>
#include <stdexcept>

// Thrown when packed text does not unpack (a damaged or truncated zlib stream, or a result
// too large for a 32-bit length).
class PackingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Base64 in lines of 76 characters with no line break after the last line, except that the
// text ends with CR LF when the encoded byte count is a non-zero multiple of 2,736.
QByteArray PackBytes(QByteArrayView data, bool compress);
// Decodes base64, skipping every character outside the alphabet, and inflates with decompress.
QByteArray UnpackBytes(QByteArrayView text, bool decompress);

// The base64 layer alone.
QByteArray EncodeBase64Lines(QByteArrayView data);
QByteArray DecodeBase64Lenient(QByteArrayView text);
