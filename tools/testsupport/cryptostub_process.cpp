#include "tools/testsupport/cryptostub_process.h"

#include <QDir>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "tools/testsupport/testsupport.h"

namespace testsupport {

namespace {

// One keys folder for all tests of a run, so that keys are made once; the lock keeps two
// services from making the same user's keys at the same time.
QString tempRoot() {
  const QByteArray root = qgetenv("ORVANE_TEST_TMP");
  return root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root);
}

QString keysDir() { return tempRoot() + QStringLiteral("/cryptostub-keys"); }

QString password(const QString& user) {
  return QString::fromLatin1(user == QLatin1String(kStubBob) ? kStubBobPassword : kStubAlicePassword);
}

}  // namespace

CryptoStub::CryptoStub(const QString& currentUser, const QStringList& extra) : capture_(tempRoot() + QStringLiteral("/stubcap-XXXXXX")) {
  const QString other = currentUser == QLatin1String(kStubBob) ? QString::fromLatin1(kStubAlice) : QString::fromLatin1(kStubBob);
  QStringList args = {QStringLiteral("--keys"), keysDir(), QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--user"), currentUser + QLatin1Char(':') + password(currentUser),
                      QStringLiteral("--user"), other + QLatin1Char(':') + password(other)};
  QStringList rest = extra;
  // "--no-capture" keeps the requests off the disk, for measurements.
  if (!rest.removeAll(QStringLiteral("--no-capture"))) args << QStringLiteral("--capture") << capture_.path();
  args += rest;
  QDir().mkpath(keysDir());
  const FileLock lock(keysDir() + QStringLiteral(".lock"));
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(BinDir() + QStringLiteral("/cryptostub"), args);
  if (!process_.waitForStarted(10000)) {
    ADD_FAILURE() << "cannot start cryptostub from " << BinDir().toStdString();
    return;
  }
  while (process_.canReadLine() || process_.waitForReadyRead(30000)) {
    const QByteArray line = process_.readLine().trimmed();
    if (line.startsWith("cryptostub listening on 127.0.0.1:")) {
      port_ = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).toUInt());
      return;
    }
  }
  ADD_FAILURE() << "cryptostub did not report its port";
}

CryptoStub::~CryptoStub() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QList<QByteArray> CryptoStub::requests() const {
  QList<QByteArray> out;
  const QDir dir(capture_.path());
  for (const QString& name : dir.entryList({QStringLiteral("request-*.bin")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::ReadOnly)) out << f.readAll();
  }
  return out;
}

quint16 ClosedPort() {
  // The port stays bound, without listening, while the process lives: a connection is refused
  // as by a closed port, and no other process of the run can be given the port meanwhile.
  static const quint16 port = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
      ADD_FAILURE() << "cannot bind a port on 127.0.0.1";
      return quint16(0);
    }
    return ntohs(sa.sin_port);
  }();
  return port;
}

}  // namespace testsupport
