#pragma once
// The check of a Belarusian personal identification number (14 characters: a first
// character, the date of birth, the region letter, the serial number, the citizenship and a
// check digit).
#include <QString>

// True when the number is valid; otherwise false with the code and text of the first rule
// that failed (-160 to -166).
bool CheckIdentifNumber(const QString& value, int& errorCode, QString& errorText);

// The check digit of the first 13 characters: their values (digits 0-9, the letters A-Z
// 10-35, anything else 0) weighted 7, 3, 1 in turn, summed, modulo 10.
int IdentifCheckDigit(const QString& first13);
