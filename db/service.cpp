#include "db/service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "common/codec.h"
#include "db/embedded.h"
#include "db/fb_api.h"

namespace db {

namespace {

void putShortString(QByteArray& b, unsigned char tag, const QByteArray& v) {
  if (v.size() > 255) throw Error(ErrorKind::ParameterTooLong, QStringLiteral("Слишком длинное значение параметра службы сервера"));
  b.append(char(tag));
  b.append(char(v.size()));
  b.append(v);
}

// Arguments of a service action: strings with a two-byte length, numbers in four bytes.
void putString(QByteArray& b, unsigned char tag, const QByteArray& v) {
  if (v.size() > 65535) throw Error(ErrorKind::ParameterTooLong, QStringLiteral("Слишком длинное значение параметра службы сервера"));
  b.append(char(tag));
  fb::putInt16(b, unsigned(v.size()));
  b.append(v);
}

void putNumber(QByteArray& b, unsigned char tag, quint32 v) {
  b.append(char(tag));
  fb::putInt32(b, v);
}

void putByte(QByteArray& b, unsigned char tag, unsigned char v) {
  b.append(char(tag));
  b.append(char(v));
}

QByteArray path(const QString& p) { return QFile::encodeName(p); }

// Answer buffers: the length travels in 16 bits, so 64 KiB would read as 0.
constexpr size_t kAnswerSize = 32768;
// How long the service may go on saying it runs after its last output line.
constexpr qint64 kRunningTailMs = 120000;

// An empty answer of an action's output that only says the output is not ready yet.
bool notReadyYet(const unsigned char* answer) {
  return answer[3] == isc_info_data_not_ready || answer[3] == isc_info_svc_timeout;
}

// The security database keeps names in UTF-8 and refuses anything else.
QByteArray userText(const QString& s) { return s.toUtf8(); }

}  // namespace

Service::Service() : status_(std::make_unique<fb::Status>()) {}

Service::~Service() { detach(); }

void Service::attach() {
  if (service_) return;
  PrepareEmbedded();
  QByteArray spb;
  spb.append(char(isc_spb_version));
  spb.append(char(isc_spb_current_version));
  // The login in UTF-8, as the accounts are made (see userText).
  spb.append(char(isc_spb_utf8_filename));
  spb.append(char(0));
  if (!user_.isEmpty()) putShortString(spb, isc_spb_user_name, userText(user_));
  if (!password_.isEmpty()) putShortString(spb, isc_spb_password, userText(password_));
  const QByteArray name = (server_.isEmpty() ? QString() : server_ + u':').toUtf8() + "service_mgr";
  service_ = fb::provider()->attachServiceManager(status_.get(), name.constData(), unsigned(spb.size()),
                                                  reinterpret_cast<const unsigned char*>(spb.constData()));
}

void Service::detach() {
  if (!service_) return;
  fb::QuietStatus quiet;
  service_->detach(&quiet);
  if (quiet.failed()) service_->release();
  service_ = nullptr;
}

void Service::start(const QByteArray& spb) {
  if (!service_) throw Error(ErrorKind::ServiceNotAttached, QStringLiteral("Нет соединения со службой сервера"));
  try {
    service_->start(status_.get(), unsigned(spb.size()), reinterpret_cast<const unsigned char*>(spb.constData()));
  } catch (const Error&) {
    // An action that fails at once reports it here and again on the next question: that
    // question is asked here, so that the caller's next one gets its own answer.
    const unsigned char items[] = {isc_info_svc_line};
    unsigned char answer[256];
    fb::QuietStatus quiet;
    service_->query(&quiet, 0, nullptr, sizeof items, items, sizeof answer, answer);
    throw;
  }
}

// Reads the action's output line by line until it ends; errors of the action arrive here.
void Service::drain(const ProgressLine& progress) {
  const unsigned char items[] = {isc_info_svc_line};
  std::vector<unsigned char> buffer(kAnswerSize);
  for (;;) {
    service_->query(status_.get(), 0, nullptr, sizeof items, items, unsigned(buffer.size()), buffer.data());
    const unsigned char* p = buffer.data();
    if (*p != isc_info_svc_line) break;
    const unsigned length = fb::getInt(p + 1, 2);
    if (length == 0) {
      // An empty answer ends the output only when the action has finished; one that says
      // the next line is not ready yet is asked again. Stopping there would leave the rest
      // of the output unread, and the action would wait for a reader for ever.
      if (!notReadyYet(p)) break;
      QThread::msleep(1);
      continue;
    }
    if (progress) progress(win1251::toUnicode(reinterpret_cast<const char*>(p + 3), length));
  }
  // The output may end before the action does: ask until it has stopped, so that the next
  // action does not find the service busy and a late failure still reaches the caller. The
  // tail after the last line is short; a service that never says it stopped is given up on
  // instead of holding the caller for ever.
  const unsigned char running[] = {isc_info_svc_running};
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    service_->query(status_.get(), 0, nullptr, sizeof running, running, unsigned(buffer.size()), buffer.data());
    if (buffer[0] != isc_info_svc_running || fb::getInt(buffer.data() + 1, 4) == 0) return;
    if (waited.elapsed() > kRunningTailMs) {
      detach();
      throw Error(ErrorKind::ServiceUnfinished, QStringLiteral("Служба сервера не сообщила о завершении действия"));
    }
    QThread::msleep(2);
  }
}

QByteArray Service::query(unsigned char item) {
  if (!service_) throw Error(ErrorKind::ServiceNotAttached, QStringLiteral("Нет соединения со службой сервера"));
  const unsigned char items[] = {item};
  QByteArray out;
  std::vector<unsigned char> buffer(kAnswerSize);
  for (;;) {
    service_->query(status_.get(), 0, nullptr, sizeof items, items, unsigned(buffer.size()), buffer.data());
    const unsigned char* p = buffer.data();
    if (*p != item) return out;
    const unsigned length = fb::getInt(p + 1, 2);
    out.append(reinterpret_cast<const char*>(p + 3), length);
    if (length == 0 && notReadyYet(p)) {
      QThread::msleep(1);
      continue;
    }
    // Long answers come in pieces: ask until a piece is empty or complete.
    if (length == 0 || p[3 + length] != isc_info_truncated) return out;
  }
}

QString Service::serverVersion() {
  const QByteArray v = query(isc_info_svc_server_version);
  return win1251::toUnicode(v);
}

void Service::backup(const QString& database, const QString& backupFile, const ProgressLine& progress,
                     const BackupOptions& options) {
  QByteArray spb;
  spb.append(char(isc_action_svc_backup));
  putString(spb, isc_spb_dbname, path(database));
  putString(spb, isc_spb_bkp_file, path(backupFile));
  if (options.noGarbageCollection) putNumber(spb, isc_spb_options, isc_spb_bkp_no_garbage_collect);
  spb.append(char(isc_spb_verbose));
  start(spb);
  drainOrDetach(progress);
}

void Service::restore(const QString& backupFile, const QString& database, const ProgressLine& progress, bool replace) {
  RestoreOptions options;
  options.replace = replace;
  restore(backupFile, database, progress, options);
}

void Service::restore(const QString& backupFile, const QString& database, const ProgressLine& progress,
                      const RestoreOptions& options) {
  QByteArray spb;
  spb.append(char(isc_action_svc_restore));
  putString(spb, isc_spb_bkp_file, path(backupFile));
  putString(spb, isc_spb_dbname, path(database));
  quint32 flags = options.replace ? isc_spb_res_replace : isc_spb_res_create;
  if (options.useAllSpace) flags |= isc_spb_res_use_all_space;
  putNumber(spb, isc_spb_options, flags);
  if (options.pageSize > 0) putNumber(spb, isc_spb_res_page_size, quint32(options.pageSize));
  spb.append(char(isc_spb_verbose));
  start(spb);
  drainOrDetach(progress);
}

void Service::drainOrDetach(const ProgressLine& progress) {
  try {
    drain(progress);
  } catch (const Error&) {
    throw;
  } catch (...) {
    // The caller stopped reading: the action's output would keep the service busy.
    detach();
    throw;
  }
}

void Service::shutdown(const QString& database, int timeoutSeconds, ShutdownMode mode) {
  QByteArray spb;
  spb.append(char(isc_action_svc_properties));
  putString(spb, isc_spb_dbname, path(database));
  const unsigned char modes[] = {isc_spb_prp_sm_multi, isc_spb_prp_sm_single, isc_spb_prp_sm_full};
  putByte(spb, isc_spb_prp_shutdown_mode, modes[int(mode)]);
  putNumber(spb, isc_spb_prp_force_shutdown, quint32(std::max(timeoutSeconds, 0)));
  start(spb);
  drain({});
}

void Service::bringOnline(const QString& database) {
  QByteArray spb;
  spb.append(char(isc_action_svc_properties));
  putString(spb, isc_spb_dbname, path(database));
  putByte(spb, isc_spb_prp_online_mode, isc_spb_prp_sm_normal);
  start(spb);
  drain({});
}

namespace {

QByteArray userSpb(unsigned char action, const UserRecord& u, bool withPassword) {
  if (u.name.isEmpty()) throw Error(ErrorKind::NoUserName, QStringLiteral("Не указано имя пользователя"));
  QByteArray spb;
  spb.append(char(action));
  putString(spb, isc_spb_sec_username, userText(u.name));
  if (withPassword && !u.password.isEmpty()) putString(spb, isc_spb_sec_password, userText(u.password));
  putString(spb, isc_spb_sec_firstname, userText(u.firstName));
  putString(spb, isc_spb_sec_middlename, userText(u.middleName));
  putString(spb, isc_spb_sec_lastname, userText(u.lastName));
  if (u.userId != 0) putNumber(spb, isc_spb_sec_userid, quint32(u.userId));
  putNumber(spb, isc_spb_sec_admin, u.admin ? 1 : 0);
  return spb;
}

UserActionHook& globalUserHook() {
  static UserActionHook hook;
  return hook;
}

}  // namespace

UserActionHook Service::setUserActionHook(UserActionHook hook) {
  UserActionHook previous = std::move(globalUserHook());
  globalUserHook() = std::move(hook);
  return previous;
}

void Service::traceUser(const QString& action, const UserRecord& user) {
  if (!globalUserHook()) return;
  UserRecord shown = user;
  if (!shown.password.isEmpty()) shown.password = QStringLiteral("***");
  globalUserHook()(action, shown);
}

void Service::addUser(const UserRecord& user) {
  if (user.password.isEmpty()) throw Error(ErrorKind::PasswordNeeded, QStringLiteral("Для нового пользователя нужен пароль"));
  traceUser(QStringLiteral("add"), user);
  start(userSpb(isc_action_svc_add_user, user, true));
  drain({});
}

void Service::modifyUser(const UserRecord& user) {
  traceUser(QStringLiteral("modify"), user);
  start(userSpb(isc_action_svc_modify_user, user, true));
  drain({});
}

void Service::deleteUser(const QString& name) {
  traceUser(QStringLiteral("delete"), UserRecord{name, {}, {}, {}, {}, false, 0});
  QByteArray spb;
  spb.append(char(isc_action_svc_delete_user));
  putString(spb, isc_spb_sec_username, userText(name));
  start(spb);
  drain({});
}

QList<UserRecord> Service::users() {
  QByteArray spb;
  spb.append(char(isc_action_svc_display_user_adm));
  start(spb);
  const QByteArray data = query(isc_info_svc_get_users);
  QList<UserRecord> out;
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
  const auto* end = p + data.size();
  while (p < end) {
    const unsigned char tag = *p++;
    if (tag == isc_spb_sec_userid || tag == isc_spb_sec_groupid || tag == isc_spb_sec_admin) {
      if (p + 4 > end) break;
      const quint32 v = fb::getInt(p, 4);
      p += 4;
      if (tag == isc_spb_sec_admin && !out.isEmpty()) out.last().admin = v != 0;
      continue;
    }
    if (p + 2 > end) break;
    const unsigned n = fb::getInt(p, 2);
    p += 2;
    if (p + n > end) break;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
    p += n;
    switch (tag) {
      case isc_spb_sec_username: out.append(UserRecord{text, {}, {}, {}, {}, false}); break;
      case isc_spb_sec_firstname: if (!out.isEmpty()) out.last().firstName = text; break;
      case isc_spb_sec_middlename: if (!out.isEmpty()) out.last().middleName = text; break;
      case isc_spb_sec_lastname: if (!out.isEmpty()) out.last().lastName = text; break;
      default: break;
    }
  }
  return out;
}

}  // namespace db
