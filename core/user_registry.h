#pragma once
// Registry values of the current user, kept in QSettings' native format. A key path such as
// "\Software\Halmorn\Orvane\Forms\frmMain" names the organisation ("Halmorn"), the
// application ("Orvane") and the group below them ("Forms/frmMain"); a path that does not
// start with "\Software\<vendor>\<product>" is taken below the program's own names.
// The machine-wide part of the registry does not exist here: writes to it are skipped and
// logged, reads give their defaults.
#include <QString>
#include <QStringList>
#include <QVariant>

class UserRegistry {
 public:
  enum Root { CurrentUser, LocalMachine };
  explicit UserRegistry(Root root = CurrentUser);

  // A path starting with "\" is absolute, any other is below the open key. Without
  // canCreate a key that holds nothing is not opened.
  bool OpenKey(const QString& key, bool canCreate);
  void CloseKey();
  QString CurrentPath() const { return current_; }

  bool ValueExists(const QString& name) const;
  QString ReadString(const QString& name, const QString& def = QString()) const;
  int ReadInteger(const QString& name, int def = 0) const;
  bool ReadBool(const QString& name, bool def = false) const;
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int value);
  void WriteBool(const QString& name, bool value);
  bool DeleteValue(const QString& name);
  QStringList GetValueNames() const;
  QStringList GetKeyNames() const;
  bool KeyExists(const QString& key) const;
  bool DeleteKey(const QString& key);

  struct Location {
    QString organisation;
    QString application;
    QString group;  // "/"-separated, may be empty
  };
  // Where a key path lives in QSettings.
  static Location Locate(const QString& keyPath);

 private:
  QString resolve(const QString& key) const;
  QVariant read(const QString& name) const;
  void write(const QString& name, const QVariant& value);
  bool skipped(const QString& what) const;

  Root root_;
  QString current_;  // absolute, "\"-separated, no trailing "\"
};
