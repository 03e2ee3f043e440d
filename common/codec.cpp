#include "common/codec.h"

#include <QStringList>
#include <array>

#include "common/encodable.h"

namespace {

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

struct ReverseTable {
  // Index by the low byte of characters in U+0400..U+04FF, U+2000..U+21FF and U+0080..U+00FF.
  std::array<unsigned char, 0x100> cyr{};
  std::array<unsigned char, 0x200> punct{};
  std::array<unsigned char, 0x80> latin1{};
  ReverseTable() {
    for (int i = 0; i < 64; ++i) put(kHigh[i], static_cast<unsigned char>(0x80 + i));
    for (int i = 0; i < 64; ++i) put(char16_t(0x0410 + i), static_cast<unsigned char>(0xC0 + i));
  }
  void put(char16_t u, unsigned char b) {
    if (u >= 0x0400 && u < 0x0500) cyr[u - 0x0400] = b;
    else if (u >= 0x2000 && u < 0x2200) punct[u - 0x2000] = b;
    else if (u >= 0x0080 && u < 0x0100) latin1[u - 0x0080] = b;
  }
  char map(char16_t u) const {
    if (u < 0x80) return static_cast<char>(u);
    unsigned char b = 0;
    if (u < 0x100) b = latin1[u - 0x80];
    else if (u >= 0x0400 && u < 0x0500) b = cyr[u - 0x0400];
    else if (u >= 0x2000 && u < 0x2200) b = punct[u - 0x2000];
    return b ? static_cast<char>(b) : '?';
  }
};

const ReverseTable& reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

namespace win1251 {

QChar toChar(unsigned char b) {
  if (b < 0x80) return QChar(char16_t(b));
  if (b >= 0xC0) return QChar(char16_t(0x0410 + (b - 0xC0)));
  return QChar(kHigh[b - 0x80]);
}

char fromChar(QChar c) { return reverse().map(c.unicode()); }

QString toUnicode(const char* bytes, qsizetype length) {
  QString out(length, Qt::Uninitialized);
  QChar* d = out.data();
  for (qsizetype i = 0; i < length; ++i) d[i] = toChar(static_cast<unsigned char>(bytes[i]));
  return out;
}

QString toUnicode(QByteArrayView bytes) { return toUnicode(bytes.data(), bytes.size()); }

QByteArray fromUnicode(QStringView text) {
  const ReverseTable& t = reverse();
  QByteArray out(text.size(), Qt::Uninitialized);
  char* d = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) d[i] = t.map(text[i].unicode());
  return out;
}

QString unencodable(QStringView text) {
  const ReverseTable& t = reverse();
  QString found;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    QString one(c);
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) one += text[++i];
    else if (c == u'?' || t.map(c.unicode()) != '?') continue;
    if (!found.contains(one)) found += one;
  }
  return found;
}

QString unencodableList(QStringView text) {
  const QString chars = unencodable(text);
  QStringList each;
  for (qsizetype i = 0; i < chars.size(); ++i)
    each << (chars[i].isHighSurrogate() && i + 1 < chars.size() ? QString(chars.mid(i++, 2)) : QString(chars[i]));
  return each.join(QLatin1Char(' '));
}

QString unencodableMessage(const QString& field, QStringView text) {
  const QString chars = unencodableList(text);
  if (chars.isEmpty()) return {};
  return QStringLiteral("Поле \"%1\" содержит знаки, которых нет в кодировке windows-1251: %2. Замените их: такой "
                        "текст нельзя ни сохранить, ни отправить.")
      .arg(field, chars);
}

}  // namespace win1251

namespace {

// Characters of the bytes 0xB0..0xDF (box drawing) and 0xF0..0xFF of code page 866; 0x80..0xAF
// are U+0410..U+043F and 0xE0..0xEF U+0440..U+044F in order.
constexpr std::array<char16_t, 48> k866Graphics = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
};
constexpr std::array<char16_t, 16> k866Tail = {
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

}  // namespace

namespace cp866 {

QString toUnicode(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* d = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    char16_t u = b;
    if (b >= 0x80 && b < 0xB0) u = char16_t(0x0410 + (b - 0x80));
    else if (b >= 0xB0 && b < 0xE0) u = k866Graphics[b - 0xB0];
    else if (b >= 0xE0 && b < 0xF0) u = char16_t(0x0440 + (b - 0xE0));
    else if (b >= 0xF0) u = k866Tail[b - 0xF0];
    d[i] = QChar(u);
  }
  return out;
}

}  // namespace cp866

namespace {

// Upper and lower case restricted to the letters of the code page, so that the
// results stay in it and behave like the platform's ANSI case routines.
QChar upperChar(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 'a' && u <= 'z') return QChar(char16_t(u - 32));
  if (u >= 0x0430 && u <= 0x044F) return QChar(char16_t(u - 0x20));
  if (u >= 0x0450 && u <= 0x045F) return QChar(char16_t(u - 0x50));
  if (u == 0x0491) return QChar(char16_t(0x0490));
  return c;
}

QChar lowerChar(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 'A' && u <= 'Z') return QChar(char16_t(u + 32));
  if (u >= 0x0410 && u <= 0x042F) return QChar(char16_t(u + 0x20));
  if (u >= 0x0400 && u <= 0x040F) return QChar(char16_t(u + 0x50));
  if (u == 0x0490) return QChar(char16_t(0x0491));
  return c;
}

}  // namespace

QString AnsiUpperCase(const QString& s) {
  QString out = s;
  for (QChar& c : out) c = upperChar(c);
  return out;
}

QString AnsiLowerCase(const QString& s) {
  QString out = s;
  for (QChar& c : out) c = lowerChar(c);
  return out;
}

int AnsiCompareText(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = upperChar(a[i]).unicode();
    const char16_t y = upperChar(b[i]).unicode();
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool AnsiSameText(const QString& a, const QString& b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}
