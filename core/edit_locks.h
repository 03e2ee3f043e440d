#pragma once
// Edit locks of documents: while a document is open for editing a row of DOCLOCKS names
// the attachment that holds it, and the row counts only while that attachment is still
// connected (MON$ATTACHMENTS). Every statement commits at once, so that other
// workstations see a lock immediately. A database without DOCLOCKS locks nothing.
//
// A program user's attachment sees only its own row of MON$ATTACHMENTS, so the statements
// that ask whether a holder is still attached run over an attachment of the server
// administrator (SetMonitorLogin), opened for the one operation. A row written a moment ago
// by an attachment newer than the monitor's view of the server counts as attached: it
// cannot be judged yet.
// Removing the rows of gone attachments never fails an operation: a row that another
// workstation is removing at the same moment counts as gone.
//
// The lock transaction must read committed data without record versions and wait, so
// that the check after taking a lock sees a rival's lock that is being committed.
#include <QString>
#include <QStringList>
#include <functional>

#include "core/db_facts.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

class EditLocks {
 public:
  // The parameters the lock transaction needs.
  static QStringList TransactionParams();

  EditLocks(db::Database& database, db::Transaction& lockTransaction);

  void SetComputerName(const QString& name) { computerName_ = name.left(15); }
  const QString& ComputerName() const { return computerName_; }
  // The connection's user name; the database's user by default.
  void SetUserName(std::function<QString()> userName) { userName_ = std::move(userName); }
  // Where the holder query's errors go (the log pane), and those of a lock that failed.
  void SetErrorLog(std::function<void(const QString&)> log) { errorLog_ = std::move(log); }
  // The login that sees every attachment (the server administrator's), asked at each
  // operation. An empty user, or none set, runs everything over the database's own
  // attachment, which suits only one that sees every attachment itself.
  struct MonitorLogin {
    QString user;
    QString password;
  };
  void SetMonitorLogin(std::function<MonitorLogin()> login) { monitorLogin_ = std::move(login); }

  bool UseLocks();
  void SetUseLocks(bool value);  // true: yes; false: test again on the next read
  qint64 AttachmentId();
  // After a reconnection the old attachment id is dead: read it again on next use.
  void ForgetAttachment() { attachmentId_ = 0; }

  bool IsDocLockedByOther(int docId, int docType);
  bool IsDocLockedByMe(int docId, int docType);
  // The document of the kind whose lock this attachment holds (one at most); -1 for none.
  int DocLockedByMe(int docType);
  bool GetDocLockInfo(int docId, int docType, QStringList& lines);
  void WarnDocLocked(int docId, int docType);
  // True when this attachment holds the lock afterwards; false when another live
  // attachment holds it (the caller then opens the document read-only). It never throws:
  // a database error is logged and answered as another's lock, with no row of ours left.
  bool LockDoc(int docId, int docType);
  bool UnlockDoc(int docId, int docType);
  // Never throws for the rows: what it cannot remove now stays for the next one.
  void DeleteStaleLocks();

 private:
  class Monitor;
  int CountLiveLocks(db::Transaction& t, int docId, int docType, bool mine);
  void DeleteStaleLocks(Monitor& monitor);
  bool TakeLock(Monitor& monitor, int docId, int docType);
  QString UserName() const;

  db::Database& database_;
  db::Transaction& t_;
  TriState useLocks_;
  qint64 attachmentId_ = 0;
  QString computerName_;
  std::function<QString()> userName_;
  std::function<void(const QString&)> errorLog_;
  std::function<MonitorLogin()> monitorLogin_;
};
