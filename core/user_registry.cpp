#include "core/user_registry.h"

#include <QCoreApplication>
#include <QSettings>

#include "common/logsink.h"

namespace {
QStringList parts(const QString& path) {
  QString p = path;
  p.replace(u'/', u'\\');
  return p.split(u'\\', Qt::SkipEmptyParts);
}
}  // namespace

UserRegistry::UserRegistry(Root root) : root_(root) {}

UserRegistry::Location UserRegistry::Locate(const QString& keyPath) {
  const QStringList p = parts(keyPath);
  Location l;
  if (p.size() >= 3 && p[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0) {
    l.organisation = p[1];
    l.application = p[2];
    l.group = p.mid(3).join(u'/');
  } else {
    l.organisation = QCoreApplication::organizationName();
    l.application = QCoreApplication::applicationName();
    l.group = p.join(u'/');
  }
  return l;
}

QString UserRegistry::resolve(const QString& key) const {
  if (key.startsWith(u'\\') || key.startsWith(u'/')) return u'\\' + parts(key).join(u'\\');
  QStringList p = parts(current_);
  p += parts(key);
  return u'\\' + p.join(u'\\');
}

bool UserRegistry::skipped(const QString& what) const {
  if (root_ != LocalMachine) return false;
  LogLine(QStringLiteral("Значение %1 не сохранено: общие для компьютера параметры на этой системе не ведутся").arg(what));
  return true;
}

bool UserRegistry::OpenKey(const QString& key, bool canCreate) {
  const QString path = resolve(key);
  if (!canCreate && !KeyExists(path)) return false;
  current_ = path;
  return true;
}

void UserRegistry::CloseKey() { current_.clear(); }

QVariant UserRegistry::read(const QString& name) const {
  if (root_ == LocalMachine) return {};
  const Location l = Locate(current_);
  QSettings s(l.organisation, l.application);
  if (!l.group.isEmpty()) s.beginGroup(l.group);
  return s.value(name);
}

void UserRegistry::write(const QString& name, const QVariant& value) {
  if (skipped(current_ + u'\\' + name)) return;
  const Location l = Locate(current_);
  QSettings s(l.organisation, l.application);
  if (!l.group.isEmpty()) s.beginGroup(l.group);
  s.setValue(name, value);
}

bool UserRegistry::ValueExists(const QString& name) const { return read(name).isValid(); }

QString UserRegistry::ReadString(const QString& name, const QString& def) const {
  const QVariant v = read(name);
  return v.isValid() ? v.toString() : def;
}

int UserRegistry::ReadInteger(const QString& name, int def) const {
  bool ok = false;
  const int v = read(name).toInt(&ok);
  return ok ? v : def;
}

bool UserRegistry::ReadBool(const QString& name, bool def) const { return ReadInteger(name, def ? 1 : 0) != 0; }

void UserRegistry::WriteString(const QString& name, const QString& value) { write(name, value); }
void UserRegistry::WriteInteger(const QString& name, int value) { write(name, value); }
void UserRegistry::WriteBool(const QString& name, bool value) { write(name, value ? 1 : 0); }

bool UserRegistry::DeleteValue(const QString& name) {
  if (skipped(current_ + u'\\' + name)) return false;
  if (!ValueExists(name)) return false;
  const Location l = Locate(current_);
  QSettings s(l.organisation, l.application);
  if (!l.group.isEmpty()) s.beginGroup(l.group);
  s.remove(name);
  return true;
}

QStringList UserRegistry::GetValueNames() const {
  if (root_ == LocalMachine) return {};
  const Location l = Locate(current_);
  QSettings s(l.organisation, l.application);
  if (!l.group.isEmpty()) s.beginGroup(l.group);
  return s.childKeys();
}

QStringList UserRegistry::GetKeyNames() const {
  if (root_ == LocalMachine) return {};
  const Location l = Locate(current_);
  QSettings s(l.organisation, l.application);
  if (!l.group.isEmpty()) s.beginGroup(l.group);
  return s.childGroups();
}

bool UserRegistry::KeyExists(const QString& key) const {
  if (root_ == LocalMachine) return false;
  const Location l = Locate(resolve(key));
  QSettings s(l.organisation, l.application);
  if (l.group.isEmpty()) return !s.allKeys().isEmpty();
  s.beginGroup(l.group);
  return !s.allKeys().isEmpty();
}

bool UserRegistry::DeleteKey(const QString& key) {
  const QString path = resolve(key);
  if (skipped(path)) return false;
  if (!KeyExists(path)) return false;
  const Location l = Locate(path);
  QSettings s(l.organisation, l.application);
  if (l.group.isEmpty())
    s.clear();
  else
    s.remove(l.group);
  return true;
}
