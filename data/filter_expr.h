#pragma once
// A dataset's filter expression, as the windows write them:
//   [AMOUNT] > '5' and [KIND] = 'X'
//   (NAME = 'Ив*' or not [CLOSED] = 'T') and DATE_DOC >= '01.02.2024' and NOTE is not null
//   [NOTE] like '%abc%' and not [NUM] like 'A_1'
// Operands are field names (in brackets or bare), quoted literals, numbers and null.
// A literal compared with a field is converted to the field's type first; a text literal
// that ends in "*" matches the field's texts that begin with the rest. "like" compares the
// field's text with a pattern of "%" (any characters) and "_" (one character) without regard
// to letter case, Cyrillic included, as the grids' filter rows mean it.
#include <QByteArray>
#include <QString>
#include <memory>

namespace data {

class DataSet;

// A text as a quoted literal of a filter expression: between apostrophes, with every
// apostrophe inside doubled (O'Neil gives 'O''Neil').
QString FilterLiteral(const QString& text);

// The like test of filter expressions: "%" any characters, "_" one character, letter case
// not counting.
bool MatchLikePattern(const QString& text, const QString& pattern);

class FilterExpression {
 public:
  // Raises DataError with the position of a syntax error or the name of an unknown field.
  FilterExpression(const QString& text, const DataSet& dataSet);
  ~FilterExpression();
  bool matches(const QByteArray& row) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  const DataSet& dataSet_;
  bool caseInsensitive_;
};

}  // namespace data
