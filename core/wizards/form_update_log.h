#pragma once
// "Протокол обновлений ПО": the update history kept in the database, in three tabs: the
// program update packages received, the database update scripts applied, and the crypto
// material received. On the third tab a received file can be deleted, and the certificates
// and revocation lists can be handed to the running crypto service.
//
//   ShowUpdateLog();    // or TfrmSharedData::Execute<TfrmUpdateLog>()
#include "data/query.h"
#include "framework/ui/form_shared_data.h"

class QMenu;

class TfrmUpdateLog : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmUpdateLog(QWidget* owner = nullptr);
  ~TfrmUpdateLog() override;

  // The tabs' queries on the main connection, in the tabs' order.
  data::Query ibqUpdPackets;
  data::Query ibqUpdDbLog;
  data::Query ibqVarietyFiles;
  QAction* acDel;
  QAction* acUpdCS;
  QMenu* pmDBGrid;

  // The query of the selected tab.
  data::Query* TabQuery() const;

  void tbcMainChange() override;
  // Before the tab changes: the columns of the query being left are kept.
  void tbcMainChanging();
  void FSSavePlacement();
  void dbgMainEnter();
  void ibqVarietyFilesCalcFields(data::DataSet& dataSet);
  void acDelExecute();
  void acDelUpdate();
  void acUpdCSExecute();
  void acUpdCSUpdate();
  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  QString layoutKey(const data::Query& query) const;
  void saveLayout(data::Query* query);
  void defaultColumns(data::Query& query);
  void prepareFields(data::DataSet& dataSet);
  data::Query* shown_ = nullptr;
};

// Opens the window modally (the administration menu's "Протоколы обновлений").
void ShowUpdateLog();
