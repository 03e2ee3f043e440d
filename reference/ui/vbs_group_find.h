#pragma once
// "Справочник групп": the pick of an off-budget group of the organisation of a payment document.
// The caller's data set gives the data set and the organisation (SETID, ORGANIZATION) and gets
// the chosen group (VBSGRP) and its payment code (ASSIGNMENTSYMBOL), left in edit; posting is
// the caller's.
//
//   if (TfrmVbsGroupFind::Execute(&memDoc)) memDoc.Post();
#include <QPushButton>

#include "data/query.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"

class TDBGridEhList;

class TfrmVbsGroupFind : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmVbsGroupFind(QWidget* owner = nullptr);
  ~TfrmVbsGroupFind() override;

  // Shows the groups of the data set's organisation; true when closed with "ОК".
  static bool Execute(data::DataSet* dataSet);
  // The payment code of a group's CPB: its text, with a "0" in front of a four-digit one.
  static QString AssignmentSymbolOf(const QVariant& cpb);

  data::DataSet* DataSet = nullptr;
  data::Query ibqVbsGroup;
  data::DataSource dsVbsGroup{&ibqVbsGroup};
  TDBGridEh* dbgVbsGroup;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TDBGridEhList* GridList = nullptr;

  // The chosen row into DataSet; nothing without a row.
  void btnOKClick();

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void openGroups();
  void prepareColumns();
  void centreOnMainWindow();
};
