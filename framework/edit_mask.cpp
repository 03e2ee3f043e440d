#include "framework/edit_mask.h"

namespace {
// Mask characters of the class library and their Qt counterparts.
QChar qtChar(QChar c) {
  switch (c.unicode()) {
    case 'L': return u'A';  // letter, required
    case 'l': return u'a';  // letter, optional
    case 'A': return u'N';  // letter or digit, required
    case 'a': return u'n';  // letter or digit, optional
    case 'C': return u'X';  // any character, required
    case 'c': return u'x';  // any character, optional
    case '0': return u'9';  // digit, required
    case '9': return u'0';  // digit, optional
    case '#': return u'#';  // digit or sign, optional
    default: return QChar();
  }
}

bool qtSpecial(QChar c) { return QStringLiteral("AaNnXx90Dd#HhBb><!;\\[]{}").contains(c); }

struct Parts {
  QString body;
  bool save = true;
  QChar blank = u'_';
};

Parts split(const QString& mask) {
  // The last two ";"-fields are the store flag and the blank, when present.
  Parts p;
  p.body = mask;
  const qsizetype last = mask.lastIndexOf(u';');
  if (last < 0 || (last > 0 && mask[last - 1] == u'\\')) return p;
  const qsizetype prev = mask.lastIndexOf(u';', last - 1);
  if (prev >= 0 && !(prev > 0 && mask[prev - 1] == u'\\')) {
    p.body = mask.left(prev);
    p.save = mask.mid(prev + 1, last - prev - 1).trimmed() != QStringLiteral("0");
    p.blank = last + 1 < mask.size() ? mask[last + 1] : u' ';
  } else {
    p.body = mask.left(last);
    p.save = mask.mid(last + 1).trimmed() != QStringLiteral("0");
  }
  return p;
}
}  // namespace

EditMask TranslateEditMask(const QString& mask) {
  const Parts p = split(mask);
  EditMask m;
  m.saveLiterals = p.save;
  m.blank = p.blank;
  QString out;
  for (qsizetype i = 0; i < p.body.size(); ++i) {
    const QChar c = p.body[i];
    if (c == u'\\' && i + 1 < p.body.size()) {
      const QChar lit = p.body[++i];
      if (qtSpecial(lit)) out += u'\\';
      out += lit;
    } else if (c == u'<' && i + 1 < p.body.size() && p.body[i + 1] == u'>') {
      out += u'!';
      ++i;
    } else if (c == u'>' || c == u'<') {
      out += c;
    } else if (c == u'!') {
      // Trimming of leading blanks has no Qt counterpart; the value is trimmed anyway.
    } else if (const QChar q = qtChar(c); !q.isNull()) {
      out += q;
    } else {
      if (qtSpecial(c)) out += u'\\';
      out += c;
    }
  }
  if (!out.isEmpty()) out += u';' + QString(m.blank);
  m.inputMask = out;
  return m;
}

QString MaskedValue(const QString& text, const QString& mask) {
  const Parts p = split(mask);
  QString out;
  qsizetype t = 0;
  for (qsizetype i = 0; i < p.body.size() && t < text.size(); ++i) {
    QChar c = p.body[i];
    if (c == u'<' || c == u'>' || c == u'!') continue;
    bool literal = qtChar(c).isNull();
    if (c == u'\\' && i + 1 < p.body.size()) {
      ++i;
      literal = true;
    }
    const QChar ch = text[t++];
    if (literal) {
      if (p.save) out += ch;
    } else if (ch != p.blank) {
      out += ch;
    }
  }
  return out;
}

QString FormatMaskText(const QString& mask, const QString& value) {
  const Parts p = split(mask);
  QString out;
  qsizetype v = 0;
  for (qsizetype i = 0; i < p.body.size() && v < value.size(); ++i) {
    QChar c = p.body[i];
    if (c == u'<' || c == u'>' || c == u'!') continue;
    bool literal = qtChar(c).isNull();
    if (c == u'\\' && i + 1 < p.body.size()) {
      c = p.body[++i];
      literal = true;
    }
    if (!literal) {
      out += value[v++];
    } else {
      out += c;
      if (p.save && value[v] == c) ++v;  // a stored value holds the literal itself
    }
  }
  return out;
}
