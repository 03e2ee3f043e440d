#pragma once
// Internal to db/: the Firebird OO API entry points and the status wrapper that turns a
// failed call into db::Error. Nothing outside db/ includes this header.
#include <firebird/Interface.h>

#include <QByteArray>

#include "db/error.h"

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Like Firebird's ThrowStatusWrapper, but throws db::Error.
class Status : public Firebird::BaseStatusWrapper<Status> {
 public:
  Status();
  ~Status();
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  static void checkException(Status* s) {
    if (s->dirty && (s->getState() & Firebird::IStatus::STATE_ERRORS)) throwError(s->status);
  }
  [[noreturn]] static void throwError(Firebird::IStatus* status);
};

// A status for clean-up paths (destructors, rollback after failure) that must not throw.
class QuietStatus {
 public:
  QuietStatus();
  ~QuietStatus();
  Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
  bool failed() const { return wrapper_.getState() & Firebird::IStatus::STATE_ERRORS; }

 private:
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

// Parameter buffers in the classic tag/length/value layout.
inline void putInt16(QByteArray& b, unsigned v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
inline void putInt32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
inline quint32 getInt(const unsigned char* p, int length) {
  quint32 v = 0;
  for (int i = 0; i < length; ++i) v |= quint32(p[i]) << (8 * i);
  return v;
}

}  // namespace db::fb
