#pragma once
// A D-Bus session bus of one test's own: tests that own well-known names run in parallel
// without meeting each other. The daemon is stopped with the object.
#include <QString>

namespace testsupport {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool ok() const { return !address_.isEmpty(); }
  const QString& address() const { return address_; }

 private:
  qint64 pid_ = 0;
  QString address_;
};

}  // namespace testsupport
