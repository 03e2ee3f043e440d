#include "mail/mail_applied.h"

#include <algorithm>
#include <vector>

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

void put(db::Transaction& t, const QString& key, int item, const QString& proc, const QByteArray* records,
         const QString& fileName) {
  run(t, [&] {
    db::Statement s(t, QStringLiteral("update or insert into MAILAPPLIED (CONTENTKEY, ITEMNO, PROCNAME, RECORDS, FILENAME) "
                                      "values (:K, :I, :P, :R, :F) matching (CONTENTKEY, ITEMNO, PROCNAME)"));
    s.param(QStringLiteral("K")).setString(key);
    s.param(QStringLiteral("I")).setInt(item);
    s.param(QStringLiteral("P")).setString(proc.left(63));
    if (records)
      s.param(QStringLiteral("R")).setBytes(*records);
    else
      s.param(QStringLiteral("R")).setNull();
    s.param(QStringLiteral("F")).setString(fileName.left(255));
    s.execute();
  });
}

// The row of the item (0: the file) and the procedure ('' for the whole item): whether there
// is one, its records and its file name.
bool get(db::Transaction& t, const QString& key, int item, const QString& proc, QByteArray* records, QString* fileName) {
  bool found = false;
  run(t, [&] {
    db::Statement s(t, QStringLiteral("select RECORDS, FILENAME from MAILAPPLIED where CONTENTKEY = :K and ITEMNO = :I and "
                                      "PROCNAME = :P"));
    s.param(QStringLiteral("K")).setString(key);
    s.param(QStringLiteral("I")).setInt(item);
    s.param(QStringLiteral("P")).setString(proc.left(63));
    s.open();
    if (!s.fetch()) return;
    found = true;
    if (records && !s.field(0).isNull()) *records = s.field(0).asBytes();
    if (fileName && !s.field(1).isNull()) *fileName = s.field(1).asString();
  });
  return found;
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

QByteArray RangesText(const QSet<int>& records) {
  std::vector<int> sorted(records.begin(), records.end());
  std::sort(sorted.begin(), sorted.end());
  QByteArrayList parts;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    parts << (j == i ? QByteArray::number(sorted[i]) : QByteArray::number(sorted[i]) + '-' + QByteArray::number(sorted[j]));
    i = j + 1;
  }
  return parts.join(',');
}

QSet<int> RangesOf(const QByteArray& text) {
  QSet<int> records;
  for (const QByteArray& part : text.split(',')) {
    const qsizetype dash = part.indexOf('-');
    bool ok1 = false, ok2 = false;
    const int first = (dash < 0 ? part : part.left(dash)).trimmed().toInt(&ok1);
    const int last = dash < 0 ? first : part.mid(dash + 1).trimmed().toInt(&ok2);
    if (!ok1 || (dash >= 0 && !ok2) || last < first) continue;
    for (int r = first; r <= last; ++r) records.insert(r);
  }
  return records;
}

QSet<int> Records(db::Transaction& t, const QString& key, int item, const QString& proc) {
  QByteArray text;
  if (proc.isEmpty() || !get(t, key, item, proc, &text, nullptr)) return {};
  return RangesOf(text);
}

void SaveRecords(db::Transaction& t, const QString& key, int item, const QString& proc, const QSet<int>& records,
                 const QString& fileName) {
  if (proc.isEmpty()) return;
  const QByteArray text = RangesText(records);
  put(t, key, item, proc, &text, fileName);
}

void ForgetRecords(db::Transaction& t, const QString& key, int item) {
  run(t, [&] {
    db::Statement s(t, QStringLiteral("delete from MAILAPPLIED where CONTENTKEY = :K and ITEMNO = :I and PROCNAME <> ''"));
    s.param(QStringLiteral("K")).setString(key);
    s.param(QStringLiteral("I")).setInt(item);
    s.execute();
  });
}

bool ItemApplied(db::Transaction& t, const QString& key, int item) { return get(t, key, item, QString(), nullptr, nullptr); }

void AddItem(db::Transaction& t, const QString& key, int item, const QString& fileName) {
  put(t, key, item, QString(), nullptr, fileName);
}

QString FileApplied(db::Transaction& t, const QString& key) {
  QString name;
  if (!get(t, key, 0, QString(), nullptr, &name)) return {};
  return name.isEmpty() ? QStringLiteral("?") : name;
}

void AddFile(db::Transaction& t, const QString& key, const QString& fileName) { put(t, key, 0, QString(), nullptr, fileName); }

}  // namespace mailapplied
