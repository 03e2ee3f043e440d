#pragma once
// The titles of a register's fields until the user's own layout says otherwise: each field of
// the list gets its title as its label, and a field listed without one is hidden.
#include <QString>
#include <cstddef>

#include "data/dataset.h"

struct FieldTitle {
  const char* field;
  const char* label;  // "" hides the field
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
