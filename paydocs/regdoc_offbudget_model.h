#pragma once
// What the document models of the two off-budget register windows (ВБС ГО and ВБС БО) share
// over the budget window's model: the one-row remainder table MTOstatok with the remainder
// that the document would leave, a document total that follows the rows' sum, classification
// rows without remainders, the commands of the rows' popup menu (zeroing a row, loading a row
// template, taking codes from the classification directories) and the pieces of the save
// routine that both windows run alike (the remainder rule, the failure of the directory check,
// the table of the server's results). Each window's model derives from this one.
#include "paydocs/regdoc_vbs0_model.h"

class RegDocOffBudgetModel : public RegDocVBS0Model {
 public:
  explicit RegDocOffBudgetModel(TDM& dm, TDMContractsAddInfo* contracts = nullptr);

  // One row with the float field "AllSummOst" (shown as money, ",0.00"), open for the model's
  // life; the remainder editor dbeOst shows it.
  data::MemTable MTOstatok;
  // The remainder in 1/10000 units, and its write (only when it differs).
  qint64 Remainder() const;
  void SetRemainder(qint64 value);

  // The rows' sum into the total (with fix) and the rest less that sum into the remainder,
  // while the state is 0 or below and saving is enabled, or force holds.
  void SyncSumAndRest(bool fix, bool force);
  // The rows' footer was recalculated (after a read, an open of the rows, a post or a delete).
  void RowsFooterRecalculated();

  // ---- rows
  void RowsAfterOpen() override;
  void RowsNewRecord() override;
  void ActAddScoresExecute() override;
  // "Обнулить строку": the ten codes of the current row become "0", its amount stays.
  bool ActClearRowEnabled() const;
  void ActClearRowExecute();
  // The rows' popup menu: "Сохранить как шаблон...", "Загрузить из шаблона ...", "Выбор
  // классификации".
  bool SaveTemplateEnabled() const;
  bool LoadTemplateEnabled() const { return Controls.RowsGridEditable; }
  bool ClassifPickEnabled() const { return MtScores.Active(); }
  // The rows of a chosen template (its table of the ten codes) into the document: a row whose
  // codes the document has already is skipped, the empty row is filled first, and every other
  // row is appended.
  void MergeTemplateRows(data::DataSet& items);
  // The codes of a directory group picked for the current row (tag 1 chapter, 2 section to
  // paragraph, 3 programme and subprogramme, 4 article to element, 5 all ten) from the picker's
  // table of that group; false for another tag or without a row.
  bool ApplyClassifPick(int tag, data::DataSet& picked);
  // The current row's ten codes into the picker's selection table (the whole classification).
  void FillClassifSelection(data::MemTable& selection);

  // The code list of a failed check into the header, its text at the rows grid; interactively
  // the header is stored at once.
  void SetErrorCodes(bool interactive, const QString& codes, QString& errors, const QString& text);

 protected:
  int NewRowFS() const override { return FundMask() >> 1; }
  // The data list of an off-budget window: its own name, the header's select without the
  // remainder column, the rows in the order they were entered, and the field settings that
  // leave the total uncounted as money and show the rows' group.
  void UseOffBudgetList(const QString& listName);
  bool MovesAgencyWhenSilent() const override { return false; }
  BudgetRecompute SaveBudgetRecompute() const override { return BudgetRecompute::None; }
  bool SaveCheckRemainder(SaveRun& run) override;
  int JudgeServerResult(int result, QString& text, QString& editor) override;
  // The remainder editor shows the overdraft after the server's -124: the text, " " and the
  // negated remainder; with tab, a tab character in front.
  void ReportOverdraft(SaveRun& run, const QString& text, bool tab);
  // The off-budget windows put the total right through the rows' footer.
  void SumAfterRead() override {}
  // The total and the rest while saving: the pending row posted, SyncSumAndRest, the rows' funds
  // and "0" in every empty code; no duplicate stop and no row remainders.
  bool prepareRowsCommon(SaveRun& run);
  void storeRowsFundsAndZeros();
  void appendText(QString& text, const QString& line) const;
};
