#pragma once
// The operation driver behind ExecuteCSOperation, with the seams that tests and the library
// set: how the key password is asked, the transport time-out, the clock and the test for
// the older service generation.
#include <QByteArray>
#include <QDateTime>
#include <functional>

#include "adapter/cs_log.h"
#include "adapter/cs_password.h"
#include "adapter/cs_protocol.h"
#include "common/cs_params.h"

class TCSDriver {
 public:
  // The process-wide driver of the library; its remembered password dies with the library.
  static TCSDriver& Instance();

  TCSDriver() { ResetHooks(); }

  int Execute(TCSParams& Params, const QByteArray& Data, QByteArray& Out, int useRegistry);

  void SetPasswordProvider(KeyPasswordState::Provider provider) { password_.SetProvider(std::move(provider)); }
  void SetTimeout(int seconds) { timeoutSec_ = seconds; }
  void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }
  void SetOldServiceCheck(std::function<bool()> check) { oldService_ = std::move(check); }
  // The key password dialog, 3600 s per wait, the system clock and the process list (read
  // at most every few seconds).
  void ResetHooks();

  bool OldServiceRunning() const { return oldService_(); }
  KeyPasswordState& Password() { return password_; }
  CSLog& Log() { return log_; }

  static constexpr int kDefaultTimeoutSec = 3600;

 private:
  KeyPasswordState password_;
  CSLog log_;
  int timeoutSec_ = kDefaultTimeoutSec;
  std::function<QDateTime()> now_;
  std::function<bool()> oldService_;
};
