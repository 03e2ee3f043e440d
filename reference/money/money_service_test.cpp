// Amounts in words: the texts of the print forms and the e-document bodies, byte for byte.
#include <gtest/gtest.h>

#include "reference/money/money_service.h"

namespace {

struct WordsCase {
  const char* name;
  double value;
  const char* text;
};

class AmountInWordsTable : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountInWordsTable, Text) {
  EXPECT_EQ(money::AmountInWords(GetParam().value).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountInWordsTable,
    ::testing::Values(WordsCase{"Thousands", 1234.56, "Одна тысяча двести тридцать четыре  белорусских рубля 56 копеек"},
                      WordsCase{"One", 1, "Один  белорусский рубль 00 копеек"},
                      WordsCase{"Teens", 11.11, "Одиннадцать  белорусских рублей 11 копеек"},
                      WordsCase{"OneKopeck", 0.01, "Ноль  белорусских рублей 01 копейка"},
                      WordsCase{"TwentyOne", 21.02, "Двадцать один  белорусский рубль 02 копейки"},
                      WordsCase{"Negative", -5, "Минус пять  белорусских рублей 00 копеек"},
                      WordsCase{"Millions", 2000000, "Два миллиона  белорусских рублей 00 копеек"},
                      WordsCase{"Ten", 10, "Десять  белорусских рублей 00 копеек"},
                      WordsCase{"TwelveThousand", 12000.3, "Двенадцать тысяч  белорусских рублей 30 копеек"},
                      WordsCase{"Quadrillion", 3e15, "Три квадраллиона  белорусских рублей 00 копеек"},
                      WordsCase{"RoundsUp", 0.999, "Один  белорусский рубль 00 копеек"},
                      WordsCase{"ExponentForm", 1e19, "1E19"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
  const char* name;
  const char* pattern;
  int currency;
  double value;
  const char* text;
};

class FormatMoneyTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMoneyTable, Text) {
  const FormatCase& c = GetParam();
  const QString text = c.pattern ? money::FormatMoney(QString::fromUtf8(c.pattern), c.currency, c.value)
                                 : money::AmountInWordsNoKopecks(c.value);
  EXPECT_EQ(text.toStdString(), c.text);
}

// A null pattern stands for AmountInWordsNoKopecks.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMoneyTable,
    ::testing::Values(FormatCase{"NoKopecksThousands", nullptr, 0, 1234.56, "Одна тысяча двести тридцать четыре белорусских рубля"},
                      FormatCase{"NoKopecksHundredOne", nullptr, 0, 101, "Сто один белорусский рубль"},
                      FormatCase{"NoKopecksThousand", nullptr, 0, 1000, "Одна тысяча белорусских рублей"},
                      FormatCase{"NoKopecksHalf", nullptr, 0, 0.5, "Ноль белорусских рублей"},
                      FormatCase{"LowerWordsAndName", "%LIP %RL", 810, 2, "два рубля"},
                      FormatCase{"NumberAndShortName", "%IN %RS", 840, 5, "5 дол."},
                      FormatCase{"Percent", "100%%", 810, 7, "100%"},
                      FormatCase{"UnknownCodeIsRuble", "%IN %RL", 999, 21, "21 рубль"},
                      FormatCase{"Kopecks", "%IF %RS %FF %KL", 810, 1234567.05, "1 234 567 руб. 05 копеек"},
                      FormatCase{"KopecksInWords", "%FP %KL", 810, 1234.56, "Пятьдесят шесть копеек"},
                      FormatCase{"FeminineUnit", "%IP %RL", 280, 22, "Двадцать две марки"},
                      FormatCase{"ThirdForm", "%RL %RA", 840, 1, "доллар США"},
                      FormatCase{"BigGroups", "%LIP", 810, 2001002003, "два миллиарда один миллион две тысячи три"},
                      FormatCase{"TeensGroup", "%LIP", 810, 15011, "пятнадцать тысяч одиннадцать"},
                      FormatCase{"NegativeWords", "%LIP", 810, -3, "минус три"},
                      FormatCase{"NegativeBelowOne", "%LIP", 810, -0.5, "ноль"},
                      FormatCase{"CapitalsBackOn", "%LIP %UIP", 810, 1, "один Один"},
                      FormatCase{"UnknownLetters", "%Q %IX %RZ", 810, 1, "Q X Z"},
                      FormatCase{"TrailingPercent", "руб%", 810, 1, "руб"},
                      FormatCase{"TrailingKind", "a%I", 810, 1, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
