#pragma once
// The one-letter codes of column types in the extra-column lines of a data-list item and in
// the field list that an item keeps of its memory table.
#include <QStringList>

#include "data/field.h"

namespace data {
class DataSet;
}

// A B C D E F G H I L M N R T; any other letter gives FieldType::Unknown.
data::FieldType FieldTypeOfLetter(QChar letter);
// "NAME, C, 255": name, type letter and size (the size of string columns, "0" for the other
// lettered types); a column whose type has no letter (auto-increment included) gives "NAME, ".
void GetFieldList(const data::DataSet& memTable, QStringList& lines);
