#pragma once
#include <QColor>
#include <cstdint>

// Colours are stored in the platform's layout $00BBGGRR: red in the lowest byte.
inline QColor ColorFromBGR(std::uint32_t value) {
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

inline std::uint32_t ColorToBGR(const QColor& c) {
  return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}
