#pragma once
// "Выбор организации": the organisation of a main-options row, among the budget
// organisations of the row's budget and UNP.
#include <QDialog>
#include <QPushButton>

#include "data/query.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"

class TfrmOrg : public QDialog {
  Q_OBJECT
 public:
  // row: a dataset with the fields Budget, UNN and Organization.
  explicit TfrmOrg(data::DataSet* row, QWidget* parent = nullptr);
  ~TfrmOrg() override;

  data::Query ibqOrg;
  data::DataSource dsOrg;
  TDBGridEh* dbgMain;
  TDBGridEhList* GridList;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  // Opens the row's organisations and goes to the row's own.
  void OpenList();
  // The choice into the row; a code of 0 leaves the row alone.
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  data::DataSet* row_;
  bool opened_ = false;
};

bool SelectOrganization(data::DataSet* optionsRow);
