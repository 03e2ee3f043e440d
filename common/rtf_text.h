#pragma once
// Plain text as RTF text: the RTF writers of grid exports and reports escape through here.
#include <QByteArray>
#include <QString>

// "\", "{" and "}" escaped with a backslash; windows-1251 bytes from 0x80 as \'xx; a character
// outside the code page as \uN? (N the signed 16-bit code); a line break as \line and a tab
// as \tab. The result is 7-bit and fits a document declared \ansicpg1251.
QByteArray RtfEscape(const QString& text);
