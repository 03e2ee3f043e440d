#include "core/fmask.h"

#include <gtest/gtest.h>

#include "common/format.h"

namespace {

TEST(FMask, FindsTheLongestLayoutInTheText) {
  struct {
    const char* text;
    QDateTime expected;  // invalid: no date found
  } cases[] = {
      {"Платёж от 2024-05-01 12:30 принят", QDateTime(QDate(2024, 5, 1), QTime(12, 30))},
      {"Дата 01.05.2024.", QDateTime(QDate(2024, 5, 1), QTime(0, 0))},
      {"01.05.2024 12:30:15", QDateTime(QDate(2024, 5, 1), QTime(12, 30, 15))},
      {"01.05.2024 12:30", QDateTime(QDate(2024, 5, 1), QTime(12, 30))},
      {"срок 31-12-2023", QDateTime(QDate(2023, 12, 31), QTime(0, 0))},
      {"2024-05-01", QDateTime(QDate(2024, 5, 1), QTime(0, 0))},
      {"2024.05.01", QDateTime()},
      {"x2024.05.01 23:59:58y", QDateTime(QDate(2024, 5, 1), QTime(23, 59, 58))},
      {"без даты 12.5.2024", QDateTime()},
      {"", QDateTime()},
      {"02.03.2024 и 2024-04-05 10:00", QDateTime(QDate(2024, 4, 5), QTime(10, 0))},
      {"02.03.2024 и 05.06.2025", QDateTime(QDate(2024, 3, 2), QTime(0, 0))},
  };
  TFMask mask;
  for (const auto& c : cases) EXPECT_EQ(mask.ParseDateTime(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(FMask, InvalidDatesRaiseTheConversionError) {
  TFMask mask;
  for (const char* text : {"2024-13-01", "32.01.2024", "29.02.2023 10:00", "01.01.2024 24:00:00", "2024-02-30 10:61"})
    EXPECT_THROW(mask.ParseDateTime(QString::fromUtf8(text)), EConvertError) << text;
}

TEST(FMask, MaskLanguageAndTies) {
  TFMask mask;
  QString found;
  EXPECT_EQ(mask.FindMask("!2!1", "a1 Z9 b2", found), 1);  // "a" is above "A"
  EXPECT_EQ(found, "a1");
  EXPECT_EQ(mask.FindMask("!2!1", "A1 B2", found), 4);  // "A" itself is not above "A"
  EXPECT_EQ(mask.FindMask("!!x", "a!x", found), 2);     // escaped "!"
  EXPECT_EQ(mask.FindMask("x!", "ax!", found), 2);      // a last "!" is itself
  EXPECT_EQ(mask.FindMask(QString(QChar(3)) + "b", "zzab", found), 3);
  EXPECT_EQ(mask.FindMask("", "abc", found), -1);
  EXPECT_EQ(mask.FindMask("!1!1!1!1", "123", found), -1);
  EXPECT_TRUE(found.isEmpty());
  EXPECT_EQ(QString::fromUtf8("я").size(), 1);
  EXPECT_EQ(mask.FindMask("!2", QString::fromUtf8("я"), found), 1);  // Cyrillic bytes are above "A"
  // 12-12-2024 fits layouts 1 only; 2024-12-12 fits 0; equal lengths keep the earlier index.
  EXPECT_EQ(mask.BestMask("12-12-2024 2024-12-12", found), 0);
  EXPECT_EQ(found, "2024-12-12");
  EXPECT_EQ(mask.BestMask("nothing", found), -1);
  EXPECT_TRUE(found.isEmpty());
}

}  // namespace
