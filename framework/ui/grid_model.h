#pragma once
// The item model of a grid: the dataset model with the grid's shown columns as its columns,
// their display texts, alignments, fonts and titles, and typed text stored through the
// columns' update hooks.
#include <QString>
#include <vector>

#include "data/dataset_model.h"

class TDBGridEh;
class TColumnEh;

class GridModel : public data::DataSetModel {
  Q_OBJECT
 public:
  explicit GridModel(TDBGridEh* grid);

  // The grid's column shown as the model column, nullptr for none.
  TColumnEh* columnAt(int modelColumn) const;
  int modelColumnOf(const TColumnEh* column) const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // The view asks for this whenever its current row changes, also when the dataset moved
  // it; the dataset posts by itself when it leaves an edited row.
  bool submit() override { return true; }

  // Why the last setData failed, in the user's words.
  QString lastError() const { return lastError_; }
  // A lookup field's column with a pick list (of the list's results) is edited: the chosen
  // text writes the key of the list's row that shows it into the key field (one key field).
  static bool editableLookup(const TColumnEh& column, const data::Field& field);

 protected:
  std::vector<data::Field*> columnFields(data::DataSet* ds) const override;

 private:
  // Puts the dataset's current row into editing.
  void editRow(data::DataSet& ds);
  TDBGridEh* grid_;
  mutable std::vector<TColumnEh*> shown_;
  QString lastError_;
};
