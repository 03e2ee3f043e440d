#include "reference/money/money_service.h"

#include <cmath>

#include "common/codec.h"
#include "common/format.h"

namespace money {

namespace {

// ---- the words of AmountInWords: every entry carries its trailing blank ----

const char16_t* const kHundreds[10] = {u"",         u"сто ",      u"двести ",   u"триста ",    u"четыреста ",
                                       u"пятьсот ", u"шестьсот ", u"семьсот ", u"восемьсот ", u"девятьсот "};
const char16_t* const kTens[10] = {u"",           u"десять ",     u"двадцать ",  u"тридцать ",    u"сорок ",
                                   u"пятьдесят ", u"шестьдесят ", u"семьдесят ", u"восемьдесят ", u"девяносто "};
const char16_t* const kUnitsMasculine[10] = {u"",      u"один ",  u"два ",  u"три ",    u"четыре ",
                                             u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
const char16_t* const kUnitsFeminine[10] = {u"",      u"одна ",  u"две ",  u"три ",    u"четыре ",
                                            u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
const char16_t* const kTeenStems[10] = {u"",    u"один", u"две", u"три",   u"четыр",
                                        u"пят", u"шест", u"сем", u"восем", u"девят"};

constexpr int kTriads = 6;
const Gender kTriadGender[kTriads] = {Masculine, Feminine, Masculine, Masculine, Masculine, Masculine};
const char16_t* const kTriadNames[kTriads] = {u"", u"тысяч", u"миллион", u"миллиард", u"триллион", u"квадраллион"};
// By agreement digit 0..9.
const char16_t* const kMasculineGroupEndings[10] = {u"ов ", u" ", u"а ", u"а ", u"а ", u"ов ", u"ов ", u"ов ", u"ов ", u"ов "};
const char16_t* const kFeminineGroupEndings[10] = {u" ", u"а ", u"и ", u"и ", u"и ", u" ", u" ", u" ", u" ", u" "};
const char16_t* const kRubleEndings[10] = {u"ей", u"ь", u"я", u"я", u"я", u"ей", u"ей", u"ей", u"ей", u"ей"};
const char16_t* const kKopeckEndings[10] = {u"ек", u"йка", u"йки", u"йки", u"йки", u"ек", u"ек", u"ек", u"ек", u"ек"};

int digitAt(const QString& s, qsizetype i) {
  const QChar c = i >= 0 && i < s.size() ? s[i] : QChar(u'0');
  return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

// "0" when the text has two characters or more and the next-to-last is "1" (11 to 19 take
// the plural), otherwise its last character.
int agreementDigit(const QString& s) {
  if (s.isEmpty()) return 0;
  if (s.size() >= 2 && s[s.size() - 2] == u'1') return 0;
  return digitAt(s, s.size() - 1);
}

// ---- the words of FormatMoney: no trailing blanks, joined by single blanks ----

const char16_t* const kMoneyUnits[10] = {u"",     u"од",    u"дв",   u"три",    u"четыре",
                                         u"пять", u"шесть", u"семь", u"восемь", u"девять"};
const char16_t* const kMoneyTeens[10] = {u"десять",       u"одиннадцать", u"двенадцать",   u"тринадцать",
                                         u"четырнадцать", u"пятнадцать",  u"шестнадцать",  u"семнадцать",
                                         u"восемнадцать", u"девятнадцать"};
const char16_t* const kMoneyTens[10] = {u"",          u"",           u"двадцать",  u"тридцать",    u"сорок",
                                        u"пятьдесят", u"шестьдесят", u"семьдесят", u"восемьдесят", u"девяносто"};
const char16_t* const kMoneyHundreds[10] = {u"",         u"сто",      u"двести",  u"триста",    u"четыреста",
                                            u"пятьсот", u"шестьсот", u"семьсот", u"восемьсот", u"девятьсот"};

struct MoneyGroup {
  double value;
  const char16_t* name;
  const char16_t* ending1;
  const char16_t* ending2to4;
  const char16_t* ending5;
};
// Highest first; group 0 has no name and takes the caller's gender.
const MoneyGroup kMoneyGroups[] = {{1e15, u"квадрилион", u"", u"а", u"ов"}, {1e12, u"триллион", u"", u"а", u"ов"},
                                   {1e9, u"миллиард", u"", u"а", u"ов"},    {1e6, u"миллион", u"", u"а", u"ов"},
                                   {1e3, u"тысяч", u"а", u"и", u""},        {1, u"", u"", u"", u""}};
constexpr int kMoneyGroupCount = int(std::size(kMoneyGroups));

QString s(const char16_t* text) { return QString::fromUtf16(text); }

QString upperFirst(const QString& text) {
  if (text.isEmpty()) return text;
  return AnsiUpperCase(text.left(1)) + text.mid(1);
}

QStringList parts(const QString& text) { return text.split(u';', Qt::SkipEmptyParts); }

}  // namespace

const std::array<TMoneyCurrency, 5>& Currencies() {
  static const std::array<TMoneyCurrency, 5> table = {
      TMoneyCurrency{810,
                     Masculine,
                     Feminine,
                     {s(u"рубл"), s(u"ь"), s(u"я"), s(u"ей"), s(u"руб."), {}, {}},
                     {s(u"копе"), s(u"йка"), s(u"йки"), s(u"ек"), s(u"коп"), {}, {}}},
      TMoneyCurrency{280,
                     Feminine,
                     Masculine,
                     {s(u"мар"), s(u"ка"), s(u"ки"), s(u"ок"), s(u"мар."), s(u"нем."), {}},
                     {s(u"пфеннинг"), {}, s(u"а"), s(u"ов"), s(u"пф"), {}, {}}},
      TMoneyCurrency{840,
                     Masculine,
                     Masculine,
                     {s(u"доллар"), {}, s(u"а"), s(u"ов"), s(u"дол."), {}, s(u"США")},
                     {s(u"цент"), {}, s(u"а"), s(u"ов"), s(u"цен"), {}, {}}},
      TMoneyCurrency{906,
                     Masculine,
                     Feminine,
                     {s(u"белорусск;рубл"), s(u"ий;ь"), s(u"их;я"), s(u"их;ей"), s(u"руб."), {}, {}},
                     {s(u"копе"), s(u"йка"), s(u"йки"), s(u"ек"), s(u"коп"), {}, {}}},
      TMoneyCurrency{0, Masculine, Feminine, {}, {}},
  };
  return table;
}

QString TriadToWords(const QString& triad, Gender gender) {
  const int h = digitAt(triad, 0), t = digitAt(triad, 1), u = digitAt(triad, 2);
  QString out = s(kHundreds[h]);
  if (t == 1 && u != 0) {
    out += s(kTeenStems[u]) + QStringLiteral("надцать ");
  } else {
    out += s(kTens[t]);
    out += s(gender == Feminine ? kUnitsFeminine[u] : kUnitsMasculine[u]);
  }
  return out;
}

QString DigitsToWords(const QString& digitsIn) {
  QString digits = digitsIn;
  const bool minus = digits.startsWith(u'-');
  if (minus) digits.remove(0, 1);
  const QString padded = QStringLiteral("00") + digits;
  const qsizetype triads = (digits.size() + 2) / 3;
  QString out;
  // Digits beyond the sixth triad (18 digits) are not read.
  for (int r = 0; r < triads && r < kTriads; ++r) {
    const QString triad = padded.mid(padded.size() - 3 * r - 3, 3);
    if (r > 0 && triad != QLatin1String("000")) {
      const int agree = triad[1] == u'1' ? 0 : digitAt(triad, 2);
      const char16_t* ending = kTriadGender[r] == Feminine ? kFeminineGroupEndings[agree] : kMasculineGroupEndings[agree];
      out.prepend(s(kTriadNames[r]) + s(ending));
    }
    out.prepend(TriadToWords(triad, kTriadGender[r]));
  }
  if (out.isEmpty()) out = QStringLiteral("ноль ");
  if (minus) out.prepend(QStringLiteral("минус "));
  return out;
}

QString IntPartToWords(Gender gender, double value) {
  QStringList words;
  double rest = std::trunc(std::fabs(value));
  double groups[kMoneyGroupCount];
  bool any = false;
  for (int i = 0; i < kMoneyGroupCount; ++i) {
    groups[i] = std::trunc(rest / kMoneyGroups[i].value);
    rest -= groups[i] * kMoneyGroups[i].value;
    if (groups[i] >= 1) any = true;
  }
  if (!any) return QStringLiteral("ноль");
  if (value < 0) words << QStringLiteral("минус");
  for (int i = 0; i < kMoneyGroupCount; ++i) {
    if (groups[i] < 1) continue;
    // The top group of a value of 10^18 and more holds more than three digits: its last three count.
    const auto g = static_cast<long long>(std::fmod(std::round(groups[i]), 1000.0));
    const int h = int(g / 100), t = int(g / 10 % 10), u = int(g % 10);
    const bool last = i == kMoneyGroupCount - 1;
    const Gender groupGender = last ? gender : (kMoneyGroups[i].value == 1e3 ? Feminine : Masculine);
    if (h > 0) words << s(kMoneyHundreds[h]);
    if (t == 1) {
      words << s(kMoneyTeens[u]);
    } else {
      if (t > 0) words << s(kMoneyTens[t]);
      if (u > 0) {
        QString word = s(kMoneyUnits[u]);
        if (u == 1) word += groupGender == Feminine ? QStringLiteral("на") : QStringLiteral("ин");
        if (u == 2) word += groupGender == Feminine ? QStringLiteral("е") : QStringLiteral("а");
        words << word;
      }
    }
    if (!last) {
      const MoneyGroup& m = kMoneyGroups[i];
      const char16_t* ending = t == 1 ? m.ending5 : u == 1 ? m.ending1 : (u >= 2 && u <= 4) ? m.ending2to4 : m.ending5;
      words << s(m.name) + s(ending);
    }
  }
  return words.join(u' ');
}

QString CurrencyUnitName(const CurrencyUnit& unit, double value) {
  const auto low = static_cast<long long>(std::fmod(std::trunc(std::fabs(value)), 1000.0));
  const int t = int(low / 10 % 10), u = int(low % 10);
  const QString& ending = t == 1 ? unit.ending5 : u == 1 ? unit.ending1 : (u >= 2 && u <= 4) ? unit.ending2to4 : unit.ending5;
  const QStringList stems = parts(unit.stem);
  const QStringList endings = parts(ending);
  QStringList out;
  for (qsizetype i = 0; i < stems.size(); ++i) out << stems[i] + (i < endings.size() ? endings[i] : QString());
  return out.join(u' ');
}

QString AmountInWords(double value) {
  // The two-decimal text of the formatting module, so that money rounds alike everywhere.
  const QString text = FormatFloat(QStringLiteral("0.00"), value);
  if (text.contains(u'E')) return text;
  const QString integer = text.left(text.size() - 3).trimmed();
  const QString kopecks = text.right(2);
  const int agree = agreementDigit(integer);
  const QString result = DigitsToWords(integer) + QStringLiteral(" белорусск") +
                         (agree == 1 ? QStringLiteral("ий") : QStringLiteral("их")) + QStringLiteral(" рубл") +
                         s(kRubleEndings[agree]) + u' ' + kopecks + QStringLiteral(" копе") +
                         s(kKopeckEndings[agreementDigit(kopecks)]);
  return upperFirst(result);
}

QString AmountInWordsNoKopecks(double value) { return FormatMoney(QStringLiteral("%IP %RL"), 906, value); }

QString FormatMoney(const QString& pattern, std::int32_t currencyCode, double value) {
  const auto& table = Currencies();
  const TMoneyCurrency* currency = &table[0];
  for (const TMoneyCurrency& c : table)
    if (c.code == currencyCode) {
      currency = &c;
      break;
    }
  const double integer = std::trunc(value);
  double fraction = (value - integer) * 100;
  // The hundredths as the amount meant them: 1234.56 is 1234.5599… in binary, whose
  // hundredths would otherwise be read as 55 in words and in the unit's agreement.
  if (std::fabs(fraction - std::round(fraction)) < 1e-6) fraction = std::round(fraction);
  bool capitals = true;
  QString out;
  const qsizetype n = pattern.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = pattern[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (++i >= n) break;
    // "L" and "U" switch the capitals and the sequence goes on: "%LIP" is "%L" and "IP".
    QChar k = pattern[i].toUpper();
    while (k == u'L' || k == u'U') {
      capitals = k == u'U';
      if (++i >= n) break;
      k = pattern[i].toUpper();
    }
    if (i >= n) break;
    if (k == u'%') {
      out += u'%';
    } else if (k == u'I' || k == u'F') {
      if (++i >= n) break;
      const bool isInteger = k == u'I';
      const double v = isInteger ? integer : fraction;
      const Gender gender = isInteger ? currency->unitGender : currency->fractionGender;
      const QChar what = pattern[i].toUpper();
      if (what == u'F') out += FormatFloat(isInteger ? QStringLiteral("#,0") : QStringLiteral("#,#00"), v);
      else if (what == u'N') out += QString::number(std::nearbyint(v) + 0.0, 'f', 0);
      else if (what == u'P') out += capitals ? upperFirst(IntPartToWords(gender, v)) : IntPartToWords(gender, v);
      else out += pattern[i];
    } else if (k == u'R' || k == u'K') {
      if (++i >= n) break;
      const CurrencyUnit& unit = k == u'R' ? currency->unit : currency->fraction;
      const double v = k == u'R' ? integer : fraction;
      const QChar what = pattern[i].toUpper();
      if (what == u'S') out += unit.shortName;
      else if (what == u'B') out += unit.name2;
      else if (what == u'A') out += unit.name3;
      else if (what == u'L') out += CurrencyUnitName(unit, v);
      else out += pattern[i];
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace money
