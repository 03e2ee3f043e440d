#pragma once
// Cached updates: an in-memory copy of a query's rows that records its inserts, edits and
// deletes and writes them later through given INSERT, MODIFY and DELETE statements. In
// those statements ":COLUMN" is a column's current value and ":OLD_COLUMN" its value as it
// was read, so that a row is found by what it was.
#include <QHash>
#include <QList>
#include <cstdint>
#include <vector>

#include "data/dataset.h"

namespace db {
class Transaction;
}

namespace data {

class Query;

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// A refused change: the DataError of a statement, with the server's status codes, so that a
// window can name a known refusal (a key used twice) in the user's words.
class UpdateError : public DataError {
 public:
  UpdateError(const QString& message, QList<std::intptr_t> gdsCodes) : DataError(message), gdsCodes_(std::move(gdsCodes)) {}
  const QList<std::intptr_t>& gdsCodes() const { return gdsCodes_; }
  bool hasGdsCode(std::intptr_t code) const { return gdsCodes_.contains(code); }

 private:
  QList<std::intptr_t> gdsCodes_;
};

class CachedDataSet : public DataSet {
 public:
  Query* Provider = nullptr;  // opened (when closed) and closed again by Open
  QString InsertSQL, ModifySQL, DeleteSQL;

  UpdateStatus GetUpdateStatus() const;  // of the current row
  int ChangeCount() const { return int(changes_.size() + deleted_.size()); }
  bool UpdatesPending() const { return ChangeCount() > 0; }

  // Every change in one transaction, committed when all went through; then the changes
  // count as read. A refused statement rolls back, keeps every change and raises DataError
  // (an UpdateError) naming the statement and the server's reason.
  void ApplyUpdates(db::Transaction& transaction);
  // The statements of every change in the caller's transaction (started when not active),
  // which the caller commits or rolls back; the changes stay recorded until CommitUpdates,
  // so that several datasets go into one transaction and a failed commit loses nothing.
  // A refused statement raises DataError and leaves the transaction to the caller.
  void WriteUpdates(db::Transaction& transaction);
  // The statements that put the database back to the rows as they were read, after
  // WriteUpdates was committed and a later step of the same save failed: a modified row is
  // written with its values as read, an inserted one deleted, a deleted one inserted again.
  // The changes stay recorded, so the next save writes them again.
  void WriteReverse(db::Transaction& transaction);
  // After the caller's commit: the written changes count as read.
  void CommitUpdates();
  // Back to the rows as they were read.
  void CancelUpdates();

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  void RowStored(const Row& row, const QByteArray* before) override;
  void RowRemoved(const Row& row) override;

 private:
  struct Change {
    UpdateStatus status;
    QByteArray original;  // as read; empty for inserted rows
  };
  QHash<Bookmark, Change> changes_;
  std::vector<Row> deleted_;  // as read
  std::vector<Bookmark> order_;  // first change of each row, in order
  void run(db::Transaction& tr, const QString& sql, const QByteArray& current, const QByteArray& original);
};

}  // namespace data
