#pragma once
// FTP servers for the tests of the FTP transport, on 127.0.0.1 and a port of their own, stopped
// with the object.
//
// FtpServer is pyftpdlib (Debian's module works only with /usr/bin/python3) with a private
// root folder, user and password; Kill ends it at once, as a broken network would, and Start
// brings it back on the same port and root. A failed login costs it three seconds. A read
// limit (bytes a second, from the next Start on) makes it take uploads slowly, so that a test
// can end it while a file is on its way.
//
// FakeFtpServer is tools/testsupport/fake_ftp_server.py: a server that goes silent, stalls in
// the middle of a file, or lists names of its choosing; it records the commands it receives.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class FtpServer {
 public:
  FtpServer();
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  bool ok() const { return process_.state() == QProcess::Running; }
  quint16 port() const { return port_; }
  QString user() const { return QStringLiteral("orvane"); }
  QString password() const { return password_; }
  // The server's root folder; a path below it, with "/" between the parts.
  QString root() const { return root_; }
  QString path(const QString& relative) const { return root_ + u'/' + relative; }
  // What the server logged so far (one line per command it completed).
  QString log() const;

  bool Start();
  void Kill();
  void SetReadLimit(qint64 bytesPerSecond) { readLimit_ = bytesPerSecond; }

 private:
  QTemporaryDir dir_;
  QString root_;
  QString password_;
  quint16 port_ = 0;
  qint64 readLimit_ = 0;
  QProcess process_;
};

class FakeFtpServer {
 public:
  // mode "silent", "stall" or "names"; listing is the answer to LIST, byte for byte.
  explicit FakeFtpServer(const QString& mode, const QByteArray& listing = {}, qint64 size = 1 << 20);
  ~FakeFtpServer();
  FakeFtpServer(const FakeFtpServer&) = delete;
  FakeFtpServer& operator=(const FakeFtpServer&) = delete;

  bool ok() const { return port_ != 0; }
  quint16 port() const { return port_; }
  // Ends the server at once, as a broken network would.
  void Kill();
  // The commands received so far, one an entry ("PASS ***" for the password).
  QStringList commands() const;

 private:
  QTemporaryDir dir_;
  QProcess process_;
  quint16 port_ = 0;
};

// Waits until something accepts connections on the port, up to the milliseconds given.
bool WaitForPort(quint16 port, int ms);

}  // namespace testsupport
