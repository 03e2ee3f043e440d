#pragma once
// The few transaction operations the data lists need, over db/.
#include <memory>

#include "db/error.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

using DbError = db::Error;

void TrStart(db::Transaction* tr);
void TrCommit(db::Transaction* tr);
void TrRollback(db::Transaction* tr);  // quietly: a failed rollback is not reported
bool TrActive(db::Transaction* tr);
struct TransactionDeleter {
  void operator()(db::Transaction* tr) const;
};
using OwnedTransaction = std::unique_ptr<db::Transaction, TransactionDeleter>;
// A new transaction on the same database, with the same parameters.
OwnedTransaction NewTransactionLike(db::Transaction& tr);
db::Database* DatabaseOf(db::Transaction& tr);
