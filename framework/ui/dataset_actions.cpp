#include "framework/ui/dataset_actions.h"

#include "framework/ui/orvane_form.h"

TDataSetAction::TDataSetAction(Kind kind, data::DataSource* source, QObject* parent)
    : QAction(parent), kind_(kind), source_(source) {
  if (source_) source_->addLink(this);
  connect(this, &QAction::triggered, this, &TDataSetAction::ExecuteTarget);
  UpdateTarget();
}

TDataSetAction::~TDataSetAction() {
  if (source_) source_->removeLink(this);
}

void TDataSetAction::sourceEvent(data::DataEvent, data::Field*) { UpdateTarget(); }

void TDataSetAction::UpdateTarget() {
  data::DataSet* ds = dataSet();
  bool on = false;
  if (ds && ds->Active()) {
    const data::DataSetState state = ds->State();
    const bool editing = state == data::DataSetState::Edit || state == data::DataSetState::Insert;
    switch (kind_) {
      case First:
      case Prior: on = !ds->Bof(); break;
      case Next:
      case Last: on = !ds->Eof(); break;
      case Edit: on = !editing && !ds->IsEmpty(); break;
      case Insert: on = !editing; break;
      case Delete: on = !ds->IsEmpty(); break;
      case Cancel:
      case Post: on = editing; break;
    }
  }
  setEnabled(on);
}

void TDataSetAction::ExecuteTarget() {
  data::DataSet* ds = dataSet();
  if (!ds || !ds->Active()) return;
  try {
    switch (kind_) {
      case First: ds->First(); break;
      case Prior: ds->Prior(); break;
      case Next: ds->Next(); break;
      case Last: ds->Last(); break;
      case Edit: ds->Edit(); break;
      case Insert: ds->Insert(); break;
      case Delete: ds->Delete(); break;
      case Cancel: ds->Cancel(); break;
      case Post: ds->Post(); break;
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  UpdateTarget();
}
