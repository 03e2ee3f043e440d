#include "db/sql_users.h"

#include <QRegularExpression>

#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace db {

namespace {

void run(Transaction& t, const QString& sql) {
  Statement s(t);
  s.setParamCheck(false);
  s.prepare(sql);
  s.execute();
}

QString userOptions(const UserRecord& u, bool withPassword) {
  QString sql;
  if (withPassword && !u.password.isEmpty()) sql += QStringLiteral(" PASSWORD ") + QuoteLiteral(u.password);
  sql += QStringLiteral(" FIRSTNAME ") + QuoteLiteral(u.firstName);
  sql += QStringLiteral(" MIDDLENAME ") + QuoteLiteral(u.middleName);
  sql += QStringLiteral(" LASTNAME ") + QuoteLiteral(u.lastName);
  sql += u.admin ? QStringLiteral(" GRANT ADMIN ROLE") : QStringLiteral(" REVOKE ADMIN ROLE");
  return sql;
}

}  // namespace

QString QuoteIdentifier(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
  if (name.isEmpty() || name.size() > 63) throw Error(ErrorKind::InvalidName, QStringLiteral("Недопустимое имя \"%1\"").arg(name));
  if (plain.match(name).hasMatch()) return name.toUpper();
  return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString QuoteLiteral(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

void CreateUser(Transaction& t, const UserRecord& user) {
  if (user.password.isEmpty()) throw Error(ErrorKind::PasswordNeeded, QStringLiteral("Для нового пользователя нужен пароль"));
  QString sql = QStringLiteral("CREATE USER ") + QuoteIdentifier(user.name) + userOptions(user, true);
  // CREATE USER takes no REVOKE ADMIN ROLE.
  if (!user.admin) sql.chop(QStringLiteral(" REVOKE ADMIN ROLE").size());
  run(t, sql);
}

void AlterUser(Transaction& t, const UserRecord& user) {
  run(t, QStringLiteral("ALTER USER ") + QuoteIdentifier(user.name) + QStringLiteral(" SET") + userOptions(user, true));
}

void DropUser(Transaction& t, const QString& name) { run(t, QStringLiteral("DROP USER ") + QuoteIdentifier(name)); }

void GrantRole(Transaction& t, const QString& role, const QString& user) {
  run(t, QStringLiteral("GRANT %1 TO %2").arg(QuoteIdentifier(role), QuoteIdentifier(user)));
}

void GrantPrivileges(Transaction& t, const QString& privileges, const QString& object, const QString& user) {
  static const QRegularExpression tableList(
      QStringLiteral(R"(^\s*(ALL|(SELECT|INSERT|UPDATE|DELETE|REFERENCES)(\s*,\s*(SELECT|INSERT|UPDATE|DELETE|REFERENCES))*)\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  const QString p = privileges.trimmed().toUpper();
  QString sql;
  if (p == u"EXECUTE")
    sql = QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO %2").arg(QuoteIdentifier(object), QuoteIdentifier(user));
  else if (tableList.match(p).hasMatch())
    sql = QStringLiteral("GRANT %1 ON %2 TO %3").arg(p, QuoteIdentifier(object), QuoteIdentifier(user));
  else
    throw Error(ErrorKind::InvalidPrivileges, QStringLiteral("Недопустимые права \"%1\"").arg(privileges));
  run(t, sql);
}

}  // namespace db
