#pragma once
// The standard actions on a data source's dataset: move to the first, prior, next or last
// row, edit, insert, delete, post and cancel. Each enables itself as the dataset's state
// allows and executes on the dataset the data source has at that moment.
#include <QAction>

#include "data/dataset.h"

class TDataSetAction : public QAction, private data::DataSourceLink {
  Q_OBJECT
 public:
  enum Kind { First, Prior, Next, Last, Edit, Insert, Delete, Cancel, Post };

  TDataSetAction(Kind kind, data::DataSource* source, QObject* parent);
  ~TDataSetAction() override;

  Kind kind() const { return kind_; }
  data::DataSource* DataSource() const { return source_; }
  // Enabled exactly when the action can act on the dataset now.
  void UpdateTarget();
  void ExecuteTarget();

 private:
  void sourceEvent(data::DataEvent event, data::Field* field) override;
  data::DataSet* dataSet() const { return source_ ? source_->GetDataSet() : nullptr; }

  Kind kind_;
  data::DataSource* source_;
};
