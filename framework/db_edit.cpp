#include "framework/db_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QWheelEvent>

namespace {
QString TextOf(const data::Field* f) { return f && !f->IsNull() ? f->AsString() : QString(); }
}  // namespace

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
}

void TDBEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
}

void TDBEdit::refresh() {
  const data::Field* f = Field();
  setReadOnly(readOnly_ || !f || f->ReadOnly());
  const QString text = TextOf(f);
  if (text != QLineEdit::text()) setText(text);
}

void TDBEdit::typed(const QString& text) {
  const data::Field* f = Field();
  if (!f || f->ReadOnly() || readOnly_) return;
  link_.Write([&](data::Field& field) { FieldLink::WriteText(field, text); });
}

TDBCheckBox::TDBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  connect(this, &QCheckBox::clicked, this, [this](bool checked) { clickedByUser(checked); });
}

void TDBCheckBox::refresh() {
  const data::Field* f = Field();
  const bool checked = f && !f->IsNull() && f->Value() == f->Convert(ValueChecked);
  if (checked != isChecked()) setChecked(checked);
}

void TDBCheckBox::clickedByUser(bool checked) {
  const data::Field* f = Field();
  if (!f || f->ReadOnly()) {
    refresh();
    return;
  }
  link_.Write([&](data::Field& field) { field.SetValue(checked ? ValueChecked : ValueUnchecked); });
}

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] { typed(); });
}

void TDBMemo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
}

void TDBMemo::refresh() {
  const data::Field* f = Field();
  setReadOnly(readOnly_ || !f || f->ReadOnly());
  const QString text = TextOf(f);
  if (text == toPlainText()) return;
  link_.Quietly([&] { setPlainText(text); });
}

void TDBMemo::typed() {
  if (link_.Busy()) return;
  const data::Field* f = Field();
  if (!f || f->ReadOnly() || readOnly_) return;
  QString text = toPlainText();
  if (maxLength_ > 0 && text.size() > maxLength_) {
    // The excess goes where it was typed: the characters just before the cursor.
    QTextCursor cursor = textCursor();
    const int excess = int(text.size()) - maxLength_;
    const int at = qMax(0, cursor.position() - excess);
    text.remove(at, excess);
    link_.Quietly([&] { setPlainText(text); });
    cursor = textCursor();
    cursor.setPosition(at);
    setTextCursor(cursor);
  }
  link_.Write([&](data::Field& field) { FieldLink::WriteText(field, text); });
}

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::textActivated, this, [this](const QString& text) { chosen(text); });
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (isEditable() && lineEdit() && lineEdit()->hasFocus()) chosen(text);
  });
}

void TDBComboBox::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (lineEdit()) lineEdit()->setReadOnly(readOnly);
}

void TDBComboBox::SetItems(const QStringList& items) {
  link_.Quietly([&] {
    clear();
    addItems(items);
  });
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

void TDBComboBox::refresh() {
  const QString text = TextOf(Field());
  link_.Quietly([&] {
    setCurrentIndex(findText(text));
    if (isEditable() && currentText() != text) setEditText(text);
  });
}

void TDBComboBox::chosen(const QString& text) {
  if (link_.Busy() || readOnly_) return;
  const data::Field* f = Field();
  if (!f || f->ReadOnly()) return;
  link_.Write([&](data::Field& field) { FieldLink::WriteText(field, text); });
}
