#pragma once
// Ties a database connection to one section of a settings file: the database name and the
// login values are read from the section and written into the connection before it connects.
// The password key "Hash21" holds a value scrambled and bound to the computer that stored it.
#include <QObject>
#include <QString>

namespace db {
class Database;
}

enum TIniFilePathOpt { ipoPathNone, ipoPathToServer, ipoPathRelative };

class TIBDatabaseINI : public QObject {
  Q_OBJECT
 public:
  explicit TIBDatabaseINI(QObject* owner = nullptr);

  db::Database* Database() const { return database_; }
  void SetDatabase(db::Database* database) { database_ = database; }
  QString DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& v);
  QString Username() const { return username_; }
  void SetUsername(const QString& v);
  // As stored; the main data module replaces it by the decoded password after loading.
  QString Password() const { return password_; }
  void SetPassword(const QString& v);
  QString SQLRole() const { return sqlRole_; }
  void SetSQLRole(const QString& v);
  QString CharacterSet() const { return characterSet_; }
  void SetCharacterSet(const QString& v);
  QString FileName() const { return fileName_; }
  // A different name reloads at once.
  void SetFileName(const QString& v);
  TIniFilePathOpt UseAppPath() const { return useAppPath_; }
  void SetUseAppPath(TIniFilePathOpt v) { useAppPath_ = v; }
  QString Section() const { return section_; }
  // Raises std::invalid_argument "Section name can not be empty" for an empty name.
  void SetSection(const QString& v);

  QString ResolvedIniPath() const;
  // Replaces the five values by the section's keys when the section exists.
  void LoadFromIni();
  // Writes the non-empty values into the connection.
  void ApplyToDatabase(db::Database* target);
  // Edit the parameter list of the bound connection; an empty value removes the parameter.
  void SetParam(const QString& name, const QString& value);
  void RemoveParam(const QString& name);
  // What the component does once its settings are in place: load, then apply to Database.
  void Loaded();

  // The password of a "Hash21" value, empty when it does not decode or was stored on another
  // computer.
  static QString DecodePassword(const QString& stored);
  // A "Hash21" value for the password on this computer.
  static QString EncodePassword(const QString& password);

 private:
  static void setParamOn(db::Database* target, const QString& name, const QString& value);
  static void removeParamOn(db::Database* target, const QString& name);

  db::Database* database_ = nullptr;
  QString databaseName_, username_, password_, sqlRole_, characterSet_, fileName_;
  TIniFilePathOpt useAppPath_ = ipoPathToServer;
  QString section_ = QStringLiteral("Database Settings");
};
