// The commands of the classification rows of the budget-funds register window: a new row and
// its defaults, adding, deleting and posting rows, the classification picker's steps on the
// rows, and what an insert or a delete of a stored row changes besides.
#include "common/msgbox.h"
#include "data/field.h"
#include "paydocs/paydoc_checks.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/regdoc_vbs0_model.h"

using data::DataSetState;
using data::FieldType;

namespace {

const QString kRowsGrid = QStringLiteral("dbgScores");

// A stored row deleted from a ready document takes the document back to erroneous: its total
// and checksum no longer match its rows until it is saved again.
const QString kUnreadySQL =
    QStringLiteral("update PaymentDoc set StateDocCode = -1 where Id = :Id and StateDocCode = 0");

bool takesZero(FieldType type) {
  switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return true;
    default: return false;
  }
}

// The rows' sort settings put aside while a row is appended, and back afterwards.
class SortAside {
 public:
  explicit SortAside(data::MemTable& t)
      : t_(t), fields_(t.SortFields), descending_(t.SortDescending), caseInsensitive_(t.SortCaseInsensitive) {
    t_.SortFields.clear();
    t_.ClearSortOptions();
  }
  ~SortAside() {
    t_.SortFields = fields_;
    t_.SortDescending = descending_;
    t_.SortCaseInsensitive = caseInsensitive_;
  }
  SortAside(const SortAside&) = delete;
  SortAside& operator=(const SortAside&) = delete;

 private:
  data::MemTable& t_;
  QString fields_;
  bool descending_, caseInsensitive_;
};

// FFillingRows for the length of the model's own fill, cleared on every path.
class Filling {
 public:
  explicit Filling(bool& flag) : flag_(flag) { flag_ = true; }
  ~Filling() { flag_ = false; }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  bool& flag_;
};

}  // namespace

bool RegDocVBS0Model::LocateEmptyScoresRow(bool keepPosition) {
  return LocateEmptyRow(MtScores, QString::number(NewRowFS()), keepPosition);
}

void RegDocVBS0Model::RowsNewRecord() {
  // A document holds at most one empty row.
  if (LocateEmptyScoresRow(true)) {
    MtScores.Delete();
    return;
  }
  if (MtScores.State() == DataSetState::Browse) MtScores.Edit();
  MtScores.FieldByName(QStringLiteral("CURRENCYCODE")).SetValue(MtDoc.FieldByName(QStringLiteral("CURRENCYCODE2")).Value());
  MtScores.FieldByName(QStringLiteral("FS")).SetAsInteger(NewRowFS());
  FRowsModified = true;
  for (int i = 0; i < MtScores.FieldCount(); ++i) {
    data::Field* f = MtScores.GetField(i);
    if (f->Kind() != data::FieldKind::Data || !f->IsNull() || !takesZero(f->DataType()) ||
        f->FieldName().compare(QLatin1String("GRP"), Qt::CaseInsensitive) == 0)
      continue;
    const bool readOnly = f->ReadOnly();
    f->SetReadOnly(false);
    f->SetValue(0);
    f->SetReadOnly(readOnly);
  }
  MtScores.Post();
}

void RegDocVBS0Model::ActAddScoresExecute() {
  if (!MtScores.Active()) return;
  if (MtScores.Editing()) MtScores.Post();
  if (HasDuplicateRows(MtScores, MtTemp) || LocateEmptyScoresRow(true)) return;
  {
    Filling filling(FFillingRows);
    SortAside aside(MtScores);
    FRowsItem->Append();
  }
  FRowsModified = true;
  if (view_) view_->BeginGridEdit(kRowsGrid);
  if (MtScores.State() == DataSetState::Browse && !MtScores.IsEmpty()) MtScores.Edit();
  if (view_) view_->FocusEditor(kRowsGrid);
}

void RegDocVBS0Model::ActDeleteScoresExecute() {
  // The last row stays.
  if (!MtScores.Active() || MtScores.RecordCount() <= 1) return;
  if (MsgBox(QStringLiteral("Удалить запись?"), QString(), mb::OKCANCEL | mb::ICONINFORMATION) != mb::IDOK) return;
  MtScores.CheckBrowseMode();
  bool deleted = true;
  if (MtScores.FieldByName(FRowsItem->KeyName.trimmed()).AsLargeInt() < 0) {
    MtScores.Delete();  // never stored
  } else {
    stateResetByDelete_ = false;
    deleted = FRowsItem->DeleteRecord();
    if (deleted && stateResetByDelete_) setHeaderState(-1);
    stateResetByDelete_ = false;
  }
  if (MtScores.IsEmpty() && view_) view_->EndGridEdit(kRowsGrid);
  if (deleted) FRowsModified = true;
}

void RegDocVBS0Model::ActPostScoresExecute() {
  if (MtScores.Active() && MtScores.Editing()) MtScores.Post();
}

// In the delete's transaction, after the row went.
void RegDocVBS0Model::RowsDeleting(data::Query& work) {
  stateResetByDelete_ = false;
  if (FDocId <= 0) return;
  if (IBSqlListVBS0.UseDebug())
    IBSqlListVBS0.WriteLog(QString(kUnreadySQL).replace(QStringLiteral(":Id"), QString::number(FDocId)));
  work.Close();
  work.SetSQL(kUnreadySQL);
  work.ParamByName(QStringLiteral("Id")).SetAsInteger(FDocId);
  work.ExecSQL();
  stateResetByDelete_ = work.RowsAffected() > 0;
}

void RegDocVBS0Model::RowsBeforeDelete() {
  deletedRowDoc_ = 0;
  const data::Field* key = MtScores.FindField(FRowsItem->KeyName.trimmed());
  const data::Field* master = MtScores.FindField(FRowsItem->MasterId.trimmed());
  if (key && master && key->AsLargeInt() > 0) deletedRowDoc_ = master->AsLargeInt();
}

// A stored row that left the database makes the stored e-document stale; a row that never
// reached it changes nothing there.
void RegDocVBS0Model::RowsAfterDelete() {
  notify(RegDocLook::Rows);
  const qint64 docId = deletedRowDoc_;
  deletedRowDoc_ = 0;
  if (docId > 0) DropDocEDoc(IBSqlListVBS0, docId);
}

void RegDocVBS0Model::PickClassification(const std::function<bool(ClassificationPick&)>& picker) {
  if (!MtScores.Active()) return;
  QVariant appendedKey;
  if (MtScores.IsEmpty()) {
    {
      Filling filling(FFillingRows);
      FRowsItem->Append();
    }
    if (!MtScores.IsEmpty()) appendedKey = MtScores.FieldByName(FRowsItem->KeyName.trimmed()).Value();
  }
  ClassificationPick pick;
  pick.DocDate = MtDoc.FieldByName(QStringLiteral("DOCDATE")).AsDate();
  pick.Organization = MtDoc.FieldByName(QStringLiteral("ORGANIZATION")).AsInteger();
  pick.Source = MtDoc.FieldByName(QStringLiteral("SOURCE")).AsInteger();
  pick.Rows = &MtScores;
  FRowsItem->SaveKeyPosition();
  if (picker && picker(pick)) {
    FRowsModified = true;
    FRowsItem->RestoreKeyPosition();
    return;
  }
  if (appendedKey.isValid() && MtScores.Active()) {
    MtScores.CheckBrowseMode();
    if (MtScores.Locate(FRowsItem->KeyName.trimmed(), appendedKey)) MtScores.Delete();
  }
}

// ---- the rows commands' enabling

bool RegDocVBS0Model::ActAddScoresEnabled() const { return Controls.RowsGridEditable && Controls.RowsGridEnabled; }

bool RegDocVBS0Model::ActDeleteScoresEnabled() const {
  return ActAddScoresEnabled() && MtScores.Active() && MtScores.ViewRowCount() > 1;
}

bool RegDocVBS0Model::ActPostScoresEnabled() const {
  return Controls.RowsGridEditable && Controls.RowsGridEnabled && MtScores.Active() && !MtScores.IsEmpty() &&
         MtScores.Editing();
}
