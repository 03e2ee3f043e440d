#pragma once
// Editors bound to a field of a data source: they show the field's value of the current row
// and write what the user types (or ticks) into it, putting the dataset into editing first.
// An edit line takes what its field's kind allows (framework/field_input.h): what the field
// cannot hold is refused as it is typed, the field keeps its value and the operator is told
// why.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QVariant>
#include <functional>

#include "data/dataset.h"
#include "framework/field_input.h"
#include "framework/field_link.h"

class TDBEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDBEdit(QWidget* parent = nullptr);

  data::DataSource* DataSource() const { return link_.Source(); }
  void SetDataSource(data::DataSource* source) { link_.SetSource(source); }
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  data::Field* Field() const { return link_.Field(); }
  // Read-only by itself, besides a read-only field or none.
  void SetReadOnly(bool readOnly);
  // A code kept as text that takes digits only.
  void SetDigitsOnly(bool digitsOnly);
  // Letters become capitals as they are typed.
  void SetUpperCase(bool upperCase);
  // The text is typed through an edit mask of the class library's form ("aaa aaa aaa aa;0;_",
  // framework/edit_mask.h): the field gets the characters typed, with the mask's literals only
  // when the mask stores them. Empty: no mask.
  void SetEditMask(const QString& mask);
  const QString& Mask() const { return mask_; }
  // What the editor takes now.
  const FieldInputRule& InputRule() const { return validator_->Rule(); }

  // Says why a typed text was refused; unset, a tool-tip at the editor shows the text. The
  // windows point it at their own balloon.
  std::function<void(TDBEdit& editor, const QString& text)> OnRefused;
  // The last refusal's text (empty once something was taken again).
  const QString& LastRefusal() const { return lastRefusal_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void refresh();
  void applyRule();
  void applyMask();
  void typed(const QString& text);
  void refused(const QString& why);

  FieldLink link_{[this] { refresh(); }};
  TFieldInputValidator* validator_;
  bool readOnly_ = false;
  bool digitsOnly_ = false;
  bool upperCase_ = false;
  QString mask_;
  bool showing_ = false;
  QString lastRefusal_;
};

// A check box over a field: checked when the field holds ValueChecked.
class TDBCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TDBCheckBox(const QString& text, QWidget* parent = nullptr);

  void SetDataSource(data::DataSource* source) { link_.SetSource(source); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  data::Field* Field() const { return link_.Field(); }
  QVariant ValueChecked = 1;
  QVariant ValueUnchecked = 0;

 private:
  void refresh();
  void clickedByUser(bool checked);

  FieldLink link_{[this] { refresh(); }};
};

// A memo over a field: the field's text of the current row, several lines; what the user
// types goes into the field as TDBEdit's text does.
class TDBMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TDBMemo(QWidget* parent = nullptr);

  data::DataSource* DataSource() const { return link_.Source(); }
  void SetDataSource(data::DataSource* source) { link_.SetSource(source); }
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  data::Field* Field() const { return link_.Field(); }
  void SetReadOnly(bool readOnly);
  // At most this many characters (0: any): what is typed or pasted beyond is dropped before
  // it reaches the field.
  void SetMaxLength(int length) { maxLength_ = length; }
  int MaxLength() const { return maxLength_; }

 private:
  void refresh();
  void typed();

  FieldLink link_{[this] { refresh(); }};
  bool readOnly_ = false;
  int maxLength_ = 0;
};

// A combo box over a text field: the field's text of the current row is the combo's text
// (an item of that text is chosen, an editable combo shows any text); what the user chooses
// or types goes into the field.
class TDBComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDBComboBox(QWidget* parent = nullptr);

  data::DataSource* DataSource() const { return link_.Source(); }
  void SetDataSource(data::DataSource* source) { link_.SetSource(source); }
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  data::Field* Field() const { return link_.Field(); }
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
  void refresh();
  void chosen(const QString& text);

  FieldLink link_{[this] { refresh(); }};
  bool readOnly_ = false;
};

// A drop-down list over a key field: each item shows a name and stands for a key value (its
// item data); the item of the field's key of the current row is chosen (none for a key the
// list lacks), and choosing an item writes its key into the field.
class TDBLookupComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDBLookupComboBox(QWidget* parent = nullptr);

  void SetDataSource(data::DataSource* source) { link_.SetSource(source); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  data::Field* Field() const { return link_.Field(); }
  // The items: the names with their keys, the field's item chosen again afterwards.
  void SetItems(const QList<std::pair<QString, QVariant>>& items);
  // The rows of a list dataset: listField's text, keyField's value.
  void SetItemsFrom(data::DataSet& list, const QString& keyField, const QString& listField);

 private:
  void refresh();
  void chosen(int index);

  FieldLink link_{[this] { refresh(); }};
};
