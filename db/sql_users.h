#pragma once
// User management in SQL (server mode): CREATE/ALTER/DROP USER and GRANT. Firebird takes no
// parameters in these statements, so names are checked and quoted as identifiers and texts
// are quoted as literals; the trace hook shows the password as '***'.
#include <QString>

#include "db/service.h"

namespace db {

class Transaction;

void CreateUser(Transaction& t, const UserRecord& user);
// Sets the password when one is given, and the names and admin role always.
void AlterUser(Transaction& t, const UserRecord& user);
void DropUser(Transaction& t, const QString& name);
void GrantRole(Transaction& t, const QString& role, const QString& user);
// privileges: "ALL" or a list of SELECT, INSERT, UPDATE, DELETE, REFERENCES on a table or
// view; "EXECUTE" on a procedure.
void GrantPrivileges(Transaction& t, const QString& privileges, const QString& object, const QString& user);

// A name as SQL text: a plain identifier as it is (Firebird folds it to capitals), any other
// name in double quotes.
QString QuoteIdentifier(const QString& name);
QString QuoteLiteral(const QString& text);

}  // namespace db
