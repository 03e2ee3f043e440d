#include "db/embedded.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <atomic>
#include <mutex>

#include "db/database.h"
#include "db/fb_api.h"
#include "db/sql_users.h"
#include "db/transaction.h"

namespace db {

namespace {

QString& securityPassword() {
  static QString password;
  return password;
}
QString& ownSecurityDatabase() {
  static QString path;
  return path;
}
std::mutex securityMutex;
bool securityReady = false;
thread_local bool makingSecurity = false;
std::atomic<bool> prepared{false};

// Makes the own root's security database with SYSDBA; a failure leaves no half-made file and
// is tried again at the next attach.
void makeSecurityDatabase() {
  const QString path = ownSecurityDatabase();
  if (path.isEmpty() || QFile::exists(path)) {
    securityReady = true;
    return;
  }
  if (securityPassword().isEmpty()) return;
  makingSecurity = true;
  try {
    Database d(path);
    d.setUser(QStringLiteral("SYSDBA"));
    d.create();
    {
      Transaction t(d);
      UserRecord sysdba;
      sysdba.name = QStringLiteral("SYSDBA");
      sysdba.password = securityPassword();
      CreateUser(t, sysdba);
      t.commit();
    }
    d.close();
    securityReady = true;
  } catch (...) {
    QFile::remove(path);
  }
  makingSecurity = false;
}

QString systemFirebirdDir() {
  const QStringList candidates = {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
                                  QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0"),
                                  QStringLiteral("/usr/lib/firebird/3.0"), QStringLiteral("/opt/firebird")};
  for (const QString& d : candidates)
    if (QFile::exists(d + QStringLiteral("/plugins"))) return d;
  return {};
}

bool linkTo(const QString& target, const QString& link) {
  if (QFileInfo(link).symLinkTarget() == target) return true;
  QFile::remove(link);
  return QFile::link(target, link);
}

}  // namespace

QString LayOutFirebirdRoot(const QString& dir, const QStringList& confLines) {
  const QString sys = systemFirebirdDir();
  if (sys.isEmpty()) return QStringLiteral("Firebird 3.0 is not installed (no plugins folder found)");
  if (!QDir().mkpath(dir + QStringLiteral("/intl"))) return QStringLiteral("Cannot create %1").arg(dir);
  for (const char* name : {"plugins", "firebird.msg", "plugins.conf"}) {
    const QString n = QString::fromLatin1(name);
    if (!linkTo(sys + u'/' + n, dir + u'/' + n)) return QStringLiteral("Cannot link %1 in %2").arg(n, dir);
  }
  for (const char* name : {"intl/libfbintl.so", "intl/fbintl.conf"}) {
    const QString n = QString::fromLatin1(name);
    const QString to = dir + u'/' + n;
    if (QFileInfo(to).isFile() && !QFileInfo(to).isSymLink()) continue;
    QFile::remove(to);
    if (!QFile::copy(sys + u'/' + n, to)) return QStringLiteral("Cannot copy %1 to %2").arg(n, dir);
  }
  QSaveFile conf(dir + QStringLiteral("/firebird.conf"));
  if (!conf.open(QIODevice::WriteOnly)) return QStringLiteral("Cannot write %1").arg(conf.fileName());
  conf.write(confLines.join(u'\n').toUtf8() + '\n');
  if (!conf.commit()) return QStringLiteral("Cannot write %1").arg(conf.fileName());
  return {};
}

void PrepareEmbedded() {
  prepared = true;
  static std::once_flag once;
  std::call_once(once, [] {
    // Below the user's own cache folder: a shared /tmp/firebird belongs to whoever made it first.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/orvane");
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
      const QString lock = base + QStringLiteral("/firebird-lock");
      QDir().mkpath(lock);
      qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    }
    if (qEnvironmentVariableIsEmpty("FIREBIRD")) {
      const QString root = base + QStringLiteral("/firebird");
      const QString security = root + QStringLiteral("/security3.fdb");
      // Super Classic lets two processes (two program instances, the schema tool) share a file.
      if (LayOutFirebirdRoot(root, {QStringLiteral("ServerMode = SuperClassic"),
                                    QStringLiteral("SecurityDatabase = ") + security})
              .isEmpty()) {
        qputenv("FIREBIRD", QFile::encodeName(root));
        ownSecurityDatabase() = security;
      }
    }
  });
  if (makingSecurity) return;
  const std::lock_guard<std::mutex> lock(securityMutex);
  if (!securityReady) makeSecurityDatabase();
}

void ShutdownEmbedded() {
  if (!prepared.exchange(false)) return;
  fb::QuietStatus quiet;
  fb::provider()->shutdown(&quiet, 0, fb_shutrsn_app_stopped);
}

void SetEmbeddedSecurityPassword(const QString& password) {
  const std::lock_guard<std::mutex> lock(securityMutex);
  securityPassword() = password;
}

QString OwnEmbeddedSecurityDatabase() { return ownSecurityDatabase(); }

}  // namespace db
