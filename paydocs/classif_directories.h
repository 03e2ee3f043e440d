#pragma once
// The four directories of the budget classification that the off-budget register windows
// pick codes from and check their rows against: the chapters of the current budget, the
// functional group (section, subsection, kind, paragraph), the programme group (programme,
// subprogramme) and the economic group (article, subarticle, element). The directory picker
// shows them; the save routines call the checks, which need no window.
#include <QPointer>
#include <QString>

#include "common/objectlist.h"
#include "data/memtable.h"
#include "data/query.h"

class TDM;

namespace data {
class DataSet;
}  // namespace data

// The groups of the classification, in the order of the directories.
enum TClassifGroup { cgChapter = 0, cgSect = 1, cgProg = 2, cgArticle = 3, cgAll = 4 };

class TClassifDirectories {
 public:
  // Reads through the main data module's connection and its read transaction.
  explicit TClassifDirectories(TDM& dm);
  TClassifDirectories(const TClassifDirectories&) = delete;
  TClassifDirectories& operator=(const TClassifDirectories&) = delete;

  // The selects of the directories: "chapter" (parameter BUDGET), "sect", "prog", "article".
  TListCol ListCol;
  data::Query QrTemp;
  data::MemTable MTChapter, MTSect, MTProg, MTArticle;

  // The budget the chapters were read for; -1 before they were.
  int LoadedBudget() const { return loadedBudget_; }
  // The chapters when the current budget is not the one they were read for, then each other
  // directory that is not open yet.
  void Load();
  // The chapters again when the current budget changed; the other directories stay.
  void ReloadChapters();
  // Reads the named select into the table (structure and rows); nothing when the name has no
  // select. "chapter" reads the current budget's chapters and remembers that budget.
  void LoadDirectory(const QString& name, data::MemTable& table);

  // The directory of a group, nullptr for cgAll; the fields of its codes, ";"-separated.
  data::MemTable* GroupTable(int group);
  static QString GroupFields(int group);
  // The text naming the group when a row's codes are missing from its directory.
  static QString MissingText(int group);

  // Whether the row's codes of the group are in its directory (letter case not counting).
  // False for a missing, closed or empty row. cgAll moves each directory to the row's codes
  // of its group and gives false.
  bool LocateGroup(data::DataSet* row, int group);
  // Every group of the row: for each missing one its text is added to text (after "\r\n\t"
  // when text is not empty) and -130 to codes (once); true when all four are found.
  bool RowClassifKnown(data::DataSet* row, QString& text, QString& codes);
  // The chapter only; its text is added unless text holds it already.
  bool RowChapterKnown(data::DataSet* row, QString& text, QString& codes);
  // Every row from the first; at the first failing row text becomes that row's texts and
  // codes the given codes with -130, and false comes back. The rows are left on the first
  // row; text and codes are left as they were when every row passes.
  bool RowsClassifKnown(data::DataSet* rows, QString& text, QString& codes);
  // The same with the chapter only: text and codes become the failing row's text and "-130;".
  bool RowsChapterKnown(data::DataSet* rows, QString& text, QString& codes);
  // Every code of the row is "0" or empty; without the chapter when withChapter is false.
  // False when the row lacks one of the codes.
  static bool RowCodesEmpty(data::DataSet* row, bool withChapter);

 private:
  bool rowsKnown(data::DataSet* rows, QString& text, QString& codes, bool chapterOnly);
  TDM& dm_;
  int loadedBudget_ = -1;
};

// The program's directories, made over the main data module DM and read on first use, and
// kept while that module lives; the directory picker and the save routines share them.
TClassifDirectories& ClassifDirectories();
// Forgets them (a new connection reads them again).
void ForgetClassifDirectories();

// Adds the code (a negative number as text, "-130") to a ";"-ended code list unless the list
// holds it already.
void AppendErrorCodeOnce(QString& codes, const QString& code);
