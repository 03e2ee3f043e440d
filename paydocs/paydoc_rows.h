#pragma once
// The upkeep of a payment document's classification rows (and of its referred documents)
// in the memory tables of a register window: duplicates, the empty row, the funds of the
// rows and empty codes. Temp is the window's spare memory table.
#include <QString>
#include <QStringList>

namespace data {
class DataSet;
class MemTable;
}  // namespace data

// The ten classification codes of a row, in the order of the classification.
const QStringList& ClassificationFields();

// Two rows agree in CHAPTER to ITEM, DCATEGORY among them, and FS (the columns that the rows
// have); empty values count as equal. A pending edit is posted; the current row stays.
bool HasDuplicateRows(data::DataSet& rows, data::MemTable& temp);
// The same over the referred documents' type_doc_ref, data_doc_ref and number_doc_ref.
bool HasDuplicateRefRows(data::DataSet& refs, data::MemTable& temp);

// Finds (moves to, unless keepPosition) the row whose ten codes are all "0" and whose FS is
// fsValue; false when the rows are closed or there is none.
bool LocateEmptyRow(data::DataSet& rows, const QString& fsValue, bool keepPosition);
// With more than one row, deletes every row whose ten codes are "0", FS "2" and TOTALSUM 0 (in
// memory; a single such row stays).
void RemoveEmptyRows(data::MemTable& rows, data::MemTable& temp);
// FS of every row becomes the fund mask shifted right by one bit; the current row stays.
void SetRowsFS(int fundMask, data::DataSet& rows);
// "0" in every empty classification code of every row; text is always returned empty.
void FillEmptyClassification(data::DataSet& rows, QString& text);
// Takes the filter off, closes and empties the table and forgets its structure.
void ResetTempTable(data::MemTable& temp);
