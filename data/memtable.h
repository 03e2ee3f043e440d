#pragma once
// The in-memory table behind the data lists: a dataset whose rows live only in memory.
// It is defined column by column (or taken from another dataset), filled, sorted,
// filtered, searched through an index, emptied, and saved to and loaded from a stream.
#include <QIODevice>

#include "data/dataset.h"

namespace data {

enum class SortOption { Descending, CaseInsensitive };

class MemTable : public DataSet {
 public:
  MemTable();

  // Builds the storage from the field definitions (the table's "create").
  void CreateTable();
  // Forgets the structure: closes, drops rows, fields and field definitions.
  void DeleteTable();
  void EmptyTable();
  void Pack() {}  // deleted rows are never kept, so there is nothing to reclaim

  // Copies every row of Source (from its first row) into this table: columns of the same
  // name (case-insensitive); a table without columns takes Source's structure first.
  // Rows of the same structure are shared, not copied.
  void LoadFromDataSet(DataSet& source);

  // Sort settings; SortOn applies them.
  QString SortFields;
  bool SortDescending = false;
  bool SortCaseInsensitive = false;
  void SortOn(const QString& fields, bool descending = false, bool caseInsensitive = false);
  void Sort() { SortOn(SortFields, SortDescending, SortCaseInsensitive); }
  void ClearSortOptions() {
    SortDescending = false;
    SortCaseInsensitive = false;
  }

  // Locate keeps an index of the searched field while this is on.
  bool EnableIndexes() const { return UseLocateIndex; }
  void SetEnableIndexes(bool on) { UseLocateIndex = on; }
  bool LoadedCompletely = false;
  void ClearIndexDefs() {}

  // Our own comma-separated form; only a round trip matters. Loading an open table with
  // columns maps the stream's columns by name; a closed table without columns takes the
  // stream's structure. Errors raise DataError, and a failed load leaves the rows as they were.
  void SaveToStream(QIODevice& out);
  void LoadFromStream(QIODevice& in);
  // The CSV stream of the memory table component in which the treasury office writes table
  // reports (windows-1251; field definitions, a header of display names, one line per record):
  // the table takes the stream's structure and rows. A malformed stream raises DataError with
  // the line at fault and leaves the table as it was.
  void LoadFromCsvStream(QByteArrayView bytes);
  // Written to a temporary name beside the file and renamed into place; false on failure.
  bool SaveToFile(const QString& fileName, QString* error = nullptr);
  void LoadFromFile(const QString& fileName);

 protected:
  void InternalOpen() override;
};

}  // namespace data
