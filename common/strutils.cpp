#include "common/strutils.h"

#include <QBuffer>
#include <QSaveFile>

#include "common/codec.h"

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QChar latinUpper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(char16_t(c.unicode() - 32)) : c; }

QString latinUpper(const QString& s) {
  QString out = s;
  for (QChar& c : out) c = latinUpper(c);
  return out;
}

// Trim as the platform does: blanks and control characters at both ends.
QString trimControls(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= ' ') ++b;
  while (e > b && s[e - 1].unicode() <= ' ') --e;
  return s.mid(b, e - b);
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

}  // namespace

QString SafeAttachmentName(const QString& name) {
  const qsizetype start = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1;
  QString safe;
  for (const QChar c : QStringView(name).mid(start))
    if (c.unicode() >= 32) safe += c;
  if (safe == u"." || safe == u"..") return {};
  return safe;
}

QString ExtractWord(int n, const QString& s, const QString& delimiters) {
  int count = 0;
  qsizetype i = 0;
  const qsizetype len = s.size();
  while (i < len) {
    while (i < len && delimiters.contains(s[i])) ++i;
    if (i >= len) break;
    const qsizetype start = i;
    while (i < len && !delimiters.contains(s[i])) ++i;
    if (++count == n) return s.mid(start, i - start);
  }
  return {};
}

QString ExtractQuotedWord(int n, const QString& s, const QString& delimiters) {
  const qsizetype len = s.size();
  qsizetype p = 0;
  int k = 0;
  QString result;
  while (p < len) {
    while (p < len && delimiters.contains(s[p])) {
      ++k;
      ++p;
    }
    const qsizetype start = p;
    while (p < len && !delimiters.contains(s[p])) {
      if (isQuote(s[p])) {
        ++p;
        while (p < len && !isQuote(s[p])) ++p;
      }
      ++p;
    }
    if (++k == n) {
      result = s.mid(start, std::min(p, len) - start);
      break;
    }
    ++p;
  }
  return UnquoteStr(result);
}

QString ExtractWordDef(int n, const QString& s) { return ExtractQuotedWord(n, s, QStringLiteral(",;")); }

QString ExtractToken(const QString& s, int n, QChar sep) {
  if (n < 1) return {};
  int part = 1;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      if (part == n) return s.mid(start, i - start);
      ++part;
      start = i + 1;
    }
  }
  return {};
}

bool ReadQuotedText(const QString& s, qsizetype& i, QString& text) {
  const QChar quote = s[i];
  const qsizetype n = s.size();
  ++i;
  while (i < n) {
    if (s[i] == quote) {
      if (i + 1 < n && s[i + 1] == quote) {
        text += quote;
        i += 2;
        continue;
      }
      ++i;
      return true;
    }
    text += s[i++];
  }
  return false;
}

QStringList SplitCommaText(const QString& s, QChar delimiter) {
  constexpr QChar quote = u'"';
  QStringList items;
  const qsizetype n = s.size();
  qsizetype i = 0;
  const auto blank = [&](qsizetype k) { return k < n && s[k].unicode() <= ' '; };
  while (blank(i)) ++i;
  while (i < n) {
    QString item;
    if (s[i] == quote) {
      ReadQuotedText(s, i, item);
    } else {
      const qsizetype start = i;
      while (i < n && s[i].unicode() > ' ' && s[i] != delimiter) ++i;
      item = s.mid(start, i - start);
    }
    items << item;
    while (blank(i)) ++i;
    if (i < n && s[i] == delimiter) {
      if (i + 1 == n) items << QString();
      do ++i;
      while (blank(i));
    }
  }
  return items;
}

QString JoinCommaText(const QStringList& items, QChar delimiter, SingleEmptyItem single) {
  if (single == SingleEmptyItem::AsQuotes && items.size() == 1 && items.first().isEmpty()) return QStringLiteral("\"\"");
  QStringList quoted;
  quoted.reserve(items.size());
  for (const QString& item : items) {
    bool quote = false;
    for (QChar c : item)
      if (c.unicode() <= ' ' || c == delimiter || c == u'"') quote = true;
    quoted << (quote ? u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"' : item);
  }
  return quoted.join(delimiter);
}

qsizetype IndexOfCommaTextName(const QStringList& items, const QString& name) {
  for (qsizetype i = 0; i < items.size(); ++i) {
    const qsizetype eq = items[i].indexOf(u'=');
    if (eq >= 0 && AnsiSameText(items[i].left(eq), name)) return i;
  }
  return -1;
}

QString CommaTextValue(const QStringList& items, const QString& name) {
  const qsizetype i = IndexOfCommaTextName(items, name);
  return i < 0 ? QString() : items[i].mid(items[i].indexOf(u'=') + 1);
}

void SetCommaTextValue(QStringList& items, const QString& name, const QString& value) {
  const qsizetype i = IndexOfCommaTextName(items, name);
  if (i < 0)
    items << name + u'=' + value;
  else
    items[i] = name + u'=' + value;
}

int CountChar(const QString& s, QChar c) { return int(s.count(c)); }

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText) {
  if (oldText.isEmpty()) return s;
  QString out = s;
  return out.replace(oldText, newText, Qt::CaseSensitive);
}

bool MatchWildcard(const QString& text, const QString& mask) {
  const QString t = latinUpper(text);
  const QString m = latinUpper(mask);
  // A position past the end of the text holds no character and matches only "?".
  auto textAt = [&](qsizetype j) { return j < t.size() ? t[j] : QChar(); };
  qsizetype i = 0, j = 0;
  while (i < m.size()) {
    const QChar c = m[i];
    if (c == u'*') {
      if (i == m.size() - 1) return true;
      if (j < t.size() && m[i + 1] == textAt(j)) {
        ++i;
      } else {
        if (j >= t.size() - 1) return false;
        ++j;
      }
    } else if (c == u'?') {
      ++i;
      ++j;
    } else {
      if (j >= t.size() || c != t[j]) return false;
      ++i;
      ++j;
    }
  }
  return true;
}

QString UnquoteStr(const QString& s) {
  QString r = trimControls(s);
  if (r.size() >= 2 && isQuote(r.front()) && r.back() == r.front()) r = r.mid(1, r.size() - 2);
  return r;
}

QString StripQuotes(const QString& s) {
  QString r = s;
  if (r.startsWith(u'\'')) r.remove(0, 1);
  if (r.endsWith(u'\'')) r.chop(1);
  return r;
}

QString TrimChar(const QString& s, QChar c) {
  QString r = s;
  if (r.startsWith(c)) r.remove(0, 1);
  if (r.endsWith(c)) r.chop(1);
  return r;
}

QString RemoveChar(const QString& s, QChar c) {
  QString r = s;
  return r.remove(c);
}

QString AddTrailingChar(const QString& s, QChar c) {
  if (s.isEmpty() || s.endsWith(c)) return s;
  return s + c;
}

QString ReplicateChar(QChar c, int count) { return count > 0 ? QString(count, c) : QString(); }

QString PadLeft(const QString& s, QChar c, int width) {
  if (width < 0) width = 0;
  if (s.size() < width) return QString(width - s.size(), c) + s;
  return s.left(width);
}

QString LeftPadChar(const QString& s, QChar c, quint8 length) {
  if (s.size() >= length) return s;
  return QString(length - s.size(), c) + s;
}

int HexToInt(const QString& s) { return HexToIntDef(s, 0); }

int HexToIntDef(const QString& s, int def) {
  quint32 v = 0;
  for (QChar ch : s) {
    const char16_t c = ch.unicode();
    quint32 d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return def;
    v = (v << 4) | d;
  }
  return static_cast<int>(v);
}

namespace {
// The integer text of the class library's conversions: leading blanks, a sign, decimal digits
// or hexadecimal ones after "$", "x" or "0x"; nothing after the digits.
bool parseInteger(const QString& s, int& value) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  bool hex = false;
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  quint64 v = 0;
  for (; i < n; ++i) {
    const char16_t c = s[i].unicode();
    quint64 d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + d;
    // Hexadecimal values fill all 32 bits; decimal ones stay within the signed range.
    if (hex ? v > 0xFFFFFFFFull : v > (negative ? 2147483648ull : 2147483647ull)) return false;
  }
  const qint64 magnitude = hex ? qint64(qint32(quint32(v))) : qint64(v);
  value = int(negative ? -magnitude : magnitude);
  return true;
}
}  // namespace

bool IsInteger(const QString& s) {
  int value = 0;
  return parseInteger(s, value);
}

int StrToIntDef(const QString& s, int def) {
  int value = 0;
  return parseInteger(s, value) ? value : def;
}

QString TrimBlanks(const QString& s) {
  qsizetype from = 0, to = s.size();
  while (from < to && s[from].unicode() <= u' ') ++from;
  while (to > from && s[to - 1].unicode() <= u' ') --to;
  return s.mid(from, to - from);
}

bool IsNumber(const QString& s) {
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (isDigit(s[i])) continue;
    if (i == 0 && s[i] == u'-') continue;
    return false;
  }
  return true;
}

bool IsWholeNumber(const QString& s) {
  const qsizetype start = s.startsWith(u'-') ? 1 : 0;
  if (s.size() == start) return false;
  for (qsizetype i = start; i < s.size(); ++i)
    if (!isDigit(s[i])) return false;
  return true;
}

bool IsDecimalNumber(const QString& s) {
  const QChar d = FormatSettings().DecimalSeparator;
  const qsizetype count = s.count(d);
  if (count == 0) return IsNumber(s);
  if (count > 1) return false;
  const qsizetype at = s.indexOf(d);
  return IsNumber(s.left(at)) && IsNumber(s.mid(at + 1));
}

QString NormalizeNumberText(const QString& s) { return NormalizeNumberTextFS(s, FormatSettings()); }

QString NormalizeNumberTextFS(const QString& s, const TFormatSettings& fs) {
  const QChar d = fs.DecimalSeparator;
  QString r = s;
  r.replace(u',', d);
  r.replace(u'.', d);
  r.remove(QChar(0x00A0));
  r.remove(u' ');
  r.replace(u'\'', d);
  if (r.startsWith(u'.')) r.prepend(u'0');
  return r;
}

QString FormatMoneyText(const QString& s, QChar sep) {
  const QString intPart = ExtractToken(s, 1, sep);
  QString frac = ExtractToken(s, 2, sep);
  if (frac.isEmpty()) frac = QStringLiteral("00");
  else if (frac.size() == 1) frac += u'0';
  QString grouped;
  int taken = 0;
  for (qsizetype i = intPart.size() - 1; i >= 0; --i) {
    if (taken > 0 && taken % 3 == 0) grouped.prepend(u' ');
    grouped.prepend(intPart[i]);
    ++taken;
  }
  return (grouped + sep + frac).trimmed();
}

QString GroupFromRight(const QString& s, QChar, int size) {
  if (size < 1) size = 1;
  QString out;
  int taken = 0;
  for (qsizetype i = s.size() - 1; i >= 0; --i) {
    if (taken > 0 && taken % size == 0) out.prepend(u' ');
    out.prepend(s[i]);
    ++taken;
  }
  return out.trimmed();
}

QString SplitIntoGroups(const QString& s, int n) {
  const QString t = s.trimmed();
  if (t.contains(u' ')) return s;
  if (n < 1) n = 1;
  QString out;
  for (qsizetype i = 0; i < t.size(); i += n) {
    if (!out.isEmpty()) out += u' ';
    out += t.mid(i, n);
  }
  return out;
}

void StrToStream(const QString& s, QIODevice& stream) {
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
    if (!buffer->isOpen()) buffer->open(QIODevice::ReadWrite);
    buffer->buffer().clear();
  }
  stream.seek(0);
  stream.write(win1251::fromUnicode(s));
  stream.seek(0);
}

QString StreamToStr(QIODevice& stream) {
  stream.seek(0);
  return win1251::toUnicode(stream.readAll());
}

bool SaveStrToFile(const QString& s, const QString& fileName) {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(win1251::fromUnicode(s));
  return f.commit();
}

bool ReadStreamToDelim(QIODevice* stream, const QByteArray& delim, bool fromStart, QByteArray& text) {
  text.clear();
  if (!stream || stream->size() == 0 || delim.isEmpty() || delim.size() >= stream->size()) return false;
  if (fromStart) stream->seek(0);
  const qint64 start = stream->pos();
  char c;
  while (!stream->atEnd()) {
    // One attempt: bytes that fail to match are consumed and not looked at again.
    qsizetype k = 0;
    bool matched = true;
    while (k < delim.size()) {
      if (!stream->getChar(&c) || c != delim[k]) {
        matched = false;
        break;
      }
      ++k;
    }
    if (matched) {
      const qint64 end = stream->pos();
      stream->seek(start);
      text = stream->read(end - start);
      return true;
    }
  }
  return false;
}

QString CurlyDoubleQuotes(const QString& s) {
  QString out = s;
  out.replace(u'"', QChar(0x201D));
  return out;
}

QString QuotedSqlText(const QString& s) {
  QString t = CurlyDoubleQuotes(s);
  t.replace(u'\'', QStringLiteral("''"));
  return u'\'' + t + u'\'';
}
