#include "db/sql_params.h"

#include <QRegularExpression>

namespace db {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool isPsqlHeader(const QStringList& w) {
  auto routine = [](const QString& s) {
    return s == u"PROCEDURE" || s == u"TRIGGER" || s == u"FUNCTION" || s == u"PACKAGE";
  };
  if (w.size() >= 2 && w[0] == u"EXECUTE" && w[1] == u"BLOCK") return true;
  if (w.size() >= 2 && (w[0] == u"CREATE" || w[0] == u"ALTER" || w[0] == u"RECREATE")) {
    if (routine(w[1])) return true;
    if (w.size() >= 4 && w[1] == u"OR" && w[2] == u"ALTER" && routine(w[3])) return true;
  }
  return false;
}

QChar closingQuote(QChar open) {
  switch (open.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
  }
}

}  // namespace

ParsedSql ParseNamedParams(const QString& sql) {
  ParsedSql out;
  out.text.reserve(sql.size());
  QStringList upperNames;
  QStringList leadWords;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  auto copyUntil = [&](qsizetype end) {
    out.text.append(QStringView(sql).mid(i, end - i));
    i = end;
  };
  while (i < n) {
    const QChar c = sql[i];
    const QChar next = i + 1 < n ? sql[i + 1] : QChar();
    if (c == u'\'' || c == u'"') {  // literal or quoted identifier; a doubled quote reopens it
      qsizetype j = i + 1;
      while (j < n && sql[j] != c) ++j;
      copyUntil(std::min(j + 1, n));
    } else if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n &&
               (i == 0 || !isIdentChar(sql[i - 1]))) {
      const QChar close = closingQuote(sql[i + 2]);
      qsizetype j = i + 3;
      while (j + 1 < n && !(sql[j] == close && sql[j + 1] == u'\'')) ++j;
      copyUntil(std::min(j + 2, n));
    } else if (c == u'-' && next == u'-') {
      qsizetype j = sql.indexOf(u'\n', i);
      copyUntil(j < 0 ? n : j);
    } else if (c == u'/' && next == u'*') {
      qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
      copyUntil(j < 0 ? n : j + 2);
    } else if (isIdentStart(c)) {
      qsizetype j = i + 1;
      while (j < n && isIdentChar(sql[j])) ++j;
      const QString word = sql.mid(i, j - i).toUpper();
      copyUntil(j);
      if (leadWords.size() < 4) leadWords.append(word);
      if (word == u"AS" && isPsqlHeader(leadWords)) {
        copyUntil(n);  // the PSQL body: its ":var" are the block's own
      }
    } else if (c == u':' && i + 1 < n && isIdentStart(next)) {
      qsizetype j = i + 1;
      while (j < n && isIdentChar(sql[j])) ++j;
      const QString name = sql.mid(i + 1, j - i - 1);
      const QString key = name.toUpper();
      int slot = int(upperNames.indexOf(key));
      if (slot < 0) {
        slot = int(upperNames.size());
        upperNames.append(key);
        out.names.append(name);
      }
      out.positions.append(slot);
      out.text.append(u'?');
      i = j;
    } else if (c == u'?') {
      out.positions.append(-1);
      copyUntil(i + 1);
    } else {
      copyUntil(i + 1);
    }
  }
  return out;
}

QString MaskPasswords(const QString& sql) {
  static const QRegularExpression re(QStringLiteral(R"((\bPASSWORD\s+)'(?:[^']|'')*(?:'|$))"),
                                     QRegularExpression::CaseInsensitiveOption);
  if (!sql.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive)) return sql;
  QString out = sql;
  out.replace(re, QStringLiteral("\\1'***'"));
  return out;
}

}  // namespace db
