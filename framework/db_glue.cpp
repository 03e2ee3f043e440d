#include "framework/db_glue.h"

#include "db/database.h"
#include "db/transaction.h"

void TrStart(db::Transaction* tr) {
  if (tr && !tr->active()) tr->start();
}

void TrCommit(db::Transaction* tr) {
  if (tr && tr->active()) tr->commit();
}

void TrRollback(db::Transaction* tr) {
  if (!tr || !tr->active()) return;
  try {
    tr->rollback();
  } catch (const db::Error&) {
    // the failure that led here is the one reported
  }
}

bool TrActive(db::Transaction* tr) { return tr && tr->active(); }

void TransactionDeleter::operator()(db::Transaction* tr) const { delete tr; }

OwnedTransaction NewTransactionLike(db::Transaction& tr) {
  return OwnedTransaction(new db::Transaction(tr.database(), tr.params()));
}

db::Database* DatabaseOf(db::Transaction& tr) { return &tr.database(); }
