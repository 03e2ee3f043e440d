#include "framework/db_date_edit.h"

TSDBDateEdit::TSDBDateEdit(QWidget* parent) : DateEditBase(parent) {
  link_.OnSourceEvent = [this](data::DataEvent event) { sourceEvent(event); };
}

void TSDBDateEdit::sourceEvent(data::DataEvent event) {
  // The row going into editing is still the same row with the same date: a date being typed
  // (perhaps not yet a valid one) stays for the check that follows instead of giving way to
  // the stored value.
  const data::Field* f = Field();
  const data::DataSet* ds = DataSource() ? DataSource()->GetDataSet() : nullptr;
  if (f && ds && ds->State() == data::DataSetState::Edit && event != data::DataEvent::FieldChange &&
      (f->IsNull() ? QDate() : f->AsDateTime().date()) == shown_) {
    setReadOnly(readOnly_ || f->ReadOnly());
    return;
  }
  refresh();
}

void TSDBDateEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
}

void TSDBDateEdit::refresh() {
  const data::Field* f = Field();
  setReadOnly(readOnly_ || !f || f->ReadOnly());
  shown_ = f && !f->IsNull() ? f->AsDateTime().date() : QDate();
  StoreDate(shown_);
}

void TSDBDateEdit::DoExit(const QDate& date) {
  data::Field* f = Field();
  if (!f || f->ReadOnly() || readOnly_) return;
  if (!f->IsNull() && f->AsDateTime().date() == date) return;
  data::DataSet* ds = DataSource()->GetDataSet();
  if (ds->State() == data::DataSetState::Browse) ds->Edit();
  f->SetAsDateTime(QDateTime(date, QTime(0, 0)));
}
