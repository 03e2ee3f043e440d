#pragma once
// Numbers as texts of "0" and "1", most significant digit first.
#include <QString>
#include <cstdint>

namespace lumbrel {

// 32 digits with the leading all-zero groups of eight removed (0 gives an empty text).
QString IntToBitStr(std::int32_t value);
// The first eight digits at most; the low eight bits of their value.
std::uint8_t BitStrToByte(const QString& bits);
// Eight digits.
QString ByteToBitStr(std::uint8_t value);
// Every digit, the last one the least significant; digits beyond 32 push the first ones out.
std::int32_t BitStrToInt(const QString& bits);

}  // namespace lumbrel
