// The viewer's numbers in words, byte for byte with the blanks where the words meet.
#include "viewer/amount_words.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using lumbrel::NumberToWords;

TEST(AmountWords, EdgeCases) {
  const struct {
    const char* name;
    std::function<QString()> words;
    QString expected;
  } rows[] = {
      {"no roubles", [] { return lumbrel::RoublesInWords(0); }, QStringLiteral("Ноль руб. 00 коп.")},
      {"thousands", [] { return lumbrel::RoublesInWords(1234.5); },
       QStringLiteral("Одна тысяча двести тридцать четыре  руб. 50 коп.")},
      {"eleven thousand", [] { return lumbrel::RoublesInWords(11000); }, QStringLiteral("Одиннадцать тысяч  руб. 00 коп.")},
      {"twenty-one thousand", [] { return lumbrel::RoublesInWords(21000); },
       QStringLiteral("Двадцать одна тысяча  руб. 00 коп.")},
      {"kopecks rounded", [] { return lumbrel::RoublesInWords(0.125); }, QStringLiteral("Ноль руб. 13 коп.")},
      {"ten and teens", [] { return lumbrel::RoublesInWords(10); }, QStringLiteral("Десять  руб. 00 коп.")},
      {"negative", [] { return lumbrel::RoublesInWords(-5); }, QStringLiteral("Минус пять  руб. 00 коп.")},
      {"tonnes and kilograms", [] { return lumbrel::WeightInWords(2.5); }, QStringLiteral("Две  тонны пятьсот  килограмм ")},
      {"one tonne, kilograms and grams", [] { return lumbrel::WeightInWords(1.002003); },
       QStringLiteral("Одна  тонна два  килограмма три  грамма ")},
      {"twelve tonnes", [] { return lumbrel::WeightInWords(12); }, QStringLiteral("Двенадцать  тонн ")},
      {"million", [] { return lumbrel::QuantityInWords(1000000); }, QStringLiteral("Один миллион ")},
      {"quantity rounded", [] { return lumbrel::QuantityInWords(41.6); }, QStringLiteral("Сорок два ")},
      {"minus five", [] { return NumberToWords(QStringLiteral("-5"), QStringLiteral("0")); }, QStringLiteral("минус пять ")},
      {"feminine units", [] { return NumberToWords(QStringLiteral("2"), QStringLiteral("1")); }, QStringLiteral("две ")},
      {"billions skip empty groups", [] { return NumberToWords(QStringLiteral("3000000005"), QStringLiteral("0")); },
       QStringLiteral("три миллиарда пять ")},
      {"quadrillion", [] { return NumberToWords(QStringLiteral("1000000000000000"), QStringLiteral("0")); },
       QStringLiteral("один квадраллион ")},
      {"zero", [] { return NumberToWords(QStringLiteral("000"), QStringLiteral("0")); }, QStringLiteral("ноль")},
      {"10^19 roubles unchanged", [] { return lumbrel::RoublesInWords(1e19); }, QString(17, u' ') + QStringLiteral("1E19")},
      {"10^19 tonnes unchanged", [] { return lumbrel::WeightInWords(1e19); }, QString(17, u' ') + QStringLiteral("1E19")},
      {"10^19 units unchanged", [] { return lumbrel::QuantityInWords(1e19); }, QString(17, u' ') + QStringLiteral("1E19")},
  };
  for (const auto& row : rows) EXPECT_EQ(row.words(), row.expected) << row.name;
}

TEST(AmountWords, GroupsTakeTheirEndings) {
  EXPECT_EQ(lumbrel::ThreeDigitsToWords(QStringLiteral("215"), QStringLiteral("0")), QStringLiteral("двести пятнадцать "));
  EXPECT_EQ(lumbrel::ThreeDigitsToWords(QStringLiteral("041"), QStringLiteral("1")), QStringLiteral("сорок одна "));
  EXPECT_EQ(NumberToWords(QStringLiteral("2004"), QStringLiteral("0")), QStringLiteral("две тысячи четыре "));
  EXPECT_EQ(NumberToWords(QStringLiteral("5000"), QStringLiteral("0")), QStringLiteral("пять тысяч "));
  EXPECT_EQ(NumberToWords(QStringLiteral("3000000"), QStringLiteral("0")), QStringLiteral("три миллиона "));
  EXPECT_EQ(NumberToWords(QStringLiteral("11000000"), QStringLiteral("0")), QStringLiteral("одиннадцать миллионов "));
}

}  // namespace
