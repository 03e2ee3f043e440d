#include "framework/db_date_edit.h"

TSDBDateEdit::~TSDBDateEdit() {
  if (source_) source_->removeLink(this);
}

void TSDBDateEdit::SetDataSource(data::DataSource* source) {
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  refresh();
}

void TSDBDateEdit::SetDataField(const QString& name) {
  fieldName_ = name;
  refresh();
}

data::Field* TSDBDateEdit::Field() const {
  if (!source_ || fieldName_.isEmpty()) return nullptr;
  const data::DataSet* ds = source_->GetDataSet();
  return ds && ds->Active() ? ds->FindField(fieldName_) : nullptr;
}

void TSDBDateEdit::sourceEvent(data::DataEvent event, data::Field* field) {
  if (event == data::DataEvent::FieldChange && field && field != Field()) return;
  refresh();
}

void TSDBDateEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
}

void TSDBDateEdit::refresh() {
  const data::Field* f = Field();
  setReadOnly(readOnly_ || !f || f->ReadOnly());
  StoreDate(f && !f->IsNull() ? f->AsDateTime().date() : QDate());
}

void TSDBDateEdit::DoExit(const QDate& date) {
  data::Field* f = Field();
  if (!f || f->ReadOnly() || readOnly_) return;
  if (!f->IsNull() && f->AsDateTime().date() == date) return;
  data::DataSet* ds = source_->GetDataSet();
  if (ds->State() == data::DataSetState::Browse) ds->Edit();
  f->SetAsDateTime(QDateTime(date, QTime(0, 0)));
}
