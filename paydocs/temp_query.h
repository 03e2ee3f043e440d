#pragma once
// A register window's data list's temporary query, borrowed for one routine: on the list's
// transaction while the borrow lives, closed and given its own transaction back afterwards.
// Every statement runs with its values bound; the text with the values in place goes to the
// list's debug log.
#include <QString>
#include <QVariant>
#include <initializer_list>

#include "data/query.h"
#include "db/error.h"
#include "framework/db_glue.h"
#include "framework/sib_sql_list.h"

namespace paydocs_detail {

struct Bound {
  const char* name;
  QVariant value;
};

class TempQuery {
 public:
  explicit TempQuery(TSIBSqlList& list) : list_(list), q_(list.IBQueryTemp) {
    if (!q_) return;
    saved_ = q_->Transaction;
    if (list.IBTransaction) q_->Transaction = list.IBTransaction;
  }
  ~TempQuery() {
    if (!q_) return;
    q_->Close();
    q_->Transaction = saved_;
  }
  TempQuery(const TempQuery&) = delete;
  TempQuery& operator=(const TempQuery&) = delete;
  explicit operator bool() const { return q_ != nullptr; }
  data::Query& query() { return *q_; }
  db::Transaction* transaction() const { return q_->Transaction; }

  // The statement with its values bound; the logged text shows them in place.
  data::Query& prepare(const QString& logged, const QString& sql, std::initializer_list<Bound> params) {
    if (list_.UseDebug()) list_.WriteLog(logged);
    q_->Close();
    q_->SetSQL(sql);
    for (const Bound& p : params) q_->ParamByName(QLatin1String(p.name)).SetValue(p.value);
    return *q_;
  }
  // Runs a statement that changes the database and commits it; a failure is rolled back and
  // raised again.
  void execAndCommit(const QString& logged, const QString& sql, std::initializer_list<Bound> params) {
    try {
      prepare(logged, sql, params).ExecSQL();
      TrCommit(transaction());
    } catch (const DbError&) {
      TrRollback(transaction());
      throw;
    }
  }

 private:
  TSIBSqlList& list_;
  data::Query* q_;
  db::Transaction* saved_ = nullptr;
};

}  // namespace paydocs_detail
