#include "mail/mail_applied.h"

#include "db/statement.h"
#include "db/transaction.h"

namespace mailapplied {

namespace {

// A statement in the caller's transaction, started and committed here when it was not running.
template <typename F>
void run(db::Transaction& t, F&& f) {
  const bool started = !t.active();
  if (started) t.start();
  try {
    f();
  } catch (...) {
    if (started && t.active()) t.rollback();
    throw;
  }
  if (started && t.active()) t.commit();
}

bool exists(db::Transaction& t, const QString& sql, const QString& key, int item, int record) {
  bool found = false;
  run(t, [&] {
    db::Statement s(t, sql);
    s.param(QStringLiteral("H")).setString(key);
    if (item >= 0) s.param(QStringLiteral("I")).setInt(item);
    if (record >= 0) s.param(QStringLiteral("R")).setInt(record);
    s.open();
    found = s.fetch();
  });
  return found;
}

void insert(db::Transaction& t, const QString& key, int item, int record, const QString& proc, const QString& fileName) {
  run(t, [&] {
    db::Statement s(t, QStringLiteral("insert into MAILAPPLIED (CONTENTKEY, ITEMNO, RECNO, PROCNAME, FILENAME) "
                                      "values (:H, :I, :R, :P, :F)"));
    s.param(QStringLiteral("H")).setString(key);
    s.param(QStringLiteral("I")).setInt(item);
    s.param(QStringLiteral("R")).setInt(record);
    s.param(QStringLiteral("P")).setString(proc.left(63));
    s.param(QStringLiteral("F")).setString(fileName.left(255));
    s.execute();
  });
}

}  // namespace

bool Available(db::Transaction& t) {
  bool found = false;
  run(t, [&] {
    db::Statement s(t, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'MAILAPPLIED'"));
    s.open();
    found = s.fetch();
  });
  return found;
}

QSet<int> Records(db::Transaction& t, const QString& key, int item, const QString& proc) {
  QSet<int> records;
  run(t, [&] {
    db::Statement s(t, QStringLiteral("select RECNO from MAILAPPLIED where CONTENTKEY = :H and ITEMNO = :I and RECNO > 0 "
                                      "and PROCNAME = :P"));
    s.param(QStringLiteral("H")).setString(key);
    s.param(QStringLiteral("I")).setInt(item);
    s.param(QStringLiteral("P")).setString(proc.left(63));
    for (s.open(); s.fetch();) records.insert(s.field(0).asInt());
  });
  return records;
}

void AddRecord(db::Transaction& t, const QString& key, int item, int record, const QString& proc, const QString& fileName) {
  insert(t, key, item, record, proc, fileName);
}

void ForgetRecords(db::Transaction& t, const QString& key, int item) {
  run(t, [&] {
    db::Statement s(t, QStringLiteral("delete from MAILAPPLIED where CONTENTKEY = :H and ITEMNO = :I and RECNO > 0"));
    s.param(QStringLiteral("H")).setString(key);
    s.param(QStringLiteral("I")).setInt(item);
    s.execute();
  });
}

bool ItemApplied(db::Transaction& t, const QString& key, int item) {
  return exists(t, QStringLiteral("select 1 from MAILAPPLIED where CONTENTKEY = :H and ITEMNO = :I and RECNO = 0"), key,
                item, -1);
}

void AddItem(db::Transaction& t, const QString& key, int item, const QString& fileName) {
  insert(t, key, item, 0, QString(), fileName);
}

QString FileApplied(db::Transaction& t, const QString& key) {
  QString name;
  bool found = false;
  run(t, [&] {
    db::Statement s(t, QStringLiteral("select FILENAME from MAILAPPLIED where CONTENTKEY = :H and ITEMNO = 0 and RECNO = 0"));
    s.param(QStringLiteral("H")).setString(key);
    s.open();
    if (s.fetch()) {
      found = true;
      name = s.field(0).isNull() ? QString() : s.field(0).asString();
    }
  });
  return found && name.isEmpty() ? QStringLiteral("?") : name;
}

void AddFile(db::Transaction& t, const QString& key, const QString& fileName) { insert(t, key, 0, 0, QString(), fileName); }

}  // namespace mailapplied
