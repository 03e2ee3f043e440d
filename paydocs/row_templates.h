#pragma once
// The personal templates of classification rows: named sets of rows (the ten codes) that a
// database user saves from a document and loads into another. The templates of every
// database user of the operating-system user live in one file, "temp/TempSh.stbl" under the
// program's folder in the user's data folder, written as a memory table (the rows of a
// template nested in its Items as a table of their own); each user sees only their own.
// Saving never drops another user's templates: theirs are taken from the file as it is at
// that moment, so that two programs of one operating-system user can both save.
#include <QString>

#include "data/memtable.h"

class TRowTemplates {
 public:
  TRowTemplates();
  TRowTemplates(const TRowTemplates&) = delete;
  TRowTemplates& operator=(const TRowTemplates&) = delete;

  // NameSh ("Наименование", text of 255), Items (the rows, a memo) and UserName (text of 100).
  data::MemTable MTListSh;
  QString FileName = DefaultFileName();
  // The database user whose templates the table shows.
  QString UserName;

  static QString DefaultFileName();
  // Reads the file (no templates when it is missing or cannot be read as templates) and shows
  // the user's templates only.
  void Open();
  // The file could not be read at the last Open or Save.
  bool Damaged() const { return damaged_; }
  // "[UserName]= '<user>'": the filter that shows the user's templates.
  QString UserFilter() const;
  void SetUserFilter(bool on);

  // Appends a template of the rows under the trimmed name for the user and stays on it.
  void Append(const QString& name, data::MemTable& rows);
  // Writes every template: the user's from here, the other users' from the file as it is
  // now (or as read, when the file is gone or unreadable; an unreadable file is kept beside
  // as "<file>.damaged"). False with the reason when the file could not be written; the
  // table keeps what it holds.
  bool Save(QString* error = nullptr);

  // The table of a template's rows: the ten codes as small integers.
  static void DefineRows(data::MemTable& table);
  // The rows of a table (the columns of the ten codes that it has) as a template's Items.
  static QString EncodeRows(data::MemTable& rows);
  // A template's Items into an open table of rows, emptied first; false (with the table
  // empty) when Items holds no rows or cannot be read.
  static bool DecodeRows(const QString& items, data::MemTable& into);

 private:
  bool readFile(data::MemTable& into, QString* error) const;
  bool damaged_ = false;
};
