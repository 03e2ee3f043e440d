#pragma once
// The stream checksum of the mail packet format and of e-document file names: the data is
// taken in 4-byte groups, each group's CRC chained through the previous value. This is not
// the common reflected CRC-32 (see Crc32 for that one).
#include <QByteArray>
#include <QIODevice>
#include <cstdint>

// The MSB-first CRC step over bytes followed by the four bytes of the previous value.
std::uint32_t CrcStep(const unsigned char* bytes, std::size_t length, std::uint32_t previous);

// Checksum of Length bytes from Offset; a short last group keeps the bytes of the previous
// group in its unread positions, and a stream of fewer than 4 bytes fills them with zeros.
std::uint32_t StreamCRC32(QIODevice& stream, qint64 offset, qint64 length);
std::uint32_t StreamCRC32All(QIODevice& stream);
std::uint32_t StreamCRC32All(const QByteArray& bytes);

// The common reflected CRC-32 (polynomial $EDB88320, as zlib): "123456789" gives CBF43926.
std::uint32_t Crc32(const QByteArray& bytes, std::uint32_t crc = 0);
