#include "core/edit_locks.h"

#include "common/format.h"
#include "common/msgbox.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace {

const QString kLiveLocksOfDoc = QStringLiteral(
    "select count(*)  from doclocks DL join MON$ATTACHMENTS MA on MA.mon$attachment_id = DL.attach_id  "
    "where DL.doc_type = :DOC_TYPE and DL.DOC_ID = :DOC_ID and DL.ATTACH_ID ");

}  // namespace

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
  CommitIfActive(t_);
  {
    db::Statement s(t_, QStringLiteral("delete from doclocks DL where not exists(select 1 from MON$ATTACHMENTS MA "
                                       "where DL.ATTACH_ID = MA.mon$attachment_id)"));
    s.execute();
  }
  CommitIfActive(t_);
}

int EditLocks::CountLiveLocks(int docId, int docType, bool mine) {
  const qint64 me = AttachmentId();
  int count = 0;
  {
    db::Statement s(t_, kLiveLocksOfDoc + (mine ? QStringLiteral("= :ATTACH_ID") : QStringLiteral("<> :ATTACH_ID")));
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
  bool locked = false;
  try {
    DeleteStaleLocks();
    locked = CountLiveLocks(docId, docType, false) > 0;
  } catch (...) {
    CommitIfActive(t_);
    throw;
  }
  CommitIfActive(t_);
  return locked;
}

bool EditLocks::IsDocLockedByMe(int docId, int docType) {
  if (!UseLocks()) return true;
  CommitIfActive(t_);
  const bool mine = CountLiveLocks(docId, docType, true) > 0;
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
  try {
    db::Statement s(t_, QStringLiteral(
                            "select * from (select ID, HOSTNAME, USERNAME, DATE_LOCK, ATTACH_ID, DOC_ID, DOC_TYPE "
                            "from doclocks DL join MON$ATTACHMENTS MA on MA.mon$attachment_id = DL.attach_id) "
                            "where doc_type = :DOC_TYPE and DOC_ID = :DOC_ID"));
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
    CommitIfActive(t_);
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
  if (!UseLocks() || IsDocLockedByMe(docId, docType)) return true;
  const qint64 me = AttachmentId();
  try {
    DeleteStaleLocks();
    {
      // One attachment holds at most one lock per document kind.
      db::Statement s(t_, QStringLiteral("delete  from doclocks DL  where DL.doc_type = :DOC_TYPE and "
                                         "DL.ATTACH_ID = :ATTACH_ID"));
      s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
      s.param(QStringLiteral("ATTACH_ID")).setInt(me);
      s.execute();
    }
    CommitIfActive(t_);

    // Taken only when no live attachment holds the document already.
    quint64 inserted = 0;
    {
      db::Statement s(t_, QStringLiteral(
                              "INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) "
                              "SELECT :HOSTNAME, :USERNAME, :ATTACH_ID, :DOC_ID, :DOC_TYPE FROM RDB$DATABASE "
                              "WHERE NOT EXISTS (select 1 from doclocks DL join MON$ATTACHMENTS MA on "
                              "MA.mon$attachment_id = DL.attach_id where DL.doc_type = :DOC_TYPE and "
                              "DL.DOC_ID = :DOC_ID and DL.ATTACH_ID <> :ATTACH_ID)"));
      s.param(QStringLiteral("HOSTNAME")).setString(computerName_);
      s.param(QStringLiteral("USERNAME")).setString(UserName());
      s.param(QStringLiteral("ATTACH_ID")).setInt(me);
      s.param(QStringLiteral("DOC_ID")).setInt(docId);
      s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
      s.execute();
      inserted = s.rowsAffected();
    }
    CommitIfActive(t_);
    if (inserted == 0) return false;

    // Two workstations may have inserted at once, each before seeing the other's row:
    // the older lock (the lower ID) wins and the younger one withdraws.
    int olderRivals = 0;
    {
      db::Statement s(t_, QStringLiteral(
                              "select count(*) from doclocks DL join MON$ATTACHMENTS MA on "
                              "MA.mon$attachment_id = DL.attach_id where DL.doc_type = :DOC_TYPE and "
                              "DL.DOC_ID = :DOC_ID and DL.ATTACH_ID <> :ATTACH_ID and DL.ID < (select max(M.ID) "
                              "from doclocks M where M.doc_type = :DOC_TYPE and M.DOC_ID = :DOC_ID and "
                              "M.ATTACH_ID = :ATTACH_ID)"));
      s.param(QStringLiteral("DOC_TYPE")).setInt(docType);
      s.param(QStringLiteral("DOC_ID")).setInt(docId);
      s.param(QStringLiteral("ATTACH_ID")).setInt(me);
      s.open();
      if (s.fetch()) olderRivals = s.field(0).asInt();
    }
    CommitIfActive(t_);
    if (olderRivals == 0) return true;
    UnlockDoc(docId, docType);
    return false;
  } catch (...) {
    if (t_.active()) t_.rollback();
    throw;
  }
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
