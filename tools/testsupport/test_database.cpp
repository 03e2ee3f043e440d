#include "tools/testsupport/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "db/error.h"
#include "db/schema_loader.h"

namespace testsupport {

namespace {

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

QString runTemp() {
  const QString root = env("ORVANE_TEST_TMP");
  return root.isEmpty() ? QDir::tempPath() : root;
}

QString schemaDir() {
  const QString src = SourceDir();
  return (src.isEmpty() ? QStringLiteral(".") : src) + QStringLiteral("/schema");
}

}  // namespace

bool ServerAvailable() { return !env("ORVANE_TEST_FB_SERVER").isEmpty(); }
QString ServerName() { return env("ORVANE_TEST_FB_SERVER"); }
QString ServerUser() {
  const QString u = env("ORVANE_TEST_FB_USER");
  return u.isEmpty() ? QStringLiteral("SYSDBA") : u;
}
QString ServerPassword() { return env("ORVANE_TEST_FB_PASSWORD"); }

QString TemplateDatabase(bool demo, bool overlay) {
  const QStringList files = db::SchemaFiles(schemaDir(), demo, overlay);
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const QString& f : files) {
    QFile file(f);
    hash.addData(QFileInfo(f).fileName().toUtf8());
    if (file.open(QIODevice::ReadOnly)) hash.addData(file.readAll());
  }
  const QString name = QStringLiteral("%1/orvane-template-%2.fdb").arg(runTemp(), QString::fromLatin1(hash.result().toHex().left(16)));
  if (QFile::exists(name)) return name;
  const FileLock lock(name + QStringLiteral(".lock"));
  if (!lock.locked()) throw db::Error(QStringLiteral("Cannot lock %1").arg(name));
  if (QFile::exists(name)) return name;
  const QString building = QStringLiteral("%1.%2.new").arg(name, QString::number(getpid()));
  QFile::remove(building);
  {
    db::Database d(building);
    d.setUser(QStringLiteral("SYSDBA"));
    d.create();
    try {
      db::ApplySchema(d, schemaDir(), demo, overlay);
    } catch (...) {
      d.drop();
      throw;
    }
    d.close();
  }
  if (!QFile::rename(building, name)) throw db::Error(QStringLiteral("Cannot rename %1").arg(building));
  return name;
}

TestDatabase::TestDatabase(DbMode mode, bool demo, bool overlay) : mode_(mode) {
  path_ = dir_.file(QStringLiteral("test.fdb"));
  const QString source = TemplateDatabase(demo, overlay);
  if (!QFile::copy(source, path_)) throw db::Error(QStringLiteral("Cannot copy %1 to %2").arg(source, path_));
  QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

TestDatabase::~TestDatabase() { db_.reset(); }

QString TestDatabase::connectionString() const {
  return mode_ == DbMode::Server ? ServerName() + u':' + path_ : path_;
}

QString TestDatabase::user() const { return mode_ == DbMode::Server ? ServerUser() : QStringLiteral("SYSDBA"); }
QString TestDatabase::password() const { return mode_ == DbMode::Server ? ServerPassword() : QString(); }

std::unique_ptr<db::Database> TestDatabase::newAttachment() const {
  auto d = std::make_unique<db::Database>(connectionString());
  d->setUser(user());
  d->setPassword(password());
  return d;
}

db::Database& TestDatabase::database() {
  if (!db_) {
    db_ = newAttachment();
    db_->open();
  }
  return *db_;
}

}  // namespace testsupport
