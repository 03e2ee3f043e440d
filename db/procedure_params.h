#pragma once
// The parameters of a stored procedure as the database's system tables declare them: name,
// position, direction and type. The mail procedures are called by position with the item's
// fields bound by name, so their parameter lists are read once from here.
#include <QList>
#include <QString>

#include "db/statement.h"

namespace db {

class Transaction;

struct ProcedureParameter {
  QString name;      // as declared: a quoted name keeps its letter case and its "@"
  int position = 0;  // from 0, inputs and outputs counted apart
  bool output = false;
  FieldInfo info;  // type, size, scale and sub-type of the declared type
};

// The procedure's inputs in their positions, then its outputs; empty when the database has
// no procedure of that name. An unquoted name is looked up in upper case.
QList<ProcedureParameter> ProcedureParameters(Transaction& transaction, const QString& procedure);

}  // namespace db
