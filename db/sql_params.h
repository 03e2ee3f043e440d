#pragma once
// Named parameters ":NAME" in SQL texts, mapped to the "?" positions Firebird takes.
#include <QList>
#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql {
  QString text;       // the statement with every real parameter replaced by "?"
  QStringList names;  // distinct parameter names in order of first appearance, as written
  QList<int> positions;  // for each "?" in text, its index in names; -1 for a "?" written as such
};

// The same name may repeat (names compare case-insensitively). String literals ('...' and
// q'{...}'), quoted identifiers, comments and the body of a PSQL block (EXECUTE BLOCK,
// CREATE/ALTER/RECREATE PROCEDURE, TRIGGER, FUNCTION, PACKAGE after its AS), where ":var"
// is PSQL's own, are copied unchanged.
ParsedSql ParseNamedParams(const QString& sql);

// The statement as the trace may show it: the literal after PASSWORD (CREATE/ALTER USER,
// CONNECT), which Firebird cannot take as a parameter, becomes '***'.
QString MaskPasswords(const QString& sql);

}  // namespace db
