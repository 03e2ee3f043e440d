#pragma once
// Edit masks in the class library's form ("9999 99999 999 9;0;_": the mask, whether the
// literals are stored with the value, the blank character) turned into a Qt input mask.
#include <QChar>
#include <QString>

struct EditMask {
  QString inputMask;         // for QLineEdit::setInputMask, blank character included
  bool saveLiterals = true;  // the value keeps the mask's literal characters
  QChar blank = u'_';
};

EditMask TranslateEditMask(const QString& mask);

// The value that the edit stores: its text without blanks, and without the literals when
// the mask says they are not stored.
QString MaskedValue(const QString& text, const QString& mask);

// The display text of a stored value through the mask: the value's characters in the mask's
// places with the literals between them (a value that stores the literals keeps its own);
// the text ends where the value does.
QString FormatMaskText(const QString& mask, const QString& value);
