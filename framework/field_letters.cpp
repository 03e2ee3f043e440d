#include "framework/field_letters.h"

#include "data/dataset.h"

using data::FieldType;

namespace {
struct Letter {
  char letter;
  FieldType type;
};
constexpr Letter kLetters[] = {
    {'A', FieldType::AutoInc}, {'B', FieldType::Blob},     {'C', FieldType::String},  {'D', FieldType::Date},
    {'E', FieldType::TimeStamp}, {'F', FieldType::Float},  {'G', FieldType::Graphic}, {'H', FieldType::BCD},
    {'I', FieldType::Smallint}, {'L', FieldType::Boolean}, {'M', FieldType::Memo},    {'N', FieldType::Integer},
    {'R', FieldType::Currency}, {'T', FieldType::DateTime},
};
}  // namespace

FieldType FieldTypeOfLetter(QChar letter) {
  const QChar up = letter.toUpper();
  for (const Letter& l : kLetters)
    if (up == QLatin1Char(l.letter)) return l.type;
  return FieldType::Unknown;
}

void GetFieldList(const data::DataSet& table, QStringList& lines) {
  lines.clear();
  for (int i = 0; i < table.FieldCount(); ++i) {
    const data::Field* f = table.GetField(i);
    QString line = f->FieldName() + QStringLiteral(", ");
    for (const Letter& l : kLetters) {
      // Auto-increment columns are written without a letter.
      if (l.type != f->DataType() || l.type == FieldType::AutoInc) continue;
      line += QLatin1Char(l.letter) + QStringLiteral(", ") +
              (l.type == FieldType::String ? QString::number(f->Size()) : QStringLiteral("0"));
    }
    lines << line;
  }
}
