#pragma once
// "Реестр платежных докуметов": the payment documents chosen by "Отбор документов", one row per
// classification line, for viewing, totals, printing and export. The first sum of the footer
// is the documents' amount (of the rows with a paragraph when some row has one, else of all
// rows); every other sum shows half of its column's sum, since each document stands once per
// line.
//
//   TfrmSharedData::ExecuteFiltered<TfrmRepDocStat>();
#include "data/query.h"
#include "framework/ui/form_shared_data.h"

class TColumnEh;
struct TColCellParamsEh;

class TfrmRepDocStat : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmRepDocStat(QWidget* owner = nullptr);
  ~TfrmRepDocStat() override;

  data::Query ibqMain;
  // The fields that identify the current row when a column filter is cleared.
  static const char* const kKeyFields;

  // ALLSUMM in 1/10000 units over the rows with a non-empty PARAGRAPH, or over all rows when
  // none has one; nulls are skipped, 0 without rows. The row and controls stay as they were.
  static qint64 AmountTotal(data::DataSet& dataSet);
  // Half of the field's sum over all rows (nulls skipped), in 1/10000 units rounded to them.
  static qint64 HalfSum(data::DataSet& dataSet, const data::Field& field);
  // The footers: the amount total in the first sum column, the halves in the others.
  void RecalcFooters(TDBGridEh& grid);
  void dbgMainGetCellParams(TColCellParamsEh& params);
  void dbgMainEnter();
  // "Отбор...": the dialog's values, then "Обновить".
  void acSqlFilterExecute() override;
  // "Сохранить таблицу": the file without the footer rows.
  void acExportExecute() override;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void prepareColumns();
  QStringList sumColumns_;  // upper-cased field names of the sum columns, in grid order
};
