#include "core/single_instance.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <unistd.h>

namespace {
constexpr char kActivate[] = "activate\n";
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().contains(kActivate)) Q_EMIT activateRequested();
      });
    }
  });
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::ServerName(const QString& title) {
  const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("orvane-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::ActivatePrevious(const QString& title) {
  QLocalSocket probe;
  probe.connectToServer(ServerName(title));
  if (probe.waitForConnected(1000)) {
    probe.write(kActivate);
    probe.waitForBytesWritten(1000);
    probe.disconnectFromServer();
    return true;
  }
  listen(title);
  return false;
}

void SingleInstance::Retitle(const QString& title) {
  server_.close();
  listen(title);
}

void SingleInstance::listen(const QString& title) {
  title_ = title;
  server_.close();
  const QString name = ServerName(title);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name)) {
    // A socket file left by an instance that crashed: nobody answered on it above.
    QLocalServer::removeServer(name);
    server_.listen(name);
  }
}
