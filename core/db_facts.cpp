#include "core/db_facts.h"

#include "db/database.h"
#include "db/error.h"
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

bool GrantWorkingRights(db::Database& administrator, QString& error) {
  try {
    db::Transaction t(administrator);
    bool present = false;
    {
      db::Statement s(t, QStringLiteral("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = "
                                        "'SP_GRANT_WORKING_RIGHTS'"));
      s.open();
      present = s.fetch() && s.field(0).asInt() > 0;
    }
    if (!present) {
      t.commit();
      error = QStringLiteral("в базе нет процедуры SP_GRANT_WORKING_RIGHTS");
      return false;
    }
    {
      db::Statement s(t, QStringLiteral("EXECUTE PROCEDURE SP_GRANT_WORKING_RIGHTS"));
      s.execute();
    }
    t.commit();
    return true;
  } catch (const db::Error& e) {
    error = e.text();
    return false;
  }
}
