#pragma once
// The reference windows' default column layouts (the library's resources "*columns.ini"), given
// to the grid services once; a window's constructor asks for them before its grids are laid out.
#include <QString>

namespace data {
class DataSet;
}

void EnsureReferenceLayouts();
// The fields that the default section names take its titles as display labels; the fields it
// shows hidden are hidden.
void LabelFieldsByLayout(data::DataSet& ds, const QString& section);
