#include "data/query_prefetch.h"

#include <algorithm>

#include "data/query.h"
#include "db/transaction.h"

namespace data {

// One query of the ring: the worker opens it on a run while the reader reads another.
struct QueryPrefetch::Slot {
  Query query;
};

namespace {

template <class Condition>
void waitUntil(std::mutex& mutex, std::condition_variable& changed, Condition condition) {
  if (condition()) return;
  std::unique_lock lock(mutex);
  changed.wait(lock, condition);
}

}  // namespace

QueryPrefetch::QueryPrefetch(const Query& model, const QStringList& names, std::vector<std::vector<QVariant>> runs,
                             int ahead)
    : runs_(std::move(runs)), names_(names) {
  if (runs_.empty()) return;
  if (!model.Transaction) throw DataError(QStringLiteral("Query: the query has no transaction"));
  transaction_ = std::make_unique<db::Transaction>(model.Transaction->database(), model.Transaction->params());
  transaction_->start();
  const int count = std::clamp(ahead, 1, int(runs_.size()));
  for (int i = 0; i < count; ++i) {
    auto slot = std::make_unique<Slot>();
    Query& q = slot->query;
    q.Name = model.Name;
    q.Database = model.Database;
    q.Transaction = transaction_.get();
    q.KeepPrepared = true;
    q.SetSQL(model.SQL());
    // The model's values stay for the parameters the runs do not set.
    for (int p = 0; p < q.GetParams().Count(); ++p)
      if (const Param* own = model.GetParams().FindParam(q.GetParams()[p].Name)) q.GetParams()[p] = *own;
    for (const QString& name : names_) q.ParamByName(name);  // raises for a name the text lacks
    q.Prepare();
    slots_.push_back(std::move(slot));
  }
  worker_ = std::thread([this] { work(); });
}

QueryPrefetch::~QueryPrefetch() {
  if (worker_.joinable()) {
    stopping_ = true;
    wake();
    worker_.join();
  }
  for (auto& slot : slots_) {
    try {
      slot->query.Close();
    } catch (...) {
    }
  }
  slots_.clear();
  if (transaction_ && transaction_->active()) {
    try {
      transaction_->commit();
    } catch (...) {
    }
  }
}

void QueryPrefetch::wake() {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

void QueryPrefetch::work() {
  const int count = int(slots_.size());
  for (int run = 0; run < int(runs_.size()); ++run) {
    // The slot is free once the reader has gone past the run it was last open on.
    waitUntil(mutex_, changed_, [&] { return stopping_.load() || run - count < done_.load(); });
    if (stopping_) return;
    try {
      Query& q = slots_[size_t(run % count)]->query;
      q.Close();
      const std::vector<QVariant>& values = runs_[size_t(run)];
      for (int i = 0; i < names_.size(); ++i) q.ParamByName(names_[i]).SetValue(values.at(size_t(i)));
      q.Open();
    } catch (...) {
      failure_ = std::current_exception();
      failed_ = true;
    }
    made_ = run + 1;
    wake();
    if (failed_) return;
  }
}

Query& QueryPrefetch::Take(int run) {
  if (run < 0 || run >= int(runs_.size()) || run < done_ || (run == done_ && held_))
    throw DataError(QStringLiteral("Query: run %1 is taken out of order").arg(run));
  done_ = run;  // the runs before it, the one held until now among them, are free
  held_ = true;
  wake();
  waitUntil(mutex_, changed_, [&] { return made_.load() > run || failed_.load(); });
  // The run that failed is the last one made; none after it is.
  if (failed_ && run >= made_ - 1) std::rethrow_exception(failure_);
  return slots_[size_t(run % int(slots_.size()))]->query;
}

}  // namespace data
