#pragma once
// A transaction on one attachment; an attachment may have several at once.
#include <QList>
#include <QString>
#include <QStringList>

namespace Firebird {
class ITransaction;
}

namespace db {

class Database;
class Statement;

class Transaction {
 public:
  // The parameter set in the class library's words: "read_committed", "rec_version",
  // "no_rec_version", "nowait", "wait", "read", "write", "concurrency", "consistency",
  // "lock_timeout=N" (an "isc_tpb_" prefix is allowed). Empty: Firebird's default
  // (concurrency, write, wait).
  explicit Transaction(Database& database, const QStringList& params = {});
  ~Transaction();  // rolls back when still active
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void setParams(const QStringList& params);
  const QStringList& params() const { return params_; }

  void start();
  void commit();
  void commitRetaining();
  void rollback();
  void rollbackRetaining();
  bool active() const { return handle_ != nullptr; }
  // Statements start their transaction when it is not active.
  void ensureActive() {
    if (!handle_) start();
  }

  // Commits when the last statement with an open cursor closes it (and after a statement
  // executes without a cursor while none is open): meant for the read transaction.
  void setAutoCommit(bool on) { autoCommit_ = on; }
  bool autoCommit() const { return autoCommit_; }

  // The next value of a generator (sequence); the name must be a plain identifier.
  qint64 genId(const QString& generator, qint64 increment = 1);

  Database& database() const { return *database_; }

  // Internal to db/.
  Firebird::ITransaction* handle() const { return handle_; }
  void add(Statement* s) { statements_.append(s); }
  void remove(Statement* s) { statements_.removeOne(s); }
  void cursorOpened() { ++openCursors_; }
  void cursorClosed();
  void statementDone();
  void detachFromDatabase();

 private:
  QByteArray tpb() const;
  void ended();

  Database* database_;
  QStringList params_;
  Firebird::ITransaction* handle_ = nullptr;
  QList<Statement*> statements_;
  int openCursors_ = 0;
  bool autoCommit_ = false;
};

// Keeps an auto-committing transaction open for a run of statements: each one would commit,
// and the next start a new transaction, which costs a write of the database's header. The
// transaction is started here when it is not active (a start counts no cursor, so a hold
// counted before it would be lost), and commits when the hold ends (and no cursor is left open).
class TransactionHold {
 public:
  explicit TransactionHold(Transaction* transaction) : transaction_(transaction) {
    if (!transaction_) return;
    transaction_->ensureActive();
    transaction_->cursorOpened();
  }
  ~TransactionHold() {
    try {
      if (transaction_) transaction_->cursorClosed();
    } catch (...) {
    }
  }
  TransactionHold(const TransactionHold&) = delete;
  TransactionHold& operator=(const TransactionHold&) = delete;

 private:
  Transaction* transaction_;
};

}  // namespace db
