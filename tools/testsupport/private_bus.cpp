#include "tools/testsupport/private_bus.h"

#include <signal.h>

#include <QProcess>

namespace testsupport {

PrivateBus::PrivateBus() {
  QProcess daemon;
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--fork"),
                                               QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
  if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) return;
  const QList<QByteArray> lines = daemon.readAllStandardOutput().split('\n');
  if (lines.size() < 2) return;
  pid_ = lines[1].trimmed().toLongLong();
  address_ = QString::fromLatin1(lines[0].trimmed());
}

PrivateBus::~PrivateBus() {
  if (pid_ <= 0) return;
  ::kill(pid_t(pid_), SIGTERM);
}

}  // namespace testsupport
