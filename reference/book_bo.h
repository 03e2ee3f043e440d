#pragma once
// "Реестр организаций": the budget organisations of the current owner and budget, sorted by
// chapter, with the current organisation's accounts (its main account first, in green) and
// its address, manager and accountant beside them. Read-only.
//
//   TfrmSharedData::Execute<TfrmBookBO>();
#include <QLineEdit>
#include <QSplitter>

#include "data/query.h"
#include "framework/ui/form_shared_data.h"

struct TColCellParamsEh;

class TfrmBookBO : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmBookBO(QWidget* owner = nullptr);
  ~TfrmBookBO() override;

  data::Query ibqBO;
  data::Query ibqAccounts;
  data::DataSource dsAccounts{&ibqAccounts};
  TDBGridEh* dbgAccounts;
  QSplitter* splMain;     // the organisations above, the accounts and the details below
  QSplitter* splDetails;  // the accounts beside the details
  QWidget* pnlDetails;
  QLineEdit *edAdress, *edManager, *edAccountant;

  int UpperPaneHeight() const;
  void SetUpperPaneHeight(int height);
  // The details panel's text in the accounts grid's size.
  void FitDetailsFont();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void openAccounts();
  void showDetails();
  void prepareColumns(TDBGridEh* grid);
  void gridEntered(TDBGridEh* grid);
  void applyGridFont(TDBGridEh* grid, int size);
  void savePlacement();
  void fitPanes();
};
