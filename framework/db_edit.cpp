#include "framework/db_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QTextCursor>
#include <QWheelEvent>

#include "framework/edit_mask.h"

namespace {
QString TextOf(const data::Field* f) { return f && !f->IsNull() ? f->AsString() : QString(); }
}  // namespace

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), validator_(new TFieldInputValidator(this)) {
  setValidator(validator_);
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
  connect(this, &QLineEdit::inputRejected, this, [this] {
    // The field's own value shown is no typing, whatever the rule says of it.
    if (showing_) return;
    refused(validator_->RefusalAt(maxLength()));
  });
}

void TDBEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  refresh();
}

void TDBEdit::SetDigitsOnly(bool digitsOnly) {
  digitsOnly_ = digitsOnly;
  applyRule();
}

void TDBEdit::SetUpperCase(bool upperCase) {
  upperCase_ = upperCase;
  applyRule();
  applyMask();
}

void TDBEdit::SetEditMask(const QString& mask) {
  mask_ = mask;
  applyMask();
  refresh();
}

void TDBEdit::applyMask() {
  if (mask_.isEmpty()) {
    if (!inputMask().isEmpty()) setInputMask(QString());
    setValidator(validator_);
    return;
  }
  // The mask says what each place takes; the field's rule would see its blanks and literals.
  setValidator(nullptr);
  QString qt = TranslateEditMask(mask_).inputMask;
  if (upperCase_) qt.prepend(u'>');
  if (qt != inputMask()) setInputMask(qt);
}

void TDBEdit::applyRule() {
  const data::Field* f = Field();
  FieldInputRule rule = f ? InputRuleOf(*f) : FieldInputRule{};
  if (rule.kind == FieldInputRule::Kind::Text || rule.kind == FieldInputRule::Kind::Any) {
    if (digitsOnly_ || upperCase_) rule.kind = FieldInputRule::Kind::Text;
    rule.digitsOnly = digitsOnly_;
    rule.upperCase = upperCase_;
  } else if (digitsOnly_) {
    rule.negative = false;
  }
  if (rule.maxLength > 0 && maxLength() > rule.maxLength) setMaxLength(rule.maxLength);
  if (maxLength() < 32767 && rule.kind == FieldInputRule::Kind::Text) rule.maxLength = maxLength();
  if (rule == validator_->Rule()) return;
  validator_->SetRule(rule);
}

void TDBEdit::refresh() {
  const data::Field* f = Field();
  applyRule();
  setReadOnly(readOnly_ || !f || f->ReadOnly());
  const QString text = TextOf(f);
  if (mask_.isEmpty() ? text == QLineEdit::text() : MaskedValue(displayText(), mask_) == text) return;
  showing_ = true;
  setText(text);
  showing_ = false;
}

void TDBEdit::typed(const QString& text) {
  const data::Field* f = Field();
  if (!f || f->ReadOnly() || readOnly_) return;
  const QString value = mask_.isEmpty() ? validator_->ValueText(text) : MaskedValue(displayText(), mask_);
  // A minus alone is not a number yet: the field keeps its value until one follows.
  if (mask_.isEmpty() && value.isEmpty() && !text.isEmpty()) return;
  try {
    link_.Write([&](data::Field& field) { FieldLink::WriteText(field, value); });
    lastRefusal_.clear();
  } catch (const data::DataError& e) {
    // What the field cannot hold stays out of it: the editor shows the field's value again.
    refresh();
    refused(e.message());
  }
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  // A text that never became a value ("-") gives way to the field's own.
  const data::Field* f = Field();
  if (f && mask_.isEmpty() && validator_->ValueText(text()).isEmpty() && !text().isEmpty() && !link_.Busy()) refresh();
  QLineEdit::focusOutEvent(event);
}

void TDBEdit::refused(const QString& why) {
  lastRefusal_ = why;
  if (why.isEmpty()) return;
  if (OnRefused) {
    OnRefused(*this, why);
    return;
  }
  QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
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
  // An editable combo's line takes what the field holds, as the edit line does.
  if (const data::Field* f = Field(); f && isEditable() && lineEdit()) {
    auto* input = qobject_cast<TFieldInputValidator*>(const_cast<QValidator*>(lineEdit()->validator()));
    if (!input) {
      input = new TFieldInputValidator(lineEdit());
      lineEdit()->setValidator(input);
      connect(lineEdit(), &QLineEdit::inputRejected, this, [this, input] {
        QToolTip::showText(mapToGlobal(QPoint(0, height())), input->RefusalAt(lineEdit()->maxLength()), this);
      });
    }
    const FieldInputRule rule = InputRuleOf(*f);
    if (!(rule == input->Rule())) input->SetRule(rule);
    if (rule.maxLength > 0 && lineEdit()->maxLength() > rule.maxLength) lineEdit()->setMaxLength(rule.maxLength);
  }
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
  try {
    link_.Write([&](data::Field& field) { FieldLink::WriteText(field, text); });
  } catch (const data::DataError& e) {
    // An item the field cannot hold stays out of it; the combo shows the field's value again.
    refresh();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), e.message(), this);
  }
}

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int index) { chosen(index); });
}

void TDBLookupComboBox::SetItems(const QList<std::pair<QString, QVariant>>& items) {
  link_.Quietly([&] {
    clear();
    for (const auto& [name, key] : items) addItem(name, key);
  });
  refresh();
}

void TDBLookupComboBox::SetItemsFrom(data::DataSet& list, const QString& keyField, const QString& listField) {
  QList<std::pair<QString, QVariant>> items;
  const bool wasOpen = list.Active();
  if (!wasOpen) list.Open();
  const data::Bookmark place = list.GetBookmark();
  for (list.First(); !list.Eof(); list.Next())
    items.append({list.FieldByName(listField).AsString(), list.FieldByName(keyField).Value()});
  if (!wasOpen) list.Close();
  else if (place && list.BookmarkValid(place)) list.GotoBookmark(place);
  SetItems(items);
}

void TDBLookupComboBox::refresh() {
  link_.Quietly([&] {
    const data::Field* f = Field();
    int at = -1;
    if (f && !f->IsNull())
      for (int i = 0; i < count(); ++i)
        if (itemData(i).toLongLong() == f->Value().toLongLong()) at = i;
    setCurrentIndex(at);
  });
}

void TDBLookupComboBox::chosen(int index) {
  if (link_.Busy() || index < 0) return;
  const data::Field* f = Field();
  if (!f || f->ReadOnly()) return;
  const QVariant key = itemData(index);
  try {
    link_.Write([&](data::Field& field) { field.SetValue(key); });
  } catch (const data::DataError& e) {
    refresh();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), e.message(), this);
  }
}
