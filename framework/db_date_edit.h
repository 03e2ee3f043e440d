#pragma once
// The date edit bound to a date field of a data source: it shows the field's value of the
// current row and writes a checked date back when it is left.
#include <QString>

#include "data/dataset.h"
#include "framework/date_edit.h"

class TSDBDateEdit : public DateEditBase, private data::DataSourceLink {
  Q_OBJECT
 public:
  explicit TSDBDateEdit(QWidget* parent = nullptr) : DateEditBase(parent) {}
  ~TSDBDateEdit() override;

  data::DataSource* DataSource() const { return source_; }
  void SetDataSource(data::DataSource* source);
  QString DataField() const { return fieldName_; }
  void SetDataField(const QString& name);
  data::Field* Field() const;
  // Read-only by itself, besides a read-only field or none.
  void SetReadOnly(bool readOnly);

 protected:
  void DoExit(const QDate& date) override;

 private:
  void sourceEvent(data::DataEvent event, data::Field* field) override;
  void refresh();

  data::DataSource* source_ = nullptr;
  QString fieldName_;
  bool readOnly_ = false;
  // The stored date the edit last showed.
  QDate shown_;
};
