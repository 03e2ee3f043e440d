#include "paydocs/paydoc_rows.h"

#include <QCoreApplication>
#include <QSet>

#include "data/dataset.h"
#include "data/field.h"
#include "data/memtable.h"

namespace {

// Posts an edit that is open.
void postEdit(data::DataSet& ds) {
  if (ds.Editing()) ds.Post();
}

// The controls are told nothing while this lives.
class ControlsOff {
 public:
  explicit ControlsOff(data::DataSet& ds) : ds_(ds) { ds_.DisableControls(); }
  ~ControlsOff() { ds_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  data::DataSet& ds_;
};

// Returns to the current row when it goes.
class KeepRow {
 public:
  explicit KeepRow(data::DataSet& ds) : ds_(ds), mark_(ds.IsEmpty() ? 0 : ds.GetBookmark()) {}
  ~KeepRow() {
    if (mark_ && ds_.Active() && ds_.BookmarkValid(mark_)) ds_.GotoBookmark(mark_);
  }
  KeepRow(const KeepRow&) = delete;
  KeepRow& operator=(const KeepRow&) = delete;

 private:
  data::DataSet& ds_;
  data::Bookmark mark_;
};

bool isEmptyValue(const QVariant& v) {
  return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Two rows alike in the columns (those the rows have), an empty value being equal to
// another empty one. The rows are read where they are, without moving the cursor.
bool hasDuplicates(data::DataSet& rows, data::MemTable& temp, const QStringList& columns) {
  if (!rows.Active()) return false;
  postEdit(rows);
  std::vector<const data::Field*> fields;
  for (const QString& c : columns)
    if (const data::Field* f = rows.FindField(c)) fields.push_back(f);
  QSet<QString> seen;
  bool found = false;
  for (int r = 0; r < rows.ViewRowCount() && !found; ++r) {
    QString key;
    for (const data::Field* f : fields) {
      const QVariant v = rows.ViewValue(r, *f);
      key += isEmptyValue(v) ? QStringLiteral("\x01") : QStringLiteral("\x02") + v.toString();
      key += QChar(0x1F);
    }
    if (seen.contains(key)) found = true;
    seen.insert(key);
  }
  ResetTempTable(temp);
  return found;
}

}  // namespace

const QStringList& ClassificationFields() {
  static const QStringList fields = {QStringLiteral("CHAPTER"),    QStringLiteral("SECTION"),
                                     QStringLiteral("SUBSECTION"), QStringLiteral("DVIEW"),
                                     QStringLiteral("PARAGRAPH"),  QStringLiteral("PROGRAM"),
                                     QStringLiteral("SUBPROGRAM"), QStringLiteral("ARTICLE"),
                                     QStringLiteral("SUBARTICLE"), QStringLiteral("ITEM")};
  return fields;
}

bool HasDuplicateRows(data::DataSet& rows, data::MemTable& temp) {
  static const QStringList columns = {
      QStringLiteral("CHAPTER"),    QStringLiteral("SECTION"),   QStringLiteral("SUBSECTION"),
      QStringLiteral("DVIEW"),      QStringLiteral("PARAGRAPH"), QStringLiteral("PROGRAM"),
      QStringLiteral("SUBPROGRAM"), QStringLiteral("DCATEGORY"), QStringLiteral("ARTICLE"),
      QStringLiteral("SUBARTICLE"), QStringLiteral("ITEM"),      QStringLiteral("FS")};
  return hasDuplicates(rows, temp, columns);
}

bool HasDuplicateRefRows(data::DataSet& refs, data::MemTable& temp) {
  static const QStringList columns = {QStringLiteral("TYPE_DOC_REF"), QStringLiteral("DATA_DOC_REF"),
                                      QStringLiteral("NUMBER_DOC_REF")};
  return hasDuplicates(refs, temp, columns);
}

bool LocateEmptyRow(data::DataSet& rows, const QString& fsValue, bool keepPosition) {
  if (!rows.Active()) return false;
  postEdit(rows);
  QString keys;
  QVariantList values;
  for (const QString& c : ClassificationFields()) {
    if (!rows.FindField(c)) continue;
    keys += c + QLatin1Char(';');
    values << QStringLiteral("0");
  }
  keys += QStringLiteral("FS");
  values << fsValue;
  bool found = false;
  {
    ControlsOff off(rows);
    const data::Bookmark mark = rows.IsEmpty() ? 0 : rows.GetBookmark();
    found = rows.Locate(keys, values, data::LocateOptions{true, false});
    if (keepPosition && mark && rows.BookmarkValid(mark)) rows.GotoBookmark(mark);
  }
  QCoreApplication::processEvents();
  return found;
}

void RemoveEmptyRows(data::MemTable& rows, data::MemTable& temp) {
  if (!rows.Active()) return;
  postEdit(rows);
  ResetTempTable(temp);
  temp.LoadFromDataSet(rows);
  const int count = rows.RecordCount();
  if (count <= 1) return;
  temp.SetFilter(QStringLiteral(
      "([CHAPTER] = '0') and ([SECTION] = '0') and  ([SUBSECTION] = '0') and  ([DVIEW] = '0') and  "
      "([PARAGRAPH] = '0') and  ([program] = '0') and  ([SUBPROGRAM] = '0') and  ([ARTICLE] = '0') and  "
      "([SUBARTICLE] = '0') and  ([ITEM] = '0') and  ([FS] = '2') and ([TOTALSUM] = 0)"));
  temp.SetFiltered(true);
  while (!temp.IsEmpty()) {
    temp.First();
    temp.Delete();
  }
  temp.SetFiltered(false);
  temp.SetFilter(QString());
  if (temp.RecordCount() == count) return;
  ControlsOff off(rows);
  rows.EmptyTable();
  rows.LoadFromDataSet(temp);
  rows.First();
}

void SetRowsFS(int fundMask, data::DataSet& rows) {
  if (!rows.Active() || !rows.FindField(QStringLiteral("FS"))) return;
  postEdit(rows);
  const int fs = fundMask >> 1;
  ControlsOff off(rows);
  KeepRow keep(rows);
  data::Field& field = rows.FieldByName(QStringLiteral("FS"));
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (!field.IsNull() && field.AsInteger() == fs) continue;
    rows.Edit();
    field.SetAsInteger(fs);
    rows.Post();
  }
}

void FillEmptyClassification(data::DataSet& rows, QString& text) {
  text.clear();
  if (!rows.Active()) return;
  postEdit(rows);
  std::vector<data::Field*> codes;
  for (const QString& c : ClassificationFields())
    if (data::Field* f = rows.FindField(c)) codes.push_back(f);
  ControlsOff off(rows);
  KeepRow keep(rows);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    bool editing = false;
    for (data::Field* f : codes) {
      if (!f->IsNull()) continue;
      if (!editing) rows.Edit();
      editing = true;
      f->SetAsString(QStringLiteral("0"));
    }
    if (editing) rows.Post();
  }
}

void ResetTempTable(data::MemTable& temp) {
  temp.SetFiltered(false);
  temp.SetFilter(QString());
  temp.EmptyTable();
  temp.DeleteTable();
}
