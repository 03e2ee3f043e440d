#pragma once
// The item model of a data source for grids: one row per row of the dataset's view (a row
// being inserted included), one column per visible field with its label as header, display
// texts from the fields' display formats, and edits through the dataset's states.
#include <QAbstractTableModel>
#include <vector>

#include "data/dataset.h"

namespace data {

class DataSetModel : public QAbstractTableModel, private DataSourceLink {
  Q_OBJECT
 public:
  explicit DataSetModel(QObject* parent = nullptr);
  ~DataSetModel() override;

  // The grid's data source; nullptr unbinds.
  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  DataSet* dataSet() const { return source_ ? source_->GetDataSet() : nullptr; }
  Field* fieldOfColumn(int column) const;
  int currentRow() const;  // the dataset's current row in the model, -1 without one
  // Takes the columns again from columnFields(), as after a change of the dataset's layout.
  void ResetColumns();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Moves to the row, puts the dataset into edit state and sets the field's text; the row
  // is posted by submit() or when the dataset leaves the row.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool submit() override;
  void revert() override;

 Q_SIGNALS:
  void currentRowChanged(int row);

 protected:
  // The model's columns, in order: by default the dataset's visible fields. A view with
  // columns of its own (a grid) gives its fields here; nullptr stands for an unbound column.
  // Called with no dataset or a closed one too, when the model has no columns.
  virtual std::vector<Field*> columnFields(DataSet* ds) const;

 private:
  void sourceEvent(DataEvent event, Field* field) override;
  void rebuildColumns();

  DataSource* source_ = nullptr;
  std::vector<Field*> columns_;
  int lastRows_ = 0;
};

}  // namespace data
