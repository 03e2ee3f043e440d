#include "core/edit_locks.h"

#include <memory>

#include "common/format.h"
#include "common/msgbox.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace {

// A lock row's holder is still attached: the monitor sees its attachment, or the row was
// just written by an attachment that began after the monitor's view of the server was taken
// (attachment ids only grow), so that a workstation that has just attached is never taken
// for a gone one. An old row with a higher id (a database restored from a copy numbers its
// attachments anew) is judged by the view alone.
const QString kHolderAttached = QStringLiteral(
    "(exists (select 1 from MON$ATTACHMENTS MA where MA.MON$ATTACHMENT_ID = DL.ATTACH_ID) "
    "or (DL.ATTACH_ID > (select max(MA.MON$ATTACHMENT_ID) from MON$ATTACHMENTS MA) "
    "and DL.DATE_LOCK > dateadd(-1 minute to current_timestamp)))");

const QString kLiveLocksOfDoc = QStringLiteral(
    "select count(*) from doclocks DL where DL.doc_type = :DOC_TYPE and DL.DOC_ID = :DOC_ID and ") +
    kHolderAttached + QStringLiteral(" and DL.ATTACH_ID ");

QString errorText(const std::exception& e) {
  if (const auto* d = dynamic_cast<const db::Error*>(&e)) return d->text();
  return QString::fromUtf8(e.what());
}

}  // namespace

// The attachment that the statements asking after holders run over for one operation: the
// monitor login's own, or the database's own attachment and lock transaction without one.
class EditLocks::Monitor {
 public:
  explicit Monitor(EditLocks& locks) {
    const MonitorLogin login = locks.monitorLogin_ ? locks.monitorLogin_() : MonitorLogin{};
    if (login.user.isEmpty()) {
      database_ = &locks.database_;
      transaction_ = &locks.t_;
      return;
    }
    own_ = std::make_unique<db::Database>(locks.database_.databaseName());
    own_->setUser(login.user);
    own_->setPassword(login.password);
    own_->open();
    ownTransaction_ = std::make_unique<db::Transaction>(*own_, TransactionParams());
    database_ = own_.get();
    transaction_ = ownTransaction_.get();
  }
  db::Database& database() { return *database_; }
  db::Transaction& transaction() { return *transaction_; }

 private:
  std::unique_ptr<db::Database> own_;
  std::unique_ptr<db::Transaction> ownTransaction_;
  db::Database* database_ = nullptr;
  db::Transaction* transaction_ = nullptr;
};

QStringList EditLocks::TransactionParams() {
  // Every lock statement commits at once, so a wait is short; a workstation that hangs in
  // the middle of one must not hold the others forever.
  return {QStringLiteral("read_committed"), QStringLiteral("no_rec_version"), QStringLiteral("wait"),
          QStringLiteral("write"), QStringLiteral("lock_timeout=10")};
}

EditLocks::EditLocks(db::Database& database, db::Transaction& lockTransaction)
    : database_(database), t_(lockTransaction) {}

QString EditLocks::UserName() const { return userName_ ? userName_() : database_.user(); }

bool EditLocks::UseLocks() {
  if (!useLocks_.tested()) useLocks_.set(UserTableExists(t_, QStringLiteral("DOCLOCKS")));
  return useLocks_.yes();
}

void EditLocks::SetUseLocks(bool value) {
  if (value)
    useLocks_.set(true);
  else
    useLocks_.reset();
}

qint64 EditLocks::AttachmentId() {
  if (attachmentId_ == 0) {
    {
      db::Statement s(t_, QStringLiteral("select mon$attachment_id from MON$ATTACHMENTS MA where "
                                         "Ma.mon$attachment_id = current_connection"));
      s.open();
      if (s.fetch()) attachmentId_ = s.field(0).asInt64();
    }
    CommitIfActive(t_);
  }
  return attachmentId_;
}

void EditLocks::DeleteStaleLocks() {
  try {
    CommitIfActive(t_);
    Monitor monitor(*this);
    DeleteStaleLocks(monitor);
  } catch (const db::Error&) {
    // Rows of gone attachments count for nothing; the next operation removes them.
  }
}

void EditLocks::DeleteStaleLocks(Monitor& monitor) {
  // A transaction that does not wait: a row that another workstation is removing at the
  // same moment is gone for this one too, and what is left stays for the next operation.
  try {
    db::Transaction t(monitor.database(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                           QStringLiteral("nowait"), QStringLiteral("write")});
    {
      db::Statement s(t, QStringLiteral("delete from doclocks DL where not ") + kHolderAttached);
      s.execute();
    }
    t.commit();
  } catch (const db::Error&) {
  }
}

int EditLocks::CountLiveLocks(db::Transaction& t, int docId, int docType, bool mine) {
  const qint64 me = AttachmentId();
  int count = 0;
  {
    db::Statement s(t, kLiveLocksOfDoc + (mine ? QStringLiteral("= :ATTACH_ID") : QStringLiteral("<> :ATTACH_ID")));
    s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
    s.param(QStringLiteral("DOC_ID")).setInt(docId);
    s.param(QStringLiteral("ATTACH_ID")).setInt(me);
    s.open();
    if (s.fetch()) count = s.field(0).asInt();
  }
  return count;
}

bool EditLocks::IsDocLockedByOther(int docId, int docType) {
  if (!UseLocks()) return false;
  CommitIfActive(t_);
  AttachmentId();
  Monitor monitor(*this);
  db::Transaction& t = monitor.transaction();
  bool locked = false;
  try {
    DeleteStaleLocks(monitor);
    locked = CountLiveLocks(t, docId, docType, false) > 0;
  } catch (...) {
    if (t.active()) t.rollback();
    throw;
  }
  CommitIfActive(t);
  return locked;
}

bool EditLocks::IsDocLockedByMe(int docId, int docType) {
  if (!UseLocks()) return true;
  CommitIfActive(t_);
  const bool mine = CountLiveLocks(t_, docId, docType, true) > 0;
  CommitIfActive(t_);
  return mine;
}

int EditLocks::DocLockedByMe(int docType) {
  if (!UseLocks()) return -1;
  int docId = -1;
  {
    db::Statement s(t_, QStringLiteral("select first 1 DOC_ID from DOCLOCKS where DOC_TYPE = :DOC_TYPE and ATTACH_ID = "
                                       ":ATTACH_ID order by ID desc"));
    s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
    s.param(QStringLiteral("ATTACH_ID")).setInt(AttachmentId());
    s.open();
    if (s.fetch()) docId = s.field(0).asInt();
  }
  CommitIfActive(t_);
  return docId;
}

bool EditLocks::GetDocLockInfo(int docId, int docType, QStringList& lines) {
  if (!UseLocks()) {
    lines.clear();
    return true;
  }
  lines.clear();
  bool found = false;
  std::unique_ptr<Monitor> monitor;
  try {
    monitor = std::make_unique<Monitor>(*this);
    db::Statement s(monitor->transaction(),
                    QStringLiteral("select ID, HOSTNAME, USERNAME, DATE_LOCK, ATTACH_ID, DOC_ID, DOC_TYPE "
                                   "from doclocks DL where DL.doc_type = :DOC_TYPE and DL.DOC_ID = :DOC_ID and ") +
                        kHolderAttached);
    s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
    s.param(QStringLiteral("DOC_ID")).setInt(docId);
    s.open();
    if (s.fetch()) {
      found = true;
      lines << QStringLiteral("\tКомпьютер: ") + s.field(QStringLiteral("HOSTNAME")).asString()
            << QStringLiteral("\tПользователь: ") + s.field(QStringLiteral("USERNAME")).asString()
            << QStringLiteral("\tДата и время начала блокировки: ") +
                   FormatDateTime(QStringLiteral("DD.MM.YYYY HH:NN:SS"), s.field(QStringLiteral("DATE_LOCK")).asDateTime());
    }
  } catch (const db::Error& e) {
    if (errorLog_) errorLog_(e.text() + QStringLiteral(" (") + QString::number(docId) + QStringLiteral(")"));
    found = false;
    lines.clear();
  }
  try {
    if (monitor) CommitIfActive(monitor->transaction());
  } catch (const db::Error&) {
    // The holder query reports no holder on any database error.
  }
  return found;
}

void EditLocks::WarnDocLocked(int docId, int docType) {
  QStringList lines;
  if (!GetDocLockInfo(docId, docType, lines)) return;
  QString text = lines.join(QLatin1Char(';'));
  text.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
  text.remove(QLatin1Char('"'));
  text.prepend(QStringLiteral("\r\nВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем для изменения:\r\n"));
  MsgBox(text, QString(), mb::OK | mb::ICONWARNING);
}

bool EditLocks::LockDoc(int docId, int docType) {
  try {
    if (!UseLocks() || IsDocLockedByMe(docId, docType)) return true;
    AttachmentId();
    Monitor monitor(*this);
    try {
      return TakeLock(monitor, docId, docType);
    } catch (...) {
      if (monitor.transaction().active()) monitor.transaction().rollback();
      throw;
    }
  } catch (const std::exception& e) {
    // Whatever went wrong, no lock row of ours stays behind to hold the document.
    try {
      if (t_.active()) t_.rollback();
      if (attachmentId_ != 0) UnlockDoc(docId, docType);
    } catch (const std::exception&) {
    }
    if (errorLog_) errorLog_(errorText(e) + QStringLiteral(" (") + QString::number(docId) + QStringLiteral(")"));
    return false;
  }
}

bool EditLocks::TakeLock(Monitor& monitor, int docId, int docType) {
  const qint64 me = AttachmentId();
  db::Transaction& t = monitor.transaction();
  DeleteStaleLocks(monitor);
  {
    // One attachment holds at most one lock per document kind.
    db::Statement s(t, QStringLiteral("delete  from doclocks DL  where DL.doc_type = :DOC_TYPE and "
                                      "DL.ATTACH_ID = :ATTACH_ID"));
    s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
    s.param(QStringLiteral("ATTACH_ID")).setInt(me);
    s.execute();
  }
  CommitIfActive(t);

  // Taken only when no live attachment holds the document already.
  quint64 inserted = 0;
  {
    db::Statement s(t, QStringLiteral("INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) "
                                      "SELECT :HOSTNAME, :USERNAME, :ATTACH_ID, :DOC_ID, :DOC_TYPE FROM RDB$DATABASE "
                                      "WHERE NOT EXISTS (select 1 from doclocks DL where DL.doc_type = :DOC_TYPE and "
                                      "DL.DOC_ID = :DOC_ID and DL.ATTACH_ID <> :ATTACH_ID and ") +
                           kHolderAttached + QStringLiteral(")"));
    s.param(QStringLiteral("HOSTNAME")).setString(computerName_);
    s.param(QStringLiteral("USERNAME")).setString(UserName());
    s.param(QStringLiteral("ATTACH_ID")).setInt(me);
    s.param(QStringLiteral("DOC_ID")).setInt(docId);
    s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
    s.execute();
    inserted = s.rowsAffected();
  }
  CommitIfActive(t);
  if (inserted == 0) return false;

  // Two workstations may have inserted at once, each before seeing the other's row:
  // the older lock (the lower ID) wins and the younger one withdraws.
  int olderRivals = 0;
  {
    db::Statement s(t, QStringLiteral("select count(*) from doclocks DL where DL.doc_type = :DOC_TYPE and "
                                      "DL.DOC_ID = :DOC_ID and DL.ATTACH_ID <> :ATTACH_ID and ") +
                           kHolderAttached +
                           QStringLiteral(" and DL.ID < (select max(M.ID) from doclocks M where M.doc_type = :DOC_TYPE "
                                          "and M.DOC_ID = :DOC_ID and M.ATTACH_ID = :ATTACH_ID)"));
    s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
    s.param(QStringLiteral("DOC_ID")).setInt(docId);
    s.param(QStringLiteral("ATTACH_ID")).setInt(me);
    s.open();
    if (s.fetch()) olderRivals = s.field(0).asInt();
  }
  CommitIfActive(t);
  if (olderRivals == 0) return true;
  UnlockDoc(docId, docType);
  return false;
}

bool EditLocks::UnlockDoc(int docId, int docType) {
  if (!UseLocks()) return true;
  {
    db::Statement s(t_, QStringLiteral("delete  from doclocks  where doc_type = :DOC_TYPE and DOC_ID = :DOC_ID "
                                       "and ATTACH_ID = :ATTACH_ID"));
    s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
    s.param(QStringLiteral("DOC_ID")).setInt(docId);
    s.param(QStringLiteral("ATTACH_ID")).setInt(AttachmentId());
    s.execute();
  }
  CommitIfActive(t_);
  return true;
}
