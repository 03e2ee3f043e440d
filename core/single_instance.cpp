#include "core/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

#include "common/logsink.h"
#include "core/fileutils.h"

namespace {
constexpr char kActivate[] = "activate\n";
// How long a start waits for the instance that holds the title to answer: it took the lock a
// moment ago and is about to listen.
constexpr int kHolderAnswerMs = 5000;

// With a message, the instance that listens is asked to the front.
bool reaches(const QString& name, const char* message = nullptr) {
  QLocalSocket probe;
  probe.connectToServer(name);
  if (!probe.waitForConnected(1000)) return false;
  if (message) {
    probe.write(message);
    probe.waitForBytesWritten(1000);
  }
  probe.disconnectFromServer();
  return true;
}
}  // namespace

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

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::ServerName(const QString& title) {
  const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("orvane-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

QString SingleInstance::LockFileName(const QString& title) {
  // The user's own runtime folder, which no other user can write.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + u'/' + ServerName(title) + QStringLiteral(".lock");
}

bool SingleInstance::ActivatePrevious(const QString& title) {
  const QString name = ServerName(title);
  const QDeadlineTimer deadline(kHolderAnswerMs);
  for (;;) {
    if (reaches(name, kActivate)) return true;
    if (lock_ && title_ == title) return false;  // this object holds it already
    if (take(title)) return false;
    // Another start holds the lock and does not listen yet, or it does not answer.
    if (deadline.hasExpired()) {
      LogLine(QStringLiteral("Программа с заголовком \"%1\" уже запущена, но не отвечает").arg(title));
      return true;
    }
    QThread::msleep(20);
  }
}

void SingleInstance::Retitle(const QString& title) {
  release();
  title_ = title;
  take(title);
}

void SingleInstance::release() {
  // The socket first: a start that finds the lock free must not find this instance.
  server_.close();
  lock_.reset();
}

bool SingleInstance::take(const QString& title) {
  std::unique_ptr<AdvisoryFileLock> lock;
  try {
    lock = std::make_unique<AdvisoryFileLock>(LockFileName(title), AdvisoryFileLock::DontWait);
  } catch (const EWinAPIError& e) {
    // Without the lock file the start cannot take turns; it still runs, as one copy.
    LogLine(e.message());
  }
  if (lock && !lock->locked()) return false;
  release();
  lock_ = std::move(lock);
  title_ = title;
  const QString name = ServerName(title);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // A socket that nobody answers on was left by an instance that ended without closing it.
  if (!server_.listen(name) && !reaches(name)) {
    QLocalServer::removeServer(name);
    server_.listen(name);
  }
  if (!server_.isListening())
    LogLine(QStringLiteral("Не удалось открыть канал для других запусков программы: %1").arg(server_.errorString()));
  return true;
}
