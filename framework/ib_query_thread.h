#pragma once
// A worker that opens a dataset (mode 1) or runs a statement (mode 0) away from the
// user-interface thread. Its outcome is handed back on the user-interface thread: OnSuccess
// or OnFailure run there while the worker waits. When the work has ended, a transaction
// that is still active is rolled back and the object deletes itself.
#include <QString>
#include <QThread>
#include <functional>

namespace data {
class DataSet;
class Query;
}  // namespace data
namespace db {
class Transaction;
}

class TIBQueryThread : public QThread {
  Q_OBJECT
 public:
  // Closes an open dataset and gives it the transaction; the thread starts with Resume.
  TIBQueryThread(db::Transaction* transaction, quint8 mode, data::Query* dataSet);

  db::Transaction* Transaction;
  quint8 Mode;
  data::Query* DataSet;
  data::Query* Query = nullptr;  // the statement of mode 0 (a procedure runs as EXECUTE PROCEDURE)
  std::function<void(TIBQueryThread&)> OnSuccess;
  std::function<void(TIBQueryThread&)> OnFailure;
  // The message of the exception that ended the work, while OnFailure runs.
  QString ErrorMessage() const { return error_; }

  void Resume() { start(); }

 protected:
  void run() override;

 private:
  void inUiThread(const std::function<void(TIBQueryThread&)>& callback);
  void finishOnUiThread();
  QString error_;
};
