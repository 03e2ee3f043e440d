#pragma once
// One attachment to a Firebird database.
//
//   db::Database d(QStringLiteral("localhost/3050:/data/orvane.fdb"));  // or "host:alias", or a
//   d.setUser(QStringLiteral("SYSDBA"));                                // plain path: embedded
//   d.setPassword(password);
//   d.open();
//   db::Transaction t(d, {"read_committed", "rec_version", "nowait"});
//   db::Statement s(t, QStringLiteral("select NAME from T where ID = :ID"));
//   s.param("ID").setInt(7);
//   for (s.open(); s.fetch();) use(s.field("NAME").asString());
//
// Texts travel as windows-1251 (lc_ctype WIN1251 unless set otherwise) and reach the program
// as QString through the project's codec; BLOBs are bytes.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

namespace Firebird {
class IAttachment;
}

namespace db {

namespace fb {
class Status;
}
class Transaction;
class Statement;

struct DatabaseInfo {
  QString serverVersion;  // e.g. "LI-V3.0.11.33637 Firebird 3.0"
  qint64 attachmentId = 0;
  QString fileName;       // the database file as the server names it
  QString siteName;       // the server's host name
  QStringList userNames;  // the user of each current attachment the server shows us
};

// Sees the text of every statement executed, with passwords masked, on the thread that
// executes it: a statement of a worker thread is heard on that thread.
using TraceHook = std::function<void(const QString& sql)>;

class Database {
 public:
  Database();
  explicit Database(const QString& connectionString);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // "host/port:path", "host:path-or-alias" or a plain path (embedded, no server).
  void setDatabaseName(const QString& connectionString) { databaseName_ = connectionString; }
  const QString& databaseName() const { return databaseName_; }
  void setUser(const QString& user) { user_ = user; }
  const QString& user() const { return user_; }
  void setPassword(const QString& password) { password_ = password; }
  void setRole(const QString& role) { role_ = role; }
  void setCharSet(const QString& lcCtype) { charSet_ = lcCtype; }
  // Further attach parameters as "name=value" lines in the class library's words:
  // user_name, password, lc_ctype, sql_role_name, num_buffers, connect_timeout, config.
  // They override the setters above.
  void setParams(const QStringList& params) { params_ = params; }
  const QStringList& params() const { return params_; }

  void open();
  // Creates the database file (default character set WIN1251, dialect 3) and attaches to it.
  void create(int pageSize = 8192);
  // Rolls back every active transaction, frees every statement, detaches.
  void close();
  // Deletes the attached database and closes.
  void drop();
  bool connected() const { return attachment_ != nullptr; }
  // Whether the server still answers on the attachment (one round trip): false once the
  // server went away or ended the attachment, while connected() still holds.
  bool answers();

  // Runs after every successful attach, before open() returns; an exception from it
  // detaches again and reaches the caller.
  void setAfterConnect(std::function<void(Database&)> hook) { afterConnect_ = std::move(hook); }
  void setTraceHook(TraceHook hook) { trace_ = std::move(hook); }

  DatabaseInfo info();

  // Runs one statement with no parameters and no result in a transaction of its own.
  void executeImmediate(const QString& sql);

  // Internal to db/.
  Firebird::IAttachment* attachment() const;
  // The status of the calling thread's calls: the attachment may be used from a worker thread
  // while its own thread goes on with it, and each call reads back its own outcome.
  fb::Status& status() const;
  void trace(const QString& maskedSql) const {
    if (trace_) trace_(maskedSql);
  }
  void add(Transaction* t) { transactions_.append(t); }
  void remove(Transaction* t) { transactions_.removeOne(t); }
  void add(Statement* s) { statements_.append(s); }
  void remove(Statement* s) { statements_.removeOne(s); }

 private:
  QByteArray dpb(bool creating, int pageSize) const;
  void attached();

  QString databaseName_;
  QString user_;
  QString password_;
  QString role_;
  QString charSet_ = QStringLiteral("WIN1251");
  QStringList params_;
  std::function<void(Database&)> afterConnect_;
  TraceHook trace_;
  std::unique_ptr<fb::Status> status_;
  std::thread::id owner_ = std::this_thread::get_id();
  Firebird::IAttachment* attachment_ = nullptr;
  QList<Transaction*> transactions_;
  QList<Statement*> statements_;
};

}  // namespace db
