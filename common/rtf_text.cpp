#include "common/rtf_text.h"

#include "common/codec.h"

QByteArray RtfEscape(const QString& text) {
  QByteArray out;
  out.reserve(text.size() + 8);
  static const char hex[] = "0123456789abcdef";
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const ushort u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += "\\line ";
    } else if (u == '\n') {
      out += "\\line ";
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u < 0x80) {
      if (u >= 0x20) out += char(u);
    } else {
      const char b = win1251::fromChar(c);
      if (b == '?') {
        out += "\\u" + QByteArray::number(qint16(u)) + '?';
      } else {
        const auto v = static_cast<unsigned char>(b);
        out += "\\'";
        out += hex[v >> 4];
        out += hex[v & 15];
      }
    }
  }
  return out;
}
