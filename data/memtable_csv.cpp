// The memory table component's CSV stream, as the treasury office writes the data parts of its
// table reports: windows-1251 lines, the field definitions between "@@TABLEDEF START@@" and
// "@@TABLEDEF END@@", a header line of display names, then one line per record, every value
// quoted (doubled quotes inside), a null an empty field without quotes, each line ending with
// the record delimiter ",".
#include <QDateTime>
#include <cmath>
#include <optional>

#include "common/codec.h"
#include "common/strutils.h"
#include "data/memtable.h"
#include "data/row_layout.h"

namespace data {

namespace {

const QString kVersion = QStringLiteral("@@FILE VERSION@@");
const QString kDefStart = QStringLiteral("@@TABLEDEF START@@");
const QString kDefEnd = QStringLiteral("@@TABLEDEF END@@");
const QString kIndexStart = QStringLiteral("@@INDEXDEF START@@");
const QString kIndexEnd = QStringLiteral("@@INDEXDEF END@@");

[[noreturn]] void fail(int line, const QString& what) {
  throw DataError(QStringLiteral("Поток таблицы, строка %1: %2").arg(line).arg(what));
}

// One field of a line: the value and whether it was quoted (an empty unquoted field is null).
struct Cell {
  QString text;
  bool quoted = false;
};

// The fields of a line separated by ",", quoted ones through ReadQuotedText; the record
// delimiter at the end leaves no empty field after it.
std::vector<Cell> splitLine(const QString& s, int line) {
  std::vector<Cell> cells;
  const qsizetype n = s.size();
  qsizetype i = 0;
  if (n == 0) return cells;
  while (true) {
    Cell c;
    if (i < n && s[i] == u'"') {
      c.quoted = true;
      if (!ReadQuotedText(s, i, c.text)) fail(line, QStringLiteral("кавычка не закрыта"));
      if (i < n && s[i] != u',') fail(line, QStringLiteral("после закрывающей кавычки ожидалась запятая"));
    } else {
      const qsizetype start = i;
      while (i < n && s[i] != u',') ++i;
      c.text = s.mid(start, i - start);
    }
    cells.push_back(std::move(c));
    if (i >= n) break;
    ++i;  // the delimiter
    if (i >= n) break;  // the record delimiter at the end of the line
  }
  return cells;
}

struct FieldSpec {
  QString name;
  FieldType type = FieldType::Unknown;
  int size = 0;
  bool currency = false;
  QString label, mask;
  int displayWidth = 0;
  bool required = false, readOnly = false, invisible = false;
};

std::optional<FieldType> typeOf(const QString& name, bool& currency) {
  static const struct {
    const char* name;
    FieldType type;
  } types[] = {{"String", FieldType::String},       {"Integer", FieldType::Integer},   {"SmallInt", FieldType::Smallint},
               {"Word", FieldType::Word},           {"LargeInt", FieldType::LargeInt}, {"AutoInc", FieldType::AutoInc},
               {"Float", FieldType::Float},         {"Currency", FieldType::Float},    {"BCD", FieldType::BCD},
               {"FMTBcd", FieldType::BCD},          {"Boolean", FieldType::Boolean},   {"Date", FieldType::Date},
               {"Time", FieldType::Time},           {"DateTime", FieldType::DateTime}, {"TimeStamp", FieldType::TimeStamp},
               {"Memo", FieldType::Memo},           {"FmtMemo", FieldType::FmtMemo},   {"WideString", FieldType::WideString},
               {"FixedChar", FieldType::String},    {"Blob", FieldType::Blob},         {"Graphic", FieldType::Graphic},
               {"Bytes", FieldType::Bytes},         {"VarBytes", FieldType::Bytes},    {"Guid", FieldType::Guid}};
  for (const auto& t : types)
    if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
      currency = qstrcmp(t.name, "Currency") == 0;
      return t.type;
    }
  return std::nullopt;
}

// NAME=Type,Size,"DisplayName","EditMask",DisplayWidth[,REQ][,RO][,INV],FieldKind[,"Default"]
FieldSpec parseDefinition(const QString& text, int line) {
  const qsizetype eq = text.indexOf(u'=');
  if (eq <= 0) fail(line, QStringLiteral("описание поля без имени"));
  FieldSpec f;
  f.name = text.left(eq).trimmed();
  const std::vector<Cell> parts = splitLine(text.mid(eq + 1), line);
  if (parts.size() < 6) fail(line, QStringLiteral("неполное описание поля \"%1\"").arg(f.name));
  const std::optional<FieldType> type = typeOf(parts[0].text.trimmed(), f.currency);
  if (!type) fail(line, QStringLiteral("неизвестный тип поля \"%1\": %2").arg(f.name, parts[0].text));
  f.type = *type;
  bool ok = false;
  f.size = parts[1].text.trimmed().toInt(&ok);
  if (!ok || f.size < 0) fail(line, QStringLiteral("неверный размер поля \"%1\"").arg(f.name));
  if ((f.type == FieldType::String || f.type == FieldType::WideString) && f.size == 0) f.size = 255;
  if (f.type == FieldType::Guid && f.size == 0) f.size = 38;
  f.label = parts[2].text;
  f.mask = parts[3].text;
  f.displayWidth = parts[4].text.trimmed().toInt(&ok);
  if (!ok) fail(line, QStringLiteral("неверная ширина поля \"%1\"").arg(f.name));
  size_t k = 5;
  for (; k < parts.size(); ++k) {
    const QString flag = parts[k].text.trimmed().toUpper();
    if (flag == QLatin1String("REQ")) f.required = true;
    else if (flag == QLatin1String("RO")) f.readOnly = true;
    else if (flag == QLatin1String("INV")) f.invisible = true;
    else break;
  }
  if (k >= parts.size()) fail(line, QStringLiteral("нет вида поля \"%1\"").arg(f.name));
  static const char* const kinds[] = {"Data", "Calculated", "Lookup", "InternalCalc", "Aggregate"};
  bool known = false;
  for (const char* kind : kinds) known = known || parts[k].text.trimmed().compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
  if (!known) fail(line, QStringLiteral("неизвестный вид поля \"%1\": %2").arg(f.name, parts[k].text));
  if (parts.size() > k + 2) fail(line, QStringLiteral("лишние значения в описании поля \"%1\"").arg(f.name));
  return f;
}

// "%c" CR, "%n" LF, "%0" NUL, "%%" "%".
QString unescape(const QString& s, int line) {
  if (!s.contains(u'%')) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != u'%') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) fail(line, QStringLiteral("знак %% в конце значения"));
    switch (s[i].unicode()) {
      case 'c': out += u'\r'; break;
      case 'n': out += u'\n'; break;
      case '0': out += QChar(0); break;
      case '%': out += u'%'; break;
      default: fail(line, QStringLiteral("неизвестная замена %%%1").arg(s[i]));
    }
  }
  return out;
}

// Each character carries 6 bits (its code less 32), the low bits first.
QByteArray sixBits(const QString& s, int line) {
  QByteArray out;
  out.reserve(s.size() * 3 / 4 + 1);
  quint32 acc = 0;
  int bits = 0;
  for (QChar c : s) {
    const int v = int(c.unicode()) - 32;
    if (v < 0 || v > 63) fail(line, QStringLiteral("неверный знак в двоичном значении"));
    acc |= quint32(v) << bits;
    bits += 6;
    if (bits >= 8) {
      out += char(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  return out;
}

// d/m/yyyy, with or without leading zeros.
QDate parseDate(QStringView s) {
  const qsizetype a = s.indexOf(u'/'), b = a < 0 ? -1 : s.indexOf(u'/', a + 1);
  if (a <= 0 || b <= a + 1 || b + 1 >= s.size()) return {};
  bool okD = false, okM = false, okY = false;
  const int d = s.left(a).toInt(&okD), m = s.mid(a + 1, b - a - 1).toInt(&okM), y = s.mid(b + 1).toInt(&okY);
  if (!okD || !okM || !okY) return {};
  return QDate(y, m, d);
}

// h:mm:ss, one or two hour digits.
QTime parseTime(QStringView s) {
  const qsizetype a = s.indexOf(u':'), b = a < 0 ? -1 : s.indexOf(u':', a + 1);
  if (a <= 0) return {};
  bool okH = false, okM = false, okS = true;
  const int h = s.left(a).toInt(&okH);
  const int m = (b < 0 ? s.mid(a + 1) : s.mid(a + 1, b - a - 1)).toInt(&okM);
  const int sec = b < 0 ? 0 : s.mid(b + 1).toInt(&okS);
  if (!okH || !okM || !okS) return {};
  return QTime(h, m, sec);
}

// A decimal in 1/10000 units, exact for plain decimals; an exponent goes through a double.
std::optional<qint64> parseExact(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  const bool negative = n > 0 && s[0] == u'-';
  if (n > 0 && (s[0] == u'-' || s[0] == u'+')) ++i;
  qint64 whole = 0, fraction = 0;
  int wholeDigits = 0, fractionDigits = 0;
  bool plain = i < n;
  for (; i < n && s[i].isDigit(); ++i, ++wholeDigits) whole = whole * 10 + s[i].digitValue();
  if (i < n && s[i] == u'.')
    for (++i; i < n && s[i].isDigit(); ++i)
      if (fractionDigits < 4) {
        fraction = fraction * 10 + s[i].digitValue();
        ++fractionDigits;
      }
  plain = plain && i == n && wholeDigits > 0 && wholeDigits <= 14;
  if (plain) {
    for (int k = fractionDigits; k < 4; ++k) fraction *= 10;
    const qint64 units = whole * 10000 + fraction;
    return negative ? -units : units;
  }
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e14) return std::nullopt;
  return qint64(std::llround(d * 10000.0));
}

// A value of the stream in the stored form of its field.
QVariant valueOf(const FieldSpec& f, const Cell& c, int line) {
  if (!c.quoted && c.text.isEmpty()) return {};
  const QString& s = c.text;
  auto bad = [&]() -> QVariant { fail(line, QStringLiteral("значение \"%1\" не подходит для поля \"%2\"").arg(s, f.name)); };
  switch (f.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::Guid: return unescape(s, line);
    case FieldType::Boolean:
      if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
      if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
      return bad();
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
      bool ok = false;
      qlonglong n = s.toLongLong(&ok);
      if (!ok) {
        const double d = s.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d != std::nearbyint(d) || std::fabs(d) > 9.2e18) return bad();
        n = qlonglong(d);
      }
      try {
        return ToStorage(f.type, QVariant(n), f.name);
      } catch (const DataError&) {
        return bad();
      }
    }
    case FieldType::Float: {
      bool ok = false;
      const double d = s.toDouble(&ok);
      if (!ok || !std::isfinite(d)) return bad();
      return d;
    }
    case FieldType::BCD:
    case FieldType::Currency: {
      const std::optional<qint64> units = parseExact(s);
      if (!units) return bad();
      return qlonglong(*units);
    }
    case FieldType::Date: {
      const QDate d = parseDate(s);
      if (!d.isValid()) return bad();
      return d;
    }
    case FieldType::Time: {
      const QTime t = parseTime(s);
      if (!t.isValid()) return bad();
      return t;
    }
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
      const qsizetype blank = s.indexOf(u' ');
      const QDate d = parseDate(QStringView(s).left(blank < 0 ? s.size() : blank));
      const QTime t = blank < 0 ? QTime(0, 0) : parseTime(QStringView(s).mid(blank + 1));
      if (!d.isValid() || !t.isValid()) return bad();
      return QDateTime(d, t, Qt::UTC);
    }
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Bytes: return sixBits(s, line);
    default: return bad();
  }
}

}  // namespace

void MemTable::LoadFromCsvStream(QByteArrayView bytes) {
  const QString text = win1251::toUnicode(bytes);
  QStringList lines = text.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  int at = 0;
  const int count = int(lines.size());
  auto nextLine = [&]() -> int {
    while (at < count && lines[at].trimmed().isEmpty()) ++at;
    return at < count ? at : -1;
  };
  // The marker a line holds, when it is a single quoted value.
  auto markerOf = [&](int i) -> QString {
    const std::vector<Cell> cells = splitLine(lines[i], i + 1);
    return cells.empty() || !cells[0].quoted ? QString() : cells[0].text;
  };

  int i = nextLine();
  if (i < 0) fail(1, QStringLiteral("поток пуст"));
  if (markerOf(i) == kVersion) {
    ++at;
    i = nextLine();
  }
  if (i < 0 || markerOf(i) != kDefStart) fail(i < 0 ? count : i + 1, QStringLiteral("нет начала описания таблицы"));
  ++at;
  std::vector<FieldSpec> specs;
  bool ended = false;
  while ((i = nextLine()) >= 0) {
    ++at;
    const std::vector<Cell> cells = splitLine(lines[i], i + 1);
    if (cells.empty() || !cells[0].quoted || cells.size() > 1) fail(i + 1, QStringLiteral("описание поля должно быть в кавычках"));
    const QString& def = cells[0].text;
    if (def == kDefEnd) {
      ended = true;
      break;
    }
    if (def == kIndexStart) {
      while ((i = nextLine()) >= 0) {
        ++at;
        if (markerOf(i) == kIndexEnd) break;
      }
      if (i < 0) fail(count, QStringLiteral("нет конца описания индексов"));
      continue;
    }
    specs.push_back(parseDefinition(def, i + 1));
    for (size_t k = 0; k + 1 < specs.size(); ++k)
      if (specs[k].name.compare(specs.back().name, Qt::CaseInsensitive) == 0)
        fail(i + 1, QStringLiteral("поле \"%1\" описано дважды").arg(specs.back().name));
  }
  if (!ended) fail(count, QStringLiteral("нет конца описания таблицы"));
  if (specs.empty()) fail(count, QStringLiteral("в таблице нет полей"));

  // The header: display names, matched to the fields without regard to case.
  std::vector<int> columnField;
  if ((i = nextLine()) >= 0) {
    ++at;
    for (const Cell& c : splitLine(lines[i], i + 1)) {
      int found = -1;
      for (size_t k = 0; k < specs.size(); ++k) {
        const QString& label = specs[k].label.isEmpty() ? specs[k].name : specs[k].label;
        if (label.compare(c.text, Qt::CaseInsensitive) == 0) {
          found = int(k);
          break;
        }
      }
      if (found < 0) fail(i + 1, QStringLiteral("в заголовке неизвестный столбец \"%1\"").arg(c.text));
      columnField.push_back(found);
    }
  }
  std::vector<std::vector<QVariant>> rowsRead;
  while ((i = nextLine()) >= 0) {
    ++at;
    const std::vector<Cell> cells = splitLine(lines[i], i + 1);
    if (cells.size() != columnField.size())
      fail(i + 1, QStringLiteral("в записи %1 значений вместо %2").arg(cells.size()).arg(columnField.size()));
    std::vector<QVariant> row(specs.size());
    for (size_t c = 0; c < cells.size(); ++c) row[size_t(columnField[c])] = valueOf(specs[size_t(columnField[c])], cells[c], i + 1);
    rowsRead.push_back(std::move(row));
  }

  // Everything is read and encoded before the table changes: the table takes the stream's
  // structure and rows, or stays as it was.
  std::vector<FieldDef> defs;
  for (const FieldSpec& f : specs) defs.push_back(FieldDef{f.name, f.type, f.size, f.required});
  const RowLayout layout(defs);
  std::vector<QByteArray> encoded;
  encoded.reserve(rowsRead.size());
  for (const auto& row : rowsRead) encoded.push_back(layout.encode(row));
  rowsRead.clear();
  Close();
  ClearFields();
  FieldDefs() = defs;
  CreateTable();
  CreateFields();
  for (const FieldSpec& f : specs) {
    Field& field = FieldByName(f.name);
    if (!f.label.isEmpty()) field.SetDisplayLabel(f.label);
    field.SetEditMask(f.mask);
    if (f.displayWidth > 0) field.SetDisplayWidth(f.displayWidth);
    field.SetReadOnly(f.readOnly);
    field.SetVisible(!f.invisible);
    if (f.currency) field.SetCurrency(true);
  }
  Open();
  for (QByteArray& row : encoded) AppendRowBytes(std::move(row));
  ResetView();
  Notify(DataEvent::DataSetChange);
}

}  // namespace data
