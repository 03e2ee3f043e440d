#include "viewer/amount_words.h"

#include <array>

#include "common/format.h"
#include "reference/money/money_service.h"

namespace lumbrel {

namespace {

using Table = std::array<const char16_t*, 10>;

// Group names from group 1 on; the last is never reached (at most six groups are read).
const std::array<const char16_t*, 6> kGroupNames = {u"тысяч",    u"миллион",     u"миллиард",
                                                    u"триллион", u"квадраллион", u"квинтиллион"};
const Table kFeminineGroupEndings = {u" ", u"а ", u"и ", u"и ", u"и ", u" ", u" ", u" ", u" ", u" "};
const Table kMasculineGroupEndings = {u"ов ", u" ", u"а ", u"а ", u"а ", u"ов ", u"ов ", u"ов ", u"ов ", u"ов "};
const Table kTonneEndings = {u"", u"а", u"ы", u"ы", u"ы", u"", u"", u"", u"", u""};
const Table kKilogramEndings = {u"", u"", u"а", u"а", u"а", u"ов", u"ов", u"ов", u"ов", u"ов"};

constexpr int kFieldWidth = 21;

QString s(const char16_t* text) { return QString::fromUtf16(text); }

int digitAt(const QString& text, qsizetype i) {
  if (i < 0 || i >= text.size()) return 0;
  const char16_t c = text[i].unicode();
  return c >= u'0' && c <= u'9' ? c - u'0' : 0;
}

// The ending's index: the last digit, or 0 when the one before it is 1.
int endingIndex(const QString& digits) {
  const qsizetype n = digits.size();
  if (n == 0) return 0;
  return n >= 2 && digitAt(digits, n - 2) == 1 ? 0 : digitAt(digits, n - 1);
}

QString upperFirst(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

TFormatSettings pointSettings() {
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = u'.';
  return fs;
}

QString fixedText(double value, int decimals) { return FloatToFixedText(value, decimals, kFieldWidth, pointSettings()); }

QString trimLeft(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  return text.mid(i);
}

}  // namespace

QString ThreeDigitsToWords(const QString& triple, const QString& gender) {
  return money::TriadToWords(triple, gender == QLatin1String("1") ? money::Feminine : money::Masculine);
}

QString NumberToWords(const QString& digitsIn, const QString& gender) {
  QString digits = digitsIn;
  const bool negative = digits.startsWith(u'-');
  if (negative) digits.remove(0, 1);
  const QString padded = QStringLiteral("00") + digits;
  const qsizetype groups = (digits.size() + 2) / 3;
  QString words;
  for (qsizetype i = 0; i < groups && i <= 5; ++i) {
    const QString triple = padded.mid(padded.size() - 3 * (i + 1), 3);
    const bool feminine = i == 1 || (i == 0 && gender == QLatin1String("1"));
    const QString groupGender = feminine ? QStringLiteral("1") : QStringLiteral("0");
    if (i > 0 && triple != QLatin1String("000")) {
      const int ending = endingIndex(triple);
      words.prepend(s(kGroupNames[std::size_t(i - 1)]) +
                    s(feminine ? kFeminineGroupEndings[ending] : kMasculineGroupEndings[ending]));
    }
    words.prepend(ThreeDigitsToWords(triple, groupGender));
  }
  if (words.isEmpty()) words = QStringLiteral("ноль");
  return negative ? QStringLiteral("минус ") + words : words;
}

QString RoublesInWords(double value) {
  const QString text = fixedText(value, 2);
  if (text.contains(u'E')) return text;
  const QString roubles = trimLeft(text.left(text.size() - 3));
  const QString kopecks = text.right(2);
  return upperFirst(NumberToWords(roubles, QStringLiteral("0")) + QStringLiteral(" руб. ") + kopecks + QStringLiteral(" коп."));
}

QString WeightInWords(double value) {
  const QString text = fixedText(value, 6);
  if (text.contains(u'E')) return text;
  const QString tonnes = trimLeft(text.left(text.size() - 7));
  const QString kilograms = text.right(6).left(3);
  const QString grams = text.right(3);
  QString words =
      NumberToWords(tonnes, QStringLiteral("1")) + QStringLiteral(" тонн") + s(kTonneEndings[endingIndex(tonnes)]) + u' ';
  if (kilograms != QLatin1String("000"))
    words += NumberToWords(kilograms, QStringLiteral("0")) + QStringLiteral(" килограмм") +
             s(kKilogramEndings[endingIndex(kilograms)]) + u' ';
  if (grams != QLatin1String("000"))
    words +=
        NumberToWords(grams, QStringLiteral("0")) + QStringLiteral(" грамм") + s(kKilogramEndings[endingIndex(grams)]) + u' ';
  return upperFirst(words);
}

QString QuantityInWords(double value) {
  const QString text = fixedText(value, 0);
  if (text.contains(u'E')) return text;
  return upperFirst(NumberToWords(trimLeft(text), QStringLiteral("0")));
}

}  // namespace lumbrel
