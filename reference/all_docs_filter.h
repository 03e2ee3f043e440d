#pragma once
// "Отбор документов": the selection dialog of the all-documents browser and of the register of
// payment documents with sums. Its 24 parameters are the document's finance body, organisation,
// number, view, dates, beneficiary, user, source and classification, and the purpose of payment;
// MASKFS, the fund mask of the checked kind of funds (1 budget, 2 off-budget funds of the main
// administrator, 4 of the budget organisation, -1 all), goes into its parameter too.
#include "framework/ui/form_sql_filter.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TSDateEdit;

class TfrmAllDocsFilter : public TfrmSqlFilter {
  Q_OBJECT
 public:
  explicit TfrmAllDocsFilter(QWidget* owner = nullptr);

  QComboBox *cbDFinID, *cbDDocCode, *cbDUsers, *cbDSource;
  QLineEdit *edDOrganization, *edDDocNumber, *edDUnpProvider, *edDBankCodeProvider, *edDAccountProvider;
  QLineEdit *edDChapter, *edDSection, *edDSubSection, *edDDView, *edDParagraph, *edDProgram, *edDSubProgram,
      *edDArticle, *edDSubArticle, *edDItem;
  QLineEdit* edDAssignment1;
  TSDateEdit *deDBDocDate, *deDEDocDate, *deDBBankDate, *deDEBankDate;
  QGroupBox* gbClassification;
  QList<QLabel*> ClassLabels;
  QRadioButton *ChBAll, *ChBBudget, *ChBVBS_GO, *ChBVBS_BO;
  QPushButton* btnProviders;

  // The Tag of the checked kind among "Бюджет", "ВБС ГО" and "ВБС БО"; -1 for "Все".
  int GetFundMask() const;
  void AssignParams(data::Params* params) override;
  void btnClearClick() override;
  // "...": the beneficiary chosen in the providers' look-up fills the UNP, bank and account.
  void btnProvidersClick();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectCurrentFinId();
  FundButtons funds_;
};
