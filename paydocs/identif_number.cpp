#include "paydocs/identif_number.h"

#include <QStringList>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int charValue(QChar c) {
  if (isDigit(c)) return c.unicode() - u'0';
  if (c >= u'A' && c <= u'Z') return c.unicode() - 55;
  return 0;
}

}  // namespace

int IdentifCheckDigit(const QString& first13) {
  static const int weights[] = {7, 3, 1};
  int sum = 0;
  for (int i = 0; i < 13 && i < first13.size(); ++i) sum += charValue(first13[i]) * weights[i % 3];
  return sum % 10;
}

bool CheckIdentifNumber(const QString& value, int& errorCode, QString& errorText) {
  errorCode = 0;
  errorText.clear();
  auto fail = [&](int code, const char* text) {
    errorCode = code;
    errorText = QString::fromUtf8(text);
    return false;
  };
  if (value.size() != 14) return fail(-160, "Неверная длина");
  if (isDigit(value[0]) && (value[0] < u'1' || value[0] > u'7')) return fail(-161, "Ошибочный первый символ");
  for (int i = 1; i <= 6; ++i)
    if (!isDigit(value[i])) return fail(-162, "Ошибочный символ в дате рождения");
  if (!QStringLiteral("ABCEHKM").contains(value[7])) return fail(-163, "Ошибочный символ в коде области");
  for (int i = 8; i <= 10; ++i)
    if (!isDigit(value[i]) && !(value[i] >= u'A' && value[i] <= u'F'))
      return fail(-164, "Ошибочный символ в порядковом номере");
  static const QStringList citizenships = {QStringLiteral("PB"), QStringLiteral("GB"), QStringLiteral("VF"),
                                           QStringLiteral("VA")};
  if (!citizenships.contains(value.mid(11, 2))) return fail(-165, "Ошибочный символ в признаке гражданства");
  if (!isDigit(value[13])) return fail(-166, "Ошибочный символ в контрольной сумме");
  if (value[13].unicode() - u'0' != IdentifCheckDigit(value.left(13)))
    return fail(-166, "Ошибочное значение контрольной суммы");
  return true;
}
