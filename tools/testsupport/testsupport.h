#pragma once
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "common/msgbox.h"

namespace testsupport {

// Lets the event loop run until the condition holds or the milliseconds have passed.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A folder of its own for one test, below the run's temporary folder; removed afterwards.
class TempDir {
 public:
  TempDir();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  void write(const QString& name, const QByteArray& bytes) const;
  QByteArray read(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

// A buffer opened for reading and writing, at its start: a device for the calls that stream.
struct Stream {
  explicit Stream(const QByteArray& bytes = {}) : data(bytes), device(&data) { device.open(QIODevice::ReadWrite); }
  QByteArray data;
  QBuffer device;
};

// An exclusive lock on a file, shared by the test processes of a run, held while the object
// lives. A waiting process wakes as soon as the holder lets go, and the kernel lets go for a
// process that dies, so there is no stale lock to detect.
class FileLock {
 public:
  explicit FileLock(const QString& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// Answers the project's message boxes while it lives and records what they said.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(int answer = mb::IDOK);
  ~MessageBoxAnswerer();
  void setAnswer(int answer) { answer_ = answer; }
  const QList<MessageBoxRequest>& asked() const { return asked_; }

 private:
  int answer_;
  QList<MessageBoxRequest> asked_;
  MessageBoxHandler previous_;
};

// The source tree and the build's program folder (ORVANE_SOURCE_DIR / ORVANE_BIN_DIR override).
QString SourceDir();
QString BinDir();

// A QApplication for widget tests (offscreen), created once.
void EnsureApplication();

// Sends signal to the process a test started, and only to it: false when it has no process
// (it ended already), where kill() would take pid 0 for the whole process group, which holds
// the test runner itself.
bool SignalProcess(const QProcess& process, int signal);

}  // namespace testsupport
