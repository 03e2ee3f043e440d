#pragma once
// Applies the reference schema (schema/NN-*.sql in file-name order, then schema/demo/*.sql and
// the tests' schema/test/*.sql on request) to a database. Scripts are Firebird 3 SQL and PSQL
// in UTF-8, with SET TERM.
#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class Database;

struct ScriptStatement {
  QString sql;
  int line = 0;  // where the statement starts, from 1
};

// Splits a script at its terminator (";" until SET TERM changes it), outside literals, quoted
// identifiers and comments. SET TERM statements are consumed; empty statements dropped.
QList<ScriptStatement> SplitScript(const QString& script);
// A statement without its leading comments and blanks: what script commands are told by.
QString ScriptCommandText(const QString& sql);

// Runs the statements in order on one transaction (db::ScriptRunner), committing after each
// DDL statement, at COMMIT and at the end. The script may not attach elsewhere. An error names
// the source and line and rolls back what is uncommitted.
void RunScript(Database& database, const QString& script, const QString& sourceName);

// The schema's scripts in the order they apply: dir/*.sql by name, then dir/demo/*.sql, then
// the test overlay dir/test/*.sql, which only the tests' databases get.
QStringList SchemaFiles(const QString& dir, bool demo, bool testOverlay = false);
void ApplySchema(Database& database, const QString& dir, bool demo, bool testOverlay = false);

}  // namespace db
