// Fuzz target: any text through the parsers of numbers, dates, fields and masks.
#include <cstddef>
#include <cstdint>

#include "common/codec.h"
#include "common/format.h"
#include "common/strutils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString s = win1251::toUnicode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  double d;
  Currency c;
  QDate date;
  QDateTime dt;
  if (TryStrToFloat(s, d)) FloatToStr(d);
  TryStrToCurr(s, c);
  TryStrToDate(s, date);
  TryStrToDateTime(s, dt);
  const qsizetype half = s.size() / 2;
  MatchWildcard(s.left(half), s.mid(half));
  FormatFloat(s.left(half), 1234.5);
  FormatDateTime(s.left(half), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
  for (int n = 0; n < 4; ++n) {
    ExtractWordDef(n, s);
    ExtractWord(n, s, QStringLiteral(" ;"));
  }
  NormalizeNumberText(s);
  FormatMoneyText(s, u',');
  IsInteger(s);
  HexToInt(s);
  return 0;
}
