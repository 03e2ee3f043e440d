#include "db/transaction.h"

#include <QRegularExpression>

#include "db/database.h"
#include "db/fb_api.h"
#include "db/statement.h"

namespace db {

Transaction::Transaction(Database& database, const QStringList& params) : database_(&database) {
  setParams(params);
  database_->add(this);
}

Transaction::~Transaction() {
  if (handle_) {
    for (Statement* s : statements_) s->transactionEnding();
    fb::QuietStatus quiet;
    handle_->rollback(&quiet);
    if (quiet.failed()) handle_->release();
    handle_ = nullptr;
  }
  for (Statement* s : statements_) s->detachFromTransaction();
  if (database_) database_->remove(this);
}

void Transaction::detachFromDatabase() {
  database_ = nullptr;
  handle_ = nullptr;  // gone with the attachment
}

void Transaction::setParams(const QStringList& params) {
  params_ = params;
  tpb();  // refuses unknown words now rather than at start
}

QByteArray Transaction::tpb() const {
  QByteArray b;
  b.append(char(isc_tpb_version3));
  for (const QString& raw : params_) {
    QString word = raw.trimmed().toLower();
    if (word.startsWith(QLatin1String("isc_tpb_"))) word = word.mid(8);
    if (word.isEmpty()) continue;
    if (word == u"read_committed") b.append(char(isc_tpb_read_committed));
    else if (word == u"rec_version") b.append(char(isc_tpb_rec_version));
    else if (word == u"no_rec_version") b.append(char(isc_tpb_no_rec_version));
    else if (word == u"nowait") b.append(char(isc_tpb_nowait));
    else if (word == u"wait") b.append(char(isc_tpb_wait));
    else if (word == u"read") b.append(char(isc_tpb_read));
    else if (word == u"write") b.append(char(isc_tpb_write));
    else if (word == u"concurrency") b.append(char(isc_tpb_concurrency));
    else if (word == u"consistency") b.append(char(isc_tpb_consistency));
    else if (word == u"no_auto_undo") b.append(char(isc_tpb_no_auto_undo));
    else if (word.startsWith(QLatin1String("lock_timeout="))) {
      bool ok = false;
      const uint seconds = word.mid(13).toUInt(&ok);
      if (!ok) throw Error(ErrorKind::UnknownParameter, QStringLiteral("Недопустимый параметр транзакции \"%1\"").arg(raw));
      b.append(char(isc_tpb_lock_timeout));
      b.append(char(4));
      fb::putInt32(b, seconds);
    } else {
      throw Error(ErrorKind::UnknownParameter, QStringLiteral("Неизвестный параметр транзакции \"%1\"").arg(raw));
    }
  }
  return b;
}

void Transaction::start() {
  if (handle_) throw Error(ErrorKind::TransactionActive, QStringLiteral("Транзакция уже начата"));
  if (!database_) throw Error(ErrorKind::NotConnected, QStringLiteral("Нет соединения с БД"));
  const QByteArray t = tpb();
  handle_ = database_->attachment()->startTransaction(&database_->status(), unsigned(t.size()),
                                                     reinterpret_cast<const unsigned char*>(t.constData()));
  openCursors_ = 0;
}

void Transaction::ended() {
  handle_ = nullptr;
  openCursors_ = 0;
}

void Transaction::commit() {
  if (!handle_) throw Error(ErrorKind::TransactionNotActive, QStringLiteral("Транзакция не начата"));
  for (Statement* s : statements_) s->transactionEnding();
  handle_->commit(&database_->status());
  ended();
}

void Transaction::rollback() {
  if (!handle_) throw Error(ErrorKind::TransactionNotActive, QStringLiteral("Транзакция не начата"));
  for (Statement* s : statements_) s->transactionEnding();
  fb::QuietStatus quiet;
  handle_->rollback(&quiet);
  if (quiet.failed()) {
    // A transaction whose attachment broke cannot be rolled back; it is gone either way.
    const Error e = Error::fromStatus(&quiet);
    handle_->release();
    ended();
    throw e;
  }
  ended();
}

void Transaction::commitRetaining() {
  if (!handle_) throw Error(ErrorKind::TransactionNotActive, QStringLiteral("Транзакция не начата"));
  handle_->commitRetaining(&database_->status());
}

void Transaction::rollbackRetaining() {
  if (!handle_) throw Error(ErrorKind::TransactionNotActive, QStringLiteral("Транзакция не начата"));
  handle_->rollbackRetaining(&database_->status());
}

void Transaction::cursorClosed() {
  if (openCursors_ > 0) --openCursors_;
  statementDone();
}

void Transaction::statementDone() {
  if (autoCommit_ && handle_ && openCursors_ == 0) commit();
}

qint64 Transaction::genId(const QString& generator, qint64 increment) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
  if (!plain.match(generator).hasMatch())
    throw Error(ErrorKind::InvalidName, QStringLiteral("Недопустимое имя генератора \"%1\"").arg(generator));
  Statement s(*this, QStringLiteral("select gen_id(%1, cast(:INC as bigint)) from rdb$database").arg(generator.toUpper()));
  s.param(0).setInt(increment);
  s.open();
  s.fetch();
  const qint64 v = s.field(0).asInt64();
  s.close();
  return v;
}

}  // namespace db
