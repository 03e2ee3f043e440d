#include "framework/ib_query_thread.h"

#include <QCoreApplication>

#include "data/query.h"
#include "framework/db_glue.h"

TIBQueryThread::TIBQueryThread(db::Transaction* transaction, quint8 mode, data::Query* dataSet)
    : Transaction(transaction), Mode(mode), DataSet(dataSet) {
  if (DataSet) {
    if (DataSet->Active()) DataSet->Close();
    DataSet->Transaction = transaction;
  }
  connect(this, &QThread::finished, QCoreApplication::instance(), [this] { finishOnUiThread(); }, Qt::QueuedConnection);
}

void TIBQueryThread::inUiThread(const std::function<void(TIBQueryThread&)>& callback) {
  if (!callback) return;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [this, &callback] { callback(*this); }, Qt::BlockingQueuedConnection);
}

static QString messageOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const DbError& x) {
    return x.text();
  } catch (const data::DataError& x) {
    return x.message();
  } catch (const std::exception& x) {
    return QString::fromLocal8Bit(x.what());
  } catch (...) {
    return QStringLiteral("Неизвестная ошибка");
  }
}

void TIBQueryThread::run() {
  // Exceptions raised by a callback come back through the blocking call; both end in OnFailure.
  auto guarded = [this](const std::function<void()>& work) -> bool {
    std::exception_ptr failure;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) return true;
    error_ = messageOf(failure);
    std::exception_ptr again;
    std::function<void(TIBQueryThread&)> cb = [this, &again](TIBQueryThread& t) {
      try {
        if (OnFailure) OnFailure(t);
      } catch (...) {
        again = std::current_exception();
      }
    };
    inUiThread(cb);
    return false;
  };
  auto success = [this] {
    std::exception_ptr fromCallback;
    std::function<void(TIBQueryThread&)> cb = [this, &fromCallback](TIBQueryThread& t) {
      try {
        if (OnSuccess) OnSuccess(t);
      } catch (...) {
        fromCallback = std::current_exception();
      }
    };
    inUiThread(cb);
    if (fromCallback) std::rethrow_exception(fromCallback);
  };
  if (Mode == 1 && DataSet) {
    guarded([&] {
      DataSet->Open();
      DataSet->FetchAll();
      success();
    });
  } else if (Mode == 0 && Query) {
    const bool ok = guarded([&] {
      TrStart(Transaction);
      Query->ExecSQL();
      success();
      TrCommit(Transaction);
    });
    if (!ok) TrRollback(Transaction);
  }
}

void TIBQueryThread::finishOnUiThread() {
  if (Transaction && TrActive(Transaction)) TrRollback(Transaction);
  deleteLater();
}
