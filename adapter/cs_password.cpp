#include "adapter/cs_password.h"

#include <keyutils.h>
#include <string.h>

namespace {

constexpr int kCacheSeconds = 10 * 60;

key_serial_t findKey(const QByteArray& description) {
  const long id = keyctl_search(KEY_SPEC_USER_KEYRING, "user", description.constData(), 0);
  return id < 0 ? -1 : static_cast<key_serial_t>(id);
}

bool readKey(const QByteArray& description, QByteArray& out) {
  const key_serial_t id = findKey(description);
  if (id < 0) return false;
  void* buffer = nullptr;
  const long n = keyctl_read_alloc(id, &buffer);
  if (n < 0) return false;
  out = QByteArray(static_cast<const char*>(buffer), n);
  explicit_bzero(buffer, static_cast<size_t>(n));
  free(buffer);
  return true;
}

bool writeKey(const QByteArray& description, const QByteArray& value) {
  const key_serial_t id = add_key("user", description.constData(), value.constData(), static_cast<size_t>(value.size()),
                                  KEY_SPEC_USER_KEYRING);
  if (id < 0) return false;
  // Readable by the user's other processes, as the cache is meant to be shared between them.
  keyctl_setperm(id, KEY_POS_ALL | KEY_USR_VIEW | KEY_USR_READ | KEY_USR_WRITE | KEY_USR_SEARCH | KEY_USR_SETATTR);
  keyctl_set_timeout(id, kCacheSeconds);
  return true;
}

void removeKey(const QByteArray& description) {
  const key_serial_t id = findKey(description);
  if (id < 0) return;
  keyctl_invalidate(id);
  keyctl_unlink(id, KEY_SPEC_USER_KEYRING);
}

}  // namespace

bool KeyringUsable() {
  const key_serial_t id = add_key("user", "orvane-keyring-probe", "x", 1, KEY_SPEC_USER_KEYRING);
  if (id < 0) return false;
  keyctl_unlink(id, KEY_SPEC_USER_KEYRING);
  return true;
}

void WipeBytes(QByteArray& bytes) {
  if (!bytes.isEmpty()) {
    bytes.detach();
    explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
  }
  bytes.clear();
}

QByteArray KeyPasswordCache::TimeText(const QDateTime& t) {
  return t.toString(QStringLiteral("dd.MM.yy HH:mm:ss")).toLatin1();
}

QDateTime KeyPasswordCache::ParseTimeText(const QByteArray& text) {
  // Two-digit years belong to this century.
  QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yy HH:mm:ss"));
  if (t.isValid() && t.date().year() < 2000) t = t.addYears(100);
  return t;
}

bool KeyPasswordCache::Take(const QDateTime& now, QByteArray& password) {
  QByteArray stored;
  if (!readKey(name("KeyPW"), stored)) return false;
  QByteArray when;
  const QDateTime last = readKey(name("SignPW"), when) ? ParseTimeText(when) : QDateTime();
  if (!last.isValid() || now >= last.addSecs(kCacheSeconds)) {
    WipeBytes(stored);
    return false;
  }
  password = stored;
  WipeBytes(stored);
  writeKey(name("SignPW"), TimeText(now));
  return true;
}

void KeyPasswordCache::Store(const QByteArray& password, const QDateTime& now) {
  // The keyring refuses an empty entry: the older password and a fresh time stamp would
  // otherwise serve the next call without asking.
  if (password.isEmpty() || password.size() > kMaxKeyPasswordBytes || !writeKey(name("KeyPW"), password)) {
    Clear();
    return;
  }
  writeKey(name("SignPW"), TimeText(now));
}

void KeyPasswordCache::Forget(const QDateTime& now) {
  const bool exists = findKey(name("KeyPW")) >= 0 || findKey(name("SignPW")) >= 0;
  removeKey(name("KeyPW"));
  if (exists) writeKey(name("SignPW"), TimeText(now.addSecs(-3600)));
}

bool KeyPasswordCache::HasPassword() const { return findKey(name("KeyPW")) >= 0; }

QByteArray KeyPasswordCache::LastUseText() const {
  QByteArray text;
  readKey(name("SignPW"), text);
  return text;
}

void KeyPasswordCache::Clear() {
  removeKey(name("KeyPW"));
  removeKey(name("SignPW"));
}

bool KeyPasswordState::ForgetsPassword(int status) {
  return status == 218 || status == 220 || status == 227 || status == 229 || status == -1401;
}

int KeyPasswordState::Obtain(int useRegistry, const QDateTime& now, QByteArray& toSend) {
  toSend.clear();
  if (!remembered_.isEmpty()) {
    toSend = remembered_;
    return 0;
  }
  int status = 0;
  bool remember = false;
  if (useRegistry > 0 && cache_.Take(now, remembered_) && remembered_.size() > kMaxKeyPasswordBytes) {
    // It would fail every operation as long as it is cached.
    Clear();
    cache_.Clear();
  }
  if (remembered_.isEmpty()) {
    if (!provider_ || !provider_(remembered_, remember)) {
      remember = false;
      status = -7;
    }
  }
  toSend = remembered_;
  toSend.detach();
  if (!remember) Clear();
  if (useRegistry > 0) cache_.Store(toSend, now);
  return status;
}

void KeyPasswordState::ForgetAfter(int status, int useRegistry, const QDateTime& now) {
  if (!ForgetsPassword(status)) return;
  Clear();
  if (useRegistry > 0) cache_.Forget(now);
}
