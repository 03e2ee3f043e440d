#include "framework/ui/grid_model.h"

#include "framework/ui/dbgrid_eh.h"

GridModel::GridModel(TDBGridEh* grid) : data::DataSetModel(grid), grid_(grid) {}

void GridModel::editRow(data::DataSet& ds) {
  if (ds.Editing()) return;
  // Editing rebuilds the model, which takes the open editor away and lets the view pass over
  // another current cell: that is no move of the user's, and the row stays the dataset's.
  const bool syncing = grid_->syncing_;
  const int column = grid_->currentColumn_;
  grid_->syncing_ = true;
  try {
    ds.Edit();
  } catch (...) {
    grid_->syncing_ = syncing;
    grid_->currentColumn_ = column;
    throw;
  }
  grid_->syncing_ = syncing;
  grid_->currentColumn_ = column;
  grid_->syncCurrentFromDataSet();
}

bool GridModel::editableLookup(const TColumnEh& c, const data::Field& f) {
  return f.Kind() == data::FieldKind::Lookup && !c.PickList.isEmpty() && !f.ReadOnly() && f.LookupDataSet &&
         !f.KeyFields.contains(u';') && !f.LookupKeyFields.contains(u';');
}

std::vector<data::Field*> GridModel::columnFields(data::DataSet* ds) const {
  shown_.clear();
  std::vector<data::Field*> fields;
  if (!ds) return fields;
  grid_->Columns.makeDefault();
  for (const auto& c : grid_->Columns) {
    if (!c->Visible()) continue;
    shown_.push_back(c.get());
    fields.push_back(c->Field());
  }
  return fields;
}

TColumnEh* GridModel::columnAt(int modelColumn) const {
  return modelColumn >= 0 && modelColumn < int(shown_.size()) ? shown_[size_t(modelColumn)] : nullptr;
}

int GridModel::modelColumnOf(const TColumnEh* column) const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i] == column) return int(i);
  return -1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  TColumnEh* c = columnAt(index.column());
  if (!c || !index.isValid() || index.row() >= rowCount()) return {};
  if (c->Checkboxes) {
    // A check box in place of the stored text.
    if (role == Qt::DisplayRole) return QString();
    if (role == Qt::CheckStateRole) {
      try {
        return c->Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
      } catch (const data::DataError&) {
        return Qt::Unchecked;
      }
    }
  }
  switch (role) {
    case Qt::DisplayRole:
      try {
        return c->DisplayText(index.row());
      } catch (const data::DataError& e) {
        return e.message();
      }
    case Qt::EditRole: {
      const data::Field* f = fieldOfColumn(index.column());
      if (!f) return QString();
      const data::DataSet* ds = f->dataSet();
      try {
        // The editor opens on the current row, where the field gives its edit text.
        if (ds->ViewCurrentRow() == index.row()) return f->Text();
        return c->DisplayText(index.row());
      } catch (const data::DataError& e) {
        return e.message();
      }
    }
    case Qt::TextAlignmentRole: return int(QtAlignment(c->Alignment()));
    case Qt::FontRole:
      if (c->FontAssigned()) return c->Font();
      return {};
    default: return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  TColumnEh* c = columnAt(section);
  if (!c) return {};
  switch (role) {
    case Qt::DisplayRole: return c->TitleCaption();
    case Qt::FontRole: return c->TitleFont();
    case Qt::TextAlignmentRole: {
      int a = int(QtAlignment(c->Title.Alignment));
      if (c->Title.WordWrap) a |= Qt::TextWordWrap;
      return a;
    }
    default: return {};
  }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags fl = data::DataSetModel::flags(index);
  TColumnEh* c = columnAt(index.column());
  const bool editing = (grid_->Options() & dgEditing) && !grid_->ReadOnly();
  // A lookup column with a pick list is chosen from the list's results.
  if (const data::Field* f = fieldOfColumn(index.column()); c && f && editableLookup(*c, *f)) fl |= Qt::ItemIsEditable;
  if (!c || c->ReadOnly || !editing) fl &= ~Qt::ItemIsEditable;
  if (c && c->Checkboxes) {
    // Toggled, never typed into.
    if (fl & Qt::ItemIsEditable) fl |= Qt::ItemIsUserCheckable;
    fl &= ~Qt::ItemIsEditable;
  }
  return fl;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  lastError_.clear();
  TColumnEh* c = columnAt(index.column());
  data::Field* f = fieldOfColumn(index.column());
  data::DataSet* ds = dataSet();
  if (c && f && ds && c->Checkboxes && role == Qt::CheckStateRole) {
    if (!(flags(index) & Qt::ItemIsUserCheckable) || c->KeyList.size() < 2) return false;
    const bool ticked = value.toInt() == Qt::Checked;
    try {
      if (ds->ViewCurrentRow() != index.row()) {
        ds->CheckBrowseMode();
        ds->SetRecNo(index.row() + 1);
      }
      ds->Edit();
      f->SetText(ticked ? c->KeyList.at(0) : c->KeyList.at(1));
    } catch (const data::DataError& e) {
      lastError_ = e.message();
      return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
  }
  if (!c || !f || !ds || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  QString text = value.toString();
  QVariant typed;
  bool useText = true, handled = false;
  try {
    if (c->OnUpdateData) c->OnUpdateData(*c, text, typed, useText, handled);
    if (ds->ViewCurrentRow() != index.row()) {
      ds->CheckBrowseMode();
      ds->SetRecNo(index.row() + 1);
    }
    editRow(*ds);
    if (!handled && f->Kind() == data::FieldKind::Lookup) {
      // The key of the list's row that shows the text goes into the key field.
      const QVariant key = text.isEmpty() ? QVariant() : f->LookupDataSet->Lookup(f->LookupResultField, {text}, f->LookupKeyFields);
      if (!text.isEmpty() && !key.isValid())
        throw data::DataError(QStringLiteral("Значения «%1» нет в списке.").arg(text));
      ds->FieldByName(f->KeyFields.trimmed()).SetValue(key);
    } else if (!handled) {
      if (useText) f->SetText(text);
      else f->SetValue(typed);
    }
  } catch (const data::DataError& e) {
    lastError_ = e.message();
    return false;
  }
  return true;
}
