#include "core/fmask.h"

#include "common/codec.h"
#include "common/format.h"

namespace {
constexpr char16_t kDigit = 1, kAboveA = 2, kAny = 3;

struct Layout {
  const char* mask;
  const char* dateFormat;
  char16_t dateSeparator;
  char16_t timeSeparator;  // 0: no time
};

const Layout kLayouts[] = {
    {"!1!1!1!1-!1!1-!1!1", "yyyy-MM-dd", u'-', 0},
    {"!1!1-!1!1-!1!1!1!1", "dd-MM-yyyy", u'-', 0},
    {"!1!1.!1!1.!1!1!1!1", "dd.MM.yyyy", u'.', 0},
    {"!1!1!1!1-!1!1-!1!1 !1!1:!1!1", "yyyy-MM-dd", u'-', u':'},
    {"!1!1.!1!1.!1!1!1!1 !1!1:!1!1", "dd.MM.yyyy", u'.', u':'},
    {"!1!1.!1!1.!1!1!1!1 !1!1:!1!1:!1!1", "DD.MM.YYYY", u'.', u':'},
    {"!1!1!1!1.!1!1.!1!1 !1!1:!1!1:!1!1", "YYYY.MM.DD", u'.', u':'},
};

bool matches(char16_t code, QChar c) {
  switch (code) {
    case kDigit: return c >= u'0' && c <= u'9';
    case kAboveA: return static_cast<unsigned char>(win1251::fromChar(c)) > 65;
    case kAny: return true;
    default: return c.unicode() == code;
  }
}
}  // namespace

TFMask::TFMask() {
  for (const Layout& l : kLayouts) Masks << QString::fromLatin1(l.mask);
}

bool TFMask::CompileMask(const QString& mask) {
  Pattern.clear();
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    if (c == u'!' && i + 1 < mask.size()) {
      const QChar n = mask[++i];
      Pattern += n == u'1' ? QChar(kDigit) : n == u'2' ? QChar(kAboveA) : n;
    } else {
      Pattern += c;
    }
  }
  return !Pattern.isEmpty();
}

int TFMask::FindMask(const QString& mask, const QString& text, QString& matchText) {
  matchText.clear();
  if (!CompileMask(mask)) return -1;
  const qsizetype n = Pattern.size();
  if (text.size() < n) return -1;
  for (qsizetype s = 0; s + n <= text.size(); ++s) {
    qsizetype k = 0;
    while (k < n && matches(Pattern[k].unicode(), text[s + k])) ++k;
    if (k == n) {
      matchText = text.mid(s, n);
      return int(s + 1);
    }
  }
  return -1;
}

int TFMask::BestMask(const QString& text, QString& matchText) {
  int best = -1;
  matchText.clear();
  for (int i = 0; i < Masks.size(); ++i) {
    QString found;
    if (FindMask(Masks[i], text, found) > 0 && found.size() > matchText.size()) {
      best = i;
      matchText = found;
    }
  }
  return best;
}

QDateTime TFMask::ParseDateTime(const QString& text) {
  TFormatSettings fs = DefaultLocaleFormatSettings();
  QString match;
  const int index = BestMask(text, match);
  if (match.isEmpty() || index < 0 || index >= int(std::size(kLayouts))) return {};
  const Layout& l = kLayouts[index];
  fs.ShortDateFormat = QString::fromLatin1(l.dateFormat);
  fs.DateSeparator = QChar(l.dateSeparator);
  if (l.timeSeparator) {
    fs.TimeSeparator = QChar(l.timeSeparator);
    return StrToDateTime(match, fs);
  }
  return QDateTime(StrToDate(match, fs), QTime(0, 0));
}
