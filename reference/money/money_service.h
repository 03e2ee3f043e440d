#pragma once
// Amounts in Russian words for printed payment documents and their e-documents: the amount in
// Belarusian rubles and kopecks, and a small %-language over a table of currency records.
// The two word generators are independent and keep their own spellings.
#include <QString>
#include <array>
#include <cstdint>

namespace money {

enum Gender : std::uint8_t { Feminine = 0, Masculine = 1 };

// One unit of a currency: stem, endings for 1, for 2 to 4 and for 5 and more, the short name
// and two further name forms. A stem and its endings may hold several parts separated by ";",
// paired by position.
struct CurrencyUnit {
  QString stem, ending1, ending2to4, ending5, shortName, name2, name3;
};

struct TMoneyCurrency {
  std::int32_t code = 0;
  Gender unitGender = Masculine;
  Gender fractionGender = Feminine;
  CurrencyUnit unit;
  CurrencyUnit fraction;
};

// The five records in search order (810, 280, 840, 906, 0); the first is the default.
const std::array<TMoneyCurrency, 5>& Currencies();

// Words of one triad of digits ("007"), each word with its trailing blank.
QString TriadToWords(const QString& triad, Gender gender);
// Words of a digit text with an optional leading "-", ending with a blank; "ноль " for none.
QString DigitsToWords(const QString& digits);
// Words of the integer part of the value, joined by single blanks; group 0 takes the gender.
QString IntPartToWords(Gender gender, double value);
// The unit's name in agreement with the integer part of the value.
QString CurrencyUnitName(const CurrencyUnit& unit, double value);

// "Одна тысяча двести тридцать четыре  белорусских рубля 56 копеек" (two blanks before the
// currency words). A value whose two-decimal text is in exponent form (10^18 and more) comes
// back as that text.
QString AmountInWords(double value);
// FormatMoney("%IP %RL", 906, value): "Одна тысяча двести тридцать четыре белорусских рубля".
QString AmountInWordsNoKopecks(double value);
// %% a percent sign; %L / %U capitals off / on (on at the start); %I and %F take the integer
// value or the kopecks with N (number), F (formatted "#,0" or "#,#00") or P (words); %R and %K
// the unit or fraction unit with S (short name), B (second form), A (third form) or L (name in
// agreement). Letters in either case.
QString FormatMoney(const QString& pattern, std::int32_t currencyCode, double value);

}  // namespace money
