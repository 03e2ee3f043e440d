#include "core/db_facts.h"

#include "db/statement.h"
#include "db/transaction.h"

void CommitIfActive(db::Transaction& t) {
  if (t.active()) t.commit();
}

bool UserTableExists(db::Transaction& t, const QString& tableName) {
  bool exists = false;
  {
    db::Statement s(t, QStringLiteral("SELECT count(*) as b FROM RDB$RELATIONS a WHERE RDB$SYSTEM_FLAG = 0 AND "
                                      "RDB$RELATION_TYPE = 0 and a.RDB$RELATION_NAME = :NAME"));
    s.param(QStringLiteral("NAME")).setString(tableName);
    s.open();
    exists = s.fetch() && s.field(0).asInt() >= 1;
  }
  CommitIfActive(t);
  return exists;
}
