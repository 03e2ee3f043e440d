#pragma once
// The few transaction operations the data lists need, over db/.
#include <QString>
#include <memory>
#include <stdexcept>

namespace db {
class Database;
class Transaction;
}  // namespace db

class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& m) : std::runtime_error(m.toStdString()), m_(m) {}
  QString message() const { return m_; }

 private:
  QString m_;
};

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
