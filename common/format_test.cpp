#include "common/format.h"

#include <gtest/gtest.h>

namespace {

struct FloatCase {
  const char* name;
  double value;
  const char* text;
};

class FloatToStrTable : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatToStrTable, GeneralFormat) {
  EXPECT_EQ(FloatToStr(GetParam().value), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStrTable,
    ::testing::Values(FloatCase{"Tenth", 0.1, "0,1"}, FloatCase{"FifteenDigits", 100000000000000.0, "100000000000000"},
                      FloatCase{"SixteenDigits", 1e15, "1E15"}, FloatCase{"BelowTenThousandth", 0.00001, "1E-5"},
                      FloatCase{"TenThousandth", 0.0001, "0,0001"},
                      FloatCase{"RoundedTo15", 123456789012345678.0, "1,23456789012346E17"},
                      FloatCase{"Negative", -2.5, "-2,5"}, FloatCase{"Zero", 0.0, "0"},
                      FloatCase{"NegativeZero", -0.0, "0"}, FloatCase{"Big", 1e20, "1E20"},
                      FloatCase{"SmallMantissa", 1.5e-5, "1,5E-5"}, FloatCase{"NegativeSmall", -1.5e-7, "-1,5E-7"},
                      FloatCase{"BinaryNoise", 0.1 + 0.2, "0,3"}, FloatCase{"Integer", 1234.0, "1234"},
                      FloatCase{"RoundsUpToPower", 9.9999999999999999e14, "1E15"},
                      FloatCase{"Fraction", 1234.5678, "1234,5678"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PatternCase {
  const char* name;
  const char* format;
  double value;
  const char* text;
};

class FormatFloatTable : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FormatFloatTable, Pattern) {
  EXPECT_EQ(FormatFloat(QString::fromUtf8(GetParam().format), GetParam().value), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFloatTable,
    ::testing::Values(
        PatternCase{"TwoDecimals", "0.00", 1234.5, "1234,50"}, PatternCase{"RoundsHalfUp", "0.00", 0.125, "0,13"},
        PatternCase{"BinaryBelowHalf", "0.00", 1.005, "1,00"}, PatternCase{"Grouped", "#,##0.00", 1234567.5, "1 234 567,50"},
        PatternCase{"GroupedSmall", "#,##0.00", 12.5, "12,50"}, PatternCase{"GroupedZero", "#,##0.00", 0, "0,00"},
        PatternCase{"LeadingComma", ",0.00", 1234567.5, "1 234 567,50"},
        PatternCase{"LeadingCommaThousand", ",0.00", 1000, "1 000,00"},
        PatternCase{"OptionalDecimals", "0.##", 1.5, "1,5"}, PatternCase{"OptionalNone", "0.##", 2, "2"},
        PatternCase{"OptionalRounded", "0.##", 1.999, "2"}, PatternCase{"HashOfHalf", "#.##", 0.5, ",5"},
        PatternCase{"HashOfZero", "#.##", 0, ""}, PatternCase{"Negative", "0.00", -3.14159, "-3,14"},
        PatternCase{"NegativeRoundsToZero", "0.00", -0.001, "0,00"},
        PatternCase{"NegativeSection", "0.00;(0.00)", -2, "(2,00)"},
        PatternCase{"ZeroSection", "0.00;-0.00;nil", 0.001, "nil"}, PatternCase{"Literal", "0.00 \"руб\"", 5, "5,00 руб"},
        PatternCase{"IntegerOnly", "0", 2.5, "3"}, PatternCase{"PaddedInteger", "000", 7, "007"},
        PatternCase{"Scientific", "0.00E+00", 12345, "1,23E+04"},
        PatternCase{"ScientificNegExp", "0.0E-0", 0.00125, "1,3E-3"},
        PatternCase{"EighteenDigitsFixed", "0", 1e17, "100000000000000000"},
        PatternCase{"NineteenDigitsGeneral", "0.00", 1e19, "1E19"},
        PatternCase{"NineteenDigitsNegative", "#,0", -1.5e18, "-1,5E18"},
        PatternCase{"GroupedNoDecimals", "#,0", 1234567, "1 234 567"},
        PatternCase{"TwoDigitsAtLeast", "#,#00", 5, "05"},
        // The report masks of amounts: two decimals or as many as there are, a zero empty.
        PatternCase{"ReportAmount", "###,###,###,###,##0.00;-###,###,###,###,##0.00;#;", 1234.5, "1 234,50"},
        PatternCase{"ReportAmountNegative", "###,###,###,###,##0.00;-###,###,###,###,##0.00;#;", -250, "-250,00"},
        PatternCase{"ReportAmountZero", "###,###,###,###,##0.00;-###,###,###,###,##0.00;#;", 0, ""},
        PatternCase{"ReportAmountOptional", "###,###,###,###,##0.##;-###,###,###,###,##0.##;#;", 1234.5, "1 234,5"},
        PatternCase{"ReportAmountOptionalZero", "###,###,###,###,##0.##;-###,###,###,###,##0.##;#;", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatFloat, SeparatorsComeFromTheSettings) {
  TFormatSettings fs = DefaultLocaleFormatSettings();
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = u',';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, fs), "1,234.50");
  EXPECT_EQ(FloatToStr(0.5, fs), "0.5");
  fs.ThousandSeparator = QChar();
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, fs), "1234.50");
  EXPECT_EQ(FloatToStr(2.5), "2,5");  // the program-wide settings, whatever the C locale says
}

TEST(FloatToFixedText, WidthAndDecimals) {
  TFormatSettings fs = DefaultLocaleFormatSettings();
  fs.DecimalSeparator = u'.';
  EXPECT_EQ(FloatToFixedText(1234.5, 2, 21, fs), QString(14, u' ') + "1234.50");
  EXPECT_EQ(FloatToFixedText(2.5, 6, 12, fs), "    2.500000");
  EXPECT_EQ(FloatToFixedText(2.5, 0, 3, fs), "  3");
  EXPECT_EQ(FloatToFixedText(-0.125, 2, 0, fs), "-0.13");
  EXPECT_EQ(FloatToFixedText(1e17, 2, 21, fs), "100000000000000000.00");
  EXPECT_EQ(FloatToFixedText(1e18, 2, 21, fs), QString(17, u' ') + "1E18");
}

TEST(Currency, GeneralFormatAndPatterns) {
  struct {
    Currency value;
    const char* text;
  } cases[] = {{15000, "1,5"},    {10000, "1"},          {1, "0,0001"},      {-25000, "-2,5"}, {0, "0"},
               {123456789, "12345,6789"}, {INT64_MAX, "922337203685477,5807"}, {INT64_MIN, "-922337203685477,5808"}};
  for (const auto& c : cases) EXPECT_EQ(CurrToStr(c.value), QString::fromUtf8(c.text)) << c.text;
  EXPECT_EQ(FormatCurr("#,##0.00", 12345678950), "1 234 567,90");
  EXPECT_EQ(FormatCurr("0.00", 1250), "0,13");
  EXPECT_EQ(CurrencyFromDouble(1.5), 15000);
  EXPECT_EQ(CurrencyFromDouble(1.23456), 12346);
  EXPECT_EQ(CurrencyFromDouble(-2.25), -22500);
  EXPECT_DOUBLE_EQ(CurrencyToDouble(15000), 1.5);
}

TEST(StrToFloat, AcceptsTheClassLibraryGrammar) {
  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat("  -12,25  "), -12.25);
  EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("1E3"), 1000);
  EXPECT_DOUBLE_EQ(StrToFloat("+2,5e-1"), 0.25);
  for (const char* bad : {"", "1.5", "1 000", "abc", "1,5,", "-", "1E", ",", "1,5x"}) {
    EXPECT_THROW(StrToFloat(QString::fromUtf8(bad)), EConvertError) << bad;
  }
  try {
    StrToFloat("x1");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), "'x1' is not a valid floating point value");
  }
  EXPECT_DOUBLE_EQ(StrToFloatDef("bad", 7), 7);
}

TEST(StrToInt, TakesIntegerTextsAndNamesTheOthers) {
  EXPECT_EQ(StrToInt("1"), 1);
  EXPECT_EQ(StrToInt("  -12"), -12);
  EXPECT_EQ(StrToInt("$1F"), 31);
  for (const char* bad : {"", "abc", "1.5", "1 ", "2147483648"}) EXPECT_THROW(StrToInt(QString::fromUtf8(bad)), EConvertError) << bad;
  try {
    StrToInt("abc");
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), "'abc' is not a valid integer value");
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

TEST(StrToCurr, ExactToTheTenThousandth) {
  EXPECT_EQ(StrToCurr("1234,5"), 12345000);
  EXPECT_EQ(StrToCurr("0,00005"), 0);   // half to even
  EXPECT_EQ(StrToCurr("0,00015"), 2);
  EXPECT_EQ(StrToCurr("0,000051"), 1);
  EXPECT_EQ(StrToCurr("-1,25"), -12500);
  EXPECT_EQ(StrToCurr("922337203685477,5807"), INT64_MAX);
  EXPECT_THROW(StrToCurr("922337203685478"), EConvertError);
  EXPECT_THROW(StrToCurr("1.5"), EConvertError);
}

TEST(FormatDateTime, Patterns) {
  const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
  struct {
    const char* format;
    const char* text;
  } cases[] = {
      {"dd.mm.yyyy", "05.03.2024"},         {"hh:nn:ss", "07:08:09"},
      {"hh:mm:ss", "07:08:09"},             {"yyyymmdd", "20240305"},
      {"yyyymmddhhnnsszzz", "20240305070809012"}, {"d.m.yy h:n:s.z", "5.3.24 7:8:9.12"},
      {"dd/mm/yyyy", "05.03.2024"},         {"dd.mm.yy hh:nn:ss", "05.03.24 07:08:09"},
      {"DD.MM.YYYY", "05.03.2024"},         {"ddddd", "05.03.2024"},
      {"c", "05.03.2024 7:08:09"},          {"dddd, d mmmm", "вторник, 5 Март"},
      {"ddd mmm", "Вт мар"},               {"'dd' \"mm\" dd", "dd mm 05"},
      {"hh:nn am/pm", "07:08 am"},          {"yyyymmdd-", "20240305-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), t), QString::fromUtf8(c.text)) << c.format;
  EXPECT_EQ(FormatDateTime("h AM/PM", QDateTime(QDate(2024, 1, 1), QTime(15, 0))), "3 PM");
  EXPECT_EQ(FormatDateTime("c", QDate(2024, 3, 5)), "05.03.2024");
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy", QDateTime()), "30.12.1899");
}

TEST(StrToDate, OrderAndSeparatorFromTheSettings) {
  EXPECT_EQ(StrToDate("01.05.2024"), QDate(2024, 5, 1));
  EXPECT_EQ(StrToDate(" 1.5.2024 "), QDate(2024, 5, 1));
  EXPECT_EQ(StrToDate("01.05"), QDate(QDate::currentDate().year(), 5, 1));
  const int base = QDate::currentDate().year() - 50;
  const QDate twoDigit = StrToDate("01.05.24");
  EXPECT_EQ(twoDigit.year() % 100, 24);
  EXPECT_GE(twoDigit.year(), base);
  EXPECT_LT(twoDigit.year(), base + 100);

  TFormatSettings ymd = DefaultLocaleFormatSettings();
  ymd.ShortDateFormat = "yyyy-MM-dd";
  ymd.DateSeparator = u'-';
  EXPECT_EQ(StrToDate("2024-05-01", ymd), QDate(2024, 5, 1));
  EXPECT_EQ(StrToDateTime("2024-05-01 12:30", ymd), QDateTime(QDate(2024, 5, 1), QTime(12, 30)));
  EXPECT_EQ(StrToDateTime("01.05.2024 12:30:15"), QDateTime(QDate(2024, 5, 1), QTime(12, 30, 15)));
  EXPECT_EQ(StrToTime("23:59"), QTime(23, 59));

  for (const char* bad : {"32.01.2024", "01.13.2024", "29.02.2023", "", "01-05-2024", "1.2.3.4", "a.b.c"})
    EXPECT_THROW(StrToDate(QString::fromUtf8(bad)), EConvertError) << bad;
  EXPECT_THROW(StrToDateTime("01.05.2024 25:00"), EConvertError);
  try {
    StrToDate("31.02.2024");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), "'31.02.2024' is not a valid date");
  }
}

}  // namespace
