#pragma once
// Small questions about the attached database that several services of the main data
// module ask once and remember, and the commit that each of them ends with.
#include <QString>

namespace db {
class Database;
class Transaction;
}

// Commits the transaction when it is started; a transaction that is not started is left so.
void CommitIfActive(db::Transaction& transaction);

// True when a user table of that name exists; runs in the given transaction and commits it.
bool UserTableExists(db::Transaction& transaction, const QString& tableName);

// A remembered yes/no that can be made untested again.
class TriState {
 public:
  enum Value { Untested = 0, Yes = 1, No = 2 };
  bool tested() const { return value_ != Untested; }
  bool yes() const { return value_ == Yes; }
  void set(bool yes) { value_ = yes ? Yes : No; }
  void reset() { value_ = Untested; }

 private:
  Value value_ = Untested;
};

// Gives the program's users' role its working rights on every object that has none yet,
// through the database's SP_GRANT_WORKING_RIGHTS, over an administrator's attachment; for
// what update scripts added. False with the reason (in Russian) when it could not be done.
bool GrantWorkingRights(db::Database& administrator, QString& error);
