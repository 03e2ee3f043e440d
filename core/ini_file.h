#pragma once
// The program's settings files ("orvane.ini", "orvane_forms.ini", "orvaneColumns.ini", the
// update version file) in the profile-file form that existing installations hold:
//   - section and key names are compared without regard to letter case, Cyrillic included;
//   - entries keep their order, and keys may hold ":", "/" and blanks;
//   - values are windows-1251 text without any escaping; blanks around keys and values are
//     trimmed and one pair of enclosing quotes is stripped on read;
//   - every call goes to the file: two objects on one file see each other's writes, and a
//     change made by another process is seen on the next call;
//   - a change is made under a lock on the file that every writer takes, on the file as it
//     is then, so that writers in several processes keep each other's keys; it is written to
//     a temporary file in the same folder and renamed over the old one with the old file's
//     permissions, so a crash leaves the old or the new file (and the next write removes
//     the temporary file it left); a file that is a symbolic link stays one; a write of the
//     value a key holds already leaves the file as it is;
//   - a line break cannot be stored: a write with one in its section, key or value is
//     refused with a log line and the old value stays.
// A missing file reads as empty.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class IniFileError : public std::runtime_error {
 public:
  explicit IniFileError(const QString& message);
  QString message() const { return message_; }

 private:
  QString message_;
};

class IniFile {
 public:
  explicit IniFile(const QString& fileName);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  QString fileName() const { return fileName_; }

  // Empty when the file can be read (or does not exist); otherwise the reason, in the
  // program's words.
  QString readError() const;

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal or "$"/"0x" hexadecimal, as the platform's integer conversion; def otherwise.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // An integer value other than 0 is true.
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  // Writes raise IniFileError when the file cannot be written; the old file stays.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

  QStringList ReadSections() const;
  QStringList ReadSection(const QString& section) const;        // key names, in order
  QStringList ReadSectionValues(const QString& section) const;  // "key=value", in order
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;

  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);
  // Switching a section off is renaming it to "_" + its name.
  void RenameSection(const QString& section, const QString& newName);

  // Replaces the whole file with the given bytes, written the same safe way.
  void ReplaceContent(const QByteArray& bytes);

  struct Shared;

 private:
  bool storable(const QString& section, const QString& key, const QString& value) const;

  QString fileName_;
  std::shared_ptr<Shared> shared_;
};
