#include <gtest/gtest.h>

#include "paydocs/identif_number.h"

namespace {

// The check digit computed here from its definition: positions 1, 4, 7, 10, 13 weigh 7,
// 2, 5, 8, 11 weigh 3 and 3, 6, 9, 12 weigh 1; A-Z count 10-35, other characters 0.
QString WithCheckDigit(const QString& first13) {
  int sum = 0;
  for (int i = 0; i < 13; ++i) {
    const QChar c = first13[i];
    const int v = c.isDigit() ? c.digitValue() : (c >= u'A' && c <= u'Z' ? c.unicode() - 'A' + 10 : 0);
    sum += v * (i % 3 == 0 ? 7 : (i % 3 == 1 ? 3 : 1));
  }
  return first13 + QString::number(sum % 10);
}

TEST(CheckIdentifNumber, RulesInOrder) {
  const QString good = WithCheckDigit(QStringLiteral("3010190A0B3PB"));
  QString wrongDigit = good;
  wrongDigit[13] = QChar(u'0' + (good[13].digitValue() + 1) % 10);
  QString letterAtEnd = good;
  letterAtEnd[13] = u'X';
  const struct {
    QString value;
    int code;
    const char* text;
  } cases[] = {
      {QStringLiteral("3010190A0B3PB"), -160, "Неверная длина"},
      {good + u'1', -160, "Неверная длина"},
      {QStringLiteral("8010190A0B3PB1"), -161, "Ошибочный первый символ"},
      {QStringLiteral("0010190A0B3PB1"), -161, "Ошибочный первый символ"},
      {QStringLiteral("30101X0A0B3PB1"), -162, "Ошибочный символ в дате рождения"},
      {QStringLiteral("3010190D0B3PB1"), -163, "Ошибочный символ в коде области"},
      {QStringLiteral("3010190A0G3PB1"), -164, "Ошибочный символ в порядковом номере"},
      {QStringLiteral("3010190A0B3RB1"), -165, "Ошибочный символ в признаке гражданства"},
      {letterAtEnd, -166, "Ошибочный символ в контрольной сумме"},
      {wrongDigit, -166, "Ошибочное значение контрольной суммы"},
  };
  for (const auto& c : cases) {
    int code = 0;
    QString text = QStringLiteral("old");
    EXPECT_FALSE(CheckIdentifNumber(c.value, code, text)) << c.value.toStdString();
    EXPECT_EQ(code, c.code) << c.value.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.value.toStdString();
  }

  // Letters A-F in the serial number enter the sum with 10-15; a first letter passes step 2.
  for (const QString& first13 : {QStringLiteral("3010190A0B3PB"), QStringLiteral("5311275BAFFGB"),
                                 QStringLiteral("4150585E0C3VF"), QStringLiteral("H150585M123VA")}) {
    int code = 5;
    QString text = QStringLiteral("old");
    const QString value = WithCheckDigit(first13);
    EXPECT_TRUE(CheckIdentifNumber(value, code, text)) << value.toStdString() << " " << text.toStdString();
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(IdentifCheckDigit(first13), value[13].digitValue());
  }
}

}  // namespace
