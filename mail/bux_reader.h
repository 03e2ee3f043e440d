#pragma once
// The reader of the files that the organisation's accounting program exports (".000"):
// records ended by the byte 03, fields inside a record ended by the byte 02 (the last field
// of a record may end directly with 03), texts in windows-1251. The first field of a record is
// its type: 1 a document header, 2 a detail line, 3 a reference made by the reader. The
// number of fields of the first record selects the layout (22, 23 or 32 fields).
//
// The reader only takes the file apart into rows; the listener puts them into the item of
// kind 17 and applies them.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace data {
class MemTable;
}

// The item's data set holds TypeId and Field1 to Field27.
inline constexpr int kBuxItemFields = 27;
// Header texts longer than this are cut in the eighth column (Field7).
inline constexpr int kBuxField7Length = 200;

struct TBuxReadContext {
  QString FileName;  // its first letter chooses the header rules
  QDate Today;       // the sums are rounded before 01.03.2025 only
  // An open treasury payer account of the current finance body.
  std::function<bool(const QString& account)> IsTreasuryPayerAccount;
};

struct TBuxFile {
  int FieldCount = 0;  // of the first record
  // The layout is unknown: the item gets BadName and carries no rows.
  bool BadFormat = false;
  QString ErrorLine;  // "Неверный формат файла (разделителей N)"
  // Every row as FieldCount + 1 texts: TypeId, Field1 .. Field<FieldCount>.
  QList<QStringList> Rows;
  // The rounding notices, in the order they arose.
  QStringList Notices;

  // The columns that reach the item: TypeId and Field1 up to Field27 or the file's last.
  int ItemColumns() const;
};

// Raises EMailPacketError for a record with more fields than the first one or a record type
// that is no integer.
TBuxFile ReadBuxFile(const QByteArray& bytes, const TBuxReadContext& context);

// The reader's memory table: TypeId (integer) and Field1 .. Field<FieldCount> (strings),
// rebuilt when its columns differ, then filled with the rows. The SQL monitor saves it.
void FillBuxMemTable(const TBuxFile& file, data::MemTable& table);
// The item's data set: TypeId (integer) and Field1 .. Field27 (strings of 256), with the rows'
// ItemColumns.
void FillBuxItemTable(const TBuxFile& file, data::MemTable& item);
// Where the SQL monitor saves the memory table: beside the settings file, under its name with
// the ending "_CDSBYX.stbl".
QString BuxDumpFileName(const QString& settingsFile);

// The organisation check while the records are applied: with AllBudget on, a record whose
// @FIELD1 is an integer other than the current organisation is checked against the owner's
// organisations of the finance body.
bool BuxRecordNeedsOrgCheck(bool allBudget, const QVariant& field1, int currentOrganization);
// The notice of a skipped record: given when the procedure's second parameter holds 1, with
// its 7th and 5th parameters, the current organisation and the 4th parameter's integer value
// (parameters in the procedure's order).
std::optional<QString> BuxOrgSkipNotice(const QVariantList& parameters, int currentOrganization);
