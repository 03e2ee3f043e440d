#pragma once
// "Реестр поставщиков": every provider with the accounts of the current one below. Providers
// verified by the treasury office show blue; open accounts green, closed ones black. New and
// existing providers open in the provider editor; a provider is deleted with its accounts.
//
//   TfrmSharedData::Execute<TfrmProviders>();
#include <QSplitter>

#include "data/query.h"
#include "framework/ui/form_shared_data.h"

struct TColCellParamsEh;

class TfrmProviders : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmProviders(QWidget* owner = nullptr);
  ~TfrmProviders() override;

  data::Query ibqProviders;
  data::Query ibqAccounts;
  data::DataSource dsAccounts{&ibqAccounts};
  TDBGridEh* dbgAccounts;
  QSplitter* splProviders;
  QAction* acNew;
  QAction* acOpen;
  QAction* acDelete;
  QAction* acSearch;

  // The editor of a provider, shown modally; tests answer it. Returns what the editor's
  // Execute returns (a save succeeded).
  std::function<bool(int providerCode)> RunEditor;

  void acNewExecute();
  void acOpenExecute();
  void acDeleteExecute();
  // The account search, one window kept until the program ends.
  void acSearchExecute();
  int UpperPaneHeight() const;
  void SetUpperPaneHeight(int height);

  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void openAccounts();
  void prepareColumns(TDBGridEh* grid);
  void providersCellParams(TColCellParamsEh& params);
  void accountsCellParams(TColCellParamsEh& params);
  void gridEntered(TDBGridEh* grid);
  void savePlacement();
  void fitPanes();
};
