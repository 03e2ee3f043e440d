#pragma once
// The viewer's numbers in Russian words, for the totals of an electronic waybill: amounts in
// roubles and kopecks, the gross weight in tonnes, kilograms and grams, and the number of
// dispatch units. The words of each group of three digits are the money module's; the group
// names, the units and the texts around them are the viewer's own.
#include <QString>

namespace lumbrel {

// The words of one group of three digit characters; gender "1" is feminine.
QString ThreeDigitsToWords(const QString& triple, const QString& gender);
// The words of a text of decimal digits with an optional leading "-"; gender "1" makes the
// lowest group feminine. Every word keeps its trailing blank; "ноль" when nothing is said.
QString NumberToWords(const QString& digits, const QString& gender);

// The value in words with a capital first letter; a value whose fixed-point text falls back
// to the general form (10^18 and more) comes back as that text.
QString RoublesInWords(double value);
QString WeightInWords(double value);
QString QuantityInWords(double value);

}  // namespace lumbrel
