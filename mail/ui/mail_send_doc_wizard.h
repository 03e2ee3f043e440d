#pragma once
// "Отправка почты": forms, for every ticked finance body of the owner, the treasury packet of
// the documents included in the outgoing mail (mode 1), or of the documents sent again
// (mode 2, under the treasury's resend limit), and lists the formed files.
#include <QList>

#include "data/query.h"
#include "framework/ui/form_wizard.h"

class QTreeWidget;
class QTreeWidgetItem;

class TfrmMailSendDocWizard : public TfrmWizard {
  Q_OBJECT
 public:
  explicit TfrmMailSendDocWizard(QWidget* owner = nullptr);

  int Mode = 1;
  QList<int> FinIdList;
  QTreeWidget* lvTreasurys;
  data::Query queTreasurys;

  void PageChanging(QWidget* currentPage, QWidget*& newPage) override;
  void acNextUpdate() override;
  // False when the run was cancelled.
  bool DoWork();

 protected:
  void FormCreate() override;

 private:
  void lvTreasurysChange();
  bool filling_ = false;
};

// Shows the wizard in the mode; in mode 2 the resend limit may refuse it before it is shown.
void ShowMailSendDocWizard(int mode);
void RegisterMailWizards();
