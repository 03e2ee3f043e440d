#include "framework/ui/grid_model.h"

#include "framework/ui/dbgrid_eh.h"

GridModel::GridModel(TDBGridEh* grid) : data::DataSetModel(grid), grid_(grid) {}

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
    ds->Edit();
    if (!handled) {
      if (useText) f->SetText(text);
      else f->SetValue(typed);
    }
  } catch (const data::DataError& e) {
    lastError_ = e.message();
    return false;
  }
  return true;
}
