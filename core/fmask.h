#pragma once
// Finds a date, or a date with a time, inside a free text. Seven layouts are tried and the
// longest match wins; among equally long ones the earlier layout.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TFMask {
 public:
  // Mask language: "!1" a digit, "!2" a character above "A" (by its windows-1251 byte), "!"
  // followed by another character that character, a last "!" itself; anything else literally.
  // The compiled pattern holds U+0001 for a digit, U+0002 for above "A" and U+0003 for any
  // character; a mask holding those characters raw uses them as the same codes.
  TFMask();

  QStringList Masks;
  QString Pattern;

  bool CompileMask(const QString& mask);
  // 1-based position of the first match, or -1.
  int FindMask(const QString& mask, const QString& text, QString& matchText);
  // Index of the mask with the longest match, or -1 and an empty text.
  int BestMask(const QString& text, QString& matchText);
  // The date or date-time found; an invalid QDateTime (the zero date-time) when no mask
  // matches. A match that is no valid date raises EConvertError.
  QDateTime ParseDateTime(const QString& text);
};
