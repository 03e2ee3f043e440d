#include "data/filter_expr.h"

#include <functional>
#include <vector>

#include "common/codec.h"
#include "common/strutils.h"
#include "data/dataset.h"
#include "data/row_layout.h"
#include "data/text_conv.h"

namespace data {

namespace {

enum class Tok { End, Name, Text, Number, LParen, RParen, Op, And, Or, Not, Is, Null };

struct Token {
  Tok kind;
  QString text;
  int pos;
};

std::vector<Token> tokenize(const QString& s) {
  std::vector<Token> out;
  qsizetype i = 0;
  const qsizetype n = s.size();
  auto error = [&](int at, const QString& what) {
    throw DataError(QStringLiteral("Ошибка в условии отбора в позиции %1: %2").arg(at + 1).arg(what));
  };
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    const int start = int(i);
    if (c == QLatin1Char('(')) {
      out.push_back({Tok::LParen, {}, start});
      ++i;
    } else if (c == QLatin1Char(')')) {
      out.push_back({Tok::RParen, {}, start});
      ++i;
    } else if (c == QLatin1Char('[')) {
      const int close = int(s.indexOf(QLatin1Char(']'), i + 1));
      if (close < 0) error(start, QStringLiteral("нет закрывающей скобки ]"));
      out.push_back({Tok::Name, s.mid(i + 1, close - i - 1).trimmed(), start});
      i = close + 1;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QString text;
      if (!ReadQuotedText(s, i, text)) error(start, QStringLiteral("кавычка не закрыта"));
      out.push_back({Tok::Text, text, start});
    } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
      QString op(c);
      ++i;
      if (i < n && (s[i] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i] == QLatin1Char('>')))) op += s[i++];
      if (op == QLatin1String("!")) error(start, QStringLiteral("неизвестная операция"));
      if (op == QLatin1String("!=")) op = QStringLiteral("<>");
      out.push_back({Tok::Op, op, start});
    } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n && s[i + 1].isDigit())) {
      ++i;
      while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.') || s[i] == QLatin1Char(','))) ++i;
      out.push_back({Tok::Number, s.mid(start, i - start), start});
    } else if (c.isLetter() || c == QLatin1Char('_')) {
      while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('$'))) ++i;
      const QString word = s.mid(start, i - start);
      const QString up = word.toUpper();
      Tok k = Tok::Name;
      if (up == QLatin1String("AND")) k = Tok::And;
      else if (up == QLatin1String("OR")) k = Tok::Or;
      else if (up == QLatin1String("NOT")) k = Tok::Not;
      else if (up == QLatin1String("IS")) k = Tok::Is;
      else if (up == QLatin1String("NULL")) k = Tok::Null;
      if (up == QLatin1String("LIKE")) {
        out.push_back({Tok::Op, up, start});
        continue;
      }
      out.push_back({k, word, start});
    } else {
      error(start, QStringLiteral("недопустимый символ '%1'").arg(c));
    }
  }
  out.push_back({Tok::End, {}, int(n)});
  return out;
}

}  // namespace

struct FilterExpression::Node {
  enum Kind { And, Or, Not, Compare, IsNull } kind;
  std::unique_ptr<Node> left, right;
  // Compare / IsNull
  int column = -1;  // field storage column on the left (or -1: a constant)
  FieldType type = FieldType::Unknown;
  int rightColumn = -1;
  QVariant constant;  // the right side converted to the field's type
  QVariant leftConstant;
  QString op;
  bool prefix = false;  // text literal ending in "*"
};

namespace {

struct Parser {
  const std::vector<Token>& t;
  const DataSet& ds;
  size_t p = 0;
  using Node = FilterExpression::Node;

  const Token& peek() const { return t[p]; }
  [[noreturn]] void error(const QString& what) const {
    throw DataError(QStringLiteral("Ошибка в условии отбора в позиции %1: %2").arg(peek().pos + 1).arg(what));
  }

  std::unique_ptr<Node> parseOr() {
    auto left = parseAnd();
    while (peek().kind == Tok::Or) {
      ++p;
      auto n = std::make_unique<Node>();
      n->kind = Node::Or;
      n->left = std::move(left);
      n->right = parseAnd();
      left = std::move(n);
    }
    return left;
  }
  std::unique_ptr<Node> parseAnd() {
    auto left = parseNot();
    while (peek().kind == Tok::And) {
      ++p;
      auto n = std::make_unique<Node>();
      n->kind = Node::And;
      n->left = std::move(left);
      n->right = parseNot();
      left = std::move(n);
    }
    return left;
  }
  std::unique_ptr<Node> parseNot() {
    if (peek().kind == Tok::Not) {
      ++p;
      auto n = std::make_unique<Node>();
      n->kind = Node::Not;
      n->left = parseNot();
      return n;
    }
    return parsePrimary();
  }

  struct Operand {
    int column = -1;
    FieldType type = FieldType::Unknown;
    QVariant value;
    bool isText = false;
    bool isNull = false;
  };

  Operand operand() {
    const Token tok = peek();
    Operand o;
    switch (tok.kind) {
      case Tok::Name: {
        const Field* f = ds.FindField(tok.text);
        if (!f) error(QStringLiteral("поле '%1' не найдено").arg(tok.text));
        if (f->Kind() != FieldKind::Data) error(QStringLiteral("по полю '%1' отбирать нельзя").arg(tok.text));
        o.column = ds.FindFieldDef(f->FieldName());
        o.type = f->DataType();
        break;
      }
      case Tok::Text: o.value = tok.text; o.isText = true; break;
      case Tok::Number: o.value = tok.text; o.isText = true; break;
      case Tok::Null: o.isNull = true; break;
      default: error(QStringLiteral("ожидается поле или значение"));
    }
    ++p;
    return o;
  }

  static QVariant convert(FieldType type, const QString& text) {
    try {
      return ToStorage(type, text);
    } catch (const DataError&) {
      // Numbers may be written with either decimal separator.
      QString other = text;
      if (other.contains(QLatin1Char('.'))) other.replace(QLatin1Char('.'), QLatin1Char(','));
      else other.replace(QLatin1Char(','), QLatin1Char('.'));
      return ToStorage(type, other);
    }
  }

  std::unique_ptr<Node> parsePrimary() {
    if (peek().kind == Tok::LParen) {
      ++p;
      auto n = parseOr();
      if (peek().kind != Tok::RParen) error(QStringLiteral("ожидается )"));
      ++p;
      return n;
    }
    Operand a = operand();
    auto n = std::make_unique<Node>();
    if (peek().kind == Tok::Is) {
      ++p;
      bool negate = false;
      if (peek().kind == Tok::Not) {
        negate = true;
        ++p;
      }
      if (peek().kind != Tok::Null) error(QStringLiteral("ожидается null"));
      ++p;
      if (a.column < 0) error(QStringLiteral("перед is должно стоять поле"));
      n->kind = Node::IsNull;
      n->column = a.column;
      if (!negate) return n;
      auto no = std::make_unique<Node>();
      no->kind = Node::Not;
      no->left = std::move(n);
      return no;
    }
    if (peek().kind != Tok::Op) error(QStringLiteral("ожидается сравнение"));
    n->op = peek().text;
    ++p;
    Operand b = operand();
    if (a.column < 0 && b.column >= 0) {
      std::swap(a, b);
      if (n->op == QLatin1String("<")) n->op = QStringLiteral(">");
      else if (n->op == QLatin1String(">")) n->op = QStringLiteral("<");
      else if (n->op == QLatin1String("<=")) n->op = QStringLiteral(">=");
      else if (n->op == QLatin1String(">=")) n->op = QStringLiteral("<=");
    }
    if (a.column < 0) error(QStringLiteral("в сравнении должно участвовать поле"));
    n->kind = Node::Compare;
    n->column = a.column;
    n->type = a.type;
    if (b.column >= 0) {
      n->rightColumn = b.column;
    } else if (n->op == QLatin1String("LIKE")) {
      if (b.isNull) error(QStringLiteral("после like ожидается образец"));
      n->constant = b.value.toString();
    } else if (!b.isNull) {
      QString text = b.value.toString();
      const bool textField = IsStringType(a.type) || IsTextBlobType(a.type);
      if (textField && text.endsWith(QLatin1Char('*'))) {
        n->prefix = true;
        text.chop(1);
      }
      try {
        n->constant = textField ? QVariant(text) : convert(a.type, text);
      } catch (const DataError& e) {
        error(e.message());
      }
    }
    return n;
  }
};

int compareValues(const QVariant& a, const QVariant& b, FieldType type, bool ci) {
  switch (type) {
    case FieldType::Float: {
      const double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date: return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case FieldType::Time: return a.toTime() < b.toTime() ? -1 : (b.toTime() < a.toTime() ? 1 : 0);
    case FieldType::DateTime:
    case FieldType::TimeStamp: return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    default:
      if (IsIntegerType(type) || IsExactNumberType(type) || type == FieldType::Boolean) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      return ci ? AnsiCompareText(a.toString(), b.toString()) : a.toString().compare(b.toString());
  }
}

// The text a like pattern is compared with: texts as they are, other values as the dataset
// shows them without a format.
QString likeText(const QVariant& v, FieldType type) {
  if (v.typeId() == QMetaType::QString) return v.toString();
  if (IsExactNumberType(type)) return text::currToStr(v.toLongLong());
  if (type == FieldType::Float) return text::floatToStr(v.toDouble());
  if (type == FieldType::Date) return text::dateToStr(v.toDate());
  if (type == FieldType::DateTime || type == FieldType::TimeStamp) return text::dateTimeToStr(v.toDateTime());
  return v.toString();
}

}  // namespace

QString FilterLiteral(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool MatchLikePattern(const QString& text, const QString& pattern) {
  const QString s = AnsiUpperCase(text), p = AnsiUpperCase(pattern);
  // Iterative matching with one backtrack point for the last "%".
  qsizetype i = 0, j = 0, star = -1, mark = 0;
  while (i < s.size()) {
    if (j < p.size() && (p[j] == QLatin1Char('_') || (p[j] != QLatin1Char('%') && p[j] == s[i]))) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == QLatin1Char('%')) {
      star = j++;
      mark = i;
    } else if (star >= 0) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == QLatin1Char('%')) ++j;
  return j == p.size();
}

FilterExpression::FilterExpression(const QString& text, const DataSet& dataSet)
    : dataSet_(dataSet), caseInsensitive_(dataSet.FilterCaseInsensitive) {
  const std::vector<Token> tokens = tokenize(text);
  Parser parser{tokens, dataSet};
  root_ = parser.parseOr();
  if (parser.peek().kind != Tok::End) parser.error(QStringLiteral("лишнее '%1'").arg(parser.peek().text));
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::matches(const QByteArray& row) const {
  const RowLayout& layout = dataSet_.layout();
  std::function<bool(const Node&)> eval = [&](const Node& n) -> bool {
    switch (n.kind) {
      case Node::And: return eval(*n.left) && eval(*n.right);
      case Node::Or: return eval(*n.left) || eval(*n.right);
      case Node::Not: return !eval(*n.left);
      case Node::IsNull: return layout.isNull(row, n.column);
      case Node::Compare: break;
    }
    const QVariant a = layout.decode(row, n.column);
    const QVariant b = n.rightColumn >= 0 ? layout.decode(row, n.rightColumn) : n.constant;
    if (n.op == QLatin1String("LIKE")) return a.isValid() && b.isValid() && MatchLikePattern(likeText(a, n.type), b.toString());
    const bool na = !a.isValid(), nb = !b.isValid();
    if (na || nb) {
      // NULL equals only NULL; it is neither smaller nor greater than a value.
      if (n.op == QLatin1String("=")) return na && nb;
      if (n.op == QLatin1String("<>")) return na != nb;
      return false;
    }
    if (n.prefix) {
      const QString s = a.toString(), want = b.toString();
      const bool starts = caseInsensitive_ ? AnsiUpperCase(s).startsWith(AnsiUpperCase(want)) : s.startsWith(want);
      if (n.op == QLatin1String("=")) return starts;
      if (n.op == QLatin1String("<>")) return !starts;
    }
    const int c = compareValues(a, b, n.type, caseInsensitive_);
    if (n.op == QLatin1String("=")) return c == 0;
    if (n.op == QLatin1String("<>")) return c != 0;
    if (n.op == QLatin1String("<")) return c < 0;
    if (n.op == QLatin1String(">")) return c > 0;
    if (n.op == QLatin1String("<=")) return c <= 0;
    return c >= 0;
  };
  return eval(*root_);
}

}  // namespace data
