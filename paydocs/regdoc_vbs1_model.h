#pragma once
// The document model of the register window of the off-budget funds of government bodies,
// "ВБС ГО" (TfrmRegDocVBS1, documents of fund mask 2): the budget window's model with the
// off-budget layer, the document's off-budget group (VBSGRP) that gives it its payment code
// and selects the remainder, and the window's own save routine and silent check.
#include <memory>

#include "paydocs/regdoc_offbudget_model.h"

class RegDocCheckService;

class RegDocVBS1Model : public RegDocOffBudgetModel {
 public:
  explicit RegDocVBS1Model(TDM& dm, TDMContractsAddInfo* contracts = nullptr);

  QString WindowClassName() const override { return QStringLiteral("TfrmRegDocVBS1"); }
  QList<TTypePayDoc> KindsOffered() const override;
  QString ProviderFilterOfKind(TTypePayDoc kind) const override;
  QString ActualBeneficiaryHead(TTypePayDoc kind) const override;
  // PAYDOC_GETEXTRABUDGET_FS1 of the document, its organisation and its group; 0 without a
  // header row.
  qint64 GetExtraBudgetRest() override;
  bool acCopyEnabled() const override;
  void FillPayerUnp() override {}
  void FillOwnAccount() override;

  // ---- the document's group
  // The groups (VBSGRP, CPB, ISDOHOD) of the document's organisation in the current data set
  // that give a payment code: those whose ISDOHOD is 0.
  data::Query ibqVbsGrpDlg;
  // The group combo dbcbVbsGrp: every group of the organisation in the data set, ascending.
  QStringList GroupItems;
  // The group list for the organisation editor's text (nothing for an empty text); read again
  // when the organisation or the data set differs from the one it was read for.
  void FillGroupList();
  // The change of the group combo: the payment code "0" and the group's CPB (while the
  // header is edited), then the total and the remainder.
  void GroupChanged();
  // The operator chose or typed a group in the combo.
  void GroupChosen(const QString& text);
  // Leaving the organisation editor (and entering the rows grid): the organisation's name,
  // the budget, the purpose when blank, then the group list.
  void OrganizationLeft();

  // ---- beneficiaries
  // The bank code's look-up: an agency's beneficiary only takes the window colour; a tax
  // document not matched by the bank and account list is cleared by ClearfBenef.
  void AfterBeneficiaryLookup() override;
  // The actual beneficiary emptied, its status back to item 0 for every kind.
  void ClearfBenef();
  // The actual beneficiary's editors of a natural person open for typing.
  void UnlockControls() override;

 protected:
  RegDocVariant Variant() const override { return RegDocVariant::VbsGo; }
  QString CheckAndUpdateSQL() const override {
    return QStringLiteral("EXECUTE PROCEDURE PAYDOC_CHECKANDUPDATE_FS1_FB (:DocId)");
  }
  QString CheckInstanceName() const override { return QStringLiteral("CheckFrmVBS1"); }
  bool SavePrepareRows(SaveRun& run) override { return prepareRowsCommon(run); }
  bool SaveCheckGroup(SaveRun& run) override;
  bool AccountWarningsApply() const override { return TypePayDoc() == TTypePayDoc::tpdPayOther; }
  bool SaveCheckClassification(SaveRun& run) override;
  int AfterServerCheck(SaveRun& run, int result, QString& codes) override;
  bool ReportServerResult(SaveRun& run, int result, const QString& text, const QString& editor) override;
  void SaveFinishLooks() override;
  void ShapeKind(TTypePayDoc kind) override;
  QString LockWarningHead() const override;
  QString CaptionPrefix() const override { return QStringLiteral("Регистрация расчетных документов (ВБС ГО):  "); }
  QString OptionsPanelText() const override;
  int FundMask() const override { return 2; }
  bool RegisterCatchesFailures() const override { return false; }
  int RegisterCall(bool forceNew) override;
  void RegisterBudget() override;
  void RegisterOffSystemTotal() override {}
  void RegisterPayerUnp() override;
  void RegisterFinish() override;
  void AfterDuplicate() override;
  void AfterOrganizationExited() override { FillGroupList(); }

 private:
  void fillGroupList(const QString& organization);
  void openGroupDialog();
  QString groupText() const;
  QString groupsReadFor_;  // the data set and organisation of GroupItems
};

// The check of fund mask 2 (hidden instance "CheckFrmVBS1"), over the main and the contracts
// data modules.
std::unique_ptr<RegDocCheckService> InstallVbsGoDocumentCheck(TDM& dm, TDMContractsAddInfo* contracts);
