#pragma once
// Small routines over datasets that windows and data modules share: filling lists and
// combo boxes from a query, and testing whether a dataset has anything to show.
#include <QString>
#include <vector>

class QComboBox;
class QTreeWidget;

namespace data {

class DataSet;
class Field;
class Params;
class Query;

// Closes and opens the query under the hourglass cursor; the cursor comes back also when
// opening fails, and the failure reaches the caller.
void ReopenQuery(Query& query);
// Each parameter (a leading "@" dropped from its name) takes the value of the source's field
// of that name, and the field's type when it has none yet; parameters without a field keep
// their values. Nothing is opened, posted or run.
void CopyFieldsToParams(const DataSet& source, Params& params);
// The same for many rows of one source: the fields are looked up once, then each row copies
// its values through the links, as CopyFieldsToParams does.
struct FieldParamLink {
  int param;
  const Field* field;
};
std::vector<FieldParamLink> LinkFieldsToParams(const DataSet& source, Params& params);
void CopyLinkedFields(const std::vector<FieldParamLink>& links, Params& params);

// True when the dataset is closed, or open and at its beginning and end at once.
bool IsEmptyOrClosed(const DataSet* dataSet);

// Items of the field "Name" with the integer of the field "Id" as item data (Qt::UserRole).
// A closed query is opened for it and closed again, also when reading fails.
void FillIdNameList(DataSet& query, QComboBox& combo);
// Selects the item whose data equals the field's integer; none without a dataset, without
// such a field, or when the field is null.
void SelectComboById(QComboBox& combo, DataSet* dataSet, const QString& fieldName);
// The selected item's data as integer into the field; the field is cleared without selection.
void SetFieldFromCombo(Field& field, const QComboBox& combo);
// The selected item's data, or -1.
int ComboSelectedId(const QComboBox& combo);
// One column per visible field (label, alignment, width of DisplayWidth letters "Ш" in the
// view's font), one item per row: the first visible field's text as its text, the others in
// the further columns, and the integer of the field "Id" as item data (0 without that field).
// The query is opened and stays open.
void FillListViewFromQuery(QTreeWidget& view, DataSet& query);

}  // namespace data
