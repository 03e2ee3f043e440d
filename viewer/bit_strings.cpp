#include "viewer/bit_strings.h"

namespace lumbrel {

QString IntToBitStr(std::int32_t value) {
  QString bits = QString::number(std::uint32_t(value), 2).rightJustified(32, u'0');
  while (bits.startsWith(QLatin1String("00000000"))) bits.remove(0, 8);
  return bits;
}

std::uint8_t BitStrToByte(const QString& bits) {
  unsigned v = 0;
  for (qsizetype i = 0; i < bits.size() && i < 8; ++i) v = (v << 1) | (bits[i] == u'1' ? 1u : 0u);
  return std::uint8_t(v & 0xFF);
}

QString ByteToBitStr(std::uint8_t value) { return QString::number(value, 2).rightJustified(8, u'0'); }

std::int32_t BitStrToInt(const QString& bits) {
  std::uint32_t v = 0;
  for (QChar c : bits) v = (v << 1) | (c == u'1' ? 1u : 0u);
  return std::int32_t(v);
}

}  // namespace lumbrel
