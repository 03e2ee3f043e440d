#include "framework/field_link.h"

namespace {
struct BusyFor {
  bool& busy;
  bool was;
  explicit BusyFor(bool& b) : busy(b), was(b) { busy = true; }
  ~BusyFor() { busy = was; }
};
}  // namespace

FieldLink::~FieldLink() {
  if (source_) source_->removeLink(this);
}

void FieldLink::SetSource(data::DataSource* source) {
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  refresh_();
}

void FieldLink::SetFieldName(const QString& name) {
  fieldName_ = name;
  refresh_();
}

data::Field* FieldLink::Field() const {
  if (!source_ || fieldName_.isEmpty()) return nullptr;
  data::DataSet* ds = source_->GetDataSet();
  return ds && ds->Active() ? ds->FindField(fieldName_) : nullptr;
}

void FieldLink::Quietly(const std::function<void()>& fill) {
  BusyFor busy(busy_);
  fill();
}

void FieldLink::Write(const std::function<void(data::Field&)>& write) {
  data::Field* f = Field();
  if (!f) return;
  data::DataSet* ds = source_->GetDataSet();
  const bool browsing = ds->State() == data::DataSetState::Browse;
  if (browsing && ds->IsEmpty()) {
    refresh_();
    return;
  }
  BusyFor busy(busy_);
  if (browsing) ds->Edit();
  write(*f);
}

void FieldLink::WriteText(data::Field& field, const QString& text) {
  if (text.isEmpty())
    field.Clear();
  else
    field.SetAsString(text);
}

void FieldLink::sourceEvent(data::DataEvent event, data::Field* field) {
  if (event == data::DataEvent::FieldChange && field && field != Field()) return;
  if (busy_) return;
  if (OnSourceEvent)
    OnSourceEvent(event);
  else
    refresh_();
}
