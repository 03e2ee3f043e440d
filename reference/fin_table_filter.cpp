#include "reference/fin_table_filter.h"

#include <QFile>

#include <cerrno>

#include "common/codec.h"
#include "core/fileutils.h"
#include "core/winapierror.h"

QStringList DefaultFinTableFilter() { return {QStringLiteral("PARAGRAPH=<>null"), QStringLiteral("PROGRAM==null")}; }

std::optional<TColumnFilterLine> ParseFilterLine(const QString& line) {
  QString s = line.trimmed();
  s.replace(QStringLiteral("=  ="), QStringLiteral("=="));
  s.replace(QStringLiteral("= ="), QStringLiteral("=="));
  s.replace(QStringLiteral("=="), QStringLiteral("=#"));
  const qsizetype at = s.indexOf(u'=');
  if (at < 0) return std::nullopt;
  TColumnFilterLine result;
  result.Field = s.left(at).trimmed();
  if (result.Field.isEmpty()) return std::nullopt;
  const QString rest = s.mid(at + 1);
  const qsizetype next = rest.indexOf(u'=');
  result.Expression = (next < 0 ? rest : rest.left(next)).trimmed();
  result.Expression.replace(u'#', u'=');
  return result;
}

QStringList FilterFileLines(const QList<TColumnFilterLine>& filters) {
  QStringList lines;
  for (const TColumnFilterLine& f : filters)
    if (!f.Field.isEmpty() && !f.Expression.isEmpty()) lines << f.Field + u'=' + f.Expression;
  return lines;
}

QStringList ReadFilterFile(const QString& fileName, const QStringList& defaults) {
  QFile file(fileName);
  if (!file.exists()) {
    WriteFilterFile(fileName, defaults);
    return defaults;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    const int error = errno;
    throw EWinAPIError::ForFile(error ? error : EACCES, fileName);
  }
  QString text = win1251::toUnicode(file.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void WriteFilterFile(const QString& fileName, const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  WriteFileAtomically(fileName, win1251::fromUnicode(text));
}

