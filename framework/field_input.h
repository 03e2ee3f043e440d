#pragma once
// What an editor bound to a field lets the operator type, from the field's kind: a whole
// number takes digits and, when the type holds negatives, a leading minus; an amount digits,
// one decimal separator (either "." or ",", shown as the program's) and no more decimals than
// the field keeps; a text at most the field's size. A value the field cannot hold (a letter,
// a number beyond the type's range, a text longer than the field) is refused as it is typed,
// and Refusal() says why in Russian.
#include <QString>
#include <QValidator>

#include "data/field.h"

struct FieldInputRule {
  enum class Kind { Any, Text, Whole, Amount };
  Kind kind = Kind::Any;
  data::FieldType type = data::FieldType::Unknown;
  int maxLength = 0;     // texts: characters; 0 without a limit
  int decimals = -1;     // amounts: at most this many after the separator; -1 any
  bool negative = true;  // numbers: a leading minus is taken
  bool digitsOnly = false;  // texts of digits only (a code kept as text)
  bool upperCase = false;   // texts: letters become capitals as they are typed

  bool operator==(const FieldInputRule&) const = default;
};

// The rule a field's kind gives: its type, its size, the decimals of an exact column (two
// for money without a known scale).
FieldInputRule InputRuleOf(const data::Field& field);

class TFieldInputValidator : public QValidator {
  Q_OBJECT
 public:
  explicit TFieldInputValidator(QObject* parent = nullptr) : QValidator(parent) {}
  const FieldInputRule& Rule() const { return rule_; }
  void SetRule(const FieldInputRule& rule) { rule_ = rule; }
  State validate(QString& input, int& pos) const override;
  // Why the last refused text was refused.
  const QString& Refusal() const { return refusal_; }
  // Why an editor of this rule and that maximum length refused a key: the rule's reason, or
  // the length when the line itself refused it.
  QString RefusalAt(int maxLength) const;
  static QString TooLongText(int maxLength);
  // The text as the field takes it: an amount without a trailing separator; empty for a text
  // that is not yet a value ("-").
  QString ValueText(const QString& text) const;

 private:
  State refuse(const QString& why) const {
    refusal_ = why;
    return Invalid;
  }
  FieldInputRule rule_;
  mutable QString refusal_;
};
