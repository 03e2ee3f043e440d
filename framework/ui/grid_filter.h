#pragma once
// The texts of a grid's filter row and what they filter. A cell holds an optional operator
// (=, <>, >, <, >=, <=, ~ for like, !~ for not like) and a value; "=null" and "<>null" test for
// NULL, and a value with "%" and no operator means like. A value may be written between
// apostrophes, with doubled apostrophes inside.
// Local filters become the dataset's filter expression; the others rewrite the query line
// that begins with "/*FILTER*/" with conditions whose values are bound parameters of the
// fields' types, so that no typed text ever becomes statement text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "data/field.h"

namespace data {
class Query;
}

struct FilterCondition {
  enum Op { None, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, Like, NotLike, IsNull, IsNotNull };
  Op op = None;  // None: an empty cell
  bool typedOperator = false;  // the text began with an operator
  QString value;               // the operand, without its apostrophes
};

FilterCondition ParseFilterCell(const QString& text);

// A field and the condition of its column's cell.
struct FieldCondition {
  const data::Field* field;
  FilterCondition condition;
};

// The dataset's filter expression for the conditions, joined with "and"; empty for none.
QString LocalFilterExpression(const std::vector<FieldCondition>& conditions);

// The conditions of the query's filter line: the text and the parameters it names.
struct ServerFilter {
  QString condition;  // "1=1" when there are none
  struct Param {
    QString name;
    QVariant value;  // a text the parameter's type reads
    data::FieldType type;
  };
  std::vector<Param> params;
};
// Raises data::DataError, in the user's words, for a value the field's type cannot take.
ServerFilter BuildServerFilter(const std::vector<FieldCondition>& conditions, const QStringList& takenNames);

// The index of the line that begins with "/*FILTER*/" (letter case and leading blanks not
// counting), -1 when the text has none.
int FilterLineIndex(const QStringList& sql);

// Rewrites the query's filter line with the conditions, sets their parameters and opens the
// query again. On failure the query gets its old text and parameters back, is opened again
// when it was open, and the error is raised. False when the query has no filter line.
bool ApplyServerFilter(data::Query& query, const std::vector<FieldCondition>& conditions);
