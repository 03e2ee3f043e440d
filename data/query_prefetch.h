#pragma once
// A query opened again and again with other parameter values, a few runs ahead of its reader,
// on a thread of its own: a walk that asks the database for every row of a long list waits
// for the server only while it has nothing else to do.
//
//   QueryPrefetch detail(model, {"DOCNUMBER", "MODE"}, {{101, 1}, {102, 1}});
//   for (int i = 0; i < 2; ++i) use(detail.Take(i));  // in order, each once
//
// The runs go in a transaction of their own, with the parameters of the model's transaction, on
// the same attachment (whose calls Firebird serialises); every database object is made,
// prepared and freed on the calling thread, which may go on using the attachment meanwhile.
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace db {
class Transaction;
}

namespace data {

class Query;

class QueryPrefetch {
 public:
  // The model's text, with the named parameters set to each row of values in turn. Raises
  // as Prepare does when the text does not prepare.
  QueryPrefetch(const Query& model, const QStringList& names, std::vector<std::vector<QVariant>> runs, int ahead = 32);
  // Stops the runs not taken yet.
  ~QueryPrefetch();
  QueryPrefetch(const QueryPrefetch&) = delete;
  QueryPrefetch& operator=(const QueryPrefetch&) = delete;

  int Count() const { return int(runs_.size()); }
  // The query open on run i, waited for; runs are taken in order, and each stays open until
  // the next is taken. The error that ended run i is raised here, the others before it having
  // been taken.
  Query& Take(int run);

 private:
  struct Slot;
  void work();
  void wake();

  std::vector<std::vector<QVariant>> runs_;
  QStringList names_;
  std::unique_ptr<db::Transaction> transaction_;
  std::vector<std::unique_ptr<Slot>> slots_;
  // Each side publishes how far it is; the lock and the condition only put a side to sleep
  // until the other has moved.
  std::atomic<int> made_{0};  // the runs before it are open (or the last of them failed)
  std::atomic<int> done_{0};  // the reader is through with the runs before it
  bool held_ = false;         // and holds run done_ (the reader's own)
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;  // written before made_ tells the run is made
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread worker_;
};

}  // namespace data
