#include "core/security.h"

#include "common/codec.h"
#include "db/statement.h"
#include "db/transaction.h"

TSecurityMgr SecurityMgr;

void TSecurityMgr::LoadRights(UserRightsSource& source, const QString& userName) {
  SetRights(source.SharesOf(AnsiUpperCase(userName)).value_or(0));
}

std::optional<qint64> DbUserRightsSource::SharesOf(const QString& upperUserName) {
  db::Statement query(transaction_, QStringLiteral("select * from USERS where USERNAME = :USERNAME"));
  query.param(QStringLiteral("USERNAME")).setString(upperUserName);
  query.open();
  std::optional<qint64> shares;
  if (query.fetch()) {
    const db::Field f = query.field(QStringLiteral("SHARES"));
    shares = f.isNull() ? 0 : f.asInt64();
  }
  query.close();
  return shares;
}
