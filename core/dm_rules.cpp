#include "core/dm_rules.h"

namespace dmrules {

int BudgetOfFinId(int f) {
  if (f == 90001) return 5;
  if (f == 90099) return 7;
  if (f / 10000 == 9) return 1;
  if (f % 100 > 0) return 6;
  const int hundreds = (f % 10000) / 100;
  if (hundreds >= 11) return 3;
  if (hundreds >= 2 && hundreds <= 10) return 4;
  const int head = f / 10000;
  if (head >= 1 && head <= 7 && (hundreds == 0 || hundreds == 1)) return 2;
  return 0;
}

int BudgetOfLetter(QChar letter) {
  switch (letter.toUpper().unicode()) {
    case 'L': return 1;
    case 'M': return 2;
    case 'D': return 3;
    case 'A': return 4;
    case 'U': return 5;
    case 'E': return 6;
    case 'V': return 7;
    default: return -1;
  }
}

QChar LetterOfBudget(int budget) {
  static const char16_t letters[] = u"LMDAUEV";
  return budget >= 1 && budget <= 7 ? QChar(letters[budget - 1]) : QChar();
}

std::optional<int> ArticleGroup(int a, int budget) {
  if (budget == SocialFundBudget) {
    if (a >= 1 && a <= 3) return 1;
    if (a >= 4 && a <= 7) return 2;
    if (a >= 8 && a <= 9) return 3;
    return std::nullopt;
  }
  if (a >= 1 && a <= 39) return 1;
  if (a >= 40 && a <= 70) return 2;
  if (a >= 71 && a <= 89) return 3;
  if (a == 90) return 4;
  if (a >= 91 && a <= 94) return 5;
  if (a >= 95 && a <= 99) return 6;
  return std::nullopt;
}

std::optional<QString> SourceName(int source) {
  if (source == 0) return QStringLiteral("Расходы");
  if (source == 1) return QStringLiteral("Ист.фин-я");
  return std::nullopt;
}

std::pair<QString, QString> SplitReason(const QString& reason) {
  constexpr int kLine = 71;
  if (reason.size() <= kLine) return {reason, QString()};
  const int blank = reason.left(kLine).lastIndexOf(QLatin1Char(' '));
  // Without a blank the text is cut at the line's end, so the two lines together still
  // give the reason once.
  if (blank < 0) return {reason.left(kLine), reason.mid(kLine)};
  return {reason.left(blank + 1), reason.mid(blank + 1)};
}

bool IsDateValidForCurrency(bool active, int code, const QDate& date) {
  static const QDate kSwitch(2016, 7, 1);
  if (!active) return true;
  if (code == 974) return date < kSwitch;
  if (code == 933) return date >= kSwitch;
  return true;
}

bool IsBracedGuid(const QString& v) {
  return v.startsWith(QLatin1Char('{')) && v.size() >= 38 && v.at(37) == QLatin1Char('}') &&
         v.count(QLatin1Char('-')) == 4;
}

int ClassifyProbeError(const QString& text) {
  if (text.contains(QLatin1String("I/O error for file"))) return ProbeFileFailed;
  if (text.contains(QLatin1String("Your user name and password are not defined")))
    return ProbeLoginFailed;
  return ProbeOtherError;
}

}  // namespace dmrules
