#include "framework/db_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {
data::Field* FieldOf(data::DataSource* source, const QString& name) {
  if (!source || name.isEmpty()) return nullptr;
  data::DataSet* ds = source->GetDataSet();
  return ds && ds->Active() ? ds->FindField(name) : nullptr;
}

// Puts the dataset into editing unless it is already being edited or inserted; false for a
// dataset without rows, which has nothing to edit.
bool StartEditing(data::DataSource* source) {
  data::DataSet* ds = source->GetDataSet();
  if (ds->State() != data::DataSetState::Browse) return true;
  if (ds->IsEmpty()) return false;
  ds->Edit();
  return true;
}
}  // namespace

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
}

TDBEdit::~TDBEdit() {
  if (source_) source_->removeLink(this);
}

void TDBEdit::SetDataSource(data::DataSource* source) {
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  refresh();
}

void TDBEdit::SetDataField(const QString& name) {
  fieldName_ = name;
  refresh();
}

void TDBEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
}

data::Field* TDBEdit::Field() const { return FieldOf(source_, fieldName_); }

void TDBEdit::sourceEvent(data::DataEvent event, data::Field* field) {
  if (event == data::DataEvent::FieldChange && field && field != Field()) return;
  if (refreshing_) return;
  refresh();
}

void TDBEdit::refresh() {
  const data::Field* f = Field();
  setReadOnly(readOnly_ || !f || f->ReadOnly());
  const QString text = f && !f->IsNull() ? f->AsString() : QString();
  if (text != QLineEdit::text()) setText(text);
}

void TDBEdit::typed(const QString& text) {
  data::Field* f = Field();
  if (!f || f->ReadOnly() || readOnly_) return;
  refreshing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{refreshing_};
  if (!StartEditing(source_)) {
    refreshing_ = false;
    refresh();
    return;
  }
  if (text.isEmpty())
    f->Clear();
  else
    f->SetAsString(text);
}

TDBCheckBox::TDBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  connect(this, &QCheckBox::clicked, this, [this](bool checked) { clickedByUser(checked); });
}

TDBCheckBox::~TDBCheckBox() {
  if (source_) source_->removeLink(this);
}

void TDBCheckBox::SetDataSource(data::DataSource* source) {
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  refresh();
}

void TDBCheckBox::SetDataField(const QString& name) {
  fieldName_ = name;
  refresh();
}

data::Field* TDBCheckBox::Field() const { return FieldOf(source_, fieldName_); }

void TDBCheckBox::sourceEvent(data::DataEvent event, data::Field* field) {
  if (event == data::DataEvent::FieldChange && field && field != Field()) return;
  if (!refreshing_) refresh();
}

void TDBCheckBox::refresh() {
  const data::Field* f = Field();
  const bool checked = f && !f->IsNull() && f->Value() == f->Convert(ValueChecked);
  if (checked != isChecked()) setChecked(checked);
}

void TDBCheckBox::clickedByUser(bool checked) {
  data::Field* f = Field();
  if (!f || f->ReadOnly()) {
    refresh();
    return;
  }
  refreshing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{refreshing_};
  if (!StartEditing(source_)) {
    refreshing_ = false;
    refresh();
    return;
  }
  f->SetValue(checked ? ValueChecked : ValueUnchecked);
}

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] { typed(); });
}

TDBMemo::~TDBMemo() {
  if (source_) source_->removeLink(this);
}

void TDBMemo::SetDataSource(data::DataSource* source) {
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  refresh();
}

void TDBMemo::SetDataField(const QString& name) {
  fieldName_ = name;
  refresh();
}

void TDBMemo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
}

data::Field* TDBMemo::Field() const { return FieldOf(source_, fieldName_); }

void TDBMemo::sourceEvent(data::DataEvent event, data::Field* field) {
  if (event == data::DataEvent::FieldChange && field && field != Field()) return;
  if (refreshing_) return;
  refresh();
}

void TDBMemo::refresh() {
  const data::Field* f = Field();
  setReadOnly(readOnly_ || !f || f->ReadOnly());
  const QString text = f && !f->IsNull() ? f->AsString() : QString();
  if (text == toPlainText()) return;
  refreshing_ = true;
  setPlainText(text);
  refreshing_ = false;
}

void TDBMemo::typed() {
  if (refreshing_) return;
  data::Field* f = Field();
  if (!f || f->ReadOnly() || readOnly_) return;
  refreshing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{refreshing_};
  if (!StartEditing(source_)) {
    refreshing_ = false;
    refresh();
    return;
  }
  const QString text = toPlainText();
  if (text.isEmpty())
    f->Clear();
  else
    f->SetAsString(text);
}

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::textActivated, this, [this](const QString& text) { chosen(text); });
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (isEditable() && lineEdit() && lineEdit()->hasFocus()) chosen(text);
  });
}

TDBComboBox::~TDBComboBox() {
  if (source_) source_->removeLink(this);
}

void TDBComboBox::SetDataSource(data::DataSource* source) {
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  refresh();
}

void TDBComboBox::SetDataField(const QString& name) {
  fieldName_ = name;
  refresh();
}

void TDBComboBox::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (lineEdit()) lineEdit()->setReadOnly(readOnly);
}

data::Field* TDBComboBox::Field() const { return FieldOf(source_, fieldName_); }

void TDBComboBox::SetItems(const QStringList& items) {
  refreshing_ = true;
  clear();
  addItems(items);
  refreshing_ = false;
  refresh();
}

void TDBComboBox::showPopup() {
  if (!readOnly_) QComboBox::showPopup();
}

void TDBComboBox::keyPressEvent(QKeyEvent* event) {
  if (readOnly_ && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) return;
  QComboBox::keyPressEvent(event);
}

void TDBComboBox::wheelEvent(QWheelEvent* event) {
  if (!readOnly_) QComboBox::wheelEvent(event);
}

void TDBComboBox::sourceEvent(data::DataEvent event, data::Field* field) {
  if (event == data::DataEvent::FieldChange && field && field != Field()) return;
  if (refreshing_) return;
  refresh();
}

void TDBComboBox::refresh() {
  const data::Field* f = Field();
  const QString text = f && !f->IsNull() ? f->AsString() : QString();
  refreshing_ = true;
  const int index = findText(text);
  if (index >= 0) setCurrentIndex(index);
  else setCurrentIndex(-1);
  if (isEditable() && currentText() != text) setEditText(text);
  refreshing_ = false;
}

void TDBComboBox::chosen(const QString& text) {
  if (refreshing_ || readOnly_) return;
  data::Field* f = Field();
  if (!f || f->ReadOnly()) return;
  refreshing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{refreshing_};
  if (!StartEditing(source_)) {
    refreshing_ = false;
    refresh();
    return;
  }
  if (text.isEmpty()) f->Clear();
  else f->SetAsString(text);
}
