#pragma once
// "Отбор" of the outgoing mail: the finance body, the kind and the type (expense or income)
// of the e-documents, and the budget classification of the payment orders.
#include "framework/ui/form_sql_filter.h"

class QComboBox;
class QLineEdit;
class QLabel;

class TfrmMailSendFilter : public TfrmSqlFilter {
  Q_OBJECT
 public:
  explicit TfrmMailSendFilter(QWidget* owner = nullptr);

  QComboBox *cbFinId, *cbEDocCode, *cbEDocType;
  QLineEdit *edDChapter, *edDSection, *edDSubSection, *edDDView, *edDParagraph, *edDProgram, *edDSubProgram,
      *edDArticle, *edDSubArticle, *edDItem;
  QList<QLabel*> ClassLabels;

  // The kinds of the chosen type (all for none), the kind's choice cleared.
  void cbEDocTypeChange();
  // The combo boxes' selected objects in place of their positions; -1 for none.
  void AssignParams(data::Params* params) override;

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillKinds();
};
