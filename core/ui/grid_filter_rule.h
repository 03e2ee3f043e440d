#pragma once
// The column-filter rule of the pickers and the settings window: a "like" filter finds the
// typed text anywhere in the column, in capitals; other operators take the text as typed.
#include <QString>

// The filter text for a column. A column whose field is not a data field of its dataset (a
// looked-up or calculated one) gets no filter.
QString ColumnFilterText(bool isDataField, const QString& op, const QString& text);
