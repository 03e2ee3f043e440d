#pragma once
// Editors bound to a field of a data source: they show the field's value of the current row
// and write what the user types (or ticks) into it, putting the dataset into editing first.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QVariant>

#include "data/dataset.h"

class TDBEdit : public QLineEdit, private data::DataSourceLink {
  Q_OBJECT
 public:
  explicit TDBEdit(QWidget* parent = nullptr);
  ~TDBEdit() override;

  data::DataSource* DataSource() const { return source_; }
  void SetDataSource(data::DataSource* source);
  QString DataField() const { return fieldName_; }
  void SetDataField(const QString& name);
  data::Field* Field() const;
  // Read-only by itself, besides a read-only field or none.
  void SetReadOnly(bool readOnly);

 private:
  void sourceEvent(data::DataEvent event, data::Field* field) override;
  void refresh();
  void typed(const QString& text);

  data::DataSource* source_ = nullptr;
  QString fieldName_;
  bool readOnly_ = false;
  bool refreshing_ = false;
};

// A check box over a field: checked when the field holds ValueChecked.
class TDBCheckBox : public QCheckBox, private data::DataSourceLink {
  Q_OBJECT
 public:
  explicit TDBCheckBox(const QString& text, QWidget* parent = nullptr);
  ~TDBCheckBox() override;

  void SetDataSource(data::DataSource* source);
  void SetDataField(const QString& name);
  data::Field* Field() const;
  QVariant ValueChecked = 1;
  QVariant ValueUnchecked = 0;

 private:
  void sourceEvent(data::DataEvent event, data::Field* field) override;
  void refresh();
  void clickedByUser(bool checked);

  data::DataSource* source_ = nullptr;
  QString fieldName_;
  bool refreshing_ = false;
};

// A memo over a field: the field's text of the current row, several lines; what the user
// types goes into the field as TDBEdit's text does.
class TDBMemo : public QPlainTextEdit, private data::DataSourceLink {
  Q_OBJECT
 public:
  explicit TDBMemo(QWidget* parent = nullptr);
  ~TDBMemo() override;

  data::DataSource* DataSource() const { return source_; }
  void SetDataSource(data::DataSource* source);
  QString DataField() const { return fieldName_; }
  void SetDataField(const QString& name);
  data::Field* Field() const;
  void SetReadOnly(bool readOnly);

 private:
  void sourceEvent(data::DataEvent event, data::Field* field) override;
  void refresh();
  void typed();

  data::DataSource* source_ = nullptr;
  QString fieldName_;
  bool readOnly_ = false;
  bool refreshing_ = false;
};

// A combo box over a text field: the field's text of the current row is the combo's text
// (an item of that text is chosen, an editable combo shows any text); what the user chooses
// or types goes into the field.
class TDBComboBox : public QComboBox, private data::DataSourceLink {
  Q_OBJECT
 public:
  explicit TDBComboBox(QWidget* parent = nullptr);
  ~TDBComboBox() override;

  data::DataSource* DataSource() const { return source_; }
  void SetDataSource(data::DataSource* source);
  QString DataField() const { return fieldName_; }
  void SetDataField(const QString& name);
  data::Field* Field() const;
  // Read-only: the text cannot be changed, the list not dropped down.
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return readOnly_; }
  // The items, the field's text shown again afterwards.
  void SetItems(const QStringList& items);
  // Shows the field's text again.
  void Refresh() { refresh(); }

 protected:
  void showPopup() override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void sourceEvent(data::DataEvent event, data::Field* field) override;
  void refresh();
  void chosen(const QString& text);

  data::DataSource* source_ = nullptr;
  QString fieldName_;
  bool readOnly_ = false;
  bool refreshing_ = false;
};
