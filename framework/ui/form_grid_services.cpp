#include "framework/ui/form_grid_services.h"

#include "core/form_services.h"
#include "framework/sib_sql_list.h"
#include "framework/ui/dbgrid_eh.h"

namespace {

TSIBSQLItem* itemOf(const TDBGridEh* grid) {
  TSIBSqlList* list = FormServices::Instance().IBList;
  if (!list || !grid || !grid->DataSet()) return nullptr;
  return list->Items.FindByMemTable(grid->DataSet());
}

}  // namespace

void BeginGridEdit(TDBGridEh* grid) {
  if (!grid) return;
  if (TSIBSQLItem* it = itemOf(grid); it && it->MemTable() && it->MemTable()->Active()) {
    data::MemTable* table = it->MemTable();
    if (table->IsEmpty()) it->Append();
    table->Edit();
  }
  grid->SetOptions(grid->Options() | dgEditing | dgAlwaysShowEditor);
  for (const auto& c : grid->Columns) {
    const data::Field* f = c->Field();
    if (f && f->DataType() == data::FieldType::Float) c->OnGetCellParams = &FloatCellEditText;
  }
}

void EndGridEdit(TDBGridEh* grid) {
  if (!grid) return;
  // What the cell editor holds belongs to the row that is posted.
  grid->CommitEditor();
  if (TSIBSQLItem* it = itemOf(grid); it && it->MemTable() && it->MemTable()->Active()) {
    data::MemTable* table = it->MemTable();
    if (table->Editing()) table->Post();
  }
  grid->SetOptions(grid->Options() & ~(dgEditing | dgAlwaysShowEditor));
}

void FloatCellEditText(TColumnEh&, bool editMode, TColCellParamsEh& params) {
  if (!editMode || !params.TextEditing) return;
  params.Text.remove(u' ');
  params.Text.remove(QChar(0x00A0));
}

void SetGridFont(TDBGridEh* grid, int size) {
  if (!grid) return;
  QFont f = grid->font();
  f.setFamily(QStringLiteral("Tahoma"));
  f.setPointSize(size);
  grid->setFont(f);
  grid->SetFooterFont(f);
  grid->Columns.BeginUpdate();
  for (const auto& c : grid->Columns) {
    c->SetFont(f);
    c->Title.Font = f;
  }
  grid->Columns.EndUpdate();
  grid->Invalidate();
}
