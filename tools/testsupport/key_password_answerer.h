#pragma once
// Answers the adapter library's key password dialog whenever it shows, with the crypto
// stand-in's user password and the box left ticked, while the object lives.
#include <QByteArray>
#include <QTimer>

namespace testsupport {

class KeyPasswordAnswerer {
 public:
  explicit KeyPasswordAnswerer(const QByteArray& password);
  int shown() const { return shown_; }

 private:
  QTimer timer_;
  int shown_ = 0;
};

}  // namespace testsupport
