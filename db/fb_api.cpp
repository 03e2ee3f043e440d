#include "db/fb_api.h"

#include <QStringList>

#include "common/codec.h"

namespace db::fb {

Firebird::IMaster* master() {
  static Firebird::IMaster* m = Firebird::fb_get_master_interface();
  return m;
}

Firebird::IUtil* util() {
  static Firebird::IUtil* u = master()->getUtilInterface();
  return u;
}

Firebird::IProvider* provider() {
  static Firebird::IProvider* p = master()->getDispatcher();
  return p;
}

Status::Status() : BaseStatusWrapper(master()->getStatus()) {}
Status::~Status() { status->dispose(); }

void Status::throwError(Firebird::IStatus* status) { throw Error::fromStatus(status); }

QuietStatus::QuietStatus() : status_(master()->getStatus()), wrapper_(status_) {}
QuietStatus::~QuietStatus() { status_->dispose(); }

}  // namespace db::fb

namespace db {

static_assert(gds::deadlock == isc_deadlock && gds::io_error == isc_io_error && gds::lock_conflict == isc_lock_conflict &&
              gds::no_dup == isc_no_dup && gds::update_conflict == isc_update_conflict &&
              gds::foreign_key == isc_foreign_key && gds::login == isc_login && gds::except == isc_except &&
              gds::shutdown == isc_shutdown && gds::dsql_error == isc_dsql_error &&
              gds::unique_key_violation == isc_unique_key_violation && gds::network_error == isc_network_error);

Error::Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}

Error::Error(ErrorKind kind, const QString& text) : std::runtime_error(text.toStdString()), kind_(kind), text_(text) {}

Error::Error(const QString& text, int sqlCode, QList<std::intptr_t> gdsCodes, QString sqlState)
    : std::runtime_error(text.toStdString()),
      kind_(ErrorKind::Server),
      text_(text),
      sqlCode_(sqlCode),
      gdsCodes_(std::move(gdsCodes)),
      sqlState_(std::move(sqlState)) {}

Error Error::fromStatus(const Firebird::IStatus* status) {
  const intptr_t* v = status->getErrors();
  QList<std::intptr_t> codes;
  for (const intptr_t* p = v; *p != isc_arg_end;) {
    const intptr_t kind = *p++;
    if (kind == isc_arg_gds) codes.append(*p);
    p += (kind == isc_arg_cstring) ? 2 : 1;
  }
  // Texts in the vector (object names, exception messages) come in the attachment's
  // character set, which is windows-1251.
  char buffer[4096];
  fb::util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus*>(status));
  QString text = win1251::toUnicode(QByteArrayView(buffer, qstrnlen(buffer, sizeof buffer)));
  char state[FB_SQLSTATE_SIZE] = {};
  fb_sqlstate(state, v);
  return Error(text, isc_sqlcode(v), std::move(codes), QString::fromLatin1(state));
}

}  // namespace db
