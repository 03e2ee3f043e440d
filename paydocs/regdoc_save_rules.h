#pragma once
// The rules of a payment document's save routine for the beneficiary, the actual beneficiary
// and the referred documents, in their order, for the three register windows: the beneficiary
// in the beneficiary lists (the budget window by the document's kind code, the off-budget
// windows always, ВБС БО financial help also against the treasury accounts), the status of
// 3013 accounts, collecting agencies, the actual beneficiary by payment kind, and the referred
// documents. Each failed rule records its code at its editor through the model's save run.
#include <QString>

#include "core/dm.h"
#include "paydocs/regdoc_vbs0_model.h"

class RegDocSaveRules {
 public:
  RegDocSaveRules(RegDocVBS0Model& model, TDM& dm, RegDocVariant variant) : m_(model), dm_(dm), variant_(variant) {}

  // Every rule in order; false when the routine ends (the first failure of an interactive run).
  bool Run(RegDocVBS0Model::SaveRun& run);

  // The kind whose actual-beneficiary rule a document of this kind follows in this window.
  TTypePayDoc RuleKind(TTypePayDoc kind) const;
  // The beneficiaries' list filtered by the text, unless it is filtered by it already.
  void FilterBenef(const QString& filter);

 private:
  bool beneficiaryInLists(RegDocVBS0Model::SaveRun& run);
  bool listedBeneficiary(RegDocVBS0Model::SaveRun& run);
  bool status3013(RegDocVBS0Model::SaveRun& run);
  bool agencyMustBeEmpty(RegDocVBS0Model::SaveRun& run);
  bool actualBeneficiary(RegDocVBS0Model::SaveRun& run);
  bool listedActualBeneficiary(RegDocVBS0Model::SaveRun& run, const QString& firstFilter, bool appendTail);
  bool person(RegDocVBS0Model::SaveRun& run);
  bool references(RegDocVBS0Model::SaveRun& run);
  void openBenef();

  QString text(const char* field) const;
  bool at9(const QString& what) const;

  RegDocVBS0Model& m_;
  TDM& dm_;
  RegDocVariant variant_;
};
