#pragma once
// Titles of a dataset's columns until the user's own layout says otherwise: each named field
// that the dataset has takes its title as display label, and an empty title hides the field.
#include <QString>
#include <initializer_list>

#include "data/dataset.h"

struct FieldTitle {
  const char* field;
  const char* label;  // UTF-8; empty: the field is hidden
};

template <size_t N>
void LabelFields(data::DataSet& ds, const FieldTitle (&fields)[N]) {
  for (const auto& f : fields) {
    data::Field* field = ds.FindField(QLatin1String(f.field));
    if (!field) continue;
    const QString label = QString::fromUtf8(f.label);
    field->SetVisible(!label.isEmpty());
    if (!label.isEmpty()) field->SetDisplayLabel(label);
  }
}

// The amount fields of those names show ",0.00".
inline void AmountFormats(data::DataSet& ds, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (data::Field* f = ds.FindField(QLatin1String(name))) f->SetDisplayFormat(QStringLiteral(",0.00"));
}
