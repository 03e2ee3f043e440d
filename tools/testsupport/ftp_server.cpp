#include "tools/testsupport/ftp_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include "tools/testsupport/testsupport.h"

namespace testsupport {

namespace {

QString tempRoot() {
  const QByteArray root = qgetenv("ORVANE_TEST_TMP");
  return root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root);
}

quint16 freePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

void stopProcess(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.kill();
  p.waitForFinished(5000);
}

}  // namespace

bool WaitForPort(quint16 port, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (s.waitForConnected(200)) return true;
    QThread::msleep(20);
  }
  return false;
}

FtpServer::FtpServer() : dir_(tempRoot() + QStringLiteral("/ftp-XXXXXX")) {
  root_ = dir_.filePath(QStringLiteral("root"));
  QDir().mkpath(root_);
  password_ = QStringLiteral("pw-%1").arg(QCoreApplication::applicationPid());
  port_ = freePort();
  if (!Start()) ADD_FAILURE() << "pyftpdlib did not start on port " << port_;
}

FtpServer::~FtpServer() { Kill(); }

QString FtpServer::log() const {
  QFile f(dir_.filePath(QStringLiteral("server.log")));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool FtpServer::Start() {
  if (ok()) return true;
  // A port that another process took meanwhile ends the server at once: it starts again on
  // another. On a busy machine the interpreter may take a while before it listens.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) port_ = freePort();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")), QIODevice::Append);
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {SourceDir() + QStringLiteral("/tools/testsupport/ftp_server.py"), QStringLiteral("--port"),
                    QString::number(port_), QStringLiteral("--root"), root_, QStringLiteral("--user"), user(),
                    QStringLiteral("--password"), password_, QStringLiteral("--read-limit"), QString::number(readLimit_)});
    if (!process_.waitForStarted(10000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (ok() && waited.elapsed() < 30000)
      if (WaitForPort(port_, 1000)) return ok();
    stopProcess(process_);
  }
  return false;
}

void FtpServer::Kill() { stopProcess(process_); }

FakeFtpServer::FakeFtpServer(const QString& mode, const QByteArray& listing, qint64 size)
    : dir_(tempRoot() + QStringLiteral("/fakeftp-XXXXXX")) {
  QFile f(dir_.filePath(QStringLiteral("listing")));
  if (f.open(QIODevice::WriteOnly)) f.write(listing);
  f.close();
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral("/usr/bin/python3"),
                 {SourceDir() + QStringLiteral("/tools/testsupport/fake_ftp_server.py"), QStringLiteral("--mode"), mode,
                  QStringLiteral("--log"), dir_.filePath(QStringLiteral("commands")), QStringLiteral("--listing"),
                  f.fileName(), QStringLiteral("--size"), QString::number(size)});
  if (!process_.waitForStarted(10000)) {
    ADD_FAILURE() << "cannot start fake_ftp_server.py";
    return;
  }
  while (process_.canReadLine() || process_.waitForReadyRead(10000)) {
    const QByteArray line = process_.readLine().trimmed();
    if (line.startsWith("listening ")) {
      port_ = quint16(line.mid(10).toUInt());
      return;
    }
  }
  ADD_FAILURE() << "fake_ftp_server.py did not report its port";
}

FakeFtpServer::~FakeFtpServer() { stopProcess(process_); }

void FakeFtpServer::Kill() { stopProcess(process_); }

QStringList FakeFtpServer::commands() const {
  QFile f(dir_.filePath(QStringLiteral("commands")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace testsupport
