#pragma once
// The form services' grid routines: a grid over a memory table of the contracts data list
// (FormServices::IBList) put into and out of editing, the blank-stripping edit text of
// floating-point cells, and the grid font that FormServices::SetFontSize gives grids.
class TDBGridEh;
class TColumnEh;
struct TColCellParamsEh;

// The grid's memory table gets one new row when it has none and goes into edit state; the
// grid's editing options are switched on and its floating-point columns get
// FloatCellEditText. A grid whose dataset is no memory table of the list only gets the options.
void BeginGridEdit(TDBGridEh* grid);
// Posts an edited or inserted row of the item's memory table; switches editing off.
void EndGridEdit(TDBGridEh* grid);
// The cell editor of a floating-point column receives the number without blanks.
void FloatCellEditText(TColumnEh& sender, bool editMode, TColCellParamsEh& params);
// Face "Tahoma" of the size for the grid, its footer and every column and column title; the
// grid's own title font stays.
void SetGridFont(TDBGridEh* grid, int size);
