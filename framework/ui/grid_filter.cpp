#include "framework/ui/grid_filter.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

#include "common/codec.h"
#include "common/strutils.h"
#include "data/dataset.h"
#include "data/filter_expr.h"
#include "data/query.h"
#include "data/row_layout.h"

namespace {

bool isText(const data::Field& f) { return data::IsStringType(f.DataType()) || data::IsTextBlobType(f.DataType()); }

QString unquoted(const QString& value) {
  if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'')) {
    qsizetype i = 0;
    QString text;
    if (ReadQuotedText(value, i, text) && i == value.size()) return text;
  }
  return value;
}

// Whether a number in the field's storage form fits the field's column: whole numbers by
// their kind, exact numbers by the digits their column keeps.
bool fitsColumn(const data::Field& f, const QVariant& stored) {
  using data::FieldType;
  const qint64 n = stored.toLongLong();
  switch (f.DataType()) {
    case FieldType::Smallint: return n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max();
    case FieldType::Word: return n >= 0 && n <= std::numeric_limits<quint16>::max();
    case FieldType::Integer:
    case FieldType::AutoInc: return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    case FieldType::Currency:
    case FieldType::BCD: {
      const data::DataSet* ds = f.dataSet();
      const int at = ds ? ds->FindFieldDef(f.FieldName()) : -1;
      if (at < 0) return true;
      const data::FieldDef& d = ds->FieldDefs()[size_t(at)];
      if (d.precision <= 0 || d.precision > 9) return true;  // 64-bit storage holds what the text reads
      // The column keeps whole units of 10^-scale on 16 or 32 bits; the value is in 1/10000.
      const int scale = std::clamp(d.scale, 0, 4);
      qint64 divisor = 1;
      for (int i = scale; i < 4; ++i) divisor *= 10;
      const qint64 units = n / divisor;
      const qint64 limit = d.precision <= 4 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
      return units >= -limit - 1 && units <= limit;
    }
    default: return true;
  }
}

// A value as the field's type reads it, with either decimal separator; empty when it does not,
// or when the number does not fit the field's column.
std::optional<QString> typedValue(const data::Field& f, const QString& value) {
  if (isText(f)) return value;
  QStringList tries{value};
  QString other = value;
  if (other.contains(u'.')) other.replace(u'.', u',');
  else other.replace(u',', u'.');
  if (other != value) tries << other;
  for (const QString& t : tries) {
    try {
      const QVariant stored = data::ToStorage(f.DataType(), t);
      if (stored.isValid()) return fitsColumn(f, stored) ? std::optional<QString>(t) : std::nullopt;
    } catch (const data::DataError&) {
    }
  }
  return std::nullopt;
}

[[noreturn]] void badValue(const data::Field& f, const QString& value) {
  throw data::DataError(QStringLiteral("Значение \"%1\" не подходит для поля \"%2\"").arg(value, f.DisplayLabel()));
}

// A like pattern without wildcards looks for the text anywhere, as users of the filter row
// expect of "~abc".
QString likePattern(const QString& value) {
  if (value.contains(u'%') || value.contains(u'_')) return value;
  return u'%' + value + u'%';
}

// The longest text a statement's parameter may be given a length for (VARCHAR's limit in bytes
// of the connection's single-byte character set).
constexpr qsizetype kLongestParameter = 32765;

// A text parameter with a length of its own: the text is compared whole, even when it is
// longer than the column it is compared with, instead of being refused as too long for it.
QString castParameter(const QString& param, const QString& value) {
  return QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(param).arg(std::max<qsizetype>(value.size(), 1));
}

// The field's name in a statement: plain names as they are, others quoted.
QString sqlName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
  if (plain.match(name).hasMatch()) return name;
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

}  // namespace

FilterCondition ParseFilterCell(const QString& text) {
  FilterCondition c;
  const QString s = text.trimmed();
  if (s.isEmpty()) return c;
  struct Prefix {
    const char* text;
    FilterCondition::Op op;
  };
  // Longer operators first, so that ">=" is not read as ">".
  static const Prefix prefixes[] = {
      {">=", FilterCondition::GreaterEqual}, {"<=", FilterCondition::LessEqual}, {"<>", FilterCondition::NotEqual},
      {"!~", FilterCondition::NotLike},      {"=", FilterCondition::Equal},      {">", FilterCondition::Greater},
      {"<", FilterCondition::Less},          {"~", FilterCondition::Like},
  };
  QString rest = s;
  c.op = FilterCondition::Equal;
  for (const Prefix& p : prefixes) {
    const QLatin1String op(p.text);
    if (s.startsWith(op)) {
      c.op = p.op;
      c.typedOperator = true;
      rest = s.mid(op.size()).trimmed();
      break;
    }
  }
  if (rest.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 &&
      (c.op == FilterCondition::Equal || c.op == FilterCondition::NotEqual)) {
    c.op = c.op == FilterCondition::Equal ? FilterCondition::IsNull : FilterCondition::IsNotNull;
    return c;
  }
  c.value = unquoted(rest);
  if (!c.typedOperator && c.value.contains(u'%')) c.op = FilterCondition::Like;
  return c;
}

QString LocalFilterExpression(const std::vector<FieldCondition>& conditions) {
  QStringList parts;
  for (const FieldCondition& fc : conditions) {
    const FilterCondition& c = fc.condition;
    if (c.op == FilterCondition::None || !fc.field) continue;
    const QString name = u'[' + fc.field->FieldName() + u']';
    switch (c.op) {
      case FilterCondition::IsNull: parts << name + QStringLiteral(" is null"); continue;
      case FilterCondition::IsNotNull: parts << name + QStringLiteral(" is not null"); continue;
      case FilterCondition::Like: parts << name + QStringLiteral(" like ") + data::FilterLiteral(likePattern(c.value)); continue;
      case FilterCondition::NotLike:
        parts << QStringLiteral("not ") + name + QStringLiteral(" like ") + data::FilterLiteral(likePattern(c.value));
        continue;
      default: break;
    }
    const std::optional<QString> v = typedValue(*fc.field, c.value);
    if (!v) badValue(*fc.field, c.value);
    static const char* ops[] = {"", "=", "<>", ">", "<", ">=", "<="};
    parts << name + u' ' + QLatin1String(ops[c.op]) + u' ' + data::FilterLiteral(*v);
  }
  return parts.join(QStringLiteral(" and "));
}

ServerFilter BuildServerFilter(const std::vector<FieldCondition>& conditions, const QStringList& takenNames) {
  ServerFilter out;
  QStringList parts;
  QString prefix = QStringLiteral("GRDFLT");
  auto taken = [&](const QString& p) {
    for (const QString& n : takenNames)
      if (n.startsWith(p, Qt::CaseInsensitive)) return true;
    return false;
  };
  while (taken(prefix)) prefix += u'X';
  for (const FieldCondition& fc : conditions) {
    const FilterCondition& c = fc.condition;
    if (c.op == FilterCondition::None || !fc.field) continue;
    const data::Field& f = *fc.field;
    const QString column = sqlName(f.FieldName());
    if (c.op == FilterCondition::IsNull || c.op == FilterCondition::IsNotNull) {
      parts << column + (c.op == FilterCondition::IsNull ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
      continue;
    }
    const QString param = prefix + QString::number(out.params.size() + 1);
    if (c.op == FilterCondition::Like || c.op == FilterCondition::NotLike) {
      // Texts compare in upper case on both sides, so that letter case does not count.
      const bool text = isText(f);
      const QString pattern = likePattern(c.value);
      if (pattern.size() > kLongestParameter) badValue(f, c.value);
      parts << (text ? QStringLiteral("UPPER(%1)").arg(column) : column) +
                   (c.op == FilterCondition::Like ? QStringLiteral(" LIKE ") : QStringLiteral(" NOT LIKE ")) +
                   castParameter(param, pattern);
      out.params.push_back({param, text ? AnsiUpperCase(pattern) : pattern, data::FieldType::String});
      continue;
    }
    const std::optional<QString> v = typedValue(f, c.value);
    if (!v) badValue(f, c.value);
    static const char* ops[] = {"", "=", "<>", ">", "<", ">=", "<="};
    const bool longText = data::IsStringType(f.DataType()) && f.Size() > 0 && v->size() > f.Size();
    if (longText && v->size() > kLongestParameter) badValue(f, c.value);
    parts << column + u' ' + QLatin1String(ops[c.op]) + u' ' +
                 (longText ? castParameter(param, *v) : u':' + param);
    out.params.push_back({param, *v, longText ? data::FieldType::String : f.DataType()});
  }
  out.condition = parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" AND "));
  return out;
}

int FilterLineIndex(const QStringList& sql) {
  for (int i = 0; i < sql.size(); ++i)
    if (sql[i].trimmed().startsWith(QLatin1String("/*FILTER*/"), Qt::CaseInsensitive)) return i;
  return -1;
}

bool ApplyServerFilter(data::Query& query, const std::vector<FieldCondition>& conditions) {
  QStringList sql = query.SQL();
  const int line = FilterLineIndex(sql);
  if (line < 0) return false;
  const QString marker = sql[line].trimmed().left(10);
  const QStringList oldSql = sql;
  const data::Params oldParams = query.GetParams();
  const bool wasOpen = query.Active();
  // Names used outside the filter line are taken; the line's own are ours from before.
  QStringList others = sql;
  others.removeAt(line);
  const ServerFilter own = BuildServerFilter(conditions, data::ParamNamesOf(others.join(u'\n')));
  sql[line] = marker + u' ' + own.condition;
  try {
    query.SetSQL(sql);
    for (const ServerFilter::Param& p : own.params) {
      data::Param& bound = query.ParamByName(p.name);
      bound.DataType = p.type;
      bound.SetValue(p.value);
    }
    if (wasOpen) query.Open();
  } catch (...) {
    query.SetSQL(oldSql);
    query.GetParams() = oldParams;
    if (wasOpen) {
      try {
        query.Open();
      } catch (...) {
      }
    }
    throw;
  }
  return true;
}
