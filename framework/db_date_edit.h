#pragma once
// The date edit bound to a date field of a data source: it shows the field's value of the
// current row and writes a checked date back when it is left.
#include <QString>

#include "data/dataset.h"
#include "framework/date_edit.h"
#include "framework/field_link.h"

class TSDBDateEdit : public DateEditBase {
  Q_OBJECT
 public:
  explicit TSDBDateEdit(QWidget* parent = nullptr);

  data::DataSource* DataSource() const { return link_.Source(); }
  void SetDataSource(data::DataSource* source) { link_.SetSource(source); }
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  data::Field* Field() const { return link_.Field(); }
  // Read-only by itself, besides a read-only field or none.
  void SetReadOnly(bool readOnly);

 protected:
  void DoExit(const QDate& date) override;

 private:
  void sourceEvent(data::DataEvent event);
  void refresh();

  FieldLink link_{[this] { refresh(); }};
  bool readOnly_ = false;
  // The stored date the edit last showed.
  QDate shown_;
};
