#include "core/ibdatabase_ini.h"

#include <QFileInfo>
#include <stdexcept>

#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/ini_file.h"
#include "common/program_folder.h"
#include "core/secret.h"
#include "db/database.h"

namespace {
// The connection's own name of the role parameter; the lookup by "sql_role" finds it too.
QString paramName(const QString& name) { return name == QLatin1String("sql_role") ? QStringLiteral("sql_role_name") : name; }
constexpr QChar kSeparator = QChar(2);
}  // namespace

TIBDatabaseINI::TIBDatabaseINI(QObject* owner) : QObject(owner) {}

void TIBDatabaseINI::SetDatabaseName(const QString& v) { if (v != databaseName_) databaseName_ = v; }
void TIBDatabaseINI::SetUsername(const QString& v) { if (v != username_) username_ = v; }
void TIBDatabaseINI::SetPassword(const QString& v) { if (v != password_) password_ = v; }
void TIBDatabaseINI::SetSQLRole(const QString& v) { if (v != sqlRole_) sqlRole_ = v; }
void TIBDatabaseINI::SetCharacterSet(const QString& v) { if (v != characterSet_) characterSet_ = v; }

void TIBDatabaseINI::SetFileName(const QString& v) {
  if (v == fileName_) return;
  fileName_ = v;
  LoadFromIni();
}

void TIBDatabaseINI::SetSection(const QString& v) {
  if (v.isEmpty()) throw std::invalid_argument("Section name can not be empty");
  section_ = v;
}

QString TIBDatabaseINI::ResolvedIniPath() const {
  if (fileName_.isEmpty()) return {};
  QString folder = ProgramFolder();
  if (!folder.endsWith(u'/')) folder += u'/';
  switch (useAppPath_) {
    case ipoPathToServer: {
      // The program's own file, found in any letter case; the lower-case name when none is there.
      QString name = fileName_;
      name.replace(u'\\', u'/');
      return ProgramFilePath(QFileInfo(name).fileName().toLower());
    }
    case ipoPathRelative: return folder + fileName_;
    case ipoPathNone: break;
  }
  return fileName_;
}

void TIBDatabaseINI::LoadFromIni() {
  const QString path = ResolvedIniPath();
  if (path.isEmpty()) return;
  const IniFile ini(path);
  if (!ini.SectionExists(section_)) return;
  databaseName_ = ini.ReadString(section_, QStringLiteral("database"), QString());
  username_ = ini.ReadString(section_, QStringLiteral("user_name"), QString());
  password_ = ini.ReadString(section_, QStringLiteral("Hash21"), QString());
  sqlRole_ = ini.ReadString(section_, QStringLiteral("sql_role"), QString());
  characterSet_ = ini.ReadString(section_, QStringLiteral("lc_ctype"), QString());
}

void TIBDatabaseINI::ApplyToDatabase(db::Database* target) {
  if (!target) return;
  if (!databaseName_.isEmpty()) target->setDatabaseName(databaseName_);
  // The values go to the connection that was asked for, which need not be the bound one.
  const std::pair<const char*, const QString*> values[] = {
      {"user_name", &username_}, {"password", &password_}, {"sql_role", &sqlRole_}, {"lc_ctype", &characterSet_}};
  for (const auto& [name, value] : values)
    if (!value->isEmpty()) setParamOn(target, QLatin1String(name), *value);
}

void TIBDatabaseINI::SetParam(const QString& name, const QString& value) { setParamOn(database_, name, value); }
void TIBDatabaseINI::RemoveParam(const QString& name) { removeParamOn(database_, name); }

void TIBDatabaseINI::setParamOn(db::Database* target, const QString& name, const QString& value) {
  if (!target) return;
  if (value.trimmed().isEmpty()) {
    removeParamOn(target, name);
    return;
  }
  QStringList params = target->params();
  for (QString& line : params) {
    const QString key = line.section(u'=', 0, 0);
    if (key.toLower().startsWith(name)) {
      line = key + u'=' + value;
      target->setParams(params);
      return;
    }
  }
  params.append(paramName(name) + u'=' + value);
  target->setParams(params);
}

void TIBDatabaseINI::removeParamOn(db::Database* target, const QString& name) {
  if (!target) return;
  QStringList params = target->params();
  for (qsizetype i = 0; i < params.size(); ++i)
    if (params[i].section(u'=', 0, 0).toLower().startsWith(name)) {
      params.removeAt(i);
      target->setParams(params);
      return;
    }
}

void TIBDatabaseINI::Loaded() {
  LoadFromIni();
  if (database_) ApplyToDatabase(database_);
}

QString TIBDatabaseINI::DecodePassword(const QString& stored) {
  if (stored.isEmpty()) return {};
  try {
    QString plain;
    if (!SecDecode(stored, plain)) return {};
    const QStringList parts = plain.split(kSeparator);
    if (parts.size() >= 2 && parts[1] == LocalComputerName()) return parts[0];
  } catch (...) {
    // A damaged value reads as no password.
  }
  return {};
}

QString TIBDatabaseINI::EncodePassword(const QString& password) {
  const QString computer = LocalComputerName();
  const QString phrase = RandomPhraseWith(computer);
  return phrase + SecEncrypt(phrase, password + kSeparator + computer + kSeparator + RandomPhrase());
}
