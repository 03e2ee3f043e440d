#pragma once
// The document model of the register window of the off-budget funds of budget organisations,
// "ВБС БО" (TfrmRegDocVBS2, documents of fund mask 4): the budget window's model with the
// off-budget layer, the financial-help kind (a payment to an open treasury account of the
// finance body, its chapter taken from the organisation's current chapters), and the window's
// own save routine, which classifies the rows by the payment code, and its silent check.
#include <memory>

#include "paydocs/regdoc_offbudget_model.h"

class RegDocCheckService;

class RegDocVBS2Model : public RegDocOffBudgetModel {
 public:
  explicit RegDocVBS2Model(TDM& dm, TDMContractsAddInfo* contracts = nullptr);

  QString WindowClassName() const override { return QStringLiteral("TfrmRegDocVBS2"); }
  QList<TTypePayDoc> KindsOffered() const override;
  QString ProviderFilterOfKind(TTypePayDoc kind) const override;
  QString ActualBeneficiaryHead(TTypePayDoc kind) const override;
  std::optional<ProviderLookup> ActualBeneficiaryLookup() override;
  // After the bank-code look-up of financial help: the actual beneficiary stays only when it is
  // a tax beneficiary of the account or one of the list code EQ_ACC.
  void AfterBeneficiaryLookup() override;
  // PAYDOC_GETEXTRABUDGET_FS2 of the document and its organisation; 0 without a header row.
  qint64 GetExtraBudgetRest() override;
  bool acCopyEnabled() const override;
  // The kind box never changes here, so neither runs.
  void FillPayerUnp() override {}
  void FillOwnAccount() override {}
  // Financial help adds no row of its own: the add button only moves to the empty row.
  void ActAddScoresExecute() override;
  bool ActAddScoresEnabled() const override;
  bool ActDeleteScoresEnabled() const override;
  // A deleted document counts as changed for the caller of the window.
  bool acDeleteExecute() override;
  // "Выбрать из справочника": the whole classification from the directories.
  bool SelClassifEnabled() const { return ClassifPickEnabled() && TypePayDoc() != TTypePayDoc::tpdVbs2Hlp; }

  // ---- the organisation's chapters
  // The second top-level item of the data list: the chapters of the current organisation
  // whose financing has not finished; read, never written back.
  data::MemTable MTChapters;
  TSIBSQLItem* ChaptersItem = nullptr;
  // The rows grid's CHAPTER column: a pick list of the chapters (financial help), or the
  // ellipsis button of the classification picker (the other kinds).
  QStringList ChapterPickList;
  bool ChapterPickerButton = true;
  // The select of the chapters as the debug log shows it, with the values in place.
  QString ChaptersLoggedSQL() const;

  // Whether the header's account is an open treasury account of its finance body.
  bool IsTreasuryAccount() override;

  // Locking also disables the rows grid and keeps the identification panel as it was;
  // unlocking enables the grid, and financial help opens the actual beneficiary's UNP (with
  // its look-up), name and status as a tax document does.
  void LockControls() override;
  void UnlockControls() override;

 protected:
  RegDocVariant Variant() const override { return RegDocVariant::VbsBo; }
  QString CheckAndUpdateSQL() const override {
    return QStringLiteral("EXECUTE PROCEDURE PAYDOC_CHECKANDUPDATE_FS2_FB (:DocId)");
  }
  QString CheckInstanceName() const override { return QStringLiteral("CheckFrmVBS2"); }
  bool SavePrepareRows(SaveRun& run) override;
  BudgetRecompute SaveBudgetRecompute() const override { return BudgetRecompute::BeforeStore; }
  // NalogFlag 3 is this window's financial help, not a fault.
  bool NalogFlag3RecordsCode() const override { return false; }
  bool SaveCheckClassification(SaveRun& run) override;
  bool ReportServerResult(SaveRun& run, int result, const QString& text, const QString& editor) override;
  void SaveFinishLooks() override { ApplyAccessMode(); }
  void LogSumMismatch(int id) override;
  // Only the remainder follows the organisation.
  void AfterOrganizationExited() override { SyncSumAndRest(false, false); }
  void ShapeKind(TTypePayDoc kind) override;
  QString EmptyPaymentCodeKodKnp() const override { return QStringLiteral("90105"); }
  QString LockWarningHead() const override;
  QString CaptionPrefix() const override { return QStringLiteral("Регистрация расчетных документов (ВБС БО):  "); }
  QString OptionsPanelText() const override;
  int FundMask() const override { return 4; }
  int RegisterCall(bool forceNew) override;
  void RegisterLocated(int docId) override;
  void RegisterBudget() override;
  void RegisterOffSystemTotal() override {}
  void RegisterFundMask() override;
  void RegisterNalogFlag(TTypePayDoc kind) override;
  void RegisterFinish() override;

 private:
  void chaptersBeforeOpen(TSIBSQLItem& item);
  void restoreChapterPicker();
  void fillTreasuryAccount();
  void removeEmptyRows();
  bool checkHelpRows(SaveRun& run);
  bool rowKnown(SaveRun& run);
  bool rowsKnown(SaveRun& run, bool chapterOnly);
  // Every row that has a code (after the chapter, without withChapter) through the directory
  // check; false when the routine ends.
  bool coded(SaveRun& run, bool withChapter);
  int paymentCodesInBook(const QString& sct, const QString& ssct);
};

// The check of fund mask 4 (hidden instance "CheckFrmVBS2"), over the main and the contracts
// data modules.
std::unique_ptr<RegDocCheckService> InstallVbsBoDocumentCheck(TDM& dm, TDMContractsAddInfo* contracts);
