#include "tools/testsupport/testsupport.h"

#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

namespace {
QString tempRoot() {
  const QByteArray root = qgetenv("ORVANE_TEST_TMP");
  return root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root);
}
}  // namespace

TempDir::TempDir() : dir_(tempRoot() + QStringLiteral("/t-XXXXXX")) {
  if (!dir_.isValid()) ADD_FAILURE() << "cannot create a temporary folder below " << tempRoot().toStdString();
}

void TempDir::write(const QString& name, const QByteArray& bytes) const {
  QFile f(file(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) ADD_FAILURE() << "cannot write " << name.toStdString();
}

QByteArray TempDir::read(const QString& name) const {
  QFile f(file(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

FileLock::FileLock(const QString& path) {
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  int rc;
  do rc = ::flock(fd_, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  locked_ = rc == 0;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

MessageBoxAnswerer::MessageBoxAnswerer(int answer) : answer_(answer) {
  previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
    asked_.append(r);
    return answer_;
  });
}

MessageBoxAnswerer::~MessageBoxAnswerer() { SetMessageBoxHandler(std::move(previous_)); }

QString SourceDir() {
  const QByteArray dir = qgetenv("ORVANE_SOURCE_DIR");
  return QString::fromLocal8Bit(dir.isEmpty() ? QByteArray(ORVANE_SOURCE_DIR_DEFAULT) : dir);
}

QString BinDir() {
  const QByteArray dir = qgetenv("ORVANE_BIN_DIR");
  return QString::fromLocal8Bit(dir.isEmpty() ? QByteArray(ORVANE_BIN_DIR_DEFAULT) : dir);
}

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "orvane_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

bool SignalProcess(const QProcess& process, int signal) {
  const qint64 pid = process.processId();
  return pid > 1 && ::kill(pid_t(pid), signal) == 0;
}

}  // namespace testsupport
