#include "db/database.h"

#include <QFile>

#include "common/codec.h"
#include "db/embedded.h"
#include "db/fb_api.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace db {

namespace {

void putString(QByteArray& b, unsigned char tag, const QByteArray& value) {
  if (value.size() > 255) throw Error(ErrorKind::ParameterTooLong, QStringLiteral("Слишком длинное значение параметра подключения к БД"));
  b.append(char(tag));
  b.append(char(value.size()));
  b.append(value);
}

void putNumber(QByteArray& b, unsigned char tag, quint32 value) {
  b.append(char(tag));
  b.append(char(4));
  fb::putInt32(b, value);
}

// Reads one info item's value from a getInfo answer.
struct InfoReader {
  const unsigned char* p;
  const unsigned char* end;
  bool truncated() const { return p < end && *p == isc_info_truncated; }
  bool next(unsigned char& tag, const unsigned char*& data, int& length) {
    if (p >= end || *p == isc_info_end || *p == isc_info_truncated) return false;
    tag = *p++;
    if (p + 2 > end) return false;
    length = int(fb::getInt(p, 2));
    p += 2;
    data = p;
    p += length;
    return p <= end;
  }
};

QString counted(const unsigned char* p, int length) {
  return win1251::toUnicode(reinterpret_cast<const char*>(p), length);
}

// The first of the strings in a "count, then length-prefixed strings" value.
QStringList countedList(const unsigned char* data, int length) {
  QStringList out;
  if (length < 1) return out;
  int count = data[0];
  int pos = 1;
  while (count-- > 0 && pos < length) {
    const int n = data[pos++];
    if (pos + n > length) break;
    out.append(counted(data + pos, n));
    pos += n;
  }
  return out;
}

}  // namespace

Database::Database() : status_(std::make_unique<fb::Status>()) {}

Database::Database(const QString& connectionString) : Database() { databaseName_ = connectionString; }

fb::Status& Database::status() const {
  if (std::this_thread::get_id() == owner_) return *status_;
  thread_local fb::Status own;
  return own;
}

Database::~Database() {
  close();
  for (Transaction* t : transactions_) t->detachFromDatabase();
  for (Statement* s : statements_) s->detachFromDatabase();
}

Firebird::IAttachment* Database::attachment() const {
  if (!attachment_) throw Error(ErrorKind::NotConnected, QStringLiteral("Нет соединения с БД"));
  return attachment_;
}

QByteArray Database::dpb(bool creating, int pageSize) const {
  QString user = user_, password = password_, role = role_, charSet = charSet_;
  QStringList extra;
  QByteArray b;
  b.append(char(isc_dpb_version1));
  for (const QString& line : params_) {
    const qsizetype eq = line.indexOf(u'=');
    QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
    const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    if (name.startsWith(QLatin1String("isc_dpb_"))) name = name.mid(8);
    if (name.isEmpty()) continue;
    if (name == u"user_name") user = value;
    else if (name == u"password") password = value;
    else if (name == u"lc_ctype") charSet = value;
    else if (name == u"sql_role_name") role = value;
    else if (name == u"num_buffers") putNumber(b, isc_dpb_num_buffers, value.toUInt());
    else if (name == u"connect_timeout") putNumber(b, isc_dpb_connect_timeout, value.toUInt());
    else if (name == u"config") putString(b, isc_dpb_config, value.toUtf8());
    else throw Error(ErrorKind::UnknownParameter, QStringLiteral("Неизвестный параметр подключения к БД \"%1\"").arg(name));
  }
  // Every login text, the file name among them, travels in UTF-8, the security database's
  // own encoding: a name or password with letters outside ASCII logs in as it was made.
  b.append(char(isc_dpb_utf8_filename));
  b.append(char(0));
  if (!user.isEmpty()) putString(b, isc_dpb_user_name, user.toUtf8());
  if (!password.isEmpty()) putString(b, isc_dpb_password, password.toUtf8());
  if (!role.isEmpty()) putString(b, isc_dpb_sql_role_name, role.toUtf8());
  if (!charSet.isEmpty()) putString(b, isc_dpb_lc_ctype, charSet.toLatin1());
  if (creating) {
    putNumber(b, isc_dpb_page_size, quint32(pageSize));
    putNumber(b, isc_dpb_sql_dialect, 3);
    putString(b, isc_dpb_set_db_charset, QByteArrayLiteral("WIN1251"));
  }
  return b;
}

void Database::open() {
  if (attachment_) return;
  if (databaseName_.isEmpty()) throw Error(ErrorKind::NoDatabaseName, QStringLiteral("Не указана база данных"));
  PrepareEmbedded();
  const QByteArray d = dpb(false, 0);
  const QByteArray name = databaseName_.toUtf8();
  attachment_ = fb::provider()->attachDatabase(status_.get(), name.constData(), unsigned(d.size()),
                                               reinterpret_cast<const unsigned char*>(d.constData()));
  attached();
}

void Database::create(int pageSize) {
  if (attachment_) throw Error(ErrorKind::AlreadyConnected, QStringLiteral("Соединение с БД уже установлено"));
  if (databaseName_.isEmpty()) throw Error(ErrorKind::NoDatabaseName, QStringLiteral("Не указана база данных"));
  PrepareEmbedded();
  const QByteArray d = dpb(true, pageSize);
  const QByteArray name = databaseName_.toUtf8();
  attachment_ = fb::provider()->createDatabase(status_.get(), name.constData(), unsigned(d.size()),
                                               reinterpret_cast<const unsigned char*>(d.constData()));
  attached();
}

void Database::attached() {
  if (!afterConnect_) return;
  try {
    afterConnect_(*this);
  } catch (...) {
    close();
    throw;
  }
}

void Database::close() {
  if (!attachment_) return;
  for (Transaction* t : transactions_) {
    try {
      if (t->active()) t->rollback();
    } catch (const Error&) {
      // The attachment goes anyway; the transaction with it.
    }
  }
  for (Statement* s : statements_) s->unprepare();
  fb::QuietStatus quiet;
  attachment_->detach(&quiet);
  if (quiet.failed()) attachment_->release();
  attachment_ = nullptr;
}

void Database::drop() {
  Firebird::IAttachment* a = attachment();
  for (Transaction* t : transactions_)
    if (t->active()) t->rollback();
  for (Statement* s : statements_) s->unprepare();
  a->dropDatabase(status_.get());
  attachment_ = nullptr;
}

bool Database::answers() {
  if (!attachment_) return false;
  try {
    info();
    return true;
  } catch (const Error&) {
    return false;
  }
}

DatabaseInfo Database::info() {
  const unsigned char items[] = {isc_info_attachment_id, isc_info_firebird_version, isc_info_db_id,
                                 isc_info_user_names, isc_info_end};
  std::vector<unsigned char> buffer(16384);
  for (;;) {
    attachment()->getInfo(status_.get(), sizeof items, items, unsigned(buffer.size()), buffer.data());
    // An answer too long for the buffer ends in isc_info_truncated: ask again with more room.
    InfoReader scan{buffer.data(), buffer.data() + buffer.size()};
    unsigned char tag;
    const unsigned char* data;
    int length;
    while (scan.next(tag, data, length)) {
    }
    if (scan.truncated() && buffer.size() < (1u << 22)) {
      buffer.resize(buffer.size() * 4);
      continue;
    }
    break;
  }
  DatabaseInfo info;
  InfoReader r{buffer.data(), buffer.data() + buffer.size()};
  unsigned char tag;
  const unsigned char* data;
  int length;
  while (r.next(tag, data, length)) {
    switch (tag) {
      case isc_info_attachment_id: info.attachmentId = qint64(fb::getInt(data, length)); break;
      case isc_info_firebird_version: {
        const QStringList v = countedList(data, length);
        if (!v.isEmpty()) info.serverVersion = v.first();
        break;
      }
      case isc_info_db_id: {
        const QStringList v = countedList(data, length);
        if (v.size() > 0) info.fileName = v[0];
        if (v.size() > 1) info.siteName = v[1];
        break;
      }
      case isc_info_user_names:
        if (length >= 1) info.userNames.append(counted(data + 1, std::min<int>(data[0], length - 1)));
        break;
      default: break;
    }
  }
  return info;
}

void Database::executeImmediate(const QString& sql) {
  Transaction t(*this);
  Statement s(t);
  s.setParamCheck(false);
  s.prepare(sql);
  s.execute();
  t.commit();
}

}  // namespace db
