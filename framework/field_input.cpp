#include "framework/field_input.h"

#include "common/format.h"
#include "data/dataset.h"
#include "data/row_layout.h"

FieldInputRule InputRuleOf(const data::Field& field) {
  FieldInputRule r;
  r.type = field.DataType();
  if (data::IsIntegerType(r.type)) {
    r.kind = FieldInputRule::Kind::Whole;
    r.negative = data::WholeRangeOf(r.type)->lo < 0;
  } else if (data::IsExactNumberType(r.type) || r.type == data::FieldType::Float) {
    r.kind = FieldInputRule::Kind::Amount;
    int scale = 0;
    if (const data::DataSet* ds = field.dataSet()) {
      const int def = ds->FindFieldDef(field.FieldName());
      if (def >= 0) scale = ds->FieldDefs()[size_t(def)].scale;
    }
    if (scale > 0) r.decimals = scale;
    else if (field.Currency()) r.decimals = 2;
    else if (data::IsExactNumberType(r.type)) r.decimals = 4;
  } else if (data::IsStringType(r.type)) {
    r.kind = FieldInputRule::Kind::Text;
    r.maxLength = field.Size();
  }
  return r;
}

namespace {

bool allDigits(const QString& s, qsizetype from = 0) {
  for (qsizetype i = from; i < s.size(); ++i)
    if (!s[i].isDigit() || s[i].unicode() > 0x7F) return false;
  return true;
}

}  // namespace

QValidator::State TFieldInputValidator::validate(QString& input, int& pos) const {
  (void)pos;
  refusal_.clear();
  switch (rule_.kind) {
    case FieldInputRule::Kind::Any: return Acceptable;
    case FieldInputRule::Kind::Text:
      if (rule_.upperCase) input = input.toUpper();
      if (rule_.maxLength > 0 && input.size() > rule_.maxLength)
        return refuse(TooLongText(rule_.maxLength));
      if (rule_.digitsOnly && !allDigits(input)) return refuse(QStringLiteral("Поле принимает только цифры."));
      return Acceptable;
    case FieldInputRule::Kind::Whole: {
      const bool minus = rule_.negative && input.startsWith(u'-');
      if (!allDigits(input, minus ? 1 : 0))
        return refuse(rule_.negative ? QStringLiteral("Поле принимает только целое число: цифры и минус перед ними.")
                                     : QStringLiteral("Поле принимает только цифры."));
      if (input.isEmpty()) return Acceptable;
      if (input == QLatin1String("-")) return Intermediate;
      try {
        data::ToStorage(rule_.type, input);
      } catch (const data::DataError&) {
        return refuse(QStringLiteral("Число вне диапазона поля: допустимо %1.").arg(data::RangeText(rule_.type)));
      }
      return Acceptable;
    }
    case FieldInputRule::Kind::Amount: {
      // Either separator is taken and shown as the program's own.
      const QChar sep = FormatSettings().DecimalSeparator;
      for (QChar& c : input)
        if (c == u'.' || c == u',') c = sep;
      // Blanks between the digit groups of a shown amount are no part of it.
      QString bare = input;
      bare.remove(u' ').remove(QChar(0x00A0));
      const bool minus = rule_.negative && bare.startsWith(u'-');
      const qsizetype at = bare.indexOf(sep);
      const QString whole = bare.mid(minus ? 1 : 0, at < 0 ? -1 : at - (minus ? 1 : 0));
      const QString fraction = at < 0 ? QString() : bare.mid(at + 1);
      const QString decimalsText =
          rule_.decimals > 0 ? QStringLiteral(", не более %1 после него").arg(rule_.decimals) : QString();
      if (!allDigits(whole) || !allDigits(fraction) || (rule_.decimals == 0 && at >= 0))
        return refuse(QStringLiteral("Поле принимает только сумму: цифры и один десятичный разделитель%1.").arg(decimalsText));
      if (rule_.decimals >= 0 && fraction.size() > rule_.decimals)
        return refuse(QStringLiteral("После десятичного разделителя не более %1 знаков.").arg(rule_.decimals));
      const QString value = ValueText(bare);
      if (value.isEmpty()) return bare.isEmpty() ? Acceptable : Intermediate;
      try {
        data::ToStorage(data::IsExactNumberType(rule_.type) ? rule_.type : data::FieldType::Currency, value);
      } catch (const data::DataError&) {
        return refuse(rule_.decimals == 2
                          ? QStringLiteral("Сумма вне допустимого диапазона: не более 922 337 203 685 477,58 по модулю.")
                          : QStringLiteral("Число вне диапазона поля: допустимо %1.").arg(data::RangeText(data::FieldType::BCD)));
      }
      return value.size() == bare.size() ? Acceptable : Intermediate;
    }
  }
  return Acceptable;
}

QString TFieldInputValidator::ValueText(const QString& text) const {
  if (rule_.kind == FieldInputRule::Kind::Whole) return text == QLatin1String("-") ? QString() : text;
  if (rule_.kind != FieldInputRule::Kind::Amount) return text;
  QString v = text;
  v.remove(u' ').remove(QChar(0x00A0));
  if (v.endsWith(FormatSettings().DecimalSeparator)) v.chop(1);
  if (v == QLatin1String("-")) v.clear();
  if (v.startsWith(FormatSettings().DecimalSeparator) || v.startsWith(QStringLiteral("-") + FormatSettings().DecimalSeparator))
    v.insert(v.startsWith(u'-') ? 1 : 0, u'0');
  return v;
}

QString TFieldInputValidator::TooLongText(int maxLength) {
  return QStringLiteral("Поле принимает не более %1 знаков.").arg(maxLength);
}

QString TFieldInputValidator::RefusalAt(int maxLength) const {
  return refusal_.isEmpty() && maxLength > 0 ? TooLongText(maxLength) : refusal_;
}
