#pragma once
// "Отбор договоров": the selection of the contract balances window by finance body,
// organisation and the ten codes of the budget classification. The finance body box lists
// the finance bodies of the current budget, each entry carrying its code; the edits take
// digits only.
#include "framework/ui/form_sql_filter.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmContractsFilter : public TfrmSqlFilter {
  Q_OBJECT
 public:
  explicit TfrmContractsFilter(QWidget* owner = nullptr);

  QGroupBox* gbParams;
  QComboBox* cbDFinID;
  QLineEdit *edDOrganization, *edDChapter, *edDSection, *edDSubSection, *edDDView, *edDParagraph, *edDProgram,
      *edDSubProgram, *edDArticle, *edDSubArticle, *edDItem;
  QLabel* lbFinId;
  QLabel* lbOrganization;

  // The base's values (an empty edit gives -1); then the finance body's code of the selected
  // entry, -1 with none; the data set and the owner where the query has them.
  void AssignParams(data::Params* params) override;

 protected:
  void FormCreate() override;
  // Digits, Backspace and Enter reach an edit; Enter moves on to the next control.
  bool eventFilter(QObject* watched, QEvent* event) override;
};
