#pragma once
// "Очистка БД": the administrator ticks data groups in a tree and the wizard clears each
// ticked group, one database call per ticked leaf in tree order; a ticked group node ticks
// its leaves as the check tree does.
//
//   ShowClearDbWizard();
#include "framework/ui/form_wizard.h"

class TCheckTreeView;

class TfrmWizardClearDB : public TfrmWizard {
  Q_OBJECT
 public:
  // The item data role (column 0) of a node's data group code; -1 for a group node.
  static constexpr int kCodeRole = Qt::UserRole;

  explicit TfrmWizardClearDB(QWidget* owner = nullptr);

  TCheckTreeView* ctvDataList;

  void PageChanging(QWidget* currentPage, QWidget*& newPage) override;
  void acNextUpdate() override;

  virtual void DoWork(QObject* sender);

 protected:
  void FormCreate() override;
};

// Shows the wizard modally; true when it finished with OK.
bool ShowClearDbWizard();
