#include "db/schema_loader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <optional>

#include "db/database.h"
#include "db/error.h"
#include "db/script_runner.h"

namespace db {

QString ScriptCommandText(const QString& sql) {
  QString s = sql.trimmed();
  for (;;) {
    if (s.startsWith(QLatin1String("--"))) {
      const qsizetype nl = s.indexOf(u'\n');
      s = nl < 0 ? QString() : s.mid(nl + 1).trimmed();
    } else if (s.startsWith(QLatin1String("/*"))) {
      const qsizetype end = s.indexOf(QLatin1String("*/"));
      s = end < 0 ? QString() : s.mid(end + 2).trimmed();
    } else {
      return s;
    }
  }
}

QList<ScriptStatement> SplitScript(const QString& script) {
  static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  QList<ScriptStatement> out;
  QString term = QStringLiteral(";");
  const qsizetype n = script.size();
  qsizetype start = 0;
  int line = 1;
  int startLine = 1;
  auto finish = [&](qsizetype end) {
    const QString sql = script.mid(start, end - start);
    const QString command = ScriptCommandText(sql);
    const auto m = setTerm.match(command);
    if (m.hasMatch()) {
      term = m.captured(1);
    } else if (!command.isEmpty()) {
      // Report the line of the statement's first word, not of the blank lines before it.
      int l = startLine;
      qsizetype lead = 0;
      while (lead < sql.size() && sql[lead].isSpace()) ++lead;
      const qsizetype first = lead + (sql.trimmed().size() - command.size());
      for (qsizetype k = 0; k < first; ++k)
        if (sql[k] == u'\n') ++l;
      out.append({sql.trimmed(), l});
    }
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = script[i];
    if (c == u'\'' || c == u'"') {
      qsizetype j = i + 1;
      while (j < n && script[j] != c) {
        if (script[j] == u'\n') ++line;
        ++j;
      }
      i = j + 1;
    } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
      while (i < n && script[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
      qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
      if (j < 0) j = n;
      for (qsizetype k = i; k < j; ++k)
        if (script[k] == u'\n') ++line;
      i = j + 2;
    } else if (QStringView(script).mid(i).startsWith(term)) {
      finish(i);
      i += term.size();
      start = i;
      startLine = line;
    } else {
      if (c == u'\n') ++line;
      ++i;
    }
  }
  finish(n);
  return out;
}

void RunScript(Database& database, const QString& script, const QString& sourceName) {
  ScriptRunner runner(&database);
  runner.setConnectAllowed(false);
  std::optional<Error> failure;
  int failedLine = 0;
  ScriptEvents events;
  events.error = [&](const ScriptStatement& st, const Error& e) {
    failure = e;
    failedLine = st.line;
    return false;
  };
  runner.run(script, events);
  if (failure)
    throw Error(QStringLiteral("%1, line %2: %3").arg(sourceName, QString::number(failedLine), failure->text()), failure->sqlCode(),
                failure->gdsCodes(), failure->sqlState());
}

QStringList SchemaFiles(const QString& dir, bool demo, bool testOverlay) {
  QStringList files;
  const QDir d(dir);
  auto add = [&files](const QDir& folder) {
    for (const QString& f : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) files.append(folder.filePath(f));
  };
  add(d);
  if (demo) add(QDir(d.filePath(QStringLiteral("demo"))));
  if (testOverlay) add(QDir(d.filePath(QStringLiteral("test"))));
  return files;
}

void ApplySchema(Database& database, const QString& dir, bool demo, bool testOverlay) {
  const QStringList files = SchemaFiles(dir, demo, testOverlay);
  if (files.isEmpty()) throw Error(ErrorKind::NotFound, QStringLiteral("Нет сценариев схемы в %1").arg(dir));
  for (const QString& path : files) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error(ErrorKind::NotFound, QStringLiteral("Не удаётся прочитать %1").arg(path));
    RunScript(database, QString::fromUtf8(f.readAll()), QFileInfo(path).fileName());
  }
}

}  // namespace db
