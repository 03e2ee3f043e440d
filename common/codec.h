#pragma once
// The one windows-1251 codec of the system. Texts are QString inside the program and
// windows-1251 only at the edges: files, XML, packets, the wire and the database.
#include <QByteArray>
#include <QString>

namespace win1251 {

// Every byte maps to one character; 0x98, which the code page leaves unassigned, maps to
// U+0098 so that any byte string survives a round trip.
QString toUnicode(QByteArrayView bytes);
QString toUnicode(const char* bytes, qsizetype length);

// Characters outside the code page become "?".
QByteArray fromUnicode(QStringView text);

// One character either way; fromChar gives '?' for characters outside the code page.
QChar toChar(unsigned char byte);
char fromChar(QChar c);

}  // namespace win1251

// The Russian DOS code page 866, in which dBase tables keep their texts; reading only.
namespace cp866 {

QString toUnicode(QByteArrayView bytes);

}  // namespace cp866

// Letter case that treats Cyrillic letters (Ё/ё included) like Latin ones.
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
// Case-insensitive comparison, Cyrillic included: <0, 0, >0.
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);
