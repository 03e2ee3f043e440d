#pragma once
// Small helpers for the main data module's tests: statements run in transactions of their
// own, so that what a test sees is what is committed.
#include <QString>
#include <QVariant>

#include "db/database.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace dmtest {

inline void Exec(db::Database& d, const QString& sql) { d.executeImmediate(sql); }

// The first column of the first row, invalid when there is none.
inline QVariant Scalar(db::Database& d, const QString& sql) {
  db::Transaction t(d, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
  db::Statement s(t, sql);
  s.open();
  QVariant v = s.fetch() ? s.field(0).value() : QVariant();
  s.close();
  t.commit();
  return v;
}

inline qint64 Count(db::Database& d, const QString& sql) { return Scalar(d, sql).toLongLong(); }

// Leaves an optional table out of a fresh database, with the tables that hang on it.
inline void DropOptionalTable(db::Database& d, const QString& table) {
  if (table == QLatin1String("MESS_RMAIL")) {
    Exec(d, QStringLiteral("DROP TABLE MESS_USERS_READ"));
    Exec(d, QStringLiteral("DROP TABLE MESS_RDATA"));
  }
  Exec(d, QStringLiteral("DROP TABLE ") + table);
}

}  // namespace dmtest
