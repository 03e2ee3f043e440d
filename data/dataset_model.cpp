#include "data/dataset_model.h"

namespace data {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() {
  if (source_) source_->removeLink(this);
}

void DataSetModel::SetDataSource(DataSource* source) {
  beginResetModel();
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  rebuildColumns();
  endResetModel();
}

std::vector<Field*> DataSetModel::columnFields(DataSet* ds) const {
  std::vector<Field*> fields;
  if (!ds || !ds->Active()) return fields;
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (ds->GetField(i)->Visible()) fields.push_back(ds->GetField(i));
  return fields;
}

void DataSetModel::rebuildColumns() { columns_ = columnFields(dataSet()); }

void DataSetModel::ResetColumns() {
  beginResetModel();
  rebuildColumns();
  endResetModel();
  Q_EMIT currentRowChanged(currentRow());
}

Field* DataSetModel::fieldOfColumn(int column) const {
  return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)] : nullptr;
}

int DataSetModel::currentRow() const {
  DataSet* ds = dataSet();
  return ds && ds->Active() ? ds->ViewCurrentRow() : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  DataSet* ds = dataSet();
  if (parent.isValid() || !ds || !ds->Active() || columns_.empty()) return 0;
  return ds->ViewRowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  Field* f = fieldOfColumn(index.column());
  if (!f || !index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      try {
        return f->DisplayTextAt(index.row());
      } catch (const DataError& e) {
        return e.message();
      }
    case Qt::EditRole: {
      const QVariant v = f->ValueAt(index.row());
      if (!v.isValid()) return QString();
      if (IsExactNumberType(f->DataType())) return double(v.toLongLong()) / 10000.0;
      return v;
    }
    case Qt::TextAlignmentRole:
      switch (f->GetAlignment()) {
        case Alignment::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Alignment::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case Alignment::Center: return int(Qt::AlignCenter);
      }
      return {};
    default: return {};
  }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
    Field* f = fieldOfColumn(section);
    return f ? f->DisplayLabel() : QVariant();
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
  Field* f = fieldOfColumn(index.column());
  if (!f) return Qt::NoItemFlags;
  Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!f->ReadOnly() && f->Kind() == FieldKind::Data && !f->IsBlob()) fl |= Qt::ItemIsEditable;
  return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  Field* f = fieldOfColumn(index.column());
  DataSet* ds = dataSet();
  if (!f || !ds || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  try {
    if (ds->ViewCurrentRow() != index.row()) {
      ds->CheckBrowseMode();
      ds->SetRecNo(index.row() + 1);
    }
    ds->Edit();
    if (value.typeId() == QMetaType::QString) f->SetText(value.toString());
    else f->SetValue(value);
  } catch (const DataError&) {
    return false;
  }
  return true;
}

bool DataSetModel::submit() {
  DataSet* ds = dataSet();
  if (!ds || !ds->Active()) return true;
  try {
    ds->CheckBrowseMode();
  } catch (const DataError&) {
    return false;
  }
  return true;
}

void DataSetModel::revert() {
  DataSet* ds = dataSet();
  if (ds && ds->Active()) ds->Cancel();
}

void DataSetModel::sourceEvent(DataEvent event, Field* field) {
  switch (event) {
    case DataEvent::FieldChange:
    case DataEvent::RecordChange: {
      const int row = currentRow();
      if (row < 0 || row >= rowCount()) break;
      int col = 0;
      if (field) {
        for (size_t i = 0; i < columns_.size(); ++i)
          if (columns_[i] == field) col = int(i);
        Q_EMIT dataChanged(index(row, col), index(row, col));
      } else if (!columns_.empty()) {
        Q_EMIT dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
      }
      break;
    }
    case DataEvent::DataSetScroll: Q_EMIT currentRowChanged(currentRow()); break;
    case DataEvent::DataSetChange:
    case DataEvent::LayoutChange:
    case DataEvent::UpdateState:
      beginResetModel();
      rebuildColumns();
      endResetModel();
      Q_EMIT currentRowChanged(currentRow());
      break;
  }
}

}  // namespace data
